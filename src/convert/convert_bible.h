// Bible modules from SWORD Bibles: "KJV" (with Strong's numbers, supplied
// words and footnotes) and the paragraph map taken from its paragraph
// marks, and "WEB" (footnotes; its NRSVA verses placed in the standard
// versification by OSIS id).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ansi_text.h"
#include "convert/bible_text.h"
#include "convert/sword_library.h"

namespace qm::convert {

// A converted Bible: text per verse index (1-based; element 0 unused),
// nullopt where the translation has no text.
struct ConvertedBible {
  std::vector<std::optional<std::string>> verses;
  std::vector<uint8_t> paragraphs;  // 31102 bytes, 1 where a paragraph starts
  int with_text = 0;
  int strongs = 0;
  int notes = 0;
  std::vector<std::string> remarks;  // what was moved, cut or dropped, and why
  int moved = 0;        // verses without a slot, added to the slot before them
  std::vector<std::string> moved_examples;
  int other_books = 0;  // verses of books outside the 66, left out
};

// Where ConvertBibleText reads a Bible.
struct BibleSource {
  std::string module;         // the module name in libsword
  std::string versification;  // the module's; empty for the standard one
  // Turns a raw entry into OSIS (ThML, GBF, another encoding); unset: the
  // entries are OSIS already.
  std::function<std::string(const std::string&)> to_osis;
  // Called with 0..100 as the books go by; may throw to stop the work.
  std::function<void(int percent)> progress;
};

// Any Bible: verses moved to the standard versification (SwordLibrary::
// ToStandard), then placed by OSIS id. A verse without a slot is appended
// to the last verse of its chapter (or of the book's last chapter) with its
// own number as "<<v>>" or "<<c:v>>"; books outside the 66 are left out.
// Chapter headings go before the chapter's first verse; the paragraph map
// is taken from the paragraph marks. remarks say what was moved or left out.
ConvertedBible ConvertBibleText(const SwordLibrary& sword, const BibleSource& source,
                                const BibleTextOptions& options, AnsiEncoder* encoder);

// The KJV: "[...]" supplied words, "{...}" footnotes, Strong's markers, Psalm
// titles as "<<...>>"; the paragraph map from its paragraph marks (those in
// book and chapter introductions count for the verse that follows).
ConvertedBible ConvertKjvText(const SwordLibrary& sword, AnsiEncoder* encoder);

// The WEB, verses placed by OSIS id, books outside the 66 left out. The
// doxology the module puts at the end of Romans 14:23 goes back to Romans
// 16:25-27; the glossary after Revelation 22:21 is cut off.
ConvertedBible ConvertWebText(const SwordLibrary& sword, AnsiEncoder* encoder);

// The Reina-Valera 1909 (spaRV1909eb). The module claims the standard
// versification but keeps Spanish numbering in places (about 135 verses:
// Numbers 13 and 30, 1 Samuel 24, 1 Kings 22, 1 Chronicles 21, 2
// Chronicles 33, Job 38-41, Hosea 12, Jonah 2, ...). Stretches whose text
// agrees better with a neighbouring standard verse than with its own slot,
// by Strong's numbers, are realigned (AlignByStrongs); the remarks give the
// agreement before and after.
ConvertedBible ConvertRvText(const SwordLibrary& sword, AnsiEncoder* encoder);

// Inserts a blank where the source sets two word elements (<w>,
// <transChange>) side by side without one and letters meet ("sabio" +
// "toma"), except where a pronoun is written onto its verb ("saca" +
// "lo", "pagar" + "la"). Adds the number of blanks inserted to *separated.
std::string SeparateAbuttingWords(std::string_view raw, int* separated);

// Writes a ".qmb" with the standard book titles. Throws on failure.
void WriteBibleModule(const ConvertedBible& bible, const Versification& v11n, const std::string& title,
                      const std::string& abbrev, bool strongs, bool italics, bool footnotes,
                      const std::string& path);

// Writes "pmap.dat" (31102 bytes). Throws on failure.
void WriteParagraphMap(const std::vector<uint8_t>& paragraphs, const std::string& path);

}  // namespace qm::convert
