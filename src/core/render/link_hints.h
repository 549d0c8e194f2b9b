// Tooltip texts for links in the Bible text frame and the entry frame.
// Every function returns plain Windows-1252 text (Hebrew and Greek words as
// font runs, see util/script_fonts.h) whose line breaks are single line
// feeds; an empty string means "no tooltip". None of them throws: a
// damaged lexicon entry or verse record reads as empty / as its bracketed
// error text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/modules/strongs_module.h"

namespace qm {

// A lexicon article as tooltip text: paragraph and line tags become line
// feeds, bold and italic tags and the cross-reference tail ("See Greek ...",
// "See Hebrew ...") go, the three entities are decoded, Hebrew and Greek
// font runs (0x01 / 0x02 ... 0x08) are removed, and the ends are trimmed.
std::string HintFromLexicon(std::string_view article);

// "h:" / "g:" links: the Hebrew or Greek word on a line of its own as a font
// run (0x01 / 0x02 ... 0x08; none when the data has no word),
// transliteration, second form, "Strong's Hebrew
// Definition #n" (or Greek), then the lexicon article n - 1 or
// "[Hebrew lexicon not loaded.]" when lexicon is null.
std::string StrongsHint(bool hebrew, int n, const TQMStrongsDataModule* strongs, const TQMDictionaryModule* lexicon);

// "ld:" links: the book's title, "references this verse in:" and the titles
// of the entries that link to the verse.
std::string BookLinksHint(const TQMDictionaryModule& book, int verse_index);

// "ec:" links.
std::string EditLinkHint(const TQMCommentaryModule& commentary);

// What the Bible text frame shows over a link (schemes h, g, lc, ec, ld;
// every other scheme and a target without ":" give no tooltip).
struct TBibleHintSources {
  const TQMStrongsDataModule* StrongsData = nullptr;
  const TQMDictionaryModule* HebrewLexicon = nullptr;
  const TQMDictionaryModule* GreekLexicon = nullptr;
  const TQMCommentaryModuleArray* Commentaries = nullptr;
  const TQMDictionaryModuleArray* Books = nullptr;
  const std::vector<TQMCommentaryModule*>* EditableCommentaries = nullptr;
};
std::string BibleLinkHint(std::string_view target, const TBibleHintSources& sources);

// Notices that end a cut tooltip.
inline constexpr size_t kVerseHintLimit = 3000;
inline constexpr size_t kVerseListHintLimit = 2000;
inline constexpr char kVerseHintTruncated[] = "\n\n[Truncated. Click for full text.]";
inline constexpr char kVerseListHintTruncated[] = "\n\n[List Truncated. Click for full text.]";

// "vr:" links: the reference with the Bible's abbreviation and the verse
// texts of the item, brackets removed, cut to 3000 characters.
std::string VerseRefHint(std::string_view item, const TQMBibleModule& bible);

// "vrl:" links: the abbreviation and each item's reference and text (an
// item of more than 11 verses in a list of two or more shows its first
// verse only), brackets removed, cut to 2000 characters. Items whose start
// is not a verse of the Bible are left out.
std::string VerseListHint(std::string_view list, const TQMBibleModule& bible);

// What the entry frame shows over a link, using the Bible pane's Bible
// (may be null: no verse tooltips): vr, vrl, and http (any case: the
// address itself).
std::string ResourceLinkHint(std::string_view target, const TQMBibleModule* bible);

}  // namespace qm
