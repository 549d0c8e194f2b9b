#include "core/render/text_view_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "core/render/legacy_fonts.h"
#include "core/render/text_ops.h"
#include "core/util/ansi.h"
#include "core/util/script_fonts.h"

namespace qm {

namespace {

constexpr char kStartMark = '\x04';
constexpr char kEndMark = '\x05';
constexpr char kHebrewMarker = '\x02';
constexpr char kGreekMarker = '\x03';
constexpr size_t kStrongsFormLength = 6;  // marker byte + "$" + four hex digits

bool IsStrongsMarker(char c) { return c == kHebrewMarker || c == kGreekMarker; }

// Whether verse text (before markup) is Hebrew text: it opens with a Hebrew
// run and no Latin letter follows outside such runs, Strong's markers and
// footnotes. A verse of a Latin-script Bible that merely opens with a
// Hebrew letter (the stanza letters of an acrostic psalm) is not.
bool IsHebrewVerse(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos || text[i] != '\x01') return false;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\x01') {
      i = FontRunEnd(text, i);
    } else if (IsStrongsMarker(c)) {
      i += kStrongsFormLength;
    } else if (c == '{') {
      const size_t end = text.find('}', i);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (IsAsciiLetter(c)) {
      return false;
    } else {
      ++i;
    }
  }
  return true;
}

// Whether the paragraph map has a paragraph start at verse v.
bool ParagraphStarts(std::string_view paragraph_map, int v) {
  return v >= 1 && static_cast<size_t>(v) <= paragraph_map.size() && paragraph_map[static_cast<size_t>(v) - 1] != 0;
}

}  // namespace

// Per-render state shared by the entries of one document.
struct TTextViewRenderer::Pass {
  const TRenderRequest& request;
  const TPropertiesBibleView& view;
  const TRenderSources& sources;
  std::vector<const TQMBibleModule*> versions;  // shown, primary first
  TRenderResult result;
  bool column = false;
  bool two_version = false;
  bool parallel = false;  // three or more versions in aligned columns
  std::string footnote_color, strongs_color, comment_color, dict_color, key_color;
  // Parallel and row-table layouts: the attributes that give every column
  // the same share of the width in each verse's table, so that the tables
  // line up.
  std::string table_tag, text_td, notes_td, text_width;
  // The label cell's opening tag: as wide as its content in the one-table
  // column layout, a set width in the row and parallel tables.
  std::string label_td = "<td valign=top>";
  bool row_tables = false;  // one-version column layout: a table per verse row
  int footnotes = 0;  // runs over the whole document
  // Paragraph mode: how the next verse opens its block. Every block states
  // its direction; the display otherwise takes it from the first letter,
  // and a paragraph that opens with a Hebrew letter (an acrostic psalm's
  // stanza letter) would be laid out right to left.
  enum class Opener { kNone, kDiv, kParagraph } opener = Opener::kNone;
  std::string notes;
  bool notes_have_footnotes = false;  // the entry's notes hold footnote texts

  explicit Pass(const TRenderRequest& r) : request(r), view(r.View), sources(r.Sources) {}
  std::string& doc() { return result.Html; }
};

std::string SafeVerseText(const TQMBibleModule& m, int index, bool show_strongs, bool keep_footnotes) {
  try {
    return m.GetVerseText(index, show_strongs, keep_footnotes);
  } catch (const std::exception& e) {
    return std::string("[Non-fatal internal error: ") + e.what() + "]";
  }
}

const TQMBibleModule* TRenderRequest::Bible() const {
  for (const TQMBibleModule* b : Bibles) {
    if (b != nullptr) return b;
  }
  return nullptr;
}

std::vector<const TQMBibleModule*> TRenderRequest::ShownVersions() const {
  std::vector<const TQMBibleModule*> shown;
  for (const TQMBibleModule* b : Bibles) {
    if (b == nullptr || std::find(shown.begin(), shown.end(), b) != shown.end()) continue;
    shown.push_back(b);
    if (View.ParaMode) break;
  }
  return shown;
}

