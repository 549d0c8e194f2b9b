// TQMCommentaryModule: one commentary module (a ".qmc" file): at most one
// comment per verse, keyed by verse position, and the list of commented
// verses as reference texts.
//
// File layout (all integers little-endian, offsets from the start of file):
//   0    51  title (length byte + up to 50 characters)
//   51   11  abbreviation (length byte + up to 10 characters)
//   62    4  VerseCount (31102)     66  4  ListOffset
//   70    4  VerseTableOffset (105)
//   74    8  identifier (length byte + up to 7; "USER" in user commentaries)
//   82    1  ReadOnly               83 12  reserved
//   95   10  magic "\x09QMCOMMENT"
// Verse table: VerseCount int32 offsets of comment records, value k for
// verse index k + 1; a negative value (written as -1) = no comment.
// Comment record: uint16 length L, then L bytes of one zlib stream.
// List block: uint32 length N, then N bytes of one zlib stream (N = 0: an
// empty list) holding "Book c:v" lines ended by CR LF, ascending by verse.
//
// Every offset and length read from the file is checked against its size.
// Open reads and checks the header and the extents of the verse table and
// the list, and raises ECreateError for a damaged file. The rest is read on
// first use: the list is inflated by the first CommentedVerses (which raises
// ECreateError "File damaged: <file> (verse list: <reason>)" when it does
// not inflate), each verse-table entry is checked when read. A comment
// record outside the file, whose length runs past the end, or whose stream
// is corrupt, raises EDamagedRecord from GetComment / StoredComment, naming
// the file, the verse and the reason. A file changed on disk after opening
// raises FileRangeError ("File changed since it was opened: ...") from the
// first read of a part not read before. Reads are safe from several threads.
//
// SaveComment (defined with the writers in commentary_writer.cpp) replaces
// the file and maps the new one into the same object, so references held by
// panes stay valid; when a save fails the object keeps its previous content.
// Views into the file (StoredComment, RawHeader) and references to
// CommentedVerses() are valid until the next save. Not copyable.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/module_error.h"
#include "core/util/mapped_file.h"

namespace qm {

class TQMBibleModule;

class TQMCommentaryModule {
 public:
  static constexpr size_t kHeaderSize = 105;
  static constexpr int kVerseSlots = 31102;
  static constexpr char kMagic[] = "\x09QMCOMMENT";  // length byte included

  // Header field offsets.
  static constexpr size_t kTitleField = 0, kTitleWidth = 51;
  static constexpr size_t kAbbrevField = 51, kAbbrevWidth = 11;
  static constexpr size_t kVerseCountField = 62;
  static constexpr size_t kListOffsetField = 66;
  static constexpr size_t kVerseTableField = 70;
  static constexpr size_t kIdentifierField = 74, kIdentifierWidth = 8;
  static constexpr size_t kReadOnlyField = 82;
  static constexpr size_t kMagicField = 95, kMagicWidth = 10;

  // Open: maps and checks the file. Throws ECreateError with
  //   "File mapping failed on " + file name,
  //   "File header invalid: " + the magic found (at most 9 characters), or
  //   "File damaged: " + file name + " (" + what + ")".
  explicit TQMCommentaryModule(const std::string& file_name);
  TQMCommentaryModule(const TQMCommentaryModule&) = delete;
  TQMCommentaryModule& operator=(const TQMCommentaryModule&) = delete;
  ~TQMCommentaryModule();

  const std::string& FileName() const { return file_name_; }
  std::string GetTitle() const;
  std::string GetAbbreviation() const;
  std::string GetIdentifier() const;
  int VerseCount() const { return verse_count_; }

  // Verse positions are verse index - 1. Positions outside the table count
  // as verses without comment.
  bool HasComment(int position) const;
  // The inflated comment, or "No " + abbreviation + " text on this verse."
  // Throws EDamagedRecord for a damaged record or a corrupt stream.
  std::string GetComment(int position) const;
  // The stored (compressed) comment, empty when there is none.
  std::string_view StoredComment(int position) const;
  // Reads the comments of positions first..end-1 from the file in one go
  // (ReadRecordsAhead), for scans over many verses. Never throws.
  void ReadAhead(int first, int end) const;

  // "Book c:v" of every commented verse, ascending; IndexOfCommentedVerse
  // finds one ignoring case (-1 when absent).
  const std::vector<std::string>& CommentedVerses() const;
  int IndexOfCommentedVerse(std::string_view reference) const;

  // True when the path lacks "user" (any case), the file is not writable or
  // the header's ReadOnly byte is set.
  bool IsReadOnly() const { return header_[kReadOnlyField] != 0; }

  // For an editable commentary, removes the work files a save cut short by
  // a crash left beside it ("<file>.new", "<file>.bak.new"). Defined with
  // the writers. REQUIRES: no other process is editing this commentary.
  void RemoveStaleWorkFiles() const;

  // Whether the Bible view shows links to this commentary (a preference).
  bool ShowLinks() const { return show_links_; }
  void SetShowLinks(bool show) { show_links_ = show; }

  // The 105-byte header as loaded (ReadOnly byte set when read-only).
  std::string_view RawHeader() const { return std::string_view(header_.data(), header_.size()); }

  // Saves text as the comment of a verse position, or removes the comment
  // when text is empty, rewriting the whole file: the new file goes to the
  // file name + ".new", the previous one becomes the file name + ".bak" (one
  // generation), the new one is renamed into place and mapped again. Other
  // comments are copied unchanged, and so is the compressed commented-verse
  // list when the set of commented verses stays the same. bible names the books of the
  // commented-verse list (the reference Bible).
  // Returns false, writing nothing, when the module is read-only or the
  // position is outside the table. Throws, leaving file and object as they
  // were: ETextTooLong (compressed comment over 65535 bytes), EWriteError
  // (file system), ECreateError (the new file does not map again).
  bool SaveComment(int position, std::string_view text, const TQMBibleModule& bible);

 private:
  // The commented-verse list, inflated on first use.
  struct VerseList;
  struct State {
    MappedFile file;
    std::array<char, kHeaderSize> header{};
    std::shared_ptr<VerseList> list;
    int verse_count = 0;
    uint64_t verse_table = 0;
  };
  static State Load(const std::string& path);
  void Adopt(State&& state);
  int32_t TableValue(int position) const;
  // The verse's record as it lies in the file: the 16-bit length field,
  // then the stored comment. Empty when the verse has no comment. Throws
  // EDamagedRecord when the record lies outside the file.
  std::string_view StoredRecord(int position) const;
  // The stored list block (length field and stream), as it lies in the file.
  std::string_view StoredList() const;
  // After a save that stored block (the list block of `old`, already read)
  // again: when the new file holds exactly block, its list takes the lines
  // of `old` instead of inflating and splitting them again.
  // REQUIRES: no other object uses `old`.
  void AdoptListLines(VerseList& old, std::string_view block);

  std::string file_name_;
  MappedFile file_;
  std::array<char, kHeaderSize> header_{};
  std::shared_ptr<VerseList> list_;
  int verse_count_ = 0;
  uint64_t verse_table_ = 0;
  bool show_links_ = false;
};

// Every open commentary; the owner keeps each object at a fixed address.
using TQMCommentaryModuleArray = std::vector<std::unique_ptr<TQMCommentaryModule>>;

}  // namespace qm
