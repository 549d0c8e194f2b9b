// TQMDictionaryModule: one book module (a ".qmk" file): titled entries of
// marked-up text, optionally with a verse-links index listing, per verse,
// the entries that link to it.
//
// File layout (all integers little-endian, offsets from the start of file):
//   0    51  title (length byte + up to 50 characters)
//   51   11  abbreviation (length byte + up to 10 characters)
//   62    4  EntryCount            66  4  TitlesOffset
//   70    4  EntryTableOffset      74  4  LinksDataOffset (-1 without index)
//   78    4  LinksTableOffset (65535 without index)
//   82    8  identifier (length byte + up to 7; "USER" in user books)
//   90    1  LinksPresent          91 10  reserved
//   101   1  ReadOnly              102 2  reserved
//   104   7  magic "\x06QMDICT"
// Entry table: EntryCount int32 offsets of entry records, -1 = no text.
// Entry record: uint16 length L, then L bytes of one zlib stream.
// Titles block: int32 length N, then N bytes of one zlib stream holding the
// titles in entry order, each ended by CR LF.
// Verse-links index: runs of uint16 entry numbers (ascending), then a table
// of 31102 records (int32 offset, int16 count), record k for verse index
// k + 1; offset -1 = no entry links to the verse.
//
// Entry numbers count from 0 in table order; verse positions are verse
// index - 1 (0..31101).
//
// Every offset and length read from the file is checked against its size.
// Open reads and checks the header and the extents of the entry table, the
// title list and the verse-links table, and raises ECreateError for a
// damaged file. The rest is read on first use: the title list is inflated by
// the first Titles() / IndexOfTitle (ECreateError "EntryTitle count
// mismatch." or "File damaged: ..." when it is damaged, on every use), each
// verse-links record is checked when read (a damaged one links nowhere). A
// damaged entry record or a corrupt stream raises EDamagedRecord (naming the
// file, the entry and the reason) from GetEntryText, and the other entries
// stay readable. A file changed on disk after opening raises FileRangeError
// ("File changed since it was opened: ...") from the first read of a part
// not read before. Reads are safe from several threads.
//
// The object owns its mapping. The editing operations (defined with the
// writers in book_writer.cpp) replace the file and map the new one into the
// same object, so references held by panes stay valid; when an edit fails
// the object keeps showing the previous content. Views into the file
// (StoredBody, RawHeader) and references to Titles() are valid until the
// next edit. Not copyable.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/module_error.h"
#include "core/util/mapped_file.h"

namespace qm {

class BookModuleBuilder;

// The entry numbers that link to one verse.
using TEntryIndex = std::vector<uint16_t>;
// One verse's entry numbers while an index is being built.
using TVerseLinksList = std::vector<uint16_t>;
using TVerseLinksArray = std::vector<TVerseLinksList>;

class TQMDictionaryModule {
 public:
  static constexpr size_t kHeaderSize = 111;
  static constexpr int kLinkSlots = 31102;  // verse-links records, one per verse
  static constexpr size_t kLinkRecordSize = 6;
  static constexpr char kMagic[] = "\x06QMDICT";  // length byte included

  // Header field offsets.
  static constexpr size_t kTitleField = 0, kTitleWidth = 51;
  static constexpr size_t kAbbrevField = 51, kAbbrevWidth = 11;
  static constexpr size_t kEntryCountField = 62;
  static constexpr size_t kTitlesOffsetField = 66;
  static constexpr size_t kEntryTableField = 70;
  static constexpr size_t kLinksDataField = 74;
  static constexpr size_t kLinksTableField = 78;
  static constexpr size_t kIdentifierField = 82, kIdentifierWidth = 8;
  static constexpr size_t kLinksPresentField = 90;
  static constexpr size_t kReadOnlyField = 101;
  static constexpr size_t kMagicField = 104, kMagicWidth = 7;