const TVersePosition* TRenderResult::PositionOf(int verse) const {
  for (const TVersePosition& p : VersePositions) {
    if (p.Verse == verse) return &p;
  }
  return nullptr;
}

TTextViewRenderer::TTextViewRenderer(const TSettings& settings) : settings_(settings) {}

std::string TTextViewRenderer::VerseAnchor(int verse_index) { return "#" + IntText(verse_index); }

std::string TTextViewRenderer::VerseLabel(const TQMBibleModule& bible, int verse_index) {
  int book = 0, chapter = 0, verse = 0;
  bible.GetVerseRef(verse_index, book, chapter, verse);
  return bible.GetLongBookTitle(book) + "&nbsp;" + IntText(chapter) + ":" + IntText(verse);
}

int TTextViewRenderer::VerseAtCaret(const TVerseList& verses, const TRenderResult& result, int caret,
                                    const std::function<int(int32_t)>& source_to_display) {
  if (verses.empty() || result.LastShown < 0) return -1;
  const int last = std::min<int>(result.LastShown, static_cast<int>(verses.size()) - 1);
  const int first = std::clamp<int>(result.FirstShown, 0, static_cast<int>(verses.size()) - 1);
  int i = first;
  for (; i <= last; ++i) {
    const uint16_t v = verses[static_cast<size_t>(i)];
    if (v == kVerseListGap) continue;
    const TVersePosition* p = result.PositionOf(v);
    if (source_to_display(p ? p->SourcePos : 0) > caret) break;
  }
  i = std::max(i - 1, first);
  while (i > 0 && verses[static_cast<size_t>(i)] == kVerseListGap) --i;
  const uint16_t v = verses[static_cast<size_t>(i)];
  return v == kVerseListGap ? -1 : v;
}

int TTextViewRenderer::PageSize() const {
  return settings_.VerseListPageSize > 0 ? settings_.VerseListPageSize : 100;
}

int TTextViewRenderer::PageCount(size_t list_size) const {
  const int size = static_cast<int>(list_size);
  return size == 0 ? 1 : (size + PageSize() - 1) / PageSize();
}

int TTextViewRenderer::PageNumber(const TRenderResult& result, size_t list_size) const {
  // A page that was reached at a position off the page grid (the last
  // entries after a clamp) counts as the page holding its last entry.
  return std::clamp(std::max(result.LastShown, 0) / PageSize() + 1, 1, PageCount(list_size));
}

std::string TTextViewRenderer::NavigationLine(const Pass& pass) const {
  const int page = PageSize();
  const size_t size = pass.request.Verses.size();
  const int last = static_cast<int>(size) - 1;
  const int first_shown = pass.result.FirstShown;
  const int last_shown = pass.result.LastShown;
  const int pages = PageCount(size);
  const int current = PageNumber(pass.result, size);
  auto link = [](int position, const std::string& caption) {
    return "<a href=\"pn:" + IntText(position) + "\">" + caption + "</a>";
  };
  std::string nav = "Showing " + IntText(first_shown + 1) + " to " + IntText(last_shown + 1) + " of " +
                    IntText(static_cast<int64_t>(size)) + ".";
  if (first_shown > 0) {
    nav += " | " + link(0, "First");
    nav += " | " + link(std::max(0, first_shown - page), "Previous&nbsp;" + IntText(page));
  }
  if (last_shown < last) {
    const int after = last - last_shown;
    nav += " | " + link(last_shown + 1, "Next&nbsp;" + IntText(after <= page - 1 ? after : page));
    nav += " | " + link((pages - 1) * page, "Last");
  }
  // Page choice: the first and last pages and the two on each side of the
  // current one, gaps shown as "...".
  nav += " | Page";
  int shown_up_to = 0;
  for (int p = 1; p <= pages; ++p) {
    if (p != 1 && p != pages && std::abs(p - current) > 2) continue;
    if (p > shown_up_to + 1) nav += " ...";
    nav += p == current ? " <b>" + IntText(p) + "</b>" : " " + link((p - 1) * page, IntText(p));
    shown_up_to = p;
  }
  nav += " of " + IntText(pages);
  return nav;
}

