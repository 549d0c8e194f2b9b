// The Bible text document: exact HTML for every layout, markup, link and
// highlighting rule, paging and the verse position table.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/render/text_view_renderer.h"
#include "render_fixture.h"

namespace qm {
namespace {

using testing::RenderModules;
namespace t = qm::testing;

// Tests for the Bible text renderer that pin down exact HTML output. They cover the column,
// running, paragraph and parallel layouts, key highlighting, paging, and the position tables that
// map HTML offsets back to verses. Every test goes through the TextViewTest fixture, which builds
// one TRenderRequest over the shared RenderModules and passes it to TTextViewRenderer::Render. The
// parameterized suites give each case a setup step that changes the request, then render and
// compare the document string character for character. The later tests check the result's side
// tables (VersePositions, PartStarts, LastShown) and VerseAtCaret, which reads them back.
constexpr uint16_t kGap = kVerseListGap;

// A paragraph map marking the given verses.
std::string ParagraphMapWith(std::initializer_list<int> verses) {
  // One byte per verse of the standard versification, zero by default; verse v sits at index v -
  // 1, so ParagraphMapWith({5}) sets only map[4].
  std::string map(kVerseCountStandard, '\0');
  for (int v : verses) map[static_cast<size_t>(v) - 1] = 1;
  return map;
}

class TextViewTest : public ::testing::Test {
 public:
  // settings is declared before renderer, so it is constructed first and the renderer receives a
  // built object. m refers to the modules returned by RenderModules::Get(), which every test
  // shares, so any change a test makes to them must be undone.
  TextViewTest() : renderer(settings), m(RenderModules::Get()) {
    // By default a case renders the one plain module, which is labelled TST in the multi-version
    // outputs.
    r.Bibles = {&m.Plain()};
    // A bare view: no links, marks or footnotes unless a case turns them on.
    r.View.ShowParagraphMarks = false;
    r.View.LinkCommentaries = false;
    r.View.LinkDictionaries = false;
    r.View.ShowEditLinks = false;
    // Strong's data is always wired in; it only shows up when a Strong's module is among the
    // Bibles.
    r.Sources.StrongsData = &m.StrongsData();
  }
  // Turns on commentary, dictionary and edit links together and points the request at their
  // sources. All three are needed for the full link line of the verse_links cases.
  void UseLinks() {
    r.View.LinkCommentaries = r.View.LinkDictionaries = r.View.ShowEditLinks = true;
    r.Sources.Commentaries = &m.Commentaries();
    r.Sources.Books = &m.Books();
    // editable_ is a fixture member, so the pointer stored in r.Sources.EditableCommentaries stays
    // valid for the whole test.
    editable_ = {m.Editable()};
    r.Sources.EditableCommentaries = &editable_;
  }
  // Renders the request with these verses and flags; the result stays in
  // `result`, its HTML in Document().
  int Render(const TVerseList& verses, const TKeyArray& keys, bool case_sensitive, bool show_references) {
    // Only these four fields change per call. Everything else in r, including View settings from
    // earlier calls, carries over into the next render.
    r.Verses = verses;
    r.Keys = keys;
    r.CaseSensitive = case_sensitive;
    r.ShowReferences = show_references;
    result = renderer.Render(r);
    // Count counts rendered verses only. Gap entries in the list add markup but are not counted,
    // so {5, kGap} gives 1.
    return result.Count;
  }
  const std::string& Document() const { return result.Html; }
  int SourcePos(int verse) const {
    const TVersePosition* p = result.PositionOf(verse);
    // A verse missing from the result's position table gives -1 rather than a valid offset.
    return p ? p->SourcePos : -1;
  }

