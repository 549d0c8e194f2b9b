// Writing book modules (layout in book_module.h).
//
// BookModuleBuilder lays down a complete book in one pass: header, entry
// table, entry records, titles block and, when asked for, the verse-links
// index, built from the verse-link lists (control code 0x05 ... 0x08) of the
// entry texts. The module converter uses it for whole books, tests for
// fixtures, and the editing operations of TQMDictionaryModule for every
// rewrite of a user book.
//
// CreateUserBook writes the 111-byte header of a new, empty user book.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/book_module.h"

namespace qm {

struct BookModuleInfo {
  std::string title;                // cut to 50 characters
  std::string abbreviation;         // cut to 10 characters
  std::string identifier = "USER";  // cut to 7 characters
  bool verse_links = true;          // build the verse-links index
};

class BookModuleBuilder {
 public:
  explicit BookModuleBuilder(const BookModuleInfo& info);
  // Starts from an existing 111-byte header: every byte except the entry
  // count, the offsets and LinksPresent is kept as it is.
  // REQUIRES: header.size() == TQMDictionaryModule::kHeaderSize.
  BookModuleBuilder(std::string_view header, bool verse_links);
  BookModuleBuilder(const BookModuleBuilder&) = delete;
  BookModuleBuilder& operator=(const BookModuleBuilder&) = delete;

  void Reserve(size_t entries) { entries_.reserve(entries); }

  // Appends an entry in file order, compressing text at level 9 (an empty
  // text gives an entry without text). Throws ETextTooLong when the body
  // compresses to more than 65535 bytes, EModuleError when the title holds a
  // line break (the title list is line-oriented).
  void AddEntry(std::string title, std::string_view text);

  // Appends an entry whose body is already compressed; the bytes are stored
  // unchanged (empty = no text). With verse links on, the body is inflated
  // once to find its links; a body that does not inflate contributes none.
  void AddStoredEntry(std::string title, std::string compressed_body);

  // The same with the entry's verse links known (from an existing index):
  // the body is not inflated. REQUIRES: verses is what VerseLinkTargets
  // gives for the inflated body.
  void AddStoredEntry(std::string title, std::string compressed_body, std::vector<uint16_t> verses);

  // The same without copying the body: the builder keeps a view of it.
  // REQUIRES: compressed_body stays valid and unchanged until the last Build.
  void AddBorrowedEntry(std::string title, std::string_view compressed_body, std::vector<uint16_t> verses);

  // Orders the entries by title with AnsiCompareText; entries that compare
  // equal keep their order.
  void SortByTitle();

  // Offers the compressed title stream of an existing file. Build stores it
  // unchanged when it inflates to exactly the title list being written,
  // which spares deflating the titles again after an edit that kept every
  // title; otherwise the titles are compressed as usual.
  void OfferStoredTitles(std::string compressed_titles) { stored_titles_ = std::move(compressed_titles); }

  size_t entry_count() const { return entries_.size(); }

  // The complete file. Throws EModuleError when the book cannot be stored:
  // more than 65535 entries with verse links on (entry numbers are 16-bit),
  // or a file past 2 GiB (offsets are signed 32-bit).
  std::string Build() const;

  // Build() written to path through path + ".tmp", flushed and renamed into
  // place. Throws EWriteError with the system's reason.
  void WriteFile(const std::string& path) const;

 private:
  struct Entry {
    std::string title;
    std::string body;             // compressed; empty = no text
    std::string_view borrowed;    // the compressed text when is_borrowed
    bool is_borrowed = false;
    std::string_view Body() const { return is_borrowed ? borrowed : std::string_view(body); }
    std::vector<uint16_t> verses;  // first verses of its verse-link items, ascending, unique
  };
  void CheckTitle(const std::string& title) const;
  // The entry for title and an already compressed body, without the body
  // itself. Throws ETextTooLong when the body is over 65535 bytes,
  // EModuleError when the title holds a line break. verses are kept only
  // where the book has verse links and the body is not empty.
  Entry CheckedEntry(std::string title, std::string_view compressed_body, std::vector<uint16_t> verses) const;
  // The compressed title stream for titles (the offered one when it fits).
  std::string PackTitles(const std::string& titles) const;

  std::string header_;
  bool verse_links_;
  std::vector<Entry> entries_;
  std::string stored_titles_;
};

// The verse indexes (1..31102) that text links to for the verse-links index:
// of every item of every verse-link list, the first verse only (the part
// before "+"). Ascending, without repeats. A list without its terminator
// runs to the end of the text.
std::vector<uint16_t> VerseLinkTargets(std::string_view text);

// Creates folder (with missing parents) and in it abbreviation + ".qmk", a
// new empty user book of exactly the 111-byte header, written as
// abbreviation + ".tmp" and renamed. Returns false, with the reason in
// *error when given, when the file cannot be written, the abbreviation is
// not usable as a file name, or a file of that name already exists (an
// existing module is never overwritten).
bool CreateUserBook(const std::string& title, const std::string& abbreviation, const std::string& folder,
                    std::string* error = nullptr);

// Shared with the commentary writer: the file name abbreviation + extension
// inside folder, or an empty string when the abbreviation cannot name a
// file (empty, ".", "..", or holding a path separator or NUL).
std::string UserModulePath(const std::string& folder, const std::string& abbreviation,
                           const std::string& extension);

}  // namespace qm