TRenderResult TTextViewRenderer::Render(const TRenderRequest& request) const {
  const TQMBibleModule* bible = request.Bible();
  if (bible == nullptr) return {};
  const TPropertiesBibleView& view = request.View;
  Pass pass(request);
  pass.versions = request.ShownVersions();
  pass.two_version = pass.versions.size() == 2;
  pass.parallel = pass.versions.size() > 2;
  pass.footnote_color = ColorToHtml(view.FootnotesColor);
  pass.strongs_color = ColorToHtml(view.StrongsLinkColor);
  pass.comment_color = ColorToHtml(view.CommentLinkColor);
  pass.dict_color = ColorToHtml(view.DictLinkColor);
  pass.key_color = ColorToHtml(settings_.KeyHiLightColor);
  pass.column = (view.ColumnMode && !view.ParaMode) || pass.parallel;

  const TVerseList& verses = request.Verses;
  const int last = static_cast<int>(verses.size()) - 1;
  const int page = PageSize();
  TRenderResult& result = pass.result;
  if (request.Paged) {
    result.FirstShown = std::clamp(request.FirstShown, 0, std::max(0, last));
    result.LastShown = std::min(result.FirstShown + page - 1, last);
  } else {
    result.FirstShown = 0;
    result.LastShown = last;
  }
  const int shown = std::max(0, result.LastShown - result.FirstShown + 1);
  result.VersePositions.reserve(static_cast<size_t>(shown));
  std::string& doc = pass.doc();
  doc.reserve(static_cast<size_t>(shown) * (400 * pass.versions.size() + 100) + 512);

  // The navigation line stands before the document and again after it.
  std::string nav;
  if (request.Paged && (result.FirstShown >= 1 || result.LastShown < last)) {
    nav = "<font size=-1>" + NavigationLine(pass) + "</font>";
  }
  // Paragraph mode opens each block with the direction of its first verse,
  // so a gap's or the navigation line's paragraph is left to that verse.
  const bool paragraph_blocks = view.ParaMode && !pass.column && !request.ShowReferences;
  if (paragraph_blocks) pass.opener = nav.empty() ? Pass::Opener::kDiv : Pass::Opener::kParagraph;
  if (!nav.empty()) doc += paragraph_blocks ? "<center>" + nav + "</center>" : "<center>" + nav + "</center><p>";
  if (pass.parallel) {
    // Each verse row is a table of its own: a display lays out and shows
    // the rows at the top while it is still busy with the rest, where one
    // table of the whole chapter has to be measured whole first. Shares of
    // the width keep the columns of all the tables in line.
    ParallelColumns(pass);
    // One header per version over its column; the label column stays empty.
    doc += pass.table_tag + "<tr>" + pass.label_td + "</td>";
    for (const TQMBibleModule* m : pass.versions) {
      doc += "<td valign=bottom width=" + pass.text_width + "><b>" + m->GetBibleAbbrev() + "</b></td>";
    }
    doc += pass.notes_td + "</td></tr></table>";
  } else if (pass.column && request.LabelColumnWidth > 0 && !pass.two_version) {
    ColumnRowTables(pass);
  } else if (pass.column) {
    doc += "<table cellspacing=0 cellpadding=2>";
  }

  // The parts of a page start at its verses, with the gap lines before
  // them (a gap's paragraph spacing goes to the block after it); in
  // paragraph mode only at the paragraphs, as one runs on over several
  // verses. The one-table column layouts are one part.
  const bool parts = pass.parallel || pass.row_tables || !pass.column;
  size_t part_start = doc.size();
  for (int i = result.FirstShown; i <= result.LastShown; ++i) {
    const uint16_t v = verses[static_cast<size_t>(i)];
    if (v == kVerseListGap) {
      if (pass.parallel || pass.row_tables) doc += pass.table_tag + "<tr><td>&nbsp;</td></tr></table>";
      else if (paragraph_blocks && pass.opener == Pass::Opener::kParagraph) doc += "<p>";
      else if (paragraph_blocks) pass.opener = Pass::Opener::kParagraph;
      else doc += pass.column ? "<tr><td>&nbsp;</td></tr>" : "<p>";
      continue;
    }
    const bool paragraph_start = !view.ParaMode || ParagraphStarts(request.Sources.ParagraphMap, v);
    if (parts && result.Count > 0 && paragraph_start) result.PartStarts.push_back(static_cast<int32_t>(part_start));
    RenderEntry(v, pass);
    part_start = doc.size();
  }

  if (paragraph_blocks && pass.opener == Pass::Opener::kParagraph) doc += "<p>";  // a gap at the end
  if (pass.column && !pass.parallel && !pass.row_tables) doc += "</table>";
  if (request.ShowNextChapterLink && !verses.empty() && verses.back() < bible->VerseCount()) {
    doc += "<p><font size=-1><a href=\"lp:" + IntText(verses.back() + 1) + "\">Next Chapter</a></font>";
  }
  if (!nav.empty()) doc += "<p><center>" + nav + "</center>";
  return std::move(pass.result);
}

