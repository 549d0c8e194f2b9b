// One OSIS verse entry (UTF-8, as the source module stores it) to the input
// form of BibleModuleWriter (Windows-1252):
//
//   <w lemma="strong:H0430">God</w>        -> "God<H430>"    (with Strong's)
//   <transChange type="added">was</...>    -> "[was]"
//   <note placement="foot">text</note>     -> " {text}" after the
//        punctuation that follows it, so that dropping "{...}" and the
//        character after it (the reader's footnote removal) leaves the
//        sentence intact; cross-reference notes are left out
//   <title ...>A Psalm of David.</title>   -> "<<A Psalm of David.>>"
//   <speaker>Beloved</speaker>             -> "<<Beloved>>" (speaker labels)
//   <divineName>Lord</divineName>          -> "LORD" (divine names in capitals)
// Pilcrows, leftover USFM markers ("\nd", "\+nd*"), quotation milestones
// and line and paragraph elements leave no text; a paragraph start
// (<div type="x-p" sID=.../>, <lb type="x-p"/>) is reported instead.
// Everything after the end of the book (<div type="book" eID=.../>) is not
// part of the verse and is cut off. Blanks are collapsed; Greek and Hebrew
// are transliterated; braces and angle brackets found in the source text
// become parentheses, since they are markup in the stored form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/ansi_text.h"

namespace qm::convert {

struct BibleTextOptions {
  bool strongs = true;    // keep Strong's numbers
  bool footnotes = true;  // keep footnotes
};

struct ConvertedVerse {
  std::string text;
  bool paragraph = false;  // a paragraph starts at this verse
  int paragraph_marks = 0; // paragraph starts anywhere in the entry
  bool cut = false;        // text after the end of the book was cut off
  int strongs = 0;         // Strong's numbers written
  int notes = 0;           // footnotes written
  std::vector<std::string> hebrew, greek;  // numbers as "H430", in order
};

ConvertedVerse ConvertOsisVerse(std::string_view raw, const BibleTextOptions& options,
                                AnsiEncoder* encoder);

// The Strong's numbers of a lemma attribute ("strong:H0430",
// "strong:G2424 G5547"): "H430", "G2424", "G5547". Other lemma kinds are
// ignored.
std::vector<std::string> StrongsFromLemma(std::string_view lemma);

// Our stored text with all markup removed: Strong's markers, "[", "]",
// "{...}" footnotes and "<<...>>" small text. Blanks collapsed and trimmed.
std::string StripBibleMarkup(std::string_view text);

// The form two renderings of one verse are compared in: USFM leftovers
// ("\nd ", "\+nd*"), pilcrows, "[" and "]" removed, blanks collapsed and
// trimmed. Works on Windows-1252 text.
std::string NormalizeForComparison(std::string_view text);

}  // namespace qm::convert
