// What markup of module and note text reaches the display, and the bounds
// on nesting and line length.
#include <gtest/gtest.h>

#include <string>

#include "core/render/display_markup.h"

namespace qm {
namespace {

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// The longest run of text between two "<br>" breaks, and the longest run
// of text without a blank or break.
void LongestRuns(const std::string& html, size_t* line, size_t* word) {
  *line = *word = 0;
  size_t l = 0, w = 0;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html.compare(i, 4, "<br>") == 0) {
      l = w = 0;
      i += 3;
      continue;
    }
    if (html[i] == '<') {  // other markup takes no room on the line
      i = html.find('>', i);
      continue;
    }
    ++l;
    w = html[i] == ' ' ? 0 : w + 1;
    *line = std::max(*line, l);
    *word = std::max(*word, w);
  }
}

TEST(DisplayMarkupTest, OnlyKeptMarkupIsInterpreted) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      // Anything that names a resource, runs code or styles is text.
      {"a<img src=\"/dev/zero\">b", "a&lt;img src=\"/dev/zero\">b"},
      {"<link rel=stylesheet href=\"/dev/zero\">x", "&lt;link rel=stylesheet href=\"/dev/zero\">x"},
      {"<script>alert(1)</script>", "&lt;script>alert(1)&lt;/script>"},
      {"<style>p{}</style>", "&lt;style>p{}&lt;/style>"},
      {"<IMG SRC=/etc/passwd>", "&lt;IMG SRC=/etc/passwd>"},
      {"<object data=x></object><iframe src=x>", "&lt;object data=x>&lt;/object>&lt;iframe src=x>"},
      // Kept elements lose the attributes that could load or style.
      {"<b style=\"background-image:url(/dev/zero)\" onclick=x>t</b>", "<b>t</b>"},
      {"<table background=/dev/zero border=1><tr><td>x</td></tr></table>",
       "<table border=1><tr><td>x</td></tr></table>"},
      {"<body background=\"/etc/passwd\">x", "<body>x"},
      // The direction of a cell stays (text cells state it).
      {"<td valign=top dir=ltr>x</td>", "<td valign=top dir=ltr>x</td>"},
      // A style that only colours stays (the panes colour links with it).
      {"<a style=\"color:#0000ff\" href=\"h:1\">1</a>", "<a style=\"color:#0000ff\" href=\"h:1\">1</a>"},
      {"<a style=\"color:red; background:url(/dev/zero)\">x</a>", "<a>x</a>"},
      // Link data passes byte for byte, quotes and all.
      {"<a href=\"vrl:0<>\\^'\">x</a>", "<a href=\"vrl:0<>\\^'\">x</a>"},
      {"<a href='h:430'>430</a>", "<a href='h:430'>430</a>"},
      {"<FONT face=\"Symbol\" size=+1>agaph</FONT>", "<font face=\"Symbol\" size=+1>agaph</font>"},
      // A "<" that opens nothing is text.
      {"5 < 6 <b>bold?</b>", "5 &lt; 6 <b>bold?</b>"},
      {"a < b", "a &lt; b"},
      {"x <", "x &lt;"},
      {"<b unterminated=\"x>y", "&lt;b unterminated=\"x>y"},
      // Comments are dropped; an unterminated one is text.
      {"a<!-- <img src=x> -->b", "ab"},
      {"a<!-- b", "a&lt;!-- b"},
      // Closing tags close what is open, strays are dropped, the rest is
      // closed at the end.
      {"<b><i>x</b>y", "<b><i>x</b>y"},
      {"</b>x</font>", "</b>x</font>"},
      {"<b>x", "<b>x</b>"},
      {"<div><b>x</div>", "<div><b>x</div>"},
      // Links left open, as the program's own pages leave named anchors,
      // end at the next link or cell.
      {"<a name=\"#1\"><a href=\"lp:1\">1</a> t</a>", "<a name=\"#1\"><a href=\"lp:1\">1</a> t</a>"},
      {"<p>a<br>b<li>c</li>", "<p>a<br>b<li>c</li>"},
      {"<title>T</title><font size=+1><b>T</b></font><br>x",
       "<title>T</title><font size=+1><b>T</b></font><br>x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TameHtml(c.in), c.out) << c.in;
}