void TTextViewRenderer::ParallelColumns(Pass& pass) const {
  const bool footnotes = AnyFootnotes(pass);
  const bool links = AnyVerseLinks(pass);
  // Footnote texts need room beside the verse; links take a few
  // abbreviations; a notes column that can stay empty takes no share.
  const int notes = footnotes ? 25 : links ? 8 : 0;
  const int label = 10;
  const int text = (100 - label - notes) / static_cast<int>(pass.versions.size());
  pass.table_tag = "<table cellspacing=0 cellpadding=2 width=100%>";
  pass.label_td = "<td valign=top width=" + IntText(label) + "%>";
  pass.text_width = IntText(text) + "%";
  pass.text_td = "<td valign=top width=" + pass.text_width + ">";
  pass.notes_td = notes > 0 ? "<td valign=top width=" + IntText(notes) + "%>" : "<td>";
}

void TTextViewRenderer::ColumnRowTables(Pass& pass) const {
  // The label column takes the width it is given, which holds every label
  // of the page; the notes column a fixed share, so that the text column of
  // every row gets the same width.
  const int notes = AnyFootnotes(pass) ? 35 : AnyVerseLinks(pass) ? 12 : 0;
  pass.row_tables = true;
  pass.table_tag = "<table cellspacing=0 cellpadding=2 width=100%>";
  pass.label_td = "<td valign=top width=" + IntText(pass.request.LabelColumnWidth) + ">";
  pass.notes_td = notes > 0 ? "<td valign=top width=" + IntText(notes) + "%>" : "<td>";
}

bool TTextViewRenderer::AnyFootnotes(const Pass& pass) {
  for (const TQMBibleModule* m : pass.versions) {
    if (pass.view.ShowFootnotes && m->HasFootnotes()) return true;
  }
  return false;
}

bool TTextViewRenderer::AnyVerseLinks(const Pass& pass) {
  const TPropertiesBibleView& view = pass.view;
  const TRenderSources& sources = pass.sources;
  auto any_shows_links = [](const auto* modules) {
    if (modules == nullptr) return false;
    for (const auto& module : *modules) {
      if (module->ShowLinks()) return true;
    }
    return false;
  };
  return (view.LinkCommentaries && any_shows_links(sources.Commentaries)) ||
         (view.LinkDictionaries && any_shows_links(sources.Books)) ||
         (view.ShowEditLinks && sources.EditableCommentaries != nullptr && !sources.EditableCommentaries->empty());
}

