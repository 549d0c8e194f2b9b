// TQMBibleModule: one Bible translation, a read-only ".qmb" file.
//
// File layout (all integers little-endian, offsets from the start of file):
//   0   41  title (length byte + up to 40 characters)
//   41   7  abbreviation (length byte + up to 6 characters)
//   48   1  BookCount          49  2  VerseCount (31102)   51  2  WordCount
//   53   1  has Strong's markers and the Strong's occurrence indexes
//   54   1  "[...]" marks italic (supplied) words
//   55   1  show in the module's own font (57)
//   56   1  has "{...}" footnotes
//   57  41  font face name
//   98   4  (unused)   102 4 verse table      106 4 (unused)
//   110  4  word occurrence index             114 4 (unused)
//   118  4  Hebrew Strong's occurrence index  122 4 Greek Strong's index
//   126  4  short-title list  130 4 long-title list  134 4 word list
//   138  2  short-title list size  140 2 long-title list size
//   142  4  word list size    146 2 (unused)  148 6 magic "\x05QMBIB"
// Verse table: VerseCount records of 9 bytes: int32 offset of the verse's
// zlib stream (-1 = no text), uint16 length, uint8 book, chapter, verse.
// Occurrence indexes: 6-byte entries (uint32 offset, uint16 count) pointing
// at count uint16 verse positions (verse index - 1).
// Lists: one zlib stream each, lines separated by line breaks.
//
// Verse text markup after decoding: 0x04 d / 0x05 d d word references
// (base-205 index into the word list, expanded by GetVerseText), 0x02 d d
// Hebrew and 0x03 d d Greek Strong's number attached to the preceding word,
// "[...]" italics, "{...}" footnotes, "<<...>>" small text, 0x01 ... 0x08
// a run of Hebrew letters (Windows-1255, util/script_fonts.h).
//
// Opening reads and checks only the header and the extent of each section;
// each section (title lists, word list, verse table, each occurrence index)
// is read, checked and parsed on first use, so a library of many modules
// opens at the cost of its headers. The objects are safe to read from
// several threads (each section is parsed once, under std::call_once).
//
// Every offset and length read from the file is checked against its size: a
// damaged header or a section outside the file raises ECreateError from the
// constructor; a section found damaged on first use raises ECreateError with
// the same message ("File damaged: <file> (<what>)") from the accessor that
// needed it, on every later use too; a damaged verse record or a corrupt
// stream raises EDamagedRecord from GetVerseText, naming the file, the verse
// and the reason. The counts in the header (books, words) must equal the
// lengths of the lists they describe. A file changed on disk after opening
// raises FileRangeError ("File changed since it was opened: ...") from the
// first read of a part not read before.
//
// The second object made by the ShareParsed constructor (the "with Strong's
// Links" entry) reads the same file through the first one's sections: each
// is read and parsed once for both; titles, abbreviations and the Strong's
// display flag stay each object's own.
//
// Verse indexes are 1..VerseCount; book numbers 1..BookCount; chapter and
// verse 255 mean "the last one" in GetVerseIndex.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/module_error.h"
#include "core/util/coding.h"
#include "core/util/line_table.h"
#include "core/util/mapped_file.h"

namespace qm {

// The display form of a Strong's number: the code byte (0x02 Hebrew, 0x03
// Greek), "$" and the number in four lowercase hexadecimal digits (the low 16
// bits), e.g. Hebrew 430 -> "\x02$01ae". GetVerseText writes it, the search
// returns it as a key, and renderers and formatters parse it.
std::string StrongsDisplayForm(char code, uint32_t number);

class TQMBibleModule {
 public:
  static constexpr size_t kHeaderSize = 154;
  static constexpr size_t kVerseRecordSize = 9;

  // Opens the file and checks its header. Throws ECreateError.
  explicit TQMBibleModule(const std::string& file_name);
  // A second object over base's file sharing its parsed sections (base may
  // be destroyed first).
  struct ShareParsed {};
  TQMBibleModule(const TQMBibleModule& base, ShareParsed);
  TQMBibleModule(const TQMBibleModule&) = delete;
  TQMBibleModule& operator=(const TQMBibleModule&) = delete;

  const std::string& FileName() const { return file_name_; }

  std::string GetBibleTitle() const;
  std::string GetBibleAbbrev() const;
  std::string GetFontName() const { return font_name_; }
  std::string HeaderTitle() const { return title_; }
  std::string HeaderAbbrev() const { return abbrev_; }

