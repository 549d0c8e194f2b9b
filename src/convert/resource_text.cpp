/*
 * Converts OSIS or TEI markup into the HTML fragment with resource-text control codes, in one pass
 * over MarkupTokenizer tokens. HtmlBuilder collects the output and holds paragraph, line-break and
 * blank decisions back until the next visible text, so breaks never lead or trail. Convert keeps
 * local state from token to token: a pending verse-range list with the separator text seen after
 * it, a skip depth for elements whose text is replaced, stacks for the hi, w and orth end tags,
 * and a stack of outer builders while table cells are built apart. Links are looked up through the
 * ResourceLinks callbacks, and counts add up in stats_ over every Convert call on the same
 * converter.
 */
#include "convert/resource_text.h"

#include <cstdio>

#include "convert/bible_text.h"
#include "convert/markup_tokens.h"
#include "core/util/base205.h"

namespace qm::convert {
namespace {

// Builds the HTML fragment: collapses blanks and turns paragraph and line
// breaks into single "<p>" / "<br>" tags placed before the text that
// follows them (never at the start or the end).
class HtmlBuilder {
 public:
  // Whitespace is never copied. A run of blanks becomes one pending space, written only before the
  // next visible character, and blanks before any output are dropped. Example: "  a \n b" gives "a
  // b".
  void Text(std::string_view s) {
    for (char c : s) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        if (!out_.empty()) pending_space_ = true;
        continue;
      }
      // Pending breaks go out first, and FlushBreaks clears the pending space, so a blank never
      // follows a "<p>" or "<br>".
      FlushBreaks();
      if (pending_space_) {
        out_.push_back(' ');
        pending_space_ = false;
      }
      out_.push_back(c);
    }
  }
  // An inline opening tag: stands where the next text starts.
  void Open(std::string_view tag) {
    // Same order as Text: breaks, then one blank, then the tag. An opening tag therefore stands
    // after the space, with the following text right against it.
    FlushBreaks();
    if (pending_space_) {
      out_.push_back(' ');
      pending_space_ = false;
    }
    out_ += tag;
  }
  // An inline closing tag: attached to the text before it.
  void Close(std::string_view tag) { out_ += tag; }
  // Raw codes that count as text (links, font runs).
  void Code(std::string_view code) { Open(code); }
  // Ignored before any output, so no fragment starts with "<p>". It overrides a pending "<br>" and
  // drops a pending blank, since the break takes the blank's place.
  void Paragraph() {
    if (!out_.empty()) pending_par_ = true;
    pending_br_ = false;
    pending_space_ = false;
  }
  // A line break is set only when output exists and no paragraph is pending, because a paragraph
  // already covers it.
  void Break() {
    if (!out_.empty() && !pending_par_) pending_br_ = true;
    pending_space_ = false;
  }
  // Used after Strong's codes and orth ends, where the markup itself gives no blank; like Text, it
  // is ignored before any output.
  void Space() {
    if (!out_.empty()) pending_space_ = true;
  }
  // A block tag (lists, tables): replaces pending breaks.
  void Block(std::string_view tag) {
    // Block tags are written at once. The pending flags are cleared, not flushed, so a "<p>" or
    // "<br>" just before "<ul>" or "<li>" is dropped.
    pending_par_ = pending_br_ = pending_space_ = false;
    out_ += tag;
  }
  // Moves the text out; end_cell assigns a new builder to html right after, so the moved-from
  // builder is not used again.
  std::string Finish() { return std::move(out_); }

 private:
  // At most one of the two flags is set, since Paragraph clears pending_br_ and Break leaves it
  // unset while a paragraph is pending.
  void FlushBreaks() {
    if (pending_par_ || pending_br_) {
      out_ += pending_par_ ? "<p>" : "<br>";
      pending_space_ = false;  // no blank right after a break
    }
    pending_par_ = pending_br_ = false;
  }

  std::string out_;
  bool pending_space_ = false, pending_par_ = false, pending_br_ = false;
};

// Also true for an empty string, so an empty text run between two references still lets them join
// one list.
bool OnlySeparators(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != ',' && c != ';' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// Maps a hi type or rend value to an HTML tag name. Any other value gives "", and the caller then
// writes no tag but still pushes the kind, so the matching end pops the right entry.
std::string HiTag(const std::string& kind, bool open) {
  const char* name = nullptr;
  if (kind == "bold") name = "b";
  else if (kind == "italic") name = "i";
  else if (kind == "super") name = "sup";
  else if (kind == "sub") name = "sub";
  else if (kind == "underline") name = "u";
  if (name == nullptr) return std::string();
  return std::string(open ? "<" : "</") + name + ">";
}

}  // namespace