void TTextViewRenderer::RenderEntry(int v, Pass& pass) const {
  const TPropertiesBibleView& view = pass.view;
  const TQMBibleModule& bible = *pass.versions.front();
  ++pass.result.Count;
  pass.notes.clear();
  pass.notes_have_footnotes = false;
  int book = 0, chapter = 0, verse = 0;
  bible.GetVerseRef(v, book, chapter, verse);

  // The text of every shown version; only the parallel layout and right to
  // left text make use of the direction.
  std::vector<std::string> texts;
  std::vector<bool> right_to_left;
  texts.reserve(pass.versions.size());
  for (const TQMBibleModule* m : pass.versions) {
    bool rtl = false;
    texts.push_back(TextPass(*m, v, pass, &rtl));
    right_to_left.push_back(rtl);
  }
  const std::string& text1 = texts[0];
  static const std::string kNoText;
  const std::string& text2 = pass.two_version ? texts[1] : kNoText;
  AppendVerseLinks(v, pass);

  std::string label;
  int32_t label_length;
  if (!view.ParaMode || pass.request.ShowReferences) {
    label = VerseLabel(bible, v);
    label_length = static_cast<int32_t>(label.size()) - 5;  // "&nbsp;" shows as one character
  } else {
    label = IntText(verse);
    label_length = static_cast<int32_t>(label.size());
  }
  std::string& doc = pass.doc();
  TVersePosition position;
  position.Verse = v;
  position.SourcePos = static_cast<int32_t>(doc.size());
  position.LabelLength = label_length;

  const std::string_view paragraph_map = pass.sources.ParagraphMap;
  const std::string vs = IntText(v);
  const bool paragraph_start = ParagraphStarts(paragraph_map, v);
  const bool refs = pass.request.ShowReferences;
  // A text cell; right to left text reads from the right edge. Every cell
  // states its direction: the display otherwise takes it from the first
  // letter, and a left to right verse that opens with a Hebrew letter would
  // be laid out right to left.
  auto cell = [](const std::string& text, bool rtl) {
    return (rtl ? "<td valign=top align=right dir=rtl>" : "<td valign=top dir=ltr>") + text + "</td>";
  };
  auto parallel_cell = [&pass](const std::string& text, bool rtl) {
    std::string td = pass.text_td;
    td.insert(td.size() - 1, rtl ? " align=right dir=rtl" : " dir=ltr");
    return td + text + "</td>";
  };
  std::string html;
  html.reserve(text1.size() + text2.size() + label.size() * 2 + 160);
  if (pass.parallel) {
    html += pass.label_td + "<a name=\"#" + vs + "\">";
    html += refs ? "<a href=\"lp:" + vs + "\"><b>" + label + "</b></a>" : "<b>" + label + "</b></a>";
    html += "</td>";
    for (size_t k = 0; k < texts.size(); ++k) html += parallel_cell(texts[k], right_to_left[k]);
  } else if (refs && pass.column) {
    html += pass.label_td + "<a name=\"#" + vs + "\"><a href=\"lp:" + vs + "\"><b>" + label + "</b></a></td>" +
            cell(text1, right_to_left[0]);
    if (pass.two_version) html += cell(text2, right_to_left[1]);
  } else if (refs && pass.two_version) {
    html += "<a name=\"#" + vs + "\"><a href=\"lp:" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text1 +
            "</a><br><a href=\"lp:" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text2 + "</a>";
  } else if (refs) {
    html += "<a name=\"#" + vs + "\"><a href=\"lp:" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text1 + "</a>";
  } else if (view.ParaMode) {
    const char* dir = right_to_left[0] ? " dir=rtl>" : " dir=ltr>";
    if (paragraph_start) {
      html += std::string("<p") + dir + "&nbsp;&nbsp;&nbsp;";
      position.SourcePos += 17 + 8;  // the direction's 8 characters
    } else if (pass.opener != Pass::Opener::kNone) {
      html += std::string(pass.opener == Pass::Opener::kDiv ? "<div" : "<p") + dir;
      position.SourcePos += static_cast<int32_t>(html.size());
    }
    pass.opener = Pass::Opener::kNone;
    html += "<a name=\"#" + vs + "\"><sup>" + IntText(verse) + "</sup></a>&nbsp;" + text1 + " ";
  } else if (pass.column) {
    html += pass.label_td + "<a name=\"#" + vs + "\"><b>" + label + "</b></a></td>" + cell(text1, right_to_left[0]);
    if (pass.two_version) html += cell(text2, right_to_left[1]);
  } else if (pass.two_version) {
    html += "<a name=\"#" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text1 + "<br><b>" + label + "</b></a>&nbsp;" +
            text2;
  } else {
    html += "<a name=\"#" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text1;
  }
  pass.result.VersePositions.push_back(position);

  if (view.ParaMode) {
    doc += html;
  } else if (pass.parallel || pass.row_tables) {
    doc += pass.table_tag;
    doc += "<tr>";
    doc += html;
    doc += pass.notes_td;
    if (!pass.notes.empty()) {
      doc += "<font size=-1>";
      doc += pass.notes;
      doc += "</font>";
    }
    doc += "</td></tr></table>";
  } else if (pass.column) {
    doc += "<tr>";
    doc += html;
    if (pass.notes.empty()) {
      doc += "<td></td></tr>";
    } else {
      // Each note carries the number of its superscript in the text; the
      // verse number before them would read as a second label. A column
      // without a set width takes a share of the row in proportion to its
      // longest unbroken line, so long footnotes squeezed the verse text and
      // the rounded shares overran the view by a pixel: footnotes get a
      // fixed share and the text the rest.
      doc += pass.notes_have_footnotes ? "<td valign=top width=35%><font size=-1>" : "<td valign=top><font size=-1>";
      doc += pass.notes;
      doc += "</font></td></tr>";
    }
  } else {
    // A block per verse rather than lines of one block: a display lays out
    // the verses at the top first and the rest while they are already shown.
    doc += "<div>";
    doc += html;
    if (!pass.notes.empty()) {
      doc += "<br><font size=-1>";
      doc += pass.notes;
      doc += "</font>";
    }
    doc += "</div>";
  }
}