  // Open: maps and checks the file. Throws ECreateError with
  //   "File mapping failed on " + file name (cannot be opened or mapped),
  //   "File header invalid: " + the magic found (at most 6 characters; a
  //     file shorter than the header finds nothing),
  //   "EntryTitle count mismatch." (title lines differ from EntryCount), or
  //   "File damaged: " + file name + " (" + what + ")".
  explicit TQMDictionaryModule(const std::string& file_name);
  TQMDictionaryModule(const TQMDictionaryModule&) = delete;
  TQMDictionaryModule& operator=(const TQMDictionaryModule&) = delete;
  ~TQMDictionaryModule();

  const std::string& FileName() const { return file_name_; }
  std::string GetTitle() const;
  std::string GetAbbreviation() const;
  std::string GetIdentifier() const;
  int EntryCount() const { return entry_count_; }

  // The entry titles in entry order; IndexOfTitle finds one ignoring case
  // (AnsiCompareText), -1 when absent.
  const std::vector<std::string>& Titles() const;
  int IndexOfTitle(std::string_view title) const;

  // The inflated text of an entry; empty when entry is not in
  // 0..EntryCount-1 or the entry has no text. Throws EDamagedRecord when the
  // record lies outside the file or its stream is corrupt.
  std::string GetEntryText(int entry) const;

  // The stored (compressed) body of an entry, empty when it has none or the
  // number is out of range. Throws EDamagedRecord like GetEntryText.
  std::string_view StoredBody(int entry) const;

  // Reads the records of entries first..end-1 from the file with one call
  // when they lie within a megabyte, instead of block by block as each is
  // read: for scans over many entries. Best effort: a damaged or changed
  // file is left to the reads of the entries themselves.
  void ReadAhead(int first, int end) const;

  // Entry numbers linking to verse position 0..31101; empty without an
  // index, for a verse nobody links to, a damaged record, or a position out
  // of range. Throws only FileRangeError (the file changed on disk).
  TEntryIndex GetVerseLinks(int position) const;
  bool HasVerseLinks(int position) const;
  bool LinksPresent() const { return links_present_; }

  // Editable only when the path contains "user" in any letter case, the file
  // is writable and the header's ReadOnly byte is 0.
  bool IsReadOnly() const { return read_only_; }

  // For an editable book, removes the work files an edit cut short by a
  // crash left beside it ("<file>.new", "<file>.bak.new"). Defined with the
  // writers. REQUIRES: no other process is editing this book.
  void RemoveStaleWorkFiles() const;

  // Whether the Bible view shows this book's verse links (a preference).
  bool ShowLinks() const { return show_links_; }
  void SetShowLinks(bool show) { show_links_ = show; }

  // The 111-byte header as loaded.
  std::string_view RawHeader() const { return std::string_view(header_.data(), header_.size()); }

  // ---- Editing (user books). Each rewrites the whole file: the new content
  // (with its verse-links index built in the same pass) goes to the file
  // name + ".new", the previous file becomes the file name + ".bak" (one
  // generation) and the new file is renamed into place and mapped again.
  // Stored bodies are copied unchanged; only a new text is compressed, and
  // only its verse links are looked for (the others come from the index).
  // Each returns false, writing nothing, when the module is read-only or the
  // entry number is out of range. On failure nothing on disk changed except
  // as the error says, the object keeps its previous content, and:
  //   ETextTooLong  a text compresses to more than 65535 bytes,
  //   EWriteError   the file system refused (message with the system's
  //                 reason), ECreateError when the new file fails to map
  //                 again (the messages of Open).

  // Adds an entry without text and re-sorts all entries by title
  // (AnsiCompareText; entries equal ignoring case keep their order). A title
  // already present ignoring case is refused with EModuleError "<abbrev>
  // already contains an entry by that title. Please enter a different
  // title."; a title with a line break with EModuleError.
  bool AddEntry(const std::string& title);

  // Replaces an entry's text; an empty text leaves the entry without text.
  bool SaveEntry(int entry, std::string_view text);

  // Removes an entry; later entries move up by one.
  bool DeleteEntry(int entry);

