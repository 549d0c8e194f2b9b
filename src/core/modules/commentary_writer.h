// Writing commentary modules (layout in commentary_module.h).
//
// CommentaryModuleBuilder lays down a complete commentary in one pass:
// header, verse table, the comment records in verse order and the
// commented-verse list, whose "Book c:v" lines take their book names from a
// reference Bible. The module converter and the note-set import use it for
// whole commentaries, tests for fixtures, and SaveComment for every rewrite
// of a user commentary.
//
// CreateUserCommentary writes a new, empty user commentary.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/commentary_module.h"
#include "core/util/file_pieces.h"

namespace qm {

class TQMBibleModule;

struct CommentaryModuleInfo {
  std::string title;                // cut to 50 characters
  std::string abbreviation;         // cut to 10 characters
  std::string identifier = "USER";  // cut to 7 characters
};

class CommentaryModuleBuilder {
 public:
  // reference_bible names the books of the commented-verse list and of error
  // messages; it may be null as long as no comment is set. The builder keeps
  // the pointer: the Bible must outlive it.
  CommentaryModuleBuilder(const CommentaryModuleInfo& info, const TQMBibleModule* reference_bible);
  // Starts from an existing 105-byte header: its verse count sets the number
  // of slots and every byte except the offsets is kept.
  // REQUIRES: header.size() == TQMCommentaryModule::kHeaderSize.
  CommentaryModuleBuilder(std::string_view header, const TQMBibleModule* reference_bible);
  CommentaryModuleBuilder(const CommentaryModuleBuilder&) = delete;
  CommentaryModuleBuilder& operator=(const CommentaryModuleBuilder&) = delete;

  int slots() const { return static_cast<int>(comments_.size()); }

  // Sets the comment of verse position 0..slots()-1 (any order; a later call
  // replaces an earlier one), compressing text at level 9; an empty text
  // removes the comment. Throws ETextTooLong when the comment compresses to
  // more than 65535 bytes, std::out_of_range for a position outside the
  // table.
  void SetComment(int position, std::string_view text);

  // Sets an already compressed comment, stored unchanged (empty removes).
  void SetStoredComment(int position, std::string compressed);

  // The same without copying, given as the whole record as a file holds it
  // (16-bit length, then the compressed comment): the builder keeps a view
  // of the bytes, and records that lie one after another in memory are
  // written as one run. Throws EModuleError when the length field does not
  // match the record.
  // REQUIRES: record stays valid and unchanged until the last Build or
  // WriteFile.
  void SetBorrowedRecord(int position, std::string_view record);

  // Stores block (a list block as a file holds it: 32-bit length, then the
  // stream) as the commented-verse list instead of building one. Saves that
  // keep the set of commented verses pass the old file's block.
  // REQUIRES: block describes exactly the verses that have comments.
  void SetStoredList(std::string block) { stored_list_ = std::move(block); }

  // The complete file. Throws std::logic_error when comments are set but no
  // reference Bible was given, EModuleError past 2 GiB.
  std::string Build() const;

  // Build() written to path through path + ".tmp", flushed and renamed into
  // place. Throws EWriteError with the system's reason.
  void WriteFile(const std::string& path) const;

  // Lays out the file as Build() joins it: the header and verse table, the
  // records, then the list block as the tail. The same errors as Build();
  // the pieces are valid while this builder's records are.
  void Lay(FilePieces* file) const;

 private:
  std::string Reference(int position) const;
  void CheckPosition(int position) const;

  std::string header_;
  const TQMBibleModule* bible_;
  // A comment record (16-bit length, then the compressed comment), held or
  // viewed; empty = no comment.
  struct Slot {
    std::string owned;
    std::string_view borrowed;
    bool is_borrowed = false;
    std::string_view record() const { return is_borrowed ? borrowed : std::string_view(owned); }
  };
  void SetOwned(int position, std::string_view compressed);
  void CheckStoredSize(int position, size_t size) const;

  std::vector<Slot> comments_;
  std::optional<std::string> stored_list_;
};

// "Book c:v" of a verse index: the long book title, chapter and verse in
// the given Bible.
std::string CommentaryReference(const TQMBibleModule& bible, int verse_index);

// Creates folder (with missing parents) and in it abbreviation + ".qmc", a
// new empty user commentary (124517 bytes: header, a verse table of -1,
// an empty list), written as abbreviation + ".tmp" and renamed. Returns
// false, with the reason in *error when given, when the file cannot be
// written, the abbreviation is not usable as a file name, or a file of that
// name already exists (an existing module is never overwritten).
bool CreateUserCommentary(const std::string& title, const std::string& abbreviation, const std::string& folder,
                          std::string* error = nullptr);

}  // namespace qm