std::string TTextViewRenderer::TextPass(const TQMBibleModule& m, int v, Pass& pass, bool* right_to_left) const {
  const TPropertiesBibleView& view = pass.view;
  std::string text = SafeVerseText(m, v, m.ShowStrongs(), view.ShowFootnotes);
  // Hebrew text (a verse of Hebrew runs, or a module in a Hebrew face)
  // reads right to left.
  *right_to_left = IsHebrewVerse(text) ||
                   (m.UsesOwnFont() && LegacyFontForFace(m.GetFontName(), settings_.HebrewFontName) ==
                                           TLegacyFont::kHebrew);

  // Highlighting puts start / end mark bytes around each hit; they become
  // tags only after the small-text markup is replaced, so that an end tag
  // right before ">>" cannot be read as part of that markup.
  const bool highlighted = !pass.request.Keys.empty();
  if (highlighted) Highlight(&text, m.ShowStrongs(), pass.request);
  ReplaceAll(&text, ">>", "</font>");
  ReplaceAll(&text, "<<", "<font size=-1>");
  if (highlighted) {
    const std::string start_tag = "<b><font color=\"#" + pass.key_color + "\">";
    std::string out;
    out.reserve(text.size() + 64);
    for (char c : text) {
      if (c == kStartMark) out += start_tag;
      else if (c == kEndMark) out += "</font></b>";
      else out.push_back(c);
    }
    text.swap(out);
  }

  MarkHebrewRuns(&text);
  if (m.ShowStrongs()) StrongsLinks(&text, pass.strongs_color, pass.sources.StrongsData);

  if (m.HasFootnotes() && view.ShowFootnotes) {
    if (pass.column) {
      // The verse's footnotes share one colour element.
      bool coloured = false;
      while (true) {
        const size_t a = text.find('{');
        const size_t b = text.find('}');
        if (a == std::string::npos || b == std::string::npos || b < a) break;
        const int k = ++pass.footnotes;
        pass.notes_have_footnotes = true;
        if (!coloured) pass.notes += "<font color=\"#" + pass.footnote_color + "\">";
        coloured = true;
        AppendInt(&pass.notes, k);
        pass.notes += ". ";
        const std::string_view note(text.data() + a + 1, b - a - 1);
        if (m.UsesOwnFont()) {
          pass.notes += "<font face=\"" + m.GetFontName() + "\">";
          pass.notes += note;
          pass.notes += "</font>";
        } else {
          pass.notes += note;
        }
        pass.notes += "<br>";
        // The blank that separates the footnote from its word goes with it.
        const size_t from = (a > 0 && IsBlank(text[a - 1])) ? a - 1 : a;
        text.replace(from, b - from + 1, "<sup>" + IntText(k) + " </sup>");
      }
      if (coloured) pass.notes += "</font>";
    } else {
      const std::string open = "<font color=\"#" + pass.footnote_color + "\">{";
      ReplaceAll(&text, "{", open);
      ReplaceAll(&text, "}", "}</font>");
    }
  }

  if (m.HasItalics()) {
    if (view.ItalicsMode == 0) {
      ReplaceAll(&text, "[", "<I>");
      ReplaceAll(&text, "]", "</I>");
    } else if (view.ItalicsMode == 2) {
      EraseChars(&text, "[]");
    }
  }

  if (m.UsesOwnFont()) text = "<font face=\"" + m.GetFontName() + "\">" + text + "</font>";

  if (view.ShowParagraphMarks && !view.ParaMode && ParagraphStarts(pass.sources.ParagraphMap, v)) {
    text.insert(0, "\xB6 ");
  }
  if (pass.two_version) text += " (" + m.GetBibleAbbrev() + ")";
  return text;
}