TEST(DisplayMarkupTest, NestingIsBoundedAndTheRestShowsAsText) {
  // 5,000 tables inside each other: the first few are tables, the rest text.
  const std::string tables = Repeat("<table><tr><td>", 5000) + "core" + Repeat("</td></tr></table>", 5000);
  std::string t = TameHtml(tables);
  for (size_t p = t.find("<br>"); p != std::string::npos; p = t.find("<br>", p)) t.erase(p, 4);
  EXPECT_EQ(Count(t, "<table>"), kMaxTableDepth);
  EXPECT_EQ(Count(t, "</table>"), kMaxTableDepth);
  EXPECT_EQ(Count(t, "<td>"), kMaxTableDepth);
  // The innermost kept cell holds the rest as text, then the real closes.
  EXPECT_EQ(Count(t, "&lt;table>"), 5000 - kMaxTableDepth);
  EXPECT_EQ(Count(t, "&lt;/table>"), 5000 - kMaxTableDepth);
  EXPECT_NE(t.find("<td>&lt;table>&lt;tr>&lt;td>"), std::string::npos);
  EXPECT_NE(t.find("&lt;td>core&lt;/td>"), std::string::npos);
  EXPECT_NE(t.find("&lt;/table></td></tr></table>"), std::string::npos);
  // After the element that did not fit, markup counts again.
  EXPECT_EQ(TameHtml(Repeat("<table>", 6) + "x" + Repeat("</table>", 6) + "<b>y</b>"),
            Repeat("<table>", 4) + "&lt;table>&lt;table>x&lt;/table>&lt;/table>" + Repeat("</table>", 4) + "<b>y</b>");

  const std::string divs = Repeat("<div>", 20000) + "x" + Repeat("</div>", 20000);
  const std::string d = TameHtml(divs);
  EXPECT_EQ(Count(d, "<div>"), kMaxMarkupDepth);
  EXPECT_EQ(Count(d, "</div>"), kMaxMarkupDepth);

  // Inline elements inside one block count too; the open ones are closed
  // in order.
  const std::string d2 = TameHtml(Repeat("<b><i><br>", 1000));
  EXPECT_EQ(Count(d2, "<b>") + Count(d2, "<i>"), kMaxInlineDepth);
  EXPECT_EQ(d2.substr(d2.size() - 8), "</i></b>");
  // Anchors and formatting that a page leaves open in every row or verse
  // pile nothing up.
  const std::string rows = TameHtml("<table>" + Repeat("<tr><td><a name=x><a href=y><b>v</b></a></td></tr>", 500) +
                                    "</table>" + Repeat("<a name=z><b>v</b></a> text</a><br>", 500));
  EXPECT_EQ(Count(rows, "<a name="), 1000u);
  EXPECT_EQ(Count(rows, "&lt;"), 0u);
}

TEST(DisplayMarkupTest, LongLinesAndWordsAreBroken) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"one 1 MB word", std::string(1 << 20, 'x')},
      {"one 1 MB line of words", Repeat("word ", (1 << 20) / 5)},
      {"words inside markup", Repeat("<b>word</b> ", 50000)},
  };
  for (const Case& c : cases) {
    const std::string t = TameHtml(c.text);
    size_t line = 0, word = 0;
    LongestRuns(t, &line, &word);
    EXPECT_LE(word, kMaxWordLength + 16) << c.name;
    EXPECT_LE(line, kMaxParagraphLength + kMaxWordLength + 32) << c.name;
    // Only breaks were added: the text itself is all there.
    std::string back = t;
    for (size_t p = back.find("<br>"); p != std::string::npos; p = back.find("<br>", p)) back.erase(p, 4);
    EXPECT_EQ(back, c.text) << c.name;
  }
  // Ordinary text is left as it is.
  EXPECT_EQ(TameHtml("In the beginning God created the heaven and the earth."),
            "In the beginning God created the heaven and the earth.");
}

TEST(DisplayMarkupTest, OpensKeptTag) {
  struct Case {
    const char* text;
    bool kept;
  } cases[] = {
      {"<b>", true},   {"</b>", true},   {"<br/>", true}, {"<FONT face=x>", true}, {"< 6 <b>", false},
      {"<img src=x>", false}, {"<b", false}, {"<bx>", false}, {"<", false},
  };
  for (const Case& c : cases) EXPECT_EQ(OpensKeptTag(c.text, 0), c.kept) << c.text;
}

}  // namespace
}  // namespace qm
