// Book entry and comment pages: control codes, verse-link lists, the
// highlight anchor and the referenced-verse set.
#include <string>

#include <gtest/gtest.h>

#include "core/render/resource_renderer.h"
#include "core/util/base205.h"
#include "render_fixture.h"

namespace qm {
namespace {

using testing::RenderModules;
namespace t = qm::testing;

// Builds one verse-list item as base-205 text. The two-argument form appends "+" and a count of
// further verses, so Item(1, 2) renders as Genesis 1:1-3 in the range_forms case.
std::string Item(int s) { return IntToBase205(static_cast<uint32_t>(s)); }
std::string Item(int s, int d) { return IntToBase205(static_cast<uint32_t>(s)) + "+" + IntToBase205(static_cast<uint32_t>(d)); }
// Comment-link codes are always two base-205 characters. The
// comment_link_missing_digits_is_dropped case shows that a code with only one character after \x0E
// produces no output.
std::string VerseCode(int v) { return IntToBase205Fixed(static_cast<uint32_t>(v), 2); }

class ResourceTest : public ::testing::Test {
 protected:
  // settings is declared before r, so it is constructed before r's constructor receives it. The
  // list tests change settings after construction and still expect the renderer to follow
  // LinkMultipleVerses.
  ResourceTest() : r(settings, &RenderModules::Get().Plain()) {}
  TSettings settings;
  TResourceViewRenderer r;
};

// One golden page: the header link set on the renderer, the resource text with its control bytes,
// the entry/comment link list, and the HTML expected after the fixed title block.
struct PageCase {
  const char* name;
  std::string header;
  std::string text;
  std::vector<std::string> links;
  std::string expected;  // after the title part
};

class PageTest : public ResourceTest, public ::testing::WithParamInterface<PageCase> {};

// As these cases show, \x01 and \x02 open Hebrew and Greek font runs, \x03 and \x04 open h: and g:
// Strong's links, \x05 opens a verse list, \x06 opens an entry link and \x08 ends a run. A run
// without \x08 closes at the end of the text. Entry and comment links address the list by hex
// index: "b" is index 11 and "Eleventh", and Genesis 1:1 at index 26 becomes $1A. Comment links
// match list text ignoring case.
const PageCase kPageCases[] = {
    {"plain_text", "", "Hello <i>there</i>", {}, "Hello <i>there</i>"},
    {"header_link", EditEntryHeaderLink(3), "Hello", {},
     R"(<font size=-1><a href="editd:3">Edit this entry</a></font><p>Hello)"},
    {"font_runs_and_strongs_links", "",
     "\x01" "abc\x08 and \x02" "logoV\x08 \x03" "430\x08 \x04" "3056\x08.", {},
     R"(<font face="Basic Hebrew" size=+1>abc</font> and <font face="Symbol" size=+1>logoV</font> )"
     R"(<a href="h:430">430</a> <a href="g:3056">3056</a>.)"},
    {"entry_link_by_hex_position", "", "see \x06" "b\x08!",
     {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "Eleventh"},
     R"(see <a href="cen:$b">Eleventh</a>!)"},
    {"entry_link_outside_list", "", "see \x06" "5\x08!", {"only"},
     "see [Non-fatal internal error: entry link out of range ($5)]!"},
    {"comment_link_found_ignoring_case", "", "\x0E" + VerseCode(t::kJohn3v16) + " end",
     {"Genesis 1:1", "JOHN 3:16"}, R"(<a href="cen:$1">Cmt. on John 3:16</a> end)"},
    {"comment_link_not_in_list", "", "\x0E" + VerseCode(t::kJohn3v16) + " end", {"Genesis 1:1"},
     "Cmt. on John 3:16 end"},
    {"comment_link_position_in_upper_hex", "", "\x0E" + VerseCode(t::kGen1v1),
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
      "20", "21", "22", "23", "24", "25", "Genesis 1:1"},
     R"(<a href="cen:$1A">Cmt. on Genesis 1:1</a>)"},
    {"hebrew_run_without_terminator_closes_at_end", "", "x \x01" "abc", {},
     R"(x <font face="Basic Hebrew" size=+1>abc</font>)"},
    {"strongs_link_without_terminator", "", "x \x03" "12", {}, R"(x <a href="h:12">12</a>)"},
    {"strongs_letter_before_the_code_is_part_of_the_link", "", "Plural of H\x03" "433\x08, G\x04" "2316\x08, G\x03" "7\x08",
     {}, R"(Plural of <a href="h:433">H433</a>, <a href="g:2316">G2316</a>, G<a href="h:7">7</a>)"},
    {"verse_list_without_terminator", "", "x \x05" + Item(t::kGen1v5), {},
     "x <a href=\"vrl:" + Item(t::kGen1v5) + "\"><a href=\"vr:" + Item(t::kGen1v5) + "\"><b>Genesis</b> 1:5</a></a>"},
    {"comment_link_missing_digits_is_dropped", "", "x \x0E" "A", {}, "x "},
};

// Every page starts with the title element and a bold, larger copy of the title. The header link
// and body follow. A highlight of 0 marks no verse.
TEST_P(PageTest, RendersExactHtml) {
  const PageCase& c = GetParam();
  r.HeaderLink = c.header;
  EXPECT_EQ(r.ShowResource(c.text, "Entry", 0, c.links),
            "<title>Entry</title><font size=+1><b>Entry</b></font><br>" + c.expected);
}

// The case name becomes the test name, so a failing case is reported by name.
INSTANTIATE_TEST_SUITE_P(Golden, PageTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& p) { return std::string(p.param.name); });

