// The markup that reaches the display, and the bounds on it.
//
// Book entries, comments and notes are HTML fragments from elsewhere (a
// downloaded or converted module, an imported note set, text pasted into
// the editor). Only the small formatting dialect that the stored text form
// and the program's own pages use is interpreted; everything else is shown
// as the text it is. TameHtml enforces that on a whole page, once, just
// before a display edge lays it out (screen and printer alike):
//
//   - kept elements (IsKeptTag): a b big blockquote body br center dd div dl
//     dt em font h1..h6 hr i li ol p pre s small span strike strong sub sup
//     table td th title tr tt u ul; every other tag (img, link, script,
//     style, object, iframe, meta, ...) and every "<" that opens no tag is
//     written as "&lt;", so it shows as text; comments "<!-- -->" are
//     dropped;
//   - kept attributes (IsKeptAttribute): href name face size color bgcolor
//     align valign width border cellpadding cellspacing colspan rowspan
//     nowrap type start dir, and a style that is one colour ("color:
//     #0000ff"); others (src, background, other styles, class, on...) are
//     dropped, so no markup names a file or address to load;
//   - nesting: at most kMaxMarkupDepth block elements (tables, lists,
//     divisions, ...) are open at once, at most kMaxTableDepth of them
//     tables, and at most kMaxInlineDepth inline elements (a, b, font, ...)
//     inside one block; an opening tag beyond a bound shows as text, and so
//     does all markup up to the end of the element it would have opened.
//     As in browsers, inline elements end where their block, cell, row or
//     list item ends, and a link ends where the next one starts, written
//     end tag or not. A closing tag closes what is open (a block's closing
//     tag also the blocks opened inside it); one with nothing open to close
//     passes as written; blocks still open at the end are closed there;
//   - line length: a word longer than kMaxWordLength characters is broken
//     with a line break, and a paragraph longer than kMaxParagraphLength
//     characters gets a paragraph break at its next blank, so no single
//     line of the layout is unbounded.
// The result is Windows-1252 like its input; bytes of text and of kept
// attribute values (link targets) pass unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr size_t kMaxMarkupDepth = 40;
inline constexpr size_t kMaxTableDepth = 4;
inline constexpr size_t kMaxInlineDepth = 100;
inline constexpr size_t kMaxWordLength = 200;
inline constexpr size_t kMaxParagraphLength = 8000;

// One attribute of a tag: offsets into the tag's inner text. The raw span
// covers the name, "=", and the value with its quotes.
struct THtmlAttribute {
  std::string_view name;
  size_t value_begin = 0;
  size_t value_end = 0;
  size_t raw_begin = 0;
  size_t raw_end = 0;
  bool has_value = false;
};

// The position of the ">" that ends the tag opened at html[open] ("<"),
// skipping quoted attribute values (link data may hold ">"); npos when the
// text has none.
size_t FindHtmlTagEnd(std::string_view html, size_t open);

// Splits the inside of a tag ("font face=x color=y", "/b") into its name
// ("/b" for a closing tag) and attributes.
void ParseHtmlTag(std::string_view tag, std::string_view* name, std::vector<THtmlAttribute>* attrs);

// Whether an element name (without "/", any letter case) is interpreted.
bool IsKeptTag(std::string_view name);
bool IsKeptAttribute(std::string_view name);

// Whether a "<" at html[at] opens a tag that TameHtml keeps (the byte at
// `at` itself is not looked at, so a text can be asked about a "<" it
// would hold there).
bool OpensKeptTag(std::string_view html, size_t at);

// The page with only the kept markup, nesting and lines bounded (above).
std::string TameHtml(std::string_view html);

}  // namespace qm