  // Rebuilds the verse-links index from the verse-link lists in the entry
  // texts (only the first verse of each item counts). True and no change
  // for a book without entries. Failures to map the new file carry the
  // prefix "Post-Verselist-Rebuild: ".
  bool RebuildVerseLinks();

 private:
  // The title list, inflated on first use.
  struct TitleList;
  struct State {
    MappedFile file;
    std::array<char, kHeaderSize> header{};
    std::shared_ptr<TitleList> titles;
    int entry_count = 0;
    uint64_t entry_table = 0;
    bool links_present = false;
    uint64_t links_table = 0;
    bool read_only = true;
  };

  // Opens and checks path; error messages start with prefix.
  static State Load(const std::string& path, const std::string& prefix);
  void Adopt(State&& state);

  // Writes the content of b as the new module file (".new", ".bak",
  // rename) and opens it, its image made from the old one where the
  // unchanged records can be moved in place. Defined in book_writer.cpp.
  void Replace(const BookModuleBuilder& b, const std::string& error_prefix);

  // Adds every entry to b in file order with its stored body and the verse
  // links of the index, except entry `changed`: left out, or (keep_changed)
  // given text. Defined in book_writer.cpp.
  void CopyEntries(BookModuleBuilder* b, int changed, bool keep_changed, std::string_view text = {}) const;

  // The verse-links record of a position: the file offset and length of its
  // run; false when the position has none or the record is damaged.
  bool LinkRun(int position, uint64_t* at, uint16_t* count) const;
  // Per entry, the verses (1..31102) the index lists it under, ascending:
  // entry e's are verses[start[e] .. start[e + 1]). Both empty when the book
  // has no index or a record of it is damaged.
  struct IndexedVerseLists {
    std::vector<uint32_t> start;
    std::vector<uint16_t> verses;
    std::span<const uint16_t> Of(int entry) const {
      return std::span<const uint16_t>(verses).subspan(start[entry], start[entry + 1] - start[entry]);
    }
  };
  IndexedVerseLists IndexedVerses() const;
  // The record of an entry as stored: 16-bit length, then the body; empty
  // when it has none or the number is out of range. Throws EDamagedRecord
  // like StoredBody.
  std::string_view StoredRecord(int entry) const;
  // The compressed title stream as it lies in the file (without its length
  // field); empty for a book without entries. Checks the block as Titles().
  std::string_view StoredTitles() const;
  // After a save that offered stream (the title stream of `old`, already
  // read): when the new file holds exactly stream, its title list takes the
  // lines of `old` instead of inflating and splitting them again.
  // REQUIRES: no other object uses `old`.
  void AdoptTitleLines(TitleList& old, std::string_view stream);

  std::string file_name_;
  MappedFile file_;
  std::array<char, kHeaderSize> header_{};
  std::shared_ptr<TitleList> titles_;
  int entry_count_ = 0;
  uint64_t entry_table_ = 0;
  bool links_present_ = false;
  uint64_t links_table_ = 0;
  bool read_only_ = true;
  bool show_links_ = false;
};

// Every open book; the owner keeps each object at a fixed address.
using TQMDictionaryModuleArray = std::vector<std::unique_ptr<TQMDictionaryModule>>;

// Splits a stored line list: CR LF, a lone CR or a lone LF ends a line; a
// line break at the very end adds no empty line.
std::vector<std::string> TextToLines(std::string_view text);

// Shared by books and commentaries, whose records (16-bit length, then the
// body) are found through a table of int32 file offsets (negative = none)
// at table: reads records first..end-1 with one call when they lie within
// a megabyte, instead of block by block as each is read. Best effort: a
// damaged table or a changed file is left to the records' own reads.
// REQUIRES: entries first..end-1 of the table are in its extent.
void ReadRecordsAhead(const MappedFile& file, uint64_t table, int first, int end);

// The editing rule shared by books and commentaries: true when the path
// contains "user" in any letter case and the file is writable (a file with
// no write permission bit counts as read-only even for the superuser).
bool ModulePathEditable(const std::string& path);

}  // namespace qm
