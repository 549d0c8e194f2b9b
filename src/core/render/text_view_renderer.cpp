#include "core/render/text_view_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "core/render/legacy_fonts.h"
#include "core/render/text_ops.h"
#include "core/util/ansi.h"

namespace qm {

namespace {

constexpr char kStartMark = '\x04';
constexpr char kEndMark = '\x05';
constexpr char kHebrewMarker = '\x02';
constexpr char kGreekMarker = '\x03';
constexpr size_t kStrongsFormLength = 6;  // marker byte + "$" + four hex digits

bool IsStrongsMarker(char c) { return c == kHebrewMarker || c == kGreekMarker; }

}  // namespace

// Per-render state shared by the entries of one document.
struct TTextViewRenderer::Pass {
  std::string doc;
  bool column = false;
  bool two_version = false;
  bool show_references = false;
  std::string footnote_color, strongs_color, comment_color, dict_color, key_color;
  int footnotes = 0;  // runs over the whole document
  int count = 0;
  std::string notes;
  bool notes_have_footnotes = false;  // the entry's notes hold footnote texts
};

std::string SafeVerseText(const TQMBibleModule& m, int index, bool show_strongs, bool keep_footnotes) {
  try {
    return m.GetVerseText(index, show_strongs, keep_footnotes);
  } catch (const std::exception& e) {
    return std::string("[Non-fatal internal error: ") + e.what() + "]";
  }
}

TTextViewRenderer::TTextViewRenderer(const TSettings& settings) : settings_(settings) {}

void TTextViewRenderer::SetBible(const TQMBibleModule* module) {
  bible_ = module;
  if (module && VersePositions.size() < static_cast<size_t>(module->VerseCount()) + 1) {
    VersePositions.resize(static_cast<size_t>(module->VerseCount()) + 1);
  }
}

void TTextViewRenderer::SetCompareBible(const TQMBibleModule* module) {
  compare_ = module;
  if (module && VersePositions.size() < static_cast<size_t>(module->VerseCount()) + 1) {
    VersePositions.resize(static_cast<size_t>(module->VerseCount()) + 1);
  }
}

std::string TTextViewRenderer::VerseAnchor(int verse_index) { return "#" + IntText(verse_index); }

int TTextViewRenderer::VerseAtCaret(int caret, const std::function<int(int32_t)>& source_to_display) const {
  if (verses_.empty()) return -1;
  const int last = std::min<int>(LastShown, static_cast<int>(verses_.size()) - 1);
  const int first = std::clamp<int>(FirstShown, 0, static_cast<int>(verses_.size()) - 1);
  int i = first;
  for (; i <= last; ++i) {
    const uint16_t v = verses_[static_cast<size_t>(i)];
    if (v == kVerseListGap) continue;
    const int32_t source = v < VersePositions.size() ? VersePositions[v].SourcePos : 0;
    if (source_to_display(source) > caret) break;
  }
  i = std::max(i - 1, first);
  while (i > 0 && verses_[static_cast<size_t>(i)] == kVerseListGap) --i;
  const uint16_t v = verses_[static_cast<size_t>(i)];
  return v == kVerseListGap ? -1 : v;
}

int TTextViewRenderer::PageSize() const {
  return settings_.VerseListPageSize > 0 ? settings_.VerseListPageSize : 100;
}

int TTextViewRenderer::PageCount() const {
  const int size = static_cast<int>(verses_.size());
  return size == 0 ? 1 : (size + PageSize() - 1) / PageSize();
}

int TTextViewRenderer::PageNumber() const {
  // A page that was reached at a position off the page grid (the last
  // entries after a clamp) counts as the page holding its last entry.
  return std::clamp(std::max(LastShown, 0) / PageSize() + 1, 1, PageCount());
}

std::string TTextViewRenderer::NavigationLine() const {
  const int page = PageSize();
  const int last = static_cast<int>(verses_.size()) - 1;
  const int pages = PageCount();
  const int current = PageNumber();
  auto link = [](int position, const std::string& caption) {
    return "<a href=\"pn:" + IntText(position) + "\">" + caption + "</a>";
  };
  std::string nav = "Showing " + IntText(FirstShown + 1) + " to " + IntText(LastShown + 1) + " of " +
                    IntText(static_cast<int64_t>(verses_.size())) + ".";
  if (FirstShown > 0) {
    nav += " | " + link(0, "First");
    nav += " | " + link(std::max(0, FirstShown - page), "Previous&nbsp;" + IntText(page));
  }
  if (LastShown < last) {
    const int after = last - LastShown;
    nav += " | " + link(LastShown + 1, "Next&nbsp;" + IntText(after <= page - 1 ? after : page));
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

int TTextViewRenderer::RenderPage(int first_shown) {
  FirstShown = first_shown;
  return RenderVerses(verses_, keys_, case_sensitive_, show_references_);
}

int TTextViewRenderer::RenderVerses(const TVerseList& verses, const TKeyArray& keys, bool case_sensitive,
                                    bool show_references) {
  if (&keys != &keys_) keys_ = keys;
  case_sensitive_ = case_sensitive;
  show_references_ = show_references;

  Pass pass;
  pass.show_references = show_references;
  pass.two_version = !View.ParaMode && compare_ != nullptr && compare_ != bible_;
  pass.footnote_color = ColorToHtml(View.FootnotesColor);
  pass.strongs_color = ColorToHtml(View.StrongsLinkColor);
  pass.comment_color = ColorToHtml(View.CommentLinkColor);
  pass.dict_color = ColorToHtml(View.DictLinkColor);
  pass.key_color = ColorToHtml(settings_.KeyHiLightColor);
  if (bible_ == nullptr) return 0;

  if (&verses != &verses_) verses_ = verses;
  pass.column = View.ColumnMode && !View.ParaMode;

  const int last = static_cast<int>(verses_.size()) - 1;
  const int page = PageSize();
  if (Paged) {
    FirstShown = std::clamp(FirstShown, 0, std::max(0, last));
    LastShown = std::min(FirstShown + page - 1, last);
  } else {
    FirstShown = 0;
    LastShown = last;
  }

  pass.doc.reserve(static_cast<size_t>(std::max(0, LastShown - FirstShown + 1)) * (pass.two_version ? 900 : 500) + 512);

  // The navigation line stands before the document and again after it.
  std::string nav;
  if (Paged && (FirstShown >= 1 || LastShown < last)) nav = "<font size=-1>" + NavigationLine() + "</font>";
  if (!nav.empty()) pass.doc += "<center>" + nav + "</center><p>";
  if (pass.column) pass.doc += "<table cellspacing=0 cellpadding=2>";

  for (int i = FirstShown; i <= LastShown; ++i) {
    const uint16_t v = verses_[static_cast<size_t>(i)];
    if (v == kVerseListGap) {
      pass.doc += pass.column ? "<tr><td>&nbsp;</td></tr>" : "<p>";
      continue;
    }
    RenderEntry(v, pass);
  }

  if (pass.column) pass.doc += "</table>";
  if (ShowNextChapterLink && !verses_.empty() && verses_.back() < bible_->VerseCount()) {
    pass.doc += "<p><font size=-1><a href=\"lp:" + IntText(verses_.back() + 1) + "\">Next Chapter</a></font>";
  }
  if (!nav.empty()) pass.doc += "<p><center>" + nav + "</center>";

  document_.swap(pass.doc);
  return pass.count;
}

void TTextViewRenderer::RenderEntry(int v, Pass& pass) {
  ++pass.count;
  pass.notes.clear();
  pass.notes_have_footnotes = false;
  int book = 0, chapter = 0, verse = 0;
  bible_->GetVerseRef(v, book, chapter, verse);

  const std::string text1 = TextPass(*bible_, v, pass);
  const std::string text2 = pass.two_version ? TextPass(*compare_, v, pass) : std::string();
  AppendVerseLinks(v, pass);

  std::string label;
  int32_t label_length;
  if (!View.ParaMode || pass.show_references) {
    label = bible_->GetLongBookTitle(book) + "&nbsp;" + IntText(chapter) + ":" + IntText(verse);
    label_length = static_cast<int32_t>(label.size()) - 5;  // "&nbsp;" shows as one character
  } else {
    label = IntText(verse);
    label_length = static_cast<int32_t>(label.size());
  }
  if (VersePositions.size() <= static_cast<size_t>(v)) VersePositions.resize(static_cast<size_t>(v) + 1);
  TVersePosition& position = VersePositions[static_cast<size_t>(v)];
  position.SourcePos = static_cast<int32_t>(pass.doc.size());
  position.LabelLength = label_length;

  const std::string vs = IntText(v);
  const bool paragraph_start =
      v >= 1 && static_cast<size_t>(v) <= ParagraphMap.size() && ParagraphMap[static_cast<size_t>(v) - 1] != 0;
  std::string html;
  html.reserve(text1.size() + text2.size() + label.size() * 2 + 160);
  if (pass.show_references && pass.column) {
    html += "<td valign=top><a name=\"#" + vs + "\"><a href=\"lp:" + vs + "\"><b>" + label +
            "</b></a></td><td valign=top>" + text1 + "</td><td valign=top>" + text2 + "</td>";
  } else if (pass.show_references && pass.two_version) {
    html += "<a name=\"#" + vs + "\"><a href=\"lp:" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text1 +
            "</a><br><a href=\"lp:" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text2 + "</a>";
  } else if (pass.show_references) {
    html += "<a name=\"#" + vs + "\"><a href=\"lp:" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text1 + "</a>";
  } else if (View.ParaMode && paragraph_start) {
    html += "<p>&nbsp;&nbsp;&nbsp;<a name=\"#" + vs + "\"><sup>" + IntText(verse) + "</sup></a>&nbsp;" + text1 + " ";
    position.SourcePos += 17;
  } else if (View.ParaMode) {
    html += "<a name=\"#" + vs + "\"><sup>" + IntText(verse) + "</sup></a>&nbsp;" + text1 + " ";
  } else if (pass.column) {
    html += "<td valign=top><a name=\"#" + vs + "\"><b>" + label + "</b></a></td><td valign=top>" + text1 +
            "</td><td valign=top>" + text2 + "</td>";
  } else if (pass.two_version) {
    html += "<a name=\"#" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text1 + "<br><b>" + label + "</b></a>&nbsp;" +
            text2;
  } else {
    html += "<a name=\"#" + vs + "\"><b>" + label + "</b></a>&nbsp;" + text1;
  }

  std::string& doc = pass.doc;
  if (View.ParaMode) {
    doc += html;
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
    doc += html;
    doc += "<br>";
    if (!pass.notes.empty()) {
      doc += "<font size=-1>";
      doc += pass.notes;
      doc += "</font><br>";
    }
  }
}

std::string TTextViewRenderer::TextPass(const TQMBibleModule& m, int v, Pass& pass) {
  std::string text = SafeVerseText(m, v, m.ShowStrongs(), View.ShowFootnotes);

  // Highlighting puts start / end mark bytes around each hit; they become
  // tags only after the small-text markup is replaced, so that an end tag
  // right before ">>" cannot be read as part of that markup.
  const bool highlighted = !keys_.empty();
  if (highlighted) Highlight(&text, m.ShowStrongs());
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
  if (m.ShowStrongs()) StrongsLinks(&text, pass.strongs_color);

  if (m.HasFootnotes() && View.ShowFootnotes) {
    if (pass.column) {
      while (true) {
        const size_t a = text.find('{');
        const size_t b = text.find('}');
        if (a == std::string::npos || b == std::string::npos || b < a) break;
        const int k = ++pass.footnotes;
        pass.notes_have_footnotes = true;
        pass.notes += "<font color=\"#" + pass.footnote_color + "\">";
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
        pass.notes += "</font><br>";
        // The blank that separates the footnote from its word goes with it.
        const size_t from = (a > 0 && IsBlank(text[a - 1])) ? a - 1 : a;
        text.replace(from, b - from + 1, "<sup>" + IntText(k) + " </sup>");
      }
    } else {
      const std::string open = "<font color=\"#" + pass.footnote_color + "\">{";
      ReplaceAll(&text, "{", open);
      ReplaceAll(&text, "}", "}</font>");
    }
  }

  if (m.HasItalics()) {
    if (View.ItalicsMode == 0) {
      ReplaceAll(&text, "[", "<I>");
      ReplaceAll(&text, "]", "</I>");
    } else if (View.ItalicsMode == 2) {
      EraseChars(&text, "[]");
    }
  }

  if (m.UsesOwnFont()) text = "<font face=\"" + m.GetFontName() + "\">" + text + "</font>";

  if (View.ShowParagraphMarks && !View.ParaMode && v >= 1 && static_cast<size_t>(v) <= ParagraphMap.size() &&
      ParagraphMap[static_cast<size_t>(v) - 1] != 0) {
    text.insert(0, "\xB6 ");
  }
  if (pass.two_version) text += " (" + m.GetBibleAbbrev() + ")";
  return text;
}

void TTextViewRenderer::Highlight(std::string* text, bool strongs) const {
  for (const std::string& key : keys_) {
    if (key.empty()) continue;
    const bool strongs_key = IsStrongsMarker(key[0]);
    std::string copy = case_sensitive_ ? *text : AnsiLowerCase(*text);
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

void TTextViewRenderer::StrongsLinks(std::string* text, const std::string& link_color) const {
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
      const bool hebrew = c == kHebrewMarker;
      out += hebrew ? " <a href=\"h:" : " <a href=\"g:";
      AppendInt(&out, n);
      out += "\"><font face=\"";
      out += hebrew ? settings_.HebrewFontName : settings_.GreekFontName;
      out += "\" color=\"";
      out += link_color;
      out += "\">";
      if (StrongsData) out += hebrew ? StrongsData->GetHebrewWord(n) : StrongsData->GetGreekWord(n);
      out += "</font></a>";
    }
    i += take;
  }
  if (i < s.size()) out.append(s, i, std::string::npos);
  text->swap(out);
}

void TTextViewRenderer::AppendVerseLinks(int v, Pass& pass) const {
  std::string run;
  auto flush = [&pass, &run] {
    if (run.empty()) return;
    run.pop_back();  // the final space
    pass.notes += " ";
    pass.notes += run;
    run.clear();
  };
  if (View.LinkCommentaries && Commentaries) {
    for (size_t j = 0; j < Commentaries->size(); ++j) {
      const TQMCommentaryModule& c = *(*Commentaries)[j];
      if (!c.ShowLinks() || !c.HasComment(v - 1)) continue;
      run += "<a href=\"lc:" + IntText(static_cast<int64_t>(j)) + "," + IntText(v - 1) + "\"><font color=\"" +
             pass.comment_color + "\">" + c.GetAbbreviation() + "</font></a> ";
    }
    flush();
  }
  if (View.LinkDictionaries && Books) {
    for (size_t j = 0; j < Books->size(); ++j) {
      const TQMDictionaryModule& b = *(*Books)[j];
      if (!b.ShowLinks() || !b.HasVerseLinks(v - 1)) continue;
      run += "<a href=\"ld:" + IntText(static_cast<int64_t>(j)) + "," + IntText(v) + "\"><font color=\"" +
             pass.dict_color + "\">" + b.GetAbbreviation() + "</font></a> ";
    }
    flush();
  }
  if (View.ShowEditLinks && EditableCommentaries) {
    for (size_t j = 0; j < EditableCommentaries->size(); ++j) {
      run += "<a href=\"ec:" + IntText(static_cast<int64_t>(j)) + "," + IntText(v - 1) + "\"><font color=\"" +
             pass.comment_color + "\">Edit&nbsp;" + (*EditableCommentaries)[j]->GetAbbreviation() + "</font></a> ";
    }
    flush();
  }
}

}  // namespace qm