void TTextViewRenderer::Highlight(std::string* text, bool strongs, const TRenderRequest& request) const {
  for (const std::string& key : request.Keys) {
    if (key.empty()) continue;
    const bool strongs_key = IsStrongsMarker(key[0]);
    std::string copy = request.CaseSensitive ? *text : AnsiLowerCase(*text);
    if (strongs && !strongs_key) {
      // Words never match inside the numbers of the Strong's markers.
      for (size_t i = 0; i < copy.size(); ++i) {
        if (!IsStrongsMarker(copy[i])) continue;
        for (size_t k = i + 1; k <= i + 5 && k < copy.size(); ++k) copy[k] = '$';
        i += 5;
      }
    }
    size_t from = 0;
    while (true) {
      const size_t p = copy.find(key, from);
      if (p == std::string::npos) break;
      copy[p] = '^';  // the next search finds the next occurrence
      size_t start, end = p + key.size();
      if (strongs_key) {
        // From the first character after the previous word's number, so the
        // words that carry the number are marked along with it.
        start = p;
        for (size_t q = p; q-- > 0;) {
          if (IsStrongsMarker((*text)[q])) {
            start = std::min(q + kStrongsFormLength, p);
            break;
          }
        }
      } else {
        const bool letter_before = p > 0 && IsAsciiLetter((*text)[p - 1]);
        const bool letter_after = end < text->size() && IsAsciiLetter((*text)[end]);
        if (letter_before || letter_after) {
          from = p + 1;
          continue;
        }
        start = p;
      }
      text->insert(end, 1, kEndMark);
      copy.insert(end, 1, kEndMark);
      text->insert(start, 1, kStartMark);
      copy.insert(start, 1, kStartMark);
      from = p + 2;  // past the hit, which moved one place right
    }
  }
}

