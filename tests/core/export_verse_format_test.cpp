// Verse passages for copy and export: the six styles in plain text and
// HTML, the options, Strong's words in both forms, and reference texts of
// verse lists.
#include <string>

#include <gtest/gtest.h>

#include "core/export/verse_format.h"
#include "render_fixture.h"

namespace qm {
namespace {

using testing::RenderModules;
namespace t = qm::testing;

// Picks the fixture module for a case: kStrongs carries Strong's words and kOwnFont has its own
// font face. Any value other than kPlain or kStrongs falls to OwnFont in FormatsPassage.
enum Bible { kPlain, kStrongs, kOwnFont };

// One golden case covers verse indices first to last inclusive, plain or HTML output, the export
// options, the BibleView.ItalicsMode value and the exact expected text. The name becomes the
// test's name.
struct FormatCase {
  const char* name;
  Bible bible;
  int first, last;
  bool html;
  TVerseFormatOptions options;
  uint8_t italics;
  std::string expected;
};

// Styles 0 to 5 are the letters A to F in the case names, and an index outside that range, as 9,
// formats as A. The flags default to false, so Style(n) alone means no tag, no brackets and no
// footnotes.
TVerseFormatOptions Style(int style, bool tag = false, bool brackets = false, bool footnotes = false) {
  TVerseFormatOptions o;
  o.VerseExportStyle = style;
  o.IncludeVersionTag = tag;
  o.IncludeBrackets = brackets;
  o.IncludeFootnotes = footnotes;
  return o;
}

// These indices are adjacent, so a one-step range crosses into a new book while the chapter number
// stays 1. Style E must still give that second verse a full reference.
constexpr int kObadiah21 = 22532, kJonah1v1 = 22533;

// A leads with the short reference and two spaces. B uses full names, writes a chapter range as
// 16-17 and joins books with " - ". C (short) and D (full) put the reference in parentheses after
// the text. E and F give each verse its own paragraph, with a full reference at the start and at
// each new chapter or book, and only the verse number otherwise. In plain text, italic words get
// brackets only when IncludeBrackets is set, and footnotes keep their braces only when
// IncludeFootnotes is set. ItalicsMode 1 and 2 turn HTML italics into brackets or into no mark.
const FormatCase kCases[] = {
    {"A_one_verse", kPlain, t::kJohn3v16, t::kJohn3v16, false, Style(0), 0, "Joh 3:16  Text of John 3:16."},
    {"A_version_tag", kPlain, t::kJohn3v16, t::kJohn3v16, false, Style(0, true), 0,
     "Joh 3:16 (TST)  Text of John 3:16."},
    {"B_same_chapter", kPlain, t::kJohn3v16, t::kJohn3v17, false, Style(1), 0,
     "John 3:16-17  Text of John 3:16. Text of John 3:17."},
    {"A_same_book", kPlain, t::kGen1v31, t::kGen2v1, false, Style(0), 0,
     "Ge 1:31-2:1  Text of Genesis 1:31. Text of Genesis 2:1."},
    {"B_two_books", kPlain, t::kExo1v1 - 1, t::kExo1v1, false, Style(1), 0,
     "Genesis 50:26 - Exodus 1:1  Text of Genesis 50:26. Text of Exodus 1:1."},
    {"C_version_tag", kPlain, t::kJohn3v16, t::kJohn3v17, false, Style(2, true), 0,
     "Text of John 3:16. Text of John 3:17. (Joh 3:16-17 TST)"},
    {"D_no_tag", kPlain, t::kJohn3v16, t::kJohn3v17, false, Style(3), 0,
     "Text of John 3:16. Text of John 3:17. (John 3:16-17)"},
    {"E_chapter_boundary", kPlain, t::kGen1v31, t::kGen2v1 + 1, false, Style(4), 0,
     "Ge 1:31 Text of Genesis 1:31.\r\n\r\nGe 2:1 Text of Genesis 2:1.\r\n\r\n2 Text of Genesis 2:2."},
    {"F_version_tag", kPlain, t::kGen1v31, t::kGen2v1 + 1, false, Style(5, true), 0,
     "Genesis 1:31 (TST) Text of Genesis 1:31.\r\n\r\nGenesis 2:1 (TST) Text of Genesis 2:1.\r\n\r\n2 Text of Genesis "
     "2:2."},
    {"E_new_book_same_chapter_number", kPlain, kObadiah21, kJonah1v1, false, Style(4), 0,
     "Ob 1:21 Text of Obadiah 1:21.\r\n\r\nJon 1:1 Text of Jonah 1:1."},
    {"style_out_of_range_formats_as_A", kPlain, t::kJohn3v16, t::kJohn3v16, false, Style(9), 0,
     "Joh 3:16  Text of John 3:16."},
    {"plain_without_brackets", kPlain, t::kGen1v1, t::kGen1v1, false, Style(0), 0,
     "Ge 1:1  In the beginning God created the heaven."},
    {"plain_with_brackets", kPlain, t::kGen1v1, t::kGen1v1, false, Style(0, false, true), 0,
     "Ge 1:1  In the beginning God created [the] heaven."},
    {"plain_footnotes_dropped", kPlain, t::kGen1v2, t::kGen1v2, false, Style(0), 0,
     "Ge 1:2  And the earth was void and dark."},
    {"plain_footnotes_kept", kPlain, t::kGen1v2, t::kGen1v2, false, Style(0, false, false, true), 0,
     "Ge 1:2  And the earth {Or, land} was void {Heb. emptiness} and dark."},
    {"plain_small_text_without_marks", kPlain, t::kGen1v6, t::kGen1v6, false, Style(0), 0,
     "Ge 1:6  A Psalm. Sing unto him."},
    {"plain_strongs_transliterations", kStrongs, t::kGen1v1, t::kGen1v1, false, Style(0), 0,
     "Ge 1:1  In the beginning <re'shiyth> God <'elohiym> created <bara'> the heaven."},
    {"html_A", kPlain, t::kJohn3v16, t::kJohn3v16, true, Style(0), 0, "<b>Joh 3:16  </b>Text of John 3:16."},
    {"html_C_version_tag", kPlain, t::kJohn3v16, t::kJohn3v17, true, Style(2, true), 0,
     "Text of John 3:16. Text of John 3:17. <b>(Joh 3:16-17 TST)</b>"},
    {"html_D", kPlain, t::kJohn3v16, t::kJohn3v17, true, Style(3), 0,
     "Text of John 3:16. Text of John 3:17. <b>(John 3:16-17)</b>"},
    {"html_E", kPlain, t::kGen1v31, t::kGen2v1 + 1, true, Style(4), 0,
     "<br><b>Ge 1:31</b> Text of Genesis 1:31.<br><b>Ge 2:1</b> Text of Genesis 2:1.<br><b>2</b> Text of Genesis 2:2."},
    {"html_markup", kPlain, t::kGen1v1, t::kGen1v2, true, Style(1, false, false, true), 0,
     "<b>Genesis 1:1-2  </b>In the beginning God created <i>the</i> heaven. And the earth <font color=800080>{Or, "
     "land}</font> was void <font color=800080>{Heb. emptiness}</font> and dark."},
    {"html_small_text_and_italics", kPlain, t::kGen1v6, t::kGen1v6, true, Style(0), 0,
     "<b>Ge 1:6  </b><font size=-1>A Psalm.</font> Sing <i>unto</i> him."},
    {"html_italics_mode_1", kPlain, t::kGen1v1, t::kGen1v1, true, Style(0), 1,
     "<b>Ge 1:1  </b>In the beginning God created [the] heaven."},
    {"html_italics_mode_2", kPlain, t::kGen1v1, t::kGen1v1, true, Style(0), 2,
     "<b>Ge 1:1  </b>In the beginning God created the heaven."},
    {"html_strongs_words", kStrongs, t::kGen1v1, t::kGen1v1, true, Style(0), 0,
     "<b>Ge 1:1  </b>In the beginning <font face=\"Basic Hebrew\" color=\"008000\">ryarb</font> God <font "
     "face=\"Basic Hebrew\" color=\"008000\">" + std::string(t::kElohim) +
         "</font> created <font face=\"Basic Hebrew\" color=\"008000\">arb</font> <i>the</i> heaven."},
    {"html_greek_strongs_word", kStrongs, t::kJohn1v1, t::kJohn1v1, true, Style(0), 0,
     "<b>Joh 1:1  </b>In the beginning was the Word <font face=\"Symbol\" color=\"008000\">logoV</font>."},
    {"html_own_font", kOwnFont, t::kGen1v5, t::kGen1v5, true, Style(0), 0,
     "<b>Ge 1:5  </b><font face=\"Doulos\" size=+1>Text of Genesis 1:5.</font>"},
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

// A fresh TSettings per case leaves only ItalicsMode changed from its defaults. The Strong's data
// turns Strong's numbers into transliterations in angle brackets in plain text, and into Hebrew or
// Greek font words in HTML.
TEST_P(FormatTest, FormatsPassage) {
  const FormatCase& c = GetParam();
  RenderModules& m = RenderModules::Get();
  // The chained conditional sends every value other than kPlain and kStrongs to OwnFont.
  const TQMBibleModule& bible = c.bible == kPlain ? m.Plain() : c.bible == kStrongs ? m.Strongs() : m.OwnFont();
  TSettings settings;
  settings.BibleView.ItalicsMode = c.italics;
  TVerseFormatter f(settings, &m.StrongsData());
  EXPECT_EQ(f.FormatVerseRange(c.first, c.last, bible, c.html, c.options), c.expected);
}

// Each instance is named after its case, so names must stay unique and use only letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Golden, FormatTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Passages are joined by one blank line (two CRLF pairs) with nothing trailing. In style E the
// first verse of each passage gets the full reference and the next only "17". An empty list gives
// "", and rfind at position 0 checks that the example text starts with the given prefix.
TEST(FormatRanges, JoinsPassagesWithBlankLines) {
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  TVerseFormatter f(settings, &m.StrongsData());
  const TVerseRangeList ranges{{t::kJohn3v16, t::kJohn3v17}, {t::kGen1v5, t::kGen1v5}};
  EXPECT_EQ(f.FormatVerseRanges(ranges, m.Plain(), Style(4), false),
            "Joh 3:16 Text of John 3:16.\r\n\r\n17 Text of John 3:17.\r\n\r\nGe 1:5 Text of Genesis 1:5.");
  EXPECT_EQ(f.FormatVerseRanges({}, m.Plain(), Style(0), false), "");
  EXPECT_EQ(f.FormatExample(m.Plain(), Style(0)).rfind("Joh 1:1-13  In the beginning was the Word. Text of John 1:2.", 0),
            0u);
}

// Each verse becomes one block with a line per version in the given order. Lines within a block
// are split by CRLF and blocks by a blank line, and HTML puts <br> before each CRLF.
TEST(FormatRanges, ParallelGivesOneTaggedBlockPerVerse) {
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  TVerseFormatter f(settings, &m.StrongsData());
  const std::vector<const TQMBibleModule*> versions{&m.Plain(), &m.Compare()};
  // The version tag is always on: each line says which version it is.
  EXPECT_EQ(f.FormatParallelRange(t::kJohn3v16, t::kJohn3v17, versions, false, Style(0)),
            "Joh 3:16 (TST)  Text of John 3:16.\r\nJoh 3:16 (CMP)  Text of John 3:16.\r\n\r\n"
            "Joh 3:17 (TST)  Text of John 3:17.\r\nJoh 3:17 (CMP)  Text of John 3:17.");
  EXPECT_EQ(f.FormatParallelRange(t::kJohn3v16, t::kJohn3v16, versions, true, Style(2)),
            "Text of John 3:16. <b>(Joh 3:16 TST)</b><br>\r\nText of John 3:16. <b>(Joh 3:16 CMP)</b>");
  // Ranges are blocks too; a null version is skipped.
  const TVerseRangeList ranges{{t::kGen1v5, t::kGen1v5}, {t::kJohn3v16, t::kJohn3v16}};
  // Compare comes first in the output because the lines follow the order of the version list.
  EXPECT_EQ(f.FormatParallelRanges(ranges, {&m.Compare(), nullptr, &m.Plain()}, Style(4), false),
            "Ge 1:5 (CMP) Text of Genesis 1:5.\r\nGe 1:5 (TST) Text of Genesis 1:5.\r\n\r\n"
            "Joh 3:16 (CMP) Text of John 3:16.\r\nJoh 3:16 (TST) Text of John 3:16.");
}

// StoreIn and FromSettings must stay in step field for field, so that options written to the
// settings compare equal once they are read back.
TEST(FormatOptions, RoundTripThroughSettings) {
  TSettings settings;
  const TVerseFormatOptions o = Style(5, true, true, false);
  o.StoreIn(&settings);
  EXPECT_EQ(settings.VerseExportStyle, 5);
  EXPECT_TRUE(settings.IncludeBrackets);
  EXPECT_EQ(TVerseFormatOptions::FromSettings(settings), o);
}

// Consecutive verses fold to a-b, further verses of the same chapter follow after a comma, a new
// chapter follows after "; " and a new book repeats its name. The list is not sorted, so {5, 1}
// keeps its order. Duplicates fold into one, and kVerseListGap entries are skipped without
// breaking a run.
TEST(VerseListToRefText, CompactsRuns) {
  struct {
    TVerseList list;
    std::string text;
  } cases[] = {
      {{1, 2, 3, 5, t::kGen2v1, t::kExo1v1}, "Genesis 1:1-3,5; 2:1; Exodus 1:1"},
      {{1}, "Genesis 1:1"},
      {{1, 2}, "Genesis 1:1-2"},
      {{1, 1}, "Genesis 1:1"},
      {{5, 1}, "Genesis 1:5,1"},
      {{t::kGen1v31, t::kGen2v1}, "Genesis 1:31; 2:1"},
      {{1, 2, 3, t::kExo1v1, t::kExo1v1 + 1}, "Genesis 1:1-3; Exodus 1:1-2"},
      {{kVerseListGap, 1, kVerseListGap, 2}, "Genesis 1:1-2"},
      {{}, ""},
  };
  const TQMBibleModule& bible = RenderModules::Get().Plain();
  for (const auto& c : cases) EXPECT_EQ(VerseListToRefText(c.list, bible), c.text);
}

// Ties the two constants to the fixture's numbering, so a change there fails here instead of
// quietly turning the E case into a range within one book.
TEST(FormatFixture, ObadiahAndJonah) {
  const TQMBibleModule& bible = RenderModules::Get().Plain();
  EXPECT_EQ(bible.GetVerseIndex(31, 1, 21), kObadiah21);
  EXPECT_EQ(bible.GetVerseIndex(32, 1, 1), kJonah1v1);
}

}  // namespace
}  // namespace qm