  // The "with Strong's Links" second instance sets these after opening.
  void SetTitleOverride(std::string s) { title_override_ = std::move(s); }
  void SetAbbrevOverride(std::string s) { abbrev_override_ = std::move(s); }
  bool ShowStrongs() const { return show_strongs_; }
  void SetShowStrongs(bool v) { show_strongs_ = v; }

  int BookCount() const { return book_count_; }
  int VerseCount() const { return verse_count_; }
  int WordCount() const { return word_count_; }
  bool HasStrongs() const { return has_strongs_; }
  bool HasItalics() const { return has_italics_; }
  bool UsesOwnFont() const { return own_font_; }
  bool HasFootnotes() const { return has_footnotes_; }

  // Versification. None of these throw, except ECreateError when the verse
  // table or the title lists turn out damaged on first use.
  int GetVerseIndex(int book, int chapter, int verse) const;
  void GetVerseRef(int index, int& book, int& chapter, int& verse) const;
  int GetChapterCount(int book) const;
  int GetVerseCount(int book, int chapter) const;
  std::string GetShortBookTitle(int book) const;
  std::string GetLongBookTitle(int book) const;

  // The decoded text of one verse: word references expanded; Strong's
  // markers deleted (show_strongs false) or rewritten to their display form
  // code byte + "$" + four lowercase hex digits (show_strongs true), both only
  // when the module has Strong's; footnotes and the character after each
  // removed unless keep_footnotes (only when the module has footnotes).
  // An out-of-range index gives the "[Non-fatal internal error: ..." text.
  // Throws EDamagedRecord for a damaged verse: "File damaged: <file> (<abbrev>
  // <book> <chapter>:<verse>, verse <index>: <reason>)".
  std::string GetVerseText(int index, bool show_strongs, bool keep_footnotes) const;

  // True when the translation has text for this verse (record offset != -1).
  bool HasVerseText(int index) const;

  // The word list, as stored (the writer stores lowercase words).
  const LineTable& Words() const;

  // Occurrence lists: the 0-based verse positions where word-list entry k,
  // Hebrew number n (1..8674) or Greek number n (1..5624) occurs. Bounds were
  // checked on the index's first use; out-of-range arguments give an empty
  // view.
  U16ArrayView WordOccurrences(int k) const;
  U16ArrayView HebrewOccurrences(int n) const;
  U16ArrayView GreekOccurrences(int n) const;

  // The raw verse-table record of a verse, for tools and tests.
  struct VerseRecord {
    int32_t offset;
    uint16_t length;
    uint8_t book, chapter, verse;
  };
  VerseRecord Record(int index) const;  // REQUIRES: 1 <= index <= VerseCount

 private:
  struct OccurrenceIndex {
    uint64_t table = 0;  // file offset of the 6-byte entries
    int entries = 0;     // 0 when absent
  };
  struct ListSection {
    uint64_t offset = 0, size = 0;
  };
  // The runs of verses of each chapter, per book (index = book number).
  struct ChapterRun {
    int chapter, first, last;  // first and last verse index of the run
  };
  // The file and its sections, shared by the objects over one file.
  struct Sections;

  const Sections& Titles() const;
  const std::vector<std::vector<ChapterRun>>& Chapters() const;
  LineTable ReadList(const ListSection& list, int expected, const char* what) const;
  [[noreturn]] void DamagedVerse(int index, const std::string& why) const;
  void ValidateVerseTable(std::vector<std::vector<ChapterRun>>* chapters) const;
  void ValidateOccurrences(const OccurrenceIndex& idx, const char* what) const;
  U16ArrayView Occurrences(int which, int k) const;
  [[noreturn]] void Damaged(const std::string& why) const;

  std::string file_name_;
  std::string title_, abbrev_, font_name_;
  std::string title_override_, abbrev_override_;
  bool show_strongs_ = false;
  int book_count_ = 0, verse_count_ = 0, word_count_ = 0;
  bool has_strongs_ = false, has_italics_ = false, own_font_ = false, has_footnotes_ = false;
  uint64_t verse_table_ = 0;
  OccurrenceIndex occurrence_[3];  // words, Hebrew numbers, Greek numbers
  ListSection short_list_, long_list_, word_list_;
  std::shared_ptr<Sections> sections_;
};

}  // namespace qm
