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
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/book_module.h"
#include "core/util/file_pieces.h"

namespace qm {

struct BookModuleInfo {
  std::string title;                // cut to 50 characters
  std::string abbreviation;         // cut to 10 characters
  std::string identifier = "USER";  // cut to 7 characters
  bool verse_links = true;          // build the verse-links index
};

class RecordInflater;

class BookModuleBuilder {
 public:
  explicit BookModuleBuilder(const BookModuleInfo& info);
  // Starts from an existing 111-byte header: every byte except the entry
  // count, the offsets and LinksPresent is kept as it is.
  // REQUIRES: header.size() == TQMDictionaryModule::kHeaderSize.
  BookModuleBuilder(std::string_view header, bool verse_links);
  BookModuleBuilder(const BookModuleBuilder&) = delete;
  BookModuleBuilder& operator=(const BookModuleBuilder&) = delete;
  ~BookModuleBuilder();

  void Reserve(size_t entries) { entries_.reserve(entries); }

  // Appends an entry in file order, compressing text at level 9 (an empty
  // text gives an entry without text). Throws ETextTooLong when the body
  // compresses to more than 65535 bytes, EModuleError when the title holds a
  // line break (the title list is line-oriented).
  void AddEntry(std::string title, std::string_view text);

  // Appends an entry whose body is already compressed; the bytes are stored
  // unchanged (empty = no text). With verse links on, the body is inflated
  // once to find its links; a body that does not inflate contributes none.
  void AddStoredEntry(std::string title, std::string_view compressed_body);

  // The same with the entry's verse links known (from an existing index,
  // ascending): the body is not inflated.
  void AddStoredEntry(std::string title, std::string_view compressed_body, std::span<const uint16_t> verses);

  // The same without copying the body: record is the entry record as
  // another file stores it (16-bit length, then the compressed body), empty
  // for an entry without text. Records that follow one another in memory
  // are written out with one copy.
  // REQUIRES: record.size() == 2 + its length field; record stays valid and
  // unchanged until the last Build or WriteFile.
  void AddBorrowedRecord(std::string title, std::string_view record, std::span<const uint16_t> verses);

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

  // Lays out the file as Build() joins it: the header and entry table, the
  // records, then the titles block and the verse-link index as the tail.
  // The same errors as Build(); the pieces are valid while this builder's
  // records are.
  void Lay(FilePieces* file) const;

 private:
  struct Entry {
    std::string title;
    std::string owned;          // the record when the builder holds it
    std::string_view borrowed;  // the record when it lies in the caller's memory
    bool is_borrowed = false;
    uint32_t verses_at = 0;     // in verse_pool_: first verses of its verse-link items,
    uint32_t verse_count = 0;   // ascending, unique
    // The entry record: 16-bit length, then the compressed body; empty = no text.
    std::string_view Record() const { return is_borrowed ? borrowed : std::string_view(owned); }
  };
  void CheckTitle(const std::string& title) const;
  // Appends the entry for title and an already compressed body of
  // body_size bytes, without its record. Throws ETextTooLong when the body
  // is over 65535 bytes, EModuleError when the title holds a line break.
  // verses are kept only where the book has verse links and the body is not
  // empty.
  Entry& AddChecked(std::string title, size_t body_size, std::span<const uint16_t> verses);
  // The compressed title stream for titles (the offered one when it fits).
  std::string PackTitles(const std::string& titles) const;

  std::string header_;
  bool verse_links_;
  std::vector<Entry> entries_;
  std::vector<uint16_t> verse_pool_;
  std::string stored_titles_;
  std::unique_ptr<RecordInflater> inflater_;  // for AddStoredEntry without verses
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

// Shared with the commentary writer: creates folder (with missing parents)
// and in it abbreviation + extension holding content, written as
// abbreviation + ".tmp" and renamed. Returns false, with the reason in
// *error when given, when UserModulePath refuses the abbreviation, a file of
// that name exists (it is never overwritten) or the file cannot be written.
bool CreateUserModuleFile(const std::string& folder, const std::string& abbreviation, const std::string& extension,
                          std::string_view content, std::string* error);

// Shared with the commentary writer: file's pieces written to path through
// temp_path, keeping the previous file as backup when backup is not empty
// (WriteFileReplacing). Throws EWriteError with the system's reason.
void WriteModuleFile(const FilePieces& file, const std::string& path, const std::string& temp_path,
                     const std::string& backup);

}  // namespace qm