std::string ResourceConverter::Convert(std::string_view raw) {
  HtmlBuilder html;
  MarkupTokenizer tokens(raw);
  MarkupToken t;

  TVerseRangeList pending;    // verse-link list being gathered
  std::string pending_sep;    // text seen after it, only separators so far
  int skip_depth = 0;         // inside an element whose text is replaced
  std::string skip_name;
  // One entry per open hi, w or orth element, pushed at its start and popped at its end, so nested
  // elements close with their own tags.
  std::vector<std::string> hi_stack, w_stack, orth_stack;
  // Writes the gathered ranges as one verse-link list, then the separators held back after them.
  // An empty list text still clears the ranges and writes the separators. Every link writer calls
  // this first, so the output keeps source order.
  auto flush_list = [&] {
    if (pending.empty()) return;
    std::string list = VerseRangesToText(pending);
    if (!list.empty()) {
      html.Code("\x05" + list + "\x08");
      ++stats_.lists;
    }
    pending.clear();
    html.Text(pending_sep);
    pending_sep.clear();
  };
  // Tables are written as lines, one per row (plain text and line-based
  // displays show cells run together otherwise): the cells of a row are
  // built apart and joined by a dash, or by a blank before a cell in
  // parentheses ("Christ's discourse with Nicodemus. (1-21)").
  std::vector<std::string> row_cells;
  std::vector<HtmlBuilder> outer;  // the builders around open cells
  // Empty cells are skipped. Example: the cells "Christ's discourse with Nicodemus." and "(1-21)"
  // are joined by one blank, while cells "A" and "B" get the dash with a blank on each side. The
  // line follows a line break and is written as a code, so it counts as text.
  auto end_row = [&] {
    std::string line;
    for (const auto& c : row_cells) {
      if (c.empty()) continue;
      if (!line.empty()) line += c[0] == '(' ? " " : " \x97 ";
      line += c;
    }
    row_cells.clear();
    if (line.empty()) return;
    html.Break();
    html.Code(line);
  };
  std::vector<bool> label_cells;
  // The current builder is parked on outer and a fresh one collects the cell, so the cell's text
  // is built apart from the surrounding output. The label flag goes on a parallel stack.
  auto start_cell = [&](bool label) {
    outer.push_back(std::move(html));
    html = HtmlBuilder();
    label_cells.push_back(label);
  };
  // Does nothing outside a cell. A pending list is written into the cell before its text is taken;
  // otherwise it would spill into the next cell or into the row line.
  auto end_cell = [&] {
    if (outer.empty()) return;
    flush_list();
    std::string text = html.Finish();
    html = std::move(outer.back());
    outer.pop_back();
    if (!text.empty() && label_cells.back()) text = "<b>" + text + "</b>";
    label_cells.pop_back();
    row_cells.push_back(std::move(text));
  };

  // Entity-decoded UTF-8 goes through the encoder, with Greek and Hebrew as font runs. Braces are
  // then dropped if requested, and HTML escaping comes last, on the encoded bytes.
  auto text_of = [&](std::string_view body) {
    std::string utf8 = DecodeEntities(body);
    std::string s = encoder_->Encode(utf8, ScriptMode::kFontRuns);
    if (drop_braces_) std::erase_if(s, [](char c) { return c == '{' || c == '}'; });
    return EscapeHtml(s);
  };
  // Handles a reference element; true when its text is replaced.
  auto reference = [&](const MarkupToken& tag) {
    // Prefers osisRef over target, while the start-tag handler prefers target; there both are only
    // checked for the Strongs prefix.
    std::string target = tag.Attr("osisRef");
    if (target.empty()) target = tag.Attr("target");
    if (target.empty()) return false;
    if (target.rfind("Strongs", 0) == 0) return false;  // handled at its text
    // Lookups run in order: a comment of this commentary, then an entry of this book, then
    // scripture. The first match wins.
    if (links_.comment) {
      int v = links_.comment(target);
      // Only positive verse indexes make a link; 0 means no comment.
      if (v > 0) {
        flush_list();
        // The verse index follows the comment-link code as two fixed-width digits from
        // IntToBase205Fixed.
        html.Code(std::string("\x0E") + IntToBase205Fixed(static_cast<uint32_t>(v), 2));
        ++stats_.comment_links;
        return true;
      }
    }
    if (links_.entry) {
      int e = links_.entry(target);
      // The entry belongs to this book but is missing. It is counted, any pending list is written
      // first, and the reference keeps its visible text (false).
      if (e == kEntryNotFound) {
        ++stats_.entries_missing;
        flush_list();
        return false;
      }
      // -1 falls through to the scripture lookup. Example: position 26 is written as the hex "1A"
      // between the entry-link codes.
      if (e >= 0) {
        flush_list();
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", e);
        html.Code(std::string("\x06") + hex + "\x08");
        ++stats_.entry_links;
        return true;
      }
    }
    if (!links_.scripture) return false;
    TVerseRangeList ranges;
    ++stats_.references;
    int bad = links_.scripture(target, &ranges);
    stats_.unresolved += bad;
    // All unresolved parts are counted, but at most six targets are kept as examples.
    if (bad > 0 && stats_.unresolved_examples.size() < 6) stats_.unresolved_examples.push_back(target);
    // When nothing resolves, the visible text stays.
    if (ranges.empty()) return false;
    // A reference joins the pending list only when the text since the previous one was separators
    // alone; otherwise the old list is written first. When joining, the held separators are
    // dropped, since the list renders its own; when writing, flush_list has already written them.
    if (!pending.empty() && !OnlySeparators(pending_sep)) flush_list();
    pending_sep.clear();
    pending.insert(pending.end(), ranges.begin(), ranges.end());
    return true;
  };

  std::string strongs_target;  // a Strong's reference whose text is read
  while (tokens.Next(&t)) {
    // Inside a replaced element, only starts and ends of the same name are counted, so a nested
    // element of that name does not end the skip early. Everything else is dropped.
    if (skip_depth > 0) {
      if (t.kind == MarkupToken::kStart && t.name == skip_name) ++skip_depth;
      else if (t.kind == MarkupToken::kEnd && t.name == skip_name) --skip_depth;
      continue;
    }
    if (t.kind == MarkupToken::kText) {
      // Inside a Strongs reference, the link comes from the shown text, not from the target.
      if (!strongs_target.empty()) {
        // "H433", "G0175": the shown letter decides the language.
        std::string shown = DecodeEntities(t.body);
        // Example: "see H0433x" gives p at "H", d after the zeros at "4" and e at "x". The output
        // is "see ", the Hebrew code with "433", then "x". A letter followed by no digit, or only
        // by zeros, leaves e == d or d at npos, and the run is then handled as ordinary text.
        size_t p = shown.find_first_of("HG");
        size_t d = p == std::string::npos ? p : shown.find_first_not_of('0', p + 1);
        size_t e = d == std::string::npos ? d : shown.find_first_not_of("0123456789", d);
        if (d != std::string::npos && e != d) {
          flush_list();
          std::string number = shown.substr(d, e == std::string::npos ? std::string::npos : e - d);
          html.Text(EscapeHtml(shown.substr(0, p)));
          html.Code(std::string(1, shown[p]) + (shown[p] == 'H' ? "\x03" : "\x04") + number + "\x08");
          if (e != std::string::npos) html.Text(EscapeHtml(shown.substr(e)));
          ++stats_.strongs_links;
          continue;
        }
      }
      std::string s = text_of(t.body);
      // While a list is pending, separator-only text is held back; any other text writes the list
      // first.
      if (!pending.empty()) {
        if (OnlySeparators(s)) {
          pending_sep += s;
          continue;
        }
        flush_list();
      }
      html.Text(s);
      continue;
    }

    std::string_view name = t.name;
    // Reference starts and ends do not flush here. The start decides for itself whether to join or
    // to write the pending list, and the end must not break a list that the next reference may
    // extend.
    bool is_ref = name == "reference" || name == "ref";
    if (!(is_ref && t.kind == MarkupToken::kStart)) {
      if (!(is_ref && t.kind == MarkupToken::kEnd)) flush_list();
    }
    switch (t.kind) {
      case MarkupToken::kStart:
        if (is_ref) {
          std::string target = t.Attr("target");
          if (target.empty()) target = t.Attr("osisRef");
          // A Strongs target is not resolved here. The text that follows is read for the number,
          // until the reference ends.
          if (target.rfind("Strongs", 0) == 0) {
            strongs_target = target;
          } else if (reference(t)) {
            // The visible text of a replaced reference is skipped up to its matching end tag.
            skip_depth = 1;
            skip_name = std::string(name);
          } else {
            flush_list();
          }
        } else if (name == "div" || name == "p" || name == "lg") {
          html.Paragraph();
        } else if (name == "title") {
          // A title becomes a paragraph and bold text, and its end tag closes the bold and adds
          // another paragraph.
          html.Paragraph();
          html.Open("<b>");
        } else if (name == "hi") {
          std::string kind = t.Attr("type");
          if (kind.empty()) kind = t.Attr("rend");
          std::string tag = HiTag(kind, true);
          if (!tag.empty()) html.Open(tag);
          hi_stack.push_back(kind);
        } else if (name == "list") {
          html.Block("<ul>");
        } else if (name == "item") {
          html.Block("<li>");
        } else if (name == "table") {
          // A table start only opens a paragraph; the row lines come from end_row.
          html.Paragraph();
        } else if (name == "row") {
          // A row start writes out the previous row's line. Its own cells are collected as they
          // end.
          end_row();
        } else if (name == "cell") {
          start_cell(t.Attr("role") == "label");
        } else if (name == "w") {
          // The lemma is held until the element ends, so the Strong's codes follow the word's
          // text.
          w_stack.push_back(t.Attr("lemma"));
        } else if (name == "note") {
          html.Open("[");
        } else if (name == "orth" && t.Attr("type") == "writing") {
          // An orth of type writing is skipped together with its content.
          skip_depth = 1;
          skip_name = "orth";
        } else if (name == "orth") {
          // Only transliterations are bold. The stack holds "" for the other types, so every end
          // still pops its own entry.
          bool trans = t.Attr("type") == "trans";
          if (trans) html.Open("<b>");
          orth_stack.push_back(trans ? "</b>" : "");
        } else if (name == "pron") {
          html.Open("(");
        }
        break;
      case MarkupToken::kEnd:
        if (is_ref) {
          // Ends a Strongs read. The end of a replaced scripture reference is eaten by the skip
          // and never reaches this point.
          strongs_target.clear();
        } else if (name == "title") {
          html.Close("</b>");
          html.Paragraph();
        } else if (name == "p" || name == "lg") {
          html.Paragraph();
        } else if (name == "l" || name == "item") {
          html.Break();
        } else if (name == "hi") {
          if (!hi_stack.empty()) {
            std::string tag = HiTag(hi_stack.back(), false);
            if (!tag.empty()) html.Close(tag);
            hi_stack.pop_back();
          }
        } else if (name == "list") {
          html.Block("</ul>");
        } else if (name == "table") {
          while (!outer.empty()) end_cell();
          // Cells left open were closed just above, so their text lands in this last row line; the
          // table then ends with a paragraph.
          end_row();
          html.Paragraph();
        } else if (name == "row") {
          while (!outer.empty()) end_cell();
          end_row();
        } else if (name == "cell") {
          end_cell();
        } else if (name == "w") {
          if (!w_stack.empty()) {
            // Each Strong's number from the lemma is written after a blank. Its first character
            // picks the Hebrew or Greek code, and the rest is written as the number.
            for (const auto& n : StrongsFromLemma(w_stack.back())) {
              html.Space();
              html.Code(std::string(1, n[0]) + (n[0] == 'H' ? "\x03" : "\x04") + n.substr(1) + "\x08");
              ++stats_.strongs_links;
            }
            w_stack.pop_back();
          }
        } else if (name == "note") {
          html.Close("]");
        } else if (name == "orth") {
          if (!orth_stack.empty()) {
            html.Close(orth_stack.back());
            orth_stack.pop_back();
          }
          // A blank after every orth keeps the headword apart from what follows; it is dropped if
          // no text comes.
          html.Space();
        } else if (name == "pron") {
          html.Close(")");
        }
        break;
      case MarkupToken::kEmpty:
        // Milestone forms: an empty x-p div, or an lb of type x-p, marks a paragraph, and a
        // closing l milestone (with eID) breaks the line.
        if (name == "div" && t.Attr("type") == "x-p") {
          html.Paragraph();
        } else if (name == "lb") {
          if (t.Attr("type") == "x-p") html.Paragraph();
          else html.Break();
        } else if (name == "cell") {
          // An empty cell adds an empty entry, which end_row skips.
          row_cells.emplace_back();
        } else if (name == "l" && t.HasAttr("eID")) {
          html.Break();
        }
        break;
      case MarkupToken::kText:
        break;
    }
  }
  // After the last token, a pending list is written, open cells are closed and the last row line
  // is written. An unbalanced source therefore still gives all its text.
  flush_list();
  while (!outer.empty()) end_cell();
  end_row();
  return html.Finish();
}

}  // namespace qm::convert