// parts lists the expected pieces in order. Entries beginning with "|" are literal separators; the
// others are "code=text" items.
struct ListCase {
  const char* name;
  std::vector<std::string> items;
  bool multiple;
  int highlight;
  std::vector<std::string> parts;  // expected item HTML (vr links added when !multiple) and separators
};

// Separators follow the book and chapter of the previous item: "," within a chapter and "; "
// across chapters, with the book title bolded again only when the book changes.
class VerseLinksTest : public ResourceTest, public ::testing::WithParamInterface<ListCase> {};

// Parts: "|sep" is a separator; "code=text" an item with its vr code.
const ListCase kListCases[] = {
    {"same_chapter_joins_with_comma", {Item(1), Item(3)}, false, 0,
     {Item(1) + "=<b>Genesis</b> 1:1", "|,", Item(3) + "=3"}},
    {"same_book_other_chapter", {Item(1), Item(t::kGen2v1)}, false, 0,
     {Item(1) + "=<b>Genesis</b> 1:1", "|; ", Item(t::kGen2v1) + "=2:1"}},
    {"other_book_bold_title", {Item(1), Item(t::kExo1v1)}, false, 0,
     {Item(1) + "=<b>Genesis</b> 1:1", "|; ", Item(t::kExo1v1) + "=<b>Exodus</b> 1:1"}},
    {"range_forms", {Item(1, 2), Item(t::kGen1v31, 1), Item(t::kExo1v1 - 1, 1)}, false, 0,
     {Item(1, 2) + "=<b>Genesis</b> 1:1-3", "|,", Item(t::kGen1v31, 1) + "=31-2:1", "|; ",
      Item(t::kExo1v1 - 1, 1) + "=50:26-Exodus 1:1"}},
    {"multiple_verses_as_one_link", {Item(1), Item(3)}, true, 0, {"=<b>Genesis</b> 1:1", "|,", "=3"}},
    {"range_past_last_verse_shows_first_verse", {Item(31100, 5)}, false, 0, {Item(31100) + "=<b>Revelation</b> 22:19"}},
    {"items_outside_the_bible_left_out", {Item(5), "", Item(31103), Item(6)}, false, 0,
     {Item(5) + "=<b>Genesis</b> 1:5", "|,", Item(6) + "=6"}},
    {"highlight_item_coloured_with_anchor", {Item(1), Item(1, 2)}, false, 2,
     {Item(1) + "=<b>Genesis</b> 1:1", "|,", Item(1, 2) + R"(=<a name="v2"><font color="#FF0000"><b>1-3</b></font>)"}},
    {"highlight_bold_title_unbolded", {Item(5)}, true, 5,
     {R"(=<a name="v5"><font color="#FF0000"><b>Genesis 1:5</b></font>)"}},
};

// The expected string is rebuilt from parts. Without LinkMultipleVerses each item gets its own vr:
// link. With it, only the item text appears, and the whole list is wrapped in a single vrl: link
// either way.
TEST_P(VerseLinksTest, RendersListLink) {
  const ListCase& c = GetParam();
  settings.LinkMultipleVerses = c.multiple;
  std::string list;
  for (size_t i = 0; i < c.items.size(); ++i) list += (i ? "," : "") + c.items[i];
  std::string inner;
  for (const std::string& part : c.parts) {
    // No part in the table is empty, so reading part[0] is in range.
    if (part[0] == '|') {
      inner += part.substr(1);
      continue;
    }
    const size_t eq = part.find('=');
    // Multiple-verse parts leave the code before "=" empty, because no per-item link is expected.
    inner += c.multiple ? part.substr(eq + 1)
                        : "<a href=\"vr:" + part.substr(0, eq) + "\">" + part.substr(eq + 1) + "</a>";
  }
  EXPECT_EQ(r.RenderVerseLinks(list, c.highlight), "<a href=\"vrl:" + list + "\">" + inner + "</a>");
}

INSTANTIATE_TEST_SUITE_P(Golden, VerseLinksTest, ::testing::ValuesIn(kListCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The highlight is verse 2. The first list's range 1-3 covers it and receives the v2 anchor in
// red. The second list's item 2 is also red, but it gets no second anchor.
TEST_F(ResourceTest, AnchorPlacedOncePerPageAndVersesCollected) {
  settings.LinkMultipleVerses = true;
  const std::string text = "A \x05" + Item(1, 2) + "," + Item(t::kGen2v1) + "\x08 B \x05" + Item(2) + "," +
                           Item(31100, 5) + "\x08.";
  const std::string page = r.ShowResource(text, "T", 2, {});
  EXPECT_EQ(page,
            "<title>T</title><font size=+1><b>T</b></font><br>A <a href=\"vrl:" + Item(1, 2) + "," + Item(t::kGen2v1) +
                R"("><a name="v2"><font color="#FF0000"><b>Genesis 1:1-3</b></font>; 2:1</a> B <a href="vrl:)" +
                Item(2) + "," + Item(31100, 5) +
                R"("><font color="#FF0000"><b>Genesis 1:2</b></font>; <b>Revelation</b> 22:19</a>.)");
  // Verse 2 appears in both lists but is reported once. The range 31100+5 runs past the last
  // verse, so it contributes only 31100, just as it renders only Revelation 22:19.
  EXPECT_TRUE(r.AnchorPlaced());
  EXPECT_EQ(r.GetReferencedVerses(), (std::vector<int>{1, 2, 3, t::kGen2v1, 31100}));
  // The fragment matches the name attribute written around the highlighted item, "v" followed by
  // the verse number.
  EXPECT_EQ(TResourceViewRenderer::HighlightAnchor(2), "#v2");

  // The next page starts over.
  r.ShowResource("none", "T", 2, {});
  // ShowResource resets both the anchor flag and the collected verses, so these describe only the
  // most recent page.
  EXPECT_FALSE(r.AnchorPlaced());
  EXPECT_TRUE(r.GetReferencedVerses().empty());
}

// The Strong's search link prefixes H when the first argument is true and G when it is false.
TEST(ResourceHeaderLinks, Templates) {
  EXPECT_EQ(EditCommentHeaderLink(26136), R"(<a href="editc:26136">Edit this comment</a>)");
  EXPECT_EQ(StrongsSearchHeaderLink(true, 430, "KJVSL"), R"(<a href="stgsrch:H430">Search for H430 in KJVSL</a>)");
  EXPECT_EQ(StrongsSearchHeaderLink(false, 3056, "KJVSL"),
            R"(<a href="stgsrch:G3056">Search for G3056 in KJVSL</a>)");
}

}  // namespace
}  // namespace qm