  TSettings settings;
  TTextViewRenderer renderer;
  TRenderRequest r;
  TRenderResult result;
  RenderModules& m;
  std::vector<TQMCommentaryModule*> editable_;
  // Setup lambdas store their paragraph map here, so it is held by the fixture for the rest of the
  // test.
  std::string paragraph_map_;
};

struct LayoutCase {
  const char* name;
  // Runs before Render and may change both the fixture (links, settings, paragraph map) and the
  // request.
  std::function<void(TextViewTest&, TRenderRequest&)> setup;
  TVerseList verses;
  bool show_references;
  // The Count the render must return, followed by the exact document.
  int count;
  std::string expected;
};

class LayoutTest : public TextViewTest, public ::testing::WithParamInterface<LayoutCase> {};

// The standard column row for Genesis 1:5: an anchored bold label cell, a left-to-right text cell,
// and an empty trailing notes cell.
const char kRow5[] =
    R"(<tr><td valign=top><a name="#5"><b>Genesis&nbsp;1:5</b></a></td><td valign=top dir=ltr>Text of Genesis 1:5.</td><td></td></tr>)";

const LayoutCase kLayoutCases[] = {
    {"column_one_verse", [](TextViewTest&, TRenderRequest&) {}, {5}, false, 1,
     std::string("<table cellspacing=0 cellpadding=2>") + kRow5 + "</table>"},
    {"column_gap_row", [](TextViewTest&, TRenderRequest&) {}, {5, kGap}, false, 1,
     std::string("<table cellspacing=0 cellpadding=2>") + kRow5 + "<tr><td>&nbsp;</td></tr></table>"},
    {"column_empty_list", [](TextViewTest&, TRenderRequest&) {}, {}, false, 0,
     "<table cellspacing=0 cellpadding=2></table>"},
    {"running_empty_list", [](TextViewTest&, TRenderRequest& r) { r.View.ColumnMode = false; }, {}, false, 0, ""},
    {"running_with_gap_and_italics", [](TextViewTest&, TRenderRequest& r) { r.View.ColumnMode = false; },
     {5, kGap, 1}, false, 2,
     R"(<div><a name="#5"><b>Genesis&nbsp;1:5</b></a>&nbsp;Text of Genesis 1:5.</div><p>)"
     R"(<div><a name="#1"><b>Genesis&nbsp;1:1</b></a>&nbsp;In the beginning God created <I>the</I> heaven.</div>)"},
    {"references_running", [](TextViewTest&, TRenderRequest& r) { r.View.ColumnMode = false; }, {5}, true, 1,
     R"(<div><a name="#5"><a href="lp:5"><b>Genesis&nbsp;1:5</b></a>&nbsp;Text of Genesis 1:5.</a></div>)"},
    {"references_column", [](TextViewTest&, TRenderRequest&) {}, {5}, true, 1,
     R"(<table cellspacing=0 cellpadding=2><tr><td valign=top><a name="#5"><a href="lp:5"><b>Genesis&nbsp;1:5</b></a></td>)"
     R"(<td valign=top dir=ltr>Text of Genesis 1:5.</td><td></td></tr></table>)"},
    {"two_versions_running",
     [](TextViewTest& f, TRenderRequest& r) {
       // Turning off ColumnMode gives the running layout: one div per verse, with the label and
       // text joined by &nbsp;.
       r.View.ColumnMode = false;
       // In the two-version running layout both versions share one div, split by <br>. Each text
       // ends with its version's abbreviation in parentheses, and only the first label carries the
       // anchor.
       r.Bibles.push_back(&f.m.Compare());
     },
     {5}, false, 1,
     R"(<div><a name="#5"><b>Genesis&nbsp;1:5</b></a>&nbsp;Text of Genesis 1:5. (TST)<br><b>Genesis&nbsp;1:5</b></a>&nbsp;Text of Genesis 1:5. (CMP)</div>)"},
    {"two_versions_column", [](TextViewTest& f, TRenderRequest& r) { r.Bibles.push_back(&f.m.Compare()); }, {5},
     false, 1,
     R"(<table cellspacing=0 cellpadding=2><tr><td valign=top><a name="#5"><b>Genesis&nbsp;1:5</b></a></td>)"
     R"(<td valign=top dir=ltr>Text of Genesis 1:5. (TST)</td><td valign=top dir=ltr>Text of Genesis 1:5. (CMP)</td><td></td></tr></table>)"},
    {"two_versions_references",
     [](TextViewTest& f, TRenderRequest& r) {
       // With references on, each version's label-plus-text run is wrapped in its own lp: link to
       // the verse.
       r.View.ColumnMode = false;
       r.Bibles.push_back(&f.m.Compare());
     },
     {5}, true, 1,
     R"(<div><a name="#5"><a href="lp:5"><b>Genesis&nbsp;1:5</b></a>&nbsp;Text of Genesis 1:5. (TST)</a><br>)"
     R"(<a href="lp:5"><b>Genesis&nbsp;1:5</b></a>&nbsp;Text of Genesis 1:5. (CMP)</a></div>)"},
    {"compare_equal_to_primary_shows_once",
     [](TextViewTest& f, TRenderRequest& r) {
       r.View.ColumnMode = false;
       // The plain module is listed twice, but it is rendered once, as the single-version layout
       // without an abbreviation.
       r.Bibles.push_back(&f.m.Plain());
     },
     {5}, false, 1, R"(<div><a name="#5"><b>Genesis&nbsp;1:5</b></a>&nbsp;Text of Genesis 1:5.</div>)"},
    {"paragraph_mode_has_no_table_markup",
     [](TextViewTest& f, TRenderRequest& r) {
       // Links are on here, yet the expected output has no link line. Paragraph mode also shows
       // only the first version, so adding the compare module changes nothing.
       f.UseLinks();
       r.View.ParaMode = true;
       r.View.ShowParagraphMarks = true;
       r.Bibles.push_back(&f.m.Compare());
       // Verse 5 starts a paragraph, so with marks shown its block opens with three &nbsp; of
       // indent. Verses 6 and 3 run on in the same block, each introduced by a superscript number.
       f.paragraph_map_ = ParagraphMapWith({5});
       r.Sources.ParagraphMap = f.paragraph_map_;
     },
     {5, 6, 3}, false, 3,
     R"(<p dir=ltr>&nbsp;&nbsp;&nbsp;<a name="#5"><sup>5</sup></a>&nbsp;Text of Genesis 1:5. )"
     R"(<a name="#6"><sup>6</sup></a>&nbsp;<font size=-1>A Psalm.</font> Sing <I>unto</I> him. )"
     R"(<a name="#3"><sup>3</sup></a>&nbsp;And God said Let there be light. )"},
    // A gap's paragraph takes the direction of the verse after it; a second
    // gap and one at the end stay plain paragraphs.
    {"paragraph_mode_gaps",
     [](TextViewTest& f, TRenderRequest& r) {
       r.View.ParaMode = true;
       // Only verse 6 starts a paragraph: verse 3 opens a plain div block, and verse 6 gets the
       // indented paragraph.
       f.paragraph_map_ = ParagraphMapWith({6});
       r.Sources.ParagraphMap = f.paragraph_map_;
     },
     {3, kGap, kGap, 5, 6, kGap}, false, 3,
     R"(<div dir=ltr><a name="#3"><sup>3</sup></a>&nbsp;And God said Let there be light. )"
     R"(<p><p dir=ltr><a name="#5"><sup>5</sup></a>&nbsp;Text of Genesis 1:5. )"
     R"(<p dir=ltr>&nbsp;&nbsp;&nbsp;<a name="#6"><sup>6</sup></a>&nbsp;<font size=-1>A Psalm.</font> Sing <I>unto</I> him. <p>)"},
    {"paragraph_mark_outside_paragraph_mode",
     [](TextViewTest& f, TRenderRequest& r) {
       r.View.ColumnMode = false;
       // Outside paragraph mode, a paragraph start is shown as a mark byte placed between the
       // label and the verse text.
       r.View.ShowParagraphMarks = true;
       f.paragraph_map_ = ParagraphMapWith({5});
       r.Sources.ParagraphMap = f.paragraph_map_;
     },
     {5, 6}, false, 2,
     "<div><a name=\"#5\"><b>Genesis&nbsp;1:5</b></a>&nbsp;\xB6 Text of Genesis 1:5.</div>"
     R"(<div><a name="#6"><b>Genesis&nbsp;1:6</b></a>&nbsp;<font size=-1>A Psalm.</font> Sing <I>unto</I> him.</div>)"},
    {"italics_mode_1_keeps_brackets",
     [](TextViewTest&, TRenderRequest& r) {
       r.View.ColumnMode = false;
       // Mode 0 (the fixture default) turns bracketed words into <I> runs. Mode 1 leaves the
       // brackets as text.
       r.View.ItalicsMode = 1;
     },
     {1}, false, 1, R"(<div><a name="#1"><b>Genesis&nbsp;1:1</b></a>&nbsp;In the beginning God created [the] heaven.</div>)"},
    {"italics_mode_2_drops_brackets",
     [](TextViewTest&, TRenderRequest& r) {
       r.View.ColumnMode = false;
       // Mode 2 removes the brackets and adds no italic markup.
       r.View.ItalicsMode = 2;
     },
     {1}, false, 1, R"(<div><a name="#1"><b>Genesis&nbsp;1:1</b></a>&nbsp;In the beginning God created the heaven.</div>)"},
    {"strongs_links_hebrew",
     [](TextViewTest& f, TRenderRequest& r) {
       r.View.ColumnMode = false;
       // In the Strong's module, each number becomes an h: link in the Basic Hebrew face and the
       // default green, sitting right after the word it follows.
       r.Bibles = {&f.m.Strongs()};
     },
     {1}, false, 1,
     R"(<div><a name="#1"><b>Genesis&nbsp;1:1</b></a>&nbsp;In the beginning )"
     R"(<a href="h:7225" face="Basic Hebrew" color="008000">ryarb</a> God )"
     R"(<a href="h:430" face="Basic Hebrew" color="008000">)" + std::string(t::kElohim) +
         R"(</a> created <a href="h:1254" face="Basic Hebrew" color="008000">arb</a> <I>the</I> heaven.</div>)"},
    {"strongs_links_greek_with_own_fonts",
     [](TextViewTest& f, TRenderRequest& r) {
       r.View.ColumnMode = false;
       r.Bibles = {&f.m.Strongs()};
       // A Greek font name in the settings replaces the face on g: links.
       f.settings.GreekFontName = "SymbolGreek";
       // The color is written as its low byte first: 0x00123456 comes out as color="563412". The
       // anchor #26046 is the index of t::kJohn1v1.
       r.View.StrongsLinkColor = 0x00123456;
     },
     {t::kJohn1v1}, false, 1,
     R"(<div><a name="#26046"><b>John&nbsp;1:1</b></a>&nbsp;In the beginning was the Word )"
     R"(<a href="g:3056" face="SymbolGreek" color="563412">logoV</a>.</div>)"},
    {"footnotes_in_running_text",
     [](TextViewTest&, TRenderRequest& r) {
       r.View.ColumnMode = false;
       // In running text each footnote stays inline in braces, in purple, at the point where it
       // occurs.
       r.View.ShowFootnotes = true;
     },
     {2}, false, 1,
     R"(<div><a name="#2"><b>Genesis&nbsp;1:2</b></a>&nbsp;And the earth <font color="#800080">{Or, land}</font> was void )"
     R"(<font color="#800080">{Heb. emptiness}</font> and dark.</div>)"},
    {"footnotes_numbered_across_verses_in_columns",
     [](TextViewTest&, TRenderRequest& r) { r.View.ShowFootnotes = true; }, {2, 3}, false, 2,
     R"(<table cellspacing=0 cellpadding=2><tr><td valign=top><a name="#2"><b>Genesis&nbsp;1:2</b></a></td>)"
     R"(<td valign=top dir=ltr>And the earth<sup>1 </sup> was void<sup>2 </sup> and dark.</td>)"
     R"(<td valign=top width=35%><font size=-1><font color="#800080">1. Or, land<br>)"
     R"(2. Heb. emptiness<br></font></font></td></tr>)"
     R"(<tr><td valign=top><a name="#3"><b>Genesis&nbsp;1:3</b></a></td>)"
     R"(<td valign=top dir=ltr>And God said<sup>3 </sup> Let there be light.</td>)"
     R"(<td valign=top width=35%><font size=-1><font color="#800080">3. Heb. spoke<br></font></font></td></tr></table>)"},
    {"own_font_module_with_footnote",
     [](TextViewTest& f, TRenderRequest& r) {
       // In column mode, footnotes become superscript numbers in the text and are listed in a 35%
       // wide notes cell. The numbering continues across rows: verse 3's note is 3, after verse
       // 2's two notes.
       r.View.ShowFootnotes = true;
       // The module's own face wraps the text cell and also the note text inside the notes cell.
       r.Bibles = {&f.m.OwnFont()};
     },
     {3}, false, 1,
     R"(<table cellspacing=0 cellpadding=2><tr><td valign=top><a name="#3"><b>Genesis&nbsp;1:3</b></a></td>)"
     R"(<td valign=top dir=ltr><font face="Doulos">And God said<sup>1 </sup> Let there be light.</font></td>)"
     R"(<td valign=top width=35%><font size=-1><font color="#800080">1. <font face="Doulos">Heb. spoke</font><br></font></font></td></tr></table>)"},
    {"verse_links_running",
     [](TextViewTest& f, TRenderRequest& r) {
       // The link line follows the text after <br> in small type. lc: and ec: carry the verse
       // index minus one as their second number (0 for verse 1, 2 for verse 3, 4 for verse 5). ld:
       // follows a different numbering.
       f.UseLinks();
       r.View.ColumnMode = false;
     },
     {1}, false, 1,
     R"(<div><a name="#1"><b>Genesis&nbsp;1:1</b></a>&nbsp;In the beginning God created <I>the</I> heaven.<br><font size=-1> )"
     R"(<a href="lc:0,0" color="008080">CMT</a> <a href="lc:1,0" color="008080">USR</a> )"
     R"(<a href="ld:0,1" color="808000">BK</a> )"
     R"(<a href="ec:0,0" color="008080">Edit&nbsp;USR</a></font></div>)"},
    {"verse_links_column", [](TextViewTest& f, TRenderRequest&) { f.UseLinks(); }, {3, 5}, false, 2,
     R"(<table cellspacing=0 cellpadding=2><tr><td valign=top><a name="#3"><b>Genesis&nbsp;1:3</b></a></td>)"
     R"(<td valign=top dir=ltr>And God said Let there be light.</td><td valign=top><font size=-1> )"
     R"(<a href="lc:0,2" color="008080">CMT</a> <a href="ld:0,3" color="808000">BK</a> )"
     R"(<a href="ec:0,2" color="008080">Edit&nbsp;USR</a></font></td></tr>)"
     R"(<tr><td valign=top><a name="#5"><b>Genesis&nbsp;1:5</b></a></td><td valign=top dir=ltr>Text of Genesis 1:5.</td>)"
     R"(<td valign=top><font size=-1> )"
     R"(<a href="ec:0,4" color="008080">Edit&nbsp;USR</a></font></td></tr></table>)"},
    {"column_rows_with_label_width",
     [](TextViewTest& f, TRenderRequest& r) {
       // In the column layout, links fill the otherwise empty last cell. Verse 5 gets only the
       // edit link because neither the commentary nor the book has an entry for it.
       f.UseLinks();
       // A label width makes each row and each gap its own 100% wide table, with the label cell at
       // width=90 and the links cell at width=12%.
       r.LabelColumnWidth = 90;
     },
     {3, kGap, 5}, false, 2,
     R"(<table cellspacing=0 cellpadding=2 width=100%><tr><td valign=top width=90><a name="#3"><b>Genesis&nbsp;1:3</b></a></td>)"
     R"(<td valign=top dir=ltr>And God said Let there be light.</td><td valign=top width=12%><font size=-1> )"
     R"(<a href="lc:0,2" color="008080">CMT</a> <a href="ld:0,3" color="808000">BK</a> )"
     R"(<a href="ec:0,2" color="008080">Edit&nbsp;USR</a></font></td></tr></table>)"
     R"(<table cellspacing=0 cellpadding=2 width=100%><tr><td>&nbsp;</td></tr></table>)"
     R"(<table cellspacing=0 cellpadding=2 width=100%><tr><td valign=top width=90><a name="#5"><b>Genesis&nbsp;1:5</b></a></td>)"
     R"(<td valign=top dir=ltr>Text of Genesis 1:5.</td><td valign=top width=12%><font size=-1> )"
     R"(<a href="ec:0,4" color="008080">Edit&nbsp;USR</a></font></td></tr></table>)"},
    {"column_rows_with_label_width_without_links",
     [](TextViewTest&, TRenderRequest& r) { r.LabelColumnWidth = 90; }, {5}, false, 1,
     R"(<table cellspacing=0 cellpadding=2 width=100%><tr><td valign=top width=90><a name="#5"><b>Genesis&nbsp;1:5</b></a></td>)"
     R"(<td valign=top dir=ltr>Text of Genesis 1:5.</td><td></td></tr></table>)"},
    {"next_chapter_link",
     [](TextViewTest&, TRenderRequest& r) {
       r.View.ColumnMode = false;
       // The link points to the index after the last shown verse: lp:32 after verse 31, lp:6 after
       // verse 5.
       r.ShowNextChapterLink = true;
     },
     {31}, false, 1,
     R"(<div><a name="#31"><b>Genesis&nbsp;1:31</b></a>&nbsp;Text of Genesis 1:31.</div><p><font size=-1><a href="lp:32">Next Chapter</a></font>)"},
    {"next_chapter_link_after_table", [](TextViewTest&, TRenderRequest& r) { r.ShowNextChapterLink = true; }, {5},
     false, 1,
     std::string("<table cellspacing=0 cellpadding=2>") + kRow5 +
         R"(</table><p><font size=-1><a href="lp:6">Next Chapter</a></font>)"},
    {"no_next_chapter_at_last_verse",
     [](TextViewTest&, TRenderRequest& r) {
       r.View.ColumnMode = false;
       // At the last verse there is nothing after it, so no link is added.
       r.ShowNextChapterLink = true;
     },
     {t::kLastVerse}, false, 1,
     R"(<div><a name="#31102"><b>Revelation&nbsp;22:21</b></a>&nbsp;Text of Revelation 22:21.</div>)"},
};

TEST_P(LayoutTest, RendersExactHtml) {
  // The parameter's name becomes the test name through the generator passed to
  // INSTANTIATE_TEST_SUITE_P.
  const LayoutCase& c = GetParam();
  c.setup(*this, r);
  // Keys are always empty here; highlighting is covered by HighlightTest.
  EXPECT_EQ(Render(c.verses, {}, false, c.show_references), c.count);
  EXPECT_EQ(Document(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Golden, LayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct HighlightCase {
  const char* name;
  // Selects the Strong's module in place of the plain one.
  bool strongs_bible;
  int verse;
  TKeyArray keys;
  bool case_sensitive;
  // Only this part varies; the wrapping div and label are rebuilt in MarksKeys.
  std::string text;  // the verse's text cell
};

class HighlightTest : public TextViewTest, public ::testing::WithParamInterface<HighlightCase> {};

// Wraps literal text in the bold red markup that the renderer puts around each match.
#define HI(x) "<b><font color=\"#FF0000\">" x "</font></b>"

// Verse 4 contains LORD, Lord's, lordship and lord. A key matches whole words only, so lordship is
// never marked, and a case-insensitive key must be lower case to match.
const HighlightCase kHighlightCases[] = {
    {"lord_matches_words_not_lordship", false, 4, {"lord"}, false,
     "The " HI("LORD") " is the " HI("Lord") "'s; no lordship of the " HI("lord")},
    {"case_sensitive_lowercase_key", false, 4, {"lord"}, true, "The LORD is the Lord's; no lordship of the " HI("lord")},
    {"case_sensitive_capital_key", false, 4, {"LORD"}, true, "The " HI("LORD") " is the Lord's; no lordship of the lord"},
    {"capital_key_never_matches_lowered_text", false, 4, {"LORD"}, false,
     "The LORD is the Lord's; no lordship of the lord"},
    {"several_keys", false, 4, {"the", "lord"}, false,
     HI("The") " " HI("LORD") " is " HI("the") " " HI("Lord") "'s; no lordship of " HI("the") " " HI("lord")},
    {"key_next_to_small_text_markup", false, 6, {"psalm."}, false,
     "<font size=-1>A " HI("Psalm.") "</font> Sing <I>unto</I> him."},
    {"word_key_never_matches_inside_numbers", true, 1, {"ae"}, false,
     R"(In the beginning <a href="h:7225" face="Basic Hebrew" color="008000">ryarb</a> God )"
     R"(<a href="h:430" face="Basic Hebrew" color="008000">)" + std::string(t::kElohim) +
         R"(</a> created <a href="h:1254" face="Basic Hebrew" color="008000">arb</a> <I>the</I> heaven.)"},
    {"strongs_key_covers_words_since_previous_number", true, 1, {"\x02$01ae"}, false,
     R"(In the beginning <a href="h:7225" face="Basic Hebrew" color="008000">ryarb</a>)"
     R"(<b><font color="#FF0000"> God <a href="h:430" face="Basic Hebrew" color="008000">)" + std::string(t::kElohim) +
         R"(</a></font></b> created <a href="h:1254" face="Basic Hebrew" color="008000">arb</a> <I>the</I> heaven.)"},
    {"strongs_key_on_first_number_marks_the_number", true, 1, {"\x02$1c39"}, false,
     R"(In the beginning<b><font color="#FF0000"> <a href="h:7225" face="Basic Hebrew" color="008000">ryarb</a></font></b> God )"
     R"(<a href="h:430" face="Basic Hebrew" color="008000">)" + std::string(t::kElohim) +
         R"(</a> created <a href="h:1254" face="Basic Hebrew" color="008000">arb</a> <I>the</I> heaven.)"},
};

// Every case uses the running layout, so the expected document is one div built from the label and
// the case's text.
TEST_P(HighlightTest, MarksKeys) {
  const HighlightCase& c = GetParam();
  r.View.ColumnMode = false;
  if (c.strongs_bible) r.Bibles = {&m.Strongs()};
  // ASSERT stops the case when the count is wrong, so no misleading document diff follows. The
  // verse is narrowed to the uint16_t element type of TVerseList.
  ASSERT_EQ(Render({static_cast<uint16_t>(c.verse)}, c.keys, c.case_sensitive, false), 1);
  const std::string label = "Genesis&nbsp;1:" + std::to_string(c.verse);
  EXPECT_EQ(Document(),
            "<div><a name=\"#" + std::to_string(c.verse) + "\"><b>" + label + "</b></a>&nbsp;" + c.text + "</div>");
}

INSTANTIATE_TEST_SUITE_P(Golden, HighlightTest, ::testing::ValuesIn(kHighlightCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct PageCase {
  // The full list is the verses 1..list_size in order.
  int list_size;
  int first_shown;
  int count;
  // For the bare 100-entry list, paging adds nothing.
  std::string nav;  // empty: no navigation line
};

class PagingTest : public TextViewTest, public ::testing::WithParamInterface<PageCase> {};

// Pages hold 100 entries. Next&nbsp;N names how many entries are left, up to 100, and Last points
// to the start of the final page (200 for 250, 31000 for 31066). With 250 entries there are three
// pages.
const PageCase kPageCases[] = {
    {250, 0, 100,
     R"(Showing 1 to 100 of 250. | <a href="pn:100">Next&nbsp;100</a> | <a href="pn:200">Last</a> | Page <b>1</b> <a href="pn:100">2</a> <a href="pn:200">3</a> of 3)"},
    {250, 100, 100,
     R"(Showing 101 to 200 of 250. | <a href="pn:0">First</a> | <a href="pn:0">Previous&nbsp;100</a> | <a href="pn:200">Next&nbsp;50</a> | <a href="pn:200">Last</a> | Page <a href="pn:0">1</a> <b>2</b> <a href="pn:200">3</a> of 3)"},
    {250, 200, 50,
     R"(Showing 201 to 250 of 250. | <a href="pn:0">First</a> | <a href="pn:100">Previous&nbsp;100</a> | Page <a href="pn:0">1</a> <a href="pn:100">2</a> <b>3</b> of 3)"},
    {100, 0, 100, ""},
    {101, 0, 100, R"(Showing 1 to 100 of 101. | <a href="pn:100">Next&nbsp;1</a> | <a href="pn:100">Last</a> | Page <b>1</b> <a href="pn:100">2</a> of 2)"},
    {200, 0, 100, R"(Showing 1 to 100 of 200. | <a href="pn:100">Next&nbsp;100</a> | <a href="pn:100">Last</a> | Page <b>1</b> <a href="pn:100">2</a> of 2)"},
    // clamped: a page off the grid counts as the page of its last entry
    {250, 400, 1,
     R"(Showing 250 to 250 of 250. | <a href="pn:0">First</a> | <a href="pn:149">Previous&nbsp;100</a> | Page <a href="pn:0">1</a> <a href="pn:100">2</a> <b>3</b> of 3)"},
    // many pages: first, last and two on each side of the current one
    {31066, 15000, 100,
     R"(Showing 15001 to 15100 of 31066. | <a href="pn:0">First</a> | <a href="pn:14900">Previous&nbsp;100</a> | <a href="pn:15100">Next&nbsp;100</a> | <a href="pn:31000">Last</a> | Page <a href="pn:0">1</a> ... <a href="pn:14800">149</a> <a href="pn:14900">150</a> <b>151</b> <a href="pn:15100">152</a> <a href="pn:15200">153</a> ... <a href="pn:31000">311</a> of 311)"},
    {31066, 31000, 66,
     R"(Showing 31001 to 31066 of 31066. | <a href="pn:0">First</a> | <a href="pn:30900">Previous&nbsp;100</a> | Page <a href="pn:0">1</a> ... <a href="pn:30800">309</a> <a href="pn:30900">310</a> <b>311</b> of 311)"},
};

TEST_P(PagingTest, ShowsNavigationLineAroundThePage) {
  const PageCase& c = GetParam();
  TVerseList list;
  for (int i = 1; i <= c.list_size; ++i) list.push_back(static_cast<uint16_t>(i));
  // Starts from the default verse-list view instead of the fixture's bare one, then switches to
  // running text so each verse is a div.
  r.View = DefaultVerseListView();
  r.View.ColumnMode = false;
  r.Paged = true;
  r.FirstShown = c.first_shown;
  // References are on, so each label is an lp: link; first_verse below relies on that.
  EXPECT_EQ(Render(list, {}, false, true), c.count);
  const std::string& doc = Document();
  // A start past the end is clamped to the last entry: 400 in a list of 250 becomes 249, which
  // shows verse 250 alone.
  const int first = std::min(c.first_shown, c.list_size - 1);
  const std::string first_verse = "<div><a name=\"#" + std::to_string(first + 1) + "\"><a href=\"lp:";
  if (c.nav.empty()) {
    EXPECT_EQ(doc.rfind(first_verse, 0), 0u);
    EXPECT_EQ(doc.find("Showing"), std::string::npos);
  } else {
    const std::string line = "<font size=-1>" + c.nav + "</font>";
    // The navigation line, centered in small type, opens the document, followed by <p> and the
    // first verse. The first 200 characters are printed on failure.
    EXPECT_EQ(doc.rfind("<center>" + line + "</center><p>" + first_verse, 0), 0u) << doc.substr(0, 200);
    const std::string tail = "<p><center>" + line + "</center>";
    ASSERT_GE(doc.size(), tail.size());
    // The same line, preceded by <p>, also closes the document.
    EXPECT_EQ(doc.substr(doc.size() - tail.size()), tail);
  }
  // LastShown is the index of the last entry on the page: for 250 entries starting at 100 it is
  // 199, and starting at 200 it is 249.
  EXPECT_EQ(result.LastShown, std::min(first + 99, c.list_size - 1));
}

INSTANTIATE_TEST_SUITE_P(Pages, PagingTest, ::testing::ValuesIn(kPageCases));

TEST_F(TextViewTest, PageChangeRendersRememberedListAndKeys) {
  TVerseList list;
  // Position i holds verse i + 101, so the list runs from verse 101 to verse 250 before the two
  // changes below.
  for (int i = 1; i <= 150; ++i) list.push_back(static_cast<uint16_t>(i + 100));
  list[109] = 4;  // the verse with the key, on page 2
  list[120] = kGap;
  r.Paged = true;
  r.View.ColumnMode = false;
  // The first render shows positions 0 to 99. The key's verse is at position 109, so nothing is
  // highlighted yet.
  Render(list, {"lord"}, false, true);
  EXPECT_EQ(Document().find("<b><font"), std::string::npos);
  // Page 2 holds 50 positions, one of them a gap.
  // Page 2 is the same request from position 100.
  r.FirstShown = 100;
  // Render is called directly so that Verses and Keys stay as the last Render left them; only
  // FirstShown changes.
  result = renderer.Render(r);
  // Positions 100 to 149 give 50 entries; removing the gap at 120 leaves 49 counted verses.
  EXPECT_EQ(result.Count, 49);
  EXPECT_NE(Document().find("Showing 101 to 150 of 150."), std::string::npos);
  EXPECT_NE(Document().find(HI("LORD")), std::string::npos);
  // Position 121 holds verse 121 + 101 = 222, and the gap at position 120 shows up as the <p> just
  // before it.
  EXPECT_NE(Document().find("<p><div><a name=\"#222\">"), std::string::npos) << "gap line before list position 121";
}

// Three or more versions: aligned columns under a header row, the label
// once per row, each version's own font and direction.
// Each row is a table of its own; the columns take fixed shares of the
// width so that the tables line up (no notes column without links).
const char kParallelTable[] = "<table cellspacing=0 cellpadding=2 width=100%>";
// With three versions, a header table comes first: an empty 10% label cell, a 30% cell per version
// with its abbreviation in bold at the bottom, and an empty notes cell.
const std::string kParallelHeader = std::string(kParallelTable) +
    R"(<tr><td valign=top width=10%></td><td valign=bottom width=30%><b>TST</b></td>)"
    R"(<td valign=bottom width=30%><b>CMP</b></td><td valign=bottom width=30%><b>HEB</b></td><td></td></tr></table>)";

struct ParallelCase {
  const char* name;
  bool column_mode;
  bool show_references;
  // The expected markup after the header, for the one verse rendered.
  std::string row;
};

class ParallelTest : public TextViewTest, public ::testing::WithParamInterface<ParallelCase> {};

// The Hebrew cell is right aligned and right to left, uses the Basic Hebrew face at size +1, and
// shows six characters of the fixture's Hebrew text from offset 1, followed by " 5".
const std::string kHebrewCell = std::string(R"(<td valign=top width=30% align=right dir=rtl><font face="Basic Hebrew" size=+1>)") +
                                std::string(t::kHebrewVerse).substr(1, 6) + "</font> 5</td>";

const ParallelCase kParallelCases[] = {
    {"column", true, false,
     std::string(kParallelTable) + R"(<tr><td valign=top width=10%><a name="#5"><b>Genesis&nbsp;1:5</b></a></td>)"
     R"(<td valign=top width=30% dir=ltr>Text of Genesis 1:5.</td><td valign=top width=30% dir=ltr>Text of Genesis 1:5.</td>)" +
         kHebrewCell + "<td></td></tr></table>"},
    // Without column mode the versions still line up in columns.
    {"running_view_still_aligned", false, false,
     std::string(kParallelTable) + R"(<tr><td valign=top width=10%><a name="#5"><b>Genesis&nbsp;1:5</b></a></td>)"
     R"(<td valign=top width=30% dir=ltr>Text of Genesis 1:5.</td><td valign=top width=30% dir=ltr>Text of Genesis 1:5.</td>)" +
         kHebrewCell + "<td></td></tr></table>"},
    {"references", true, true,
     std::string(kParallelTable) +
         R"(<tr><td valign=top width=10%><a name="#5"><a href="lp:5"><b>Genesis&nbsp;1:5</b></a></td>)"
         R"(<td valign=top width=30% dir=ltr>Text of Genesis 1:5.</td><td valign=top width=30% dir=ltr>Text of Genesis 1:5.</td>)" +
         kHebrewCell + "<td></td></tr></table>"},
};

TEST_P(ParallelTest, RendersAlignedColumns) {
  const ParallelCase& c = GetParam();
  // Three versions switch to the aligned parallel layout whatever ColumnMode says, as the
  // running_view_still_aligned case shows.
  r.Bibles = {&m.Plain(), &m.Compare(), &m.Hebrew()};
  r.View.ColumnMode = c.column_mode;
  EXPECT_EQ(Render({5}, {}, false, c.show_references), 1);
  EXPECT_EQ(Document(), kParallelHeader + c.row);
  // The verse's recorded position is the start of its row table, right after the header.
  EXPECT_EQ(SourcePos(5), static_cast<int>(kParallelHeader.size()));
}

INSTANTIATE_TEST_SUITE_P(Golden, ParallelTest, ::testing::ValuesIn(kParallelCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Every text cell states its direction: a verse of a Latin-script Bible
// that opens with a Hebrew letter (a stanza of an acrostic psalm) stays left
// to right, in one, two and parallel columns; a Hebrew verse reads right to
// left.
TEST_F(TextViewTest, TextCellsStateTheirDirection) {
  // The index of Psalm 119:169 is derived from the first verse of Psalm 119 plus 168.
  constexpr int kVerse = t::kPsalm119v1 + 168;  // Psalm 119:169
  t::TempDir dir;
  // The built module matches the standard Bible except that verse kVerse gets the replacement
  // text; every other verse keeps its default text.
  const TQMBibleModule acrostic(t::BuildStandardBible(
      dir.File("acr.qmb"), BibleModuleInfo{"Acrostic Bible", "ACR", "", false, false, false, false},
      [](int index, int b, int c, int v) -> std::optional<std::string> {
        if (index == kVerse) return "\x01\xFA\x08 TAU. Let my cry come near.";
        return t::DefaultVerseText(index, b, c, v);
      }));
  // The verse's leading marked run is rendered in the Basic Hebrew face, while the cell stays left
  // to right.
  const std::string acrostic_text = R"(<font face="Basic Hebrew" size=+1>)" "\xFA" R"(</font> TAU. Let my cry come near.)";
  const std::string hebrew_text = R"(<font face="Basic Hebrew" size=+1>)" + std::string(t::kHebrewVerse).substr(1, 6) +
                                  "</font> " + std::to_string(kVerse);
  struct Case {
    std::vector<const TQMBibleModule*> bibles;
    std::vector<std::string> cells;
    bool paragraphs = false;
  };
  // In paragraph mode the verse's label is its number within the chapter, 169, not its index.
  const std::string verse_number = R"(<a name="#)" + std::to_string(kVerse) + R"("><sup>169</sup></a>&nbsp;)";
  const Case cases[] = {
      {{&acrostic}, {"<td valign=top dir=ltr>" + acrostic_text + "</td><td></td>"}},
      // In paragraph mode each block states the direction of its first verse.
      {{&acrostic}, {"<div dir=ltr>" + verse_number + acrostic_text}, true},
      {{&m.Hebrew()}, {"<div dir=rtl>" + verse_number + hebrew_text}, true},
      {{&acrostic, &m.Hebrew()},
       {"<td valign=top dir=ltr>" + acrostic_text + " (ACR)</td>",
        "<td valign=top align=right dir=rtl>" + hebrew_text + " (HEB)</td>"}},
      {{&acrostic, &m.Compare(), &m.Hebrew()},
       {"<td valign=top width=30% dir=ltr>" + acrostic_text + "</td>",
        "<td valign=top width=30% align=right dir=rtl>" + hebrew_text + "</td>"}},
  };
  // r keeps its state from one case to the next, so each case sets both Bibles and ParaMode. The
  // cells are searched for within the document, not compared to it exactly.
  for (const Case& c : cases) {
    r.Bibles = c.bibles;
    r.View.ParaMode = c.paragraphs;
    ASSERT_EQ(Render({static_cast<uint16_t>(kVerse)}, {}, false, false), 1);
    for (const std::string& cell : c.cells) EXPECT_NE(Document().find(cell), std::string::npos) << Document();
  }
}

TEST_F(TextViewTest, ParallelVersionsDropRepeatsAndParagraphModeShowsOne) {
  // A version named twice (or null) is shown once: two versions remain.
  r.Bibles = {&m.Plain(), nullptr, &m.Compare(), &m.Plain(), &m.Compare()};
  r.View.ColumnMode = false;
  Render({5}, {}, false, false);
  EXPECT_EQ(Document(),
            R"(<div><a name="#5"><b>Genesis&nbsp;1:5</b></a>&nbsp;Text of Genesis 1:5. (TST)<br><b>Genesis&nbsp;1:5</b></a>&nbsp;Text of Genesis 1:5. (CMP)</div>)");
  r.Bibles = {&m.Plain(), &m.Compare(), &m.Hebrew(), &m.OwnFont()};
  // Paragraph mode shows only the first version, so the three other versions leave no trace.
  r.View.ParaMode = true;
  Render({5}, {}, false, false);
  EXPECT_EQ(Document(), R"(<div dir=ltr><a name="#5"><sup>5</sup></a>&nbsp;Text of Genesis 1:5. )");
}

TEST_F(TextViewTest, ParallelColumnsEachCarryLinksHighlightsAndFootnotes) {
  UseLinks();
  r.View.ShowFootnotes = true;
  // Five versions give the parallel layout, with every feature on at once: links, footnotes and
  // the key god.
  r.Bibles = {&m.Compare(), &m.Plain(), &m.Strongs(), &m.OwnFont(), &m.Hebrew()};
  ASSERT_EQ(Render({1, 3}, {"god"}, false, false), 2);
  const std::string& doc = Document();
  // Five headers, one row per verse with five text cells and the notes.
  for (const char* abbrev : {"CMP", "TST", "TSTSL", "OWN", "HEB"}) {
    EXPECT_NE(doc.find(std::string("<b>") + abbrev + "</b>"), std::string::npos) << abbrev;
  }
  // Row 3 starts at the last parallel table tag before verse 3's anchor; everything before it is
  // the header plus row 1.
  const size_t row3 = doc.rfind(kParallelTable, doc.find(R"(<a name="#3">)"));
  ASSERT_NE(row3, std::string::npos);
  // The Strong's links of the third column and the key highlighted in it.
  const std::string row1 = doc.substr(0, row3);
  EXPECT_NE(row1.find(R"(<a href="h:430" )"), std::string::npos);
  // The first and last match of the h:430 link coincide, so only the Strong's column carries it.
  EXPECT_EQ(row1.find(R"(<a href="h:430" )"), row1.rfind(R"(<a href="h:430" )")) << "only the Strong's version";
  // The key is highlighted inside the own-font column, so highlighting runs within the font
  // wrapper.
  EXPECT_NE(row1.find(R"(<font face="Doulos">In the beginning )" HI("God")), std::string::npos) << row1;
  // The verse links once per row, in the notes cell at its end.
  const size_t notes = row1.find(R"(<a href="lc:0,0" )");
  ASSERT_NE(notes, std::string::npos);
  EXPECT_EQ(notes, row1.rfind(R"(<a href="lc:0,0" )"));
  // The link line sits after the last cell opening in row 1, which is the notes cell closing the
  // row.
  EXPECT_GT(notes, row1.rfind("</td><td valign=top"));
  // Footnotes of every version with footnotes, numbered across the row.
  const std::string row3_html = doc.substr(row3);
  EXPECT_NE(row3_html.find("said<sup>1 </sup>"), std::string::npos) << row3_html;
  EXPECT_NE(row3_html.find("said<sup>3 </sup>"), std::string::npos) << row3_html;
  // A right click anywhere in a row finds its verse.
  const auto identity = [](int32_t p) { return static_cast<int>(p); };
  // One character before row 3 still belongs to verse 1, and 300 characters into row 3 belongs to
  // verse 3. identity treats display offsets as source offsets.
  EXPECT_EQ(TTextViewRenderer::VerseAtCaret(r.Verses, result, static_cast<int>(row3) - 1, identity), 1);
  EXPECT_EQ(TTextViewRenderer::VerseAtCaret(r.Verses, result, static_cast<int>(row3 + 300), identity), 3);
}

TEST_F(TextViewTest, RecordsVersePositionsAndLabelLengths) {
  r.View.ColumnMode = false;
  Render({5, 6}, {}, false, false);
  const std::string& doc = Document();
  // The first verse's div starts the document, so its position is 0.
  EXPECT_EQ(SourcePos(5), 0);
  EXPECT_EQ(SourcePos(6), static_cast<int>(doc.find("<div><a name=\"#6\">")));
  // LabelLength counts characters on screen, with &nbsp; as one: "Genesis 1:5" is 11.
  EXPECT_EQ(result.PositionOf(5)->LabelLength, 11);  // "Genesis 1:5" on screen

  r.View.ColumnMode = true;
  Render({t::kLastVerse}, {}, false, true);
  // 35 is the length of "<table cellspacing=0 cellpadding=2>", which comes before the first row.
  EXPECT_EQ(SourcePos(t::kLastVerse), 35);  // after the table tag
  EXPECT_EQ(result.PositionOf(t::kLastVerse)->LabelLength, 16);  // "Revelation 22:21"
  EXPECT_EQ(result.PositionOf(5), nullptr) << "a result holds only the verses it shows";
  // Only positions from the latest render remain; the earlier verses 5 and 6 are gone.
  EXPECT_EQ(result.VersePositions.size(), 1u);

  const std::string map = ParagraphMapWith({5});
  r.Sources.ParagraphMap = map;
  r.View.ParaMode = true;
  Render({5, 6}, {}, false, false);
  // In paragraph mode a verse's position is its anchor, so the paragraph's opening markup comes
  // before verse 5's position.
  EXPECT_EQ(SourcePos(5), 25);
  EXPECT_EQ(result.PositionOf(5)->LabelLength, 1);  // the verse number
  EXPECT_EQ(SourcePos(6), static_cast<int>(Document().find("<a name=\"#6\">")));
}

// The parts a display may load one after the other: each starts at a verse
// (with the gap lines before it), and in paragraph mode at a paragraph; the
// one-table layouts are a single part.
TEST_F(TextViewTest, PartsStartAtVersesAndParagraphs) {
  // Verses 1 and 3 start paragraphs.
  const std::string paragraphs = ParagraphMapWith({1, 3});
  struct Case {
    const char* name;
    std::function<void(TRenderRequest*)> set;
    // The first verse never appears here, because PartStarts lists only the parts after the first.
    std::vector<int> starts;  // verses whose part starts at them (before their gaps)
  } cases[] = {
      {"column rows", [](TRenderRequest* q) { q->LabelColumnWidth = 90; }, {2, 3, 5}},
      {"running", [](TRenderRequest* q) { q->View.ColumnMode = false; }, {2, 3, 5}},
      {"parallel",
       [this](TRenderRequest* q) { q->Bibles = {&m.Plain(), &m.Compare(), &m.OwnFont()}; },
       {2, 3, 5}},
      {"paragraphs",
       [&paragraphs](TRenderRequest* q) {
         q->View.ParaMode = true;
         q->Sources.ParagraphMap = paragraphs;
       },
       {3}},
      {"one table", [](TRenderRequest*) {}, {}},
      {"two versions in one table", [this](TRenderRequest* q) { q->Bibles = {&m.Plain(), &m.Compare()}; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a default request, so one case's view settings cannot leak into the
    // next.
    r = TRenderRequest{};
    r.Bibles = {&m.Plain()};
    c.set(&r);
    // Verse 5 comes after two gaps, so its part must start before both gap lines.
    Render({1, 2, 3, kGap, kGap, 5}, {}, false, false);
    std::vector<int32_t> expected;
    for (int v : c.starts) {
      // In paragraph mode the part starts at the paragraph's opening markup, 25 characters before
      // the verse's anchor.
      const int32_t at = SourcePos(v) - (r.View.ParaMode ? 25 : 0);
      // Gap lines before the verse go with it.
      const std::string gap = r.View.ColumnMode && !r.View.ParaMode
                                  ? "<table cellspacing=0 cellpadding=2 width=100%><tr><td>&nbsp;</td></tr></table>"
                                  : "<p>";
      // For verse 5, twice the gap markup's length is subtracted. In running mode the gap is the
      // 3-character <p>, so the part starts 6 characters before verse 5's div.
      expected.push_back(v == 5 ? at - 2 * static_cast<int32_t>(gap.size()) : at);
    }
    EXPECT_EQ(result.PartStarts, expected);
  }
}

TEST_F(TextViewTest, FindsTheVerseUnderTheCaret) {
  r.View.ColumnMode = false;
  // The gap between 5 and 7 produces a gap line, which tests the caret on it.
  Render({5, kGap, 7, 8}, {}, false, false);
  // Display positions equal source positions here.
  const auto identity = [](int32_t p) { return static_cast<int>(p); };
  const int v7 = SourcePos(7), v8 = SourcePos(8);
  struct {
    int caret, verse;
  } cases[] = {
      {0, 5}, {3, 5}, {v7 - 1, 5},  // on the gap line: the verse before it
      {v7, 7}, {v8 - 1, 7}, {v8, 8}, {v8 + 100000, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TTextViewRenderer::VerseAtCaret(r.Verses, result, c.caret, identity), c.verse) << c.caret;
  }
  // With nothing rendered, VerseAtCaret returns -1 even at offset 0.
  Render({}, {}, false, false);
  EXPECT_EQ(TTextViewRenderer::VerseAtCaret(r.Verses, result, 0, identity), -1);
}

TEST_F(TextViewTest, WithoutBibleRendersNothing) {
  // (The frame then keeps what it shows: it does not load an empty result.)
  r.View.ColumnMode = false;
  // A list holding only a null Bible gives no document and no positions, for any verses asked.
  r.Bibles = {nullptr};
  EXPECT_EQ(Render({6, 7}, {}, false, false), 0);
  EXPECT_EQ(Document(), "");
  EXPECT_TRUE(result.VersePositions.empty());
}

TEST_F(TextViewTest, HiddenModulesGiveNoLinks) {
  UseLinks();
  r.View.ColumnMode = false;
  // Hiding links is set on the shared modules, so it is reverted right after rendering and before
  // any expectation. A failing check then cannot leave the modules hidden for later tests.
  m.Commentaries()[0]->SetShowLinks(false);
  m.Books()[0]->SetShowLinks(false);
  Render({1}, {}, false, false);
  m.Commentaries()[0]->SetShowLinks(true);
  m.Books()[0]->SetShowLinks(true);
  // Only the user commentary and the edit link remain; CMT and BK are gone.
  EXPECT_EQ(Document(),
            R"(<div><a name="#1"><b>Genesis&nbsp;1:1</b></a>&nbsp;In the beginning God created <I>the</I> heaven.<br><font size=-1> )"
            R"(<a href="lc:1,0" color="008080">USR</a> <a href="ec:0,0" color="008080">Edit&nbsp;USR</a></font></div>)");
}

TEST(TextViewFixture, VerseConstantsMatchTheVersification) {
  // The constants in testing must match the plain module's own verse index lookups, since many
  // expected outputs depend on them.
  const TQMBibleModule& b = RenderModules::Get().Plain();
  EXPECT_EQ(b.GetVerseIndex(19, 119, 1), t::kPsalm119v1);
  // A verse or chapter number of 255 is looked up here and expected to equal the constants for
  // Psalm 119:176 and the last verse of Psalms.
  EXPECT_EQ(b.GetVerseIndex(19, 119, 255), t::kPsalm119v176);
  EXPECT_EQ(b.GetVerseIndex(19, 1, 1), t::kPsalmsFirst);
  EXPECT_EQ(b.GetVerseIndex(19, 255, 255), t::kPsalmsLast);
  EXPECT_EQ(b.GetVerseIndex(43, 3, 16), t::kJohn3v16);
  EXPECT_EQ(b.GetVerseIndex(2, 1, 1), t::kExo1v1);
}

}  // namespace
}  // namespace qm
