/*
 * Converts stored entry or comment text to the editor's form and back. ToEditableText walks the
 * stored text with EditableVisitor, which writes each verse-link list as "#" + PlainVerseLinks +
 * "|" and copies every other code as stored. It then turns "<p>" into a line feed and unescapes
 * "&lt;". FromEditableText runs the opposite steps in reverse order: it escapes "<" first, then
 * replaces each "#" reference with a verse-link list through ScanReference and VerseRangesToText,
 * and last turns empty-line middles into "<p>". TidyEditorLines works on the editor's lines and is
 * independent of both.
 */
#include "core/render/editable_text.h"

#include "core/render/display_markup.h"

#include "core/modules/bible_module.h"
#include "core/refs/reference_scanner.h"
#include "core/refs/verse_sets.h"
#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/util/stored_text.h"

namespace qm {

namespace {

// Stored text as the editor shows it: each verse-link list becomes "#" +
// its references + "|"; every other code stays as stored.
class EditableVisitor : public TStoredTextVisitor {
 public:
  EditableVisitor(const TQMBibleModule& bible, std::string* out) : bible_(bible), out_(out) {}

  void Text(std::string_view text) override {
    out_->append(text);
    open_list_ = false;
  }
  void StrayTerminator() override {
    out_->push_back(kCodeTerminator);
    open_list_ = false;
  }
  bool FontStart(const TStoredRun& run) override {
    out_->push_back(run.Code);
    open_list_ = false;
    return true;
  }
  void FontEnd(const TStoredRun& run) override {
    // A list that ends the run took the run's terminator as its own; a run
    // nested in another one shares that terminator too.
    if (!run.Closed) return;
    if (!open_list_) out_->push_back(kCodeTerminator);
    open_list_ = false;
  }
  void Run(const TStoredRun& run) override {
    if (run.Code == kVerseLinksCode) {
      *out_ += '#';
      *out_ += PlainVerseLinks(run.Body, bible_);
      *out_ += '|';
      open_list_ = !run.Closed;
    } else {
      out_->append(run.Raw);
      open_list_ = false;
    }
  }

 private:
  const TQMBibleModule& bible_;
  std::string* out_;
  // True only right after a verse-link list that had no terminator of its own. FontEnd then writes
  // no terminator, because that list already took the run's one; every other callback clears the
  // flag.
  bool open_list_ = false;
};

}  // namespace

std::string PlainVerseLinks(std::string_view list, const TQMBibleModule& bible) {
  std::string out;
  int last_book = -1, last_chapter = -1;
  for (std::string_view item : SplitVerseLinkList(list)) {
    TVerseLinkItem it = DecodeVerseLinkItem(item);
    // An end past the standard verse count collapses the item to its start verse, so the range is
    // dropped but the item is kept.
    if (it.End > kVerseCountStandard) it.End = it.Start;
    if (it.Start < 1 || it.Start > kVerseCountStandard) continue;
    const int s = static_cast<int>(it.Start), e = static_cast<int>(it.End);
    int book = 0, chapter = 0, verse = 0;
    bible.GetVerseRef(s, book, chapter, verse);
    // last_book starts at -1, so the first item always names its book; e.g. John 3:16 followed by
    // John 3:18-20 gives "John 3:16,18-20".
    if (book != last_book) {
      if (!out.empty()) out += "; ";
      out += bible.GetLongBookTitle(book) + " " + IntText(chapter) + ":" + IntText(verse);
    } else if (chapter == last_chapter) {
      if (!out.empty()) out += ",";
      AppendInt(&out, verse);
    } else {
      if (!out.empty()) out += "; ";
      out += IntText(chapter) + ":" + IntText(verse);
    }
    if (e != s) {
      int eb = 0, ec = 0, ev = 0;
      bible.GetVerseRef(e, eb, ec, ev);
      out += "-";
      if (eb != book) out += bible.GetLongBookTitle(eb) + " " + IntText(ec) + ":" + IntText(ev);
      else if (ec == chapter) AppendInt(&out, ev);
      else out += IntText(ec) + ":" + IntText(ev);
    }
    last_book = book;
    last_chapter = chapter;
  }
  return out;
}

std::string ToEditableText(std::string_view stored, const TQMBibleModule& bible) {
  std::string out;
  out.reserve(stored.size() + stored.size() / 4);
  EditableVisitor visitor(bible, &out);
  ScanStoredText(stored, &visitor);
  ReplaceAllIgnoreCase(&out, "<p>", "\n");
  // A "<" stored as text reads as "<" unless it would then open markup.
  std::string shown;
  shown.reserve(out.size());
  for (size_t k = 0; k < out.size();) {
    if (out.compare(k, 4, "&lt;") == 0) {
      // OpensKeptTag ignores the byte at k + 3 (the ";"), so this asks whether a "<" there would
      // open markup: "&lt;b>" stays escaped, while "&lt;3" becomes "<3".
      if (!OpensKeptTag(out, k + 3)) {
        shown += '<';
        k += 4;
        continue;
      }
    }
    shown += out[k++];
  }
  return shown;
}

std::string FromEditableText(std::string_view editable, const TQMBibleModule& bible) {
  // A "<" that opens no kept markup is text, stored as "&lt;".
  std::string s;
  s.reserve(editable.size() + 16);
  for (size_t k = 0; k < editable.size(); ++k) {
    if (editable[k] == '<' && !OpensKeptTag(editable, k)) {
      s += "&lt;";
    } else {
      s += editable[k];
    }
  }
  size_t from = 0;
  for (;;) {
    const size_t m = s.find('#', from);
    if (m == std::string::npos || m + 1 >= s.size()) break;
    size_t t_end = s.size();
    const size_t bar = s.find('|', m + 1);
    if (bar != std::string::npos) {
      s.erase(bar, 1);
      t_end = bar;
    }
    // A later "#" starts its own reference: two markers never share a span.
    const size_t next = s.find('#', m + 1);
    if (next < t_end) t_end = next;
    TVerseRangeList ranges;
    const size_t len = ScanReference(std::string_view(s).substr(m + 1, t_end - (m + 1)), bible, &ranges);
    const std::string list = len > 0 ? VerseRangesToText(ranges) : std::string();
    if (list.empty()) {
      from = m + 1;  // no reference: the "#" stays
      continue;
    }
    std::string link;
    link.reserve(list.size() + 2);
    link += kVerseLinksCode;
    link += list;
    link += kCodeTerminator;
    // len counts only the reference's bytes, so text after it up to the erased "|" stays as text;
    // from then moves past the new list so its bytes are not searched for "#" again.
    s.replace(m, len + 1, link);
    from = m + link.size();
  }
  ReplaceAll(&s, "\n\r", "<p>");
  return s;
}

void TidyEditorLines(std::vector<std::string>* lines) {
  if (lines->size() <= 2) return;
  for (size_t k = lines->size() - 1; k >= 2; --k) {
    std::string& line = (*lines)[k];
    if (line.empty() && (*lines)[k - 1].empty()) {
      lines->erase(lines->begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    const size_t first = line.find_first_not_of(" \t");
    // A line of only blanks gives npos and is emptied completely.
    line.erase(0, first == std::string::npos ? line.size() : first);
  }
}

}  // namespace qm
