// Link targets, tooltip texts and the legacy font conversion of the display
// edge.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "core/render/legacy_fonts.h"
#include "core/render/link_hints.h"
#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/util/base205.h"
#include "render_fixture.h"

namespace qm {
namespace {

using testing::RenderModules;
namespace t = qm::testing;

// Builds one verse link item: the start index in base 205, or start, "+" and a count of further
// verses, so Item(1, 2) stands for indexes 1, 2 and 3.
std::string Item(int s) { return IntToBase205(static_cast<uint32_t>(s)); }
std::string Item(int s, int d) { return IntToBase205(static_cast<uint32_t>(s)) + "+" + IntToBase205(static_cast<uint32_t>(d)); }

// Only the first colon splits, so the port colon stays in Data; text with no colon is rejected.
TEST(LinkTarget, SplitsAtFirstColon) {
  TLinkTarget lt;
  ASSERT_TRUE(SplitLinkTarget("h:430", &lt));
  EXPECT_EQ(lt.Scheme, "h");
  EXPECT_EQ(lt.Data, "430");
  ASSERT_TRUE(SplitLinkTarget("http://host:80/x", &lt));
  EXPECT_EQ(lt.Scheme, "http");
  EXPECT_EQ(lt.Data, "//host:80/x");
  EXPECT_FALSE(SplitLinkTarget("#v12", &lt));
}

// Decimal takes one optional sign and hex follows "$"; leading spaces, trailing letters, doubled
// signs, a bare "$" and values past 32 bits fail, while eight hex digits wrap, so $FFFFFFFF reads
// as -1.
TEST(LinkTarget, ReadsNumbers) {
  struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"430", true, 430}, {"$1F", true, 31}, {"$1a", true, 26}, {"-3", true, -3}, {"+7", true, 7},
      {"", false, 0},     {"$", false, 0},   {"12x", false, 0}, {" 1", false, 0}, {"$123456789", false, 0},
      {"99999999999", false, 0}, {"+-1", false, 0}, {"$FFFFFFFF", true, -1},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(ParseLinkInt(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  int32_t a = 0, b = 0;
  // The pair needs a comma and two numbers that each parse.
  EXPECT_TRUE(ParseLinkIntPair("2,26136", &a, &b));
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 26136);
  EXPECT_FALSE(ParseLinkIntPair("2", &a, &b));
  EXPECT_FALSE(ParseLinkIntPair("2,x", &a, &b));
}

TEST(LinkTarget, ExpandsVerseListsWithinTheBible) {
  // Traced: Item(1, 2) gives 1, 2, 3; Item(31100, 5) would end at 31105, past 31102, so only 31100
  // stays; the empty item and Item(31103) vanish; order and the repeated 1 are kept.
  const std::string list = Item(1, 2) + "," + Item(31100, 5) + ",," + Item(31103) + "," + Item(5) + "," + Item(1);
  EXPECT_EQ(ExpandVerseLinkList(list, 31102), (TVerseList{1, 2, 3, 31100, 5, 1}));
  // A shorter Bible bounds the ranges by its own count.
  EXPECT_EQ(ExpandVerseLinkList(Item(8, 4), 10), (TVerseList{8}));
  EXPECT_EQ(VerseLinkItemStart(Item(26137, 3), 31102), 26137);
  // A start past the Bible's last verse gives 0.
  EXPECT_EQ(VerseLinkItemStart(Item(31103), 31102), 0);
  // Only four digits of the length are read.
  const TVerseLinkItem it = DecodeVerseLinkItem("1+00005");
  EXPECT_EQ(it.End, 1);
}

// Shares the singleton, so every hint here reads the "TST" Bible with Strong's hidden.
class HintTest : public ::testing::Test {
 protected:
  RenderModules& m = RenderModules::Get();
  const TQMBibleModule& bible = m.Plain();
};

// The expected hints show tags dropped, <p> turned into a blank line, text from a "See Greek" or
// "See Hebrew" reference onward removed, font runs removed and outer spaces trimmed.
TEST_F(HintTest, LexiconArticleAsPlainText) {
  struct {
    std::string article, hint;
  } cases[] = {
      {"<b>'elohiym</b><p>plural of \x01\xE0\xEC\xE5\xE4\x08 <i>gods</i>; God &amp; judges<br>See Hebrew for 433",
       "'elohiym\n\nplural of  gods; God & judges"},
      {"  A &amp;lt; B &gt; C\x02logoV", "A < B > C"},  // entities in order; Greek run to the end
      {"word; See Greek 3056; See Hebrew 1", "word;"},
      {"\x01\xE0\x08", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HintFromLexicon(c.article), c.hint) << c.article;
}

// A hint is the word's font run, the transliteration with pronunciation in parentheses, a title
// line with the number, a blank line, then the article or a not-loaded note when the lexicon is
// null.
TEST_F(HintTest, StrongsHints) {
  const std::string elohim = "\x01" + std::string(t::kElohim) + "\x08\n";
  const std::string logos = "\x02" + std::string(t::kLogos) + "\x08\n";
  EXPECT_EQ(StrongsHint(true, 430, &m.StrongsData(), &m.HebrewLexicon()),
            elohim + "'elohiym (el-o-heem')\nStrong's Hebrew Definition #430\n\n'elohiym\n\nplural of  gods; God & judges");
  EXPECT_EQ(StrongsHint(true, 430, &m.StrongsData(), nullptr),
            elohim + "'elohiym (el-o-heem')\nStrong's Hebrew Definition #430\n\n[Hebrew lexicon not loaded.]");
  EXPECT_EQ(StrongsHint(false, 3056, &m.StrongsData(), nullptr),
            logos + "logos (log'-os)\nStrong's Greek Definition #3056\n\n[Greek lexicon not loaded.]");
  // A number past the lexicon's entries gives an empty article.
  EXPECT_EQ(StrongsHint(true, 5000, &m.StrongsData(), &m.HebrewLexicon()),
            " ()\nStrong's Hebrew Definition #5000\n\n");
}

// src sets no Greek lexicon, so g:3056 gets the Greek not-loaded note.
TEST_F(HintTest, BibleLinkHintsBySchemes) {
  std::vector<TQMCommentaryModule*> editable{m.Editable()};
  TBibleHintSources src;
  src.StrongsData = &m.StrongsData();
  src.HebrewLexicon = &m.HebrewLexicon();
  src.Commentaries = &m.Commentaries();
  src.Books = &m.Books();
  src.EditableCommentaries = &editable;
  struct {
    const char* target;
    std::string hint;
  } cases[] = {
      {"h:430", StrongsHint(true, 430, &m.StrongsData(), &m.HebrewLexicon())},
      {"g:3056", "\x02" + std::string(t::kLogos) + "\x08\nlogos (log'-os)\nStrong's Greek Definition #3056\n\n[Greek lexicon not loaded.]"},
      {"lc:0,0", "Test Commentary"},
      {"ec:0,0", "Edit User Notes on this verse"},
      {"ld:0,1", "Test Book\nreferences this verse in:\n\nCreation\nGod"},
      {"ld:0,3", "Test Book\nreferences this verse in:\n\nLight"},
      {"lp:5", ""},
      {"pn:100", ""},
      {"lc:7,0", ""},
      {"h:x", ""},
      {"nocolon", ""},
  };
  // ld:0,3 leaves out Creation although its link range reaches index 3; lp:, pn:, lc:7,0, a
  // non-numeric number and a target without a colon all give an empty hint.
  for (const auto& c : cases) EXPECT_EQ(BibleLinkHint(c.target, src), c.hint) << c.target;
}

// A header abbreviates the first book but spells out a second book in a range crossing books, as
// in "Ge 50:26-Exodus 1:1"; a range inside one book drops the book from its end, as in "1:31-2:1".
TEST_F(HintTest, VerseReferenceHints) {
  struct {
    std::string item, hint;
  } cases[] = {
      {Item(1), "Ge 1:1 (TST)\n\n In the beginning God created the heaven."},
      {Item(1, 2),
       "Ge 1:1-3 (TST)\n\n In the beginning God created the heaven. And the earth was void and dark. And God said Let "
       "there be light."},
      {Item(t::kGen1v31, 1), "Ge 1:31-2:1 (TST)\n\n Text of Genesis 1:31. Text of Genesis 2:1."},
      {Item(t::kExo1v1 - 1, 1), "Ge 50:26-Exodus 1:1 (TST)\n\n Text of Genesis 50:26. Text of Exodus 1:1."},
  };
  for (const auto& c : cases) EXPECT_EQ(VerseRefHint(c.item, bible), c.hint);
  // A vr: target gives the same text as VerseRefHint on its data.
  EXPECT_EQ(ResourceLinkHint("vr:" + Item(1), &bible), cases[0].hint);
}

// All 176 verses of Psalm 119 run far past the limit, so the hint is exactly kVerseHintLimit
// characters plus the truncation note.
TEST_F(HintTest, VerseReferenceHintCutAt3000) {
  const std::string h = VerseRefHint(Item(t::kPsalm119v1, 175), bible);
  ASSERT_EQ(h.size(), kVerseHintLimit + std::string(kVerseHintTruncated).size());
  EXPECT_EQ(h.rfind("Ps 119:1-176 (TST)\n\n Blessed are the undefiled in the way, who walk in the law of the LORD. "
                    "Verse 1. Blessed",
                    0),
            0u);
  EXPECT_EQ(h.substr(kVerseHintLimit), kVerseHintTruncated);

  // A range far past the Bible's end stops reading once the cut is certain.
  const auto start = std::chrono::steady_clock::now();
  // Reading every one of 40000000 indexes would break the five-second bound; verses past
  // Revelation 22:21 put the module's out-of-range message into the text, as the find checks.
  const std::string huge = VerseRefHint(Item(t::kLastVerse - 1) + "+" + IntToBase205Fixed(40000000, 4), bible);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(huge.substr(kVerseHintLimit), kVerseHintTruncated);
  EXPECT_NE(huge.find(" Text of Revelation 22:20. Text of Revelation 22:21. Non-fatal internal error: Verse out"),
            std::string::npos);
}

// Each item becomes a parenthesised reference with full book names and its text, items separated
// by a blank line under the module abbreviation.
TEST_F(HintTest, VerseListHints) {
  struct {
    std::string list, hint;
  } cases[] = {
      {Item(1) + "," + Item(3),
       "TST\n\n(Genesis 1:1) In the beginning God created the heaven.\n\n(Genesis 1:3) And God said Let there be "
       "light."},
      {Item(t::kGen1v31, 1) + "," + Item(t::kExo1v1 - 1, 1),
       "TST\n\n(Genesis 1:31-2:1) Text of Genesis 1:31. Text of Genesis 2:1.\n\n(Genesis 50:26-Exodus 1:1) Text of "
       "Genesis 50:26. Text of Exodus 1:1."},
      // Twelve verses in a list of two: the first verse only.
      {Item(5) + "," + Item(1, 11),
       "TST\n\n(Genesis 1:5) Text of Genesis 1:5.\n\n(Genesis 1:1-12) In the beginning God created the heaven.... "
       "(Truncated. Click for text.)"},
      // Eleven verses still show in full.
      {Item(7, 10) + "," + Item(5),
       "TST\n\n(Genesis 1:7-17) Text of Genesis 1:7. Text of Genesis 1:8. Text of Genesis 1:9. Text of Genesis 1:10. "
       "Text of Genesis 1:11. Text of Genesis 1:12. Text of Genesis 1:13. Text of Genesis 1:14. Text of Genesis "
       "1:15. Text of Genesis 1:16. Text of Genesis 1:17.\n\n(Genesis 1:5) Text of Genesis 1:5."},
      // A range past the end counts as its first verse; items outside the Bible go.
      {Item(31100, 5) + "," + Item(31103), "TST\n\n(Revelation 22:19) Text of Revelation 22:19."},
  };
  for (const auto& c : cases) EXPECT_EQ(VerseListHint(c.list, bible), c.hint);

  // A one-item list shows all its verses, here cut at 2000 characters.
  const std::string h = VerseListHint(Item(t::kPsalm119v1, 40), bible);
  ASSERT_EQ(h.size(), kVerseListHintLimit + std::string(kVerseListHintTruncated).size());
  EXPECT_EQ(h.rfind("TST\n\n(Psalms 119:1-41) Blessed are the undefiled", 0), 0u);
  EXPECT_NE(h.find("Verse 12. Blessed"), std::string::npos);
  EXPECT_EQ(h.substr(kVerseListHintLimit), kVerseListHintTruncated);
}

// An unknown scheme returns the target unchanged, cen: gives nothing, and vrl: returns an empty
// hint when the Bible is nullptr.
TEST_F(HintTest, ResourceHintsBySchemes) {
  EXPECT_EQ(ResourceLinkHint("HTTP://example.org/a:b", &bible), "HTTP://example.org/a:b");
  EXPECT_EQ(ResourceLinkHint("cen:$1", &bible), "");
  EXPECT_EQ(ResourceLinkHint("vrl:" + Item(5), nullptr), "");
  EXPECT_EQ(ResourceLinkHint("vrl:" + Item(5), &bible), "TST\n\n(Genesis 1:5) Text of Genesis 1:5.");
}

// Face names match regardless of case, and a face that is neither Greek nor Hebrew maps to kNone.
TEST(LegacyFonts, ConvertsMarkedRunsOnly) {
  EXPECT_EQ(LegacyFontForFace("symbol"), TLegacyFont::kGreek);
  EXPECT_EQ(LegacyFontForFace("SBL Hebrew", "SBL Hebrew", "Symbol"), TLegacyFont::kHebrew);
  EXPECT_EQ(LegacyFontForFace("Arial"), TLegacyFont::kNone);
  EXPECT_EQ(LegacyFontToUtf8(TLegacyFont::kGreek, "logoV"), "\u03BB\u03BF\u03B3\u03BF\u03C2");
  EXPECT_EQ(LegacyFontToUtf8(TLegacyFont::kHebrew, "\xE0\xEC"), "\u05D0\u05DC");

  // Only text inside a font tag with a legacy face is mapped, including the nested <b>; tags,
  // attributes and &nbsp; stay as written, the size-only font is untouched, and the byte in "caf"
  // is converted too, as the expected é shows.
  const std::string html = "caf\xE9 <a href=\"g:3056\"><font face=\"Symbol\" color=\"008000\">logoV</font></a> "
                           "<font face=\"Basic Hebrew\" size=+1>\xE0<b>\xEC</b>&nbsp;</font> <font size=-1>x</font>";
  EXPECT_EQ(HtmlToUtf8WithLegacyFonts(html),
            "caf\u00E9 <a href=\"g:3056\"><font face=\"Symbol\" color=\"008000\">\u03BB\u03BF\u03B3\u03BF\u03C2</font></a> "
            "<font face=\"Basic Hebrew\" size=+1>\u05D0<b>\u05DC</b>&nbsp;</font> <font size=-1>x</font>");
}

}  // namespace
}  // namespace qm
