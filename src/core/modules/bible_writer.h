// BibleModuleWriter: builds a complete ".qmb" file (layout in bible_module.h)
// from plain verse texts. Used by the module converter and by tests.
//
// Input form of a verse text (Windows-1252):
//   - words and punctuation as they should read;
//   - a Strong's number right after the word it belongs to, written
//     "<H430>" (Hebrew) or "<G3056>" (Greek); stored as 0x02/0x03 + two
//     base-205 digits. Numbers outside 1..8674 / 1..5624 are dropped.
//   - "[...]" supplied words, "{...}" footnotes, "<<...>>" small text, kept
//     as they stand (the header flags say whether they mean anything).
//   - a Hebrew font run 0x01 ... 0x08 (Windows-1255 letters, see
//     util/script_fonts.h), kept as it stands and never indexed.
// Bytes 0x02..0x05 in the input are control codes of the format and are
// dropped.
//
// Indexing: a word is a run of letters (IsAnsiLetter), with an apostrophe
// (' or the typographic 0x92) inside it kept ("Lord's"). The word list holds
// every distinct word in lowercase, sorted with AnsiCompareText; its occurrence index lists, per
// word, the verses where it occurs in any case (footnotes included). A word
// occurrence that is spelled exactly as its list entry (all lowercase), is
// longer than its reference and whose entry number fits two base-205 digits
// is stored as a word reference (0x04 d or 0x05 d d); all other text is
// stored literally. Each verse is one zlib stream (level 9).
//
// The reader returns exactly the input text (minus dropped bytes) for every
// verse, with Strong's numbers in their display or removed form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct BibleModuleInfo {
  std::string title;      // at most 40 characters
  std::string abbrev;     // at most 6 characters
  std::string font_name;  // at most 40 characters
  bool strongs = false;
  bool italics = false;
  bool own_font = false;
  bool footnotes = false;
};

class BibleModuleWriter {
 public:
  explicit BibleModuleWriter(BibleModuleInfo info);

  // Books in order: book 1 first.
  void AddBook(std::string short_title, std::string long_title);

  // Verses in verse-index order (ascending book, chapter, verse). A verse
  // without text (nullopt) is stored with offset -1 and reads back as "-".
  // REQUIRES: 1 <= book <= number of books added; chapter, verse 1..255.
  void AddVerse(int book, int chapter, int verse, std::optional<std::string> text);

  int verse_count() const { return static_cast<int>(verses_.size()); }

  // The complete file. Throws EModuleError when the module cannot be stored
  // (more than 65535 distinct words or verses; ETextTooLong for a verse
  // stream over 65535 bytes or a title list over 65535 bytes compressed).
  std::string Build() const;

  // Build() written to path (through a temporary file renamed into place).
  // Throws EWriteError with the system's message on failure.
  void WriteFile(const std::string& path) const;

 private:
  struct Verse {
    uint8_t book, chapter, verse;
    std::optional<std::string> text;
  };
  BibleModuleInfo info_;
  std::vector<std::string> short_titles_, long_titles_;
  std::vector<Verse> verses_;
};

}  // namespace qm