void TTextViewRenderer::StrongsLinks(std::string* text, const std::string& link_color,
                                     const TQMStrongsDataModule* strongs) const {
  if (text->find_first_of("\x02\x03") == std::string::npos) return;
  std::string out;
  out.reserve(text->size() * 3);
  const std::string& s = *text;
  size_t i = 0;
  while (i + 1 < s.size()) {
    const char c = s[i];
    if (!IsStrongsMarker(c)) {
      out.push_back(c);
      ++i;
      continue;
    }
    int32_t n = 0;
    const bool ok = ParseLinkInt(std::string_view(s).substr(i + 1, 5), &n);
    const size_t take = std::min(kStrongsFormLength, s.size() - i);
    if (ok) {
      // The link carries its face and colour itself (the display shows them
      // as the link's style): one element per word rather than two.
      const bool hebrew = c == kHebrewMarker;
      out += hebrew ? " <a href=\"h:" : " <a href=\"g:";
      AppendInt(&out, n);
      out += "\" face=\"";
      out += hebrew ? settings_.HebrewFontName : settings_.GreekFontName;
      out += "\" color=\"";
      out += link_color;
      out += "\">";
      if (strongs) out += hebrew ? strongs->GetHebrewWord(n) : strongs->GetGreekWord(n);
      out += "</a>";
    }
    i += take;
  }
  if (i < s.size()) out.append(s, i, std::string::npos);
  text->swap(out);
}

void TTextViewRenderer::AppendVerseLinks(int v, Pass& pass) const {
  const TPropertiesBibleView& view = pass.view;
  const TQMCommentaryModuleArray* commentaries = pass.sources.Commentaries;
  const TQMDictionaryModuleArray* books = pass.sources.Books;
  const std::vector<TQMCommentaryModule*>* editable = pass.sources.EditableCommentaries;
  // Each link carries its colour itself rather than in a <font> inside it:
  // a verse can carry many links, and one element per link halves what the
  // display parses.
  std::string run;
  auto flush = [&pass, &run] {
    if (run.empty()) return;
    run.pop_back();  // the final space
    pass.notes += " ";
    pass.notes += run;
    run.clear();
  };
  if (view.LinkCommentaries && commentaries) {
    for (size_t j = 0; j < commentaries->size(); ++j) {
      const TQMCommentaryModule& c = *(*commentaries)[j];
      if (!c.ShowLinks() || !c.HasComment(v - 1)) continue;
      run += "<a href=\"lc:" + IntText(static_cast<int64_t>(j)) + "," + IntText(v - 1) + "\" color=\"" +
             pass.comment_color + "\">" + c.GetAbbreviation() + "</a> ";
    }
    flush();
  }
  if (view.LinkDictionaries && books) {
    for (size_t j = 0; j < books->size(); ++j) {
      const TQMDictionaryModule& b = *(*books)[j];
      if (!b.ShowLinks() || !b.HasVerseLinks(v - 1)) continue;
      run += "<a href=\"ld:" + IntText(static_cast<int64_t>(j)) + "," + IntText(v) + "\" color=\"" +
             pass.dict_color + "\">" + b.GetAbbreviation() + "</a> ";
    }
    flush();
  }
  if (view.ShowEditLinks && editable) {
    for (size_t j = 0; j < editable->size(); ++j) {
      run += "<a href=\"ec:" + IntText(static_cast<int64_t>(j)) + "," + IntText(v - 1) + "\" color=\"" +
             pass.comment_color + "\">Edit&nbsp;" + (*editable)[j]->GetAbbreviation() + "</a> ";
    }
    flush();
  }
}

}  // namespace qm
