/*
 * Builds the HTML page of a book entry or comment from its stored text. ShowResource puts a title
 * and the header link above the text, resets the per-page state, and then scans the page with
 * HtmlVisitor. HtmlVisitor writes plain text through unchanged and turns each coded run into a
 * font element or a link. For verse-link lists it calls back into RenderVerseLinks, which formats
 * the references, marks the highlighted item and records each listed verse in referenced_.
 * GetReferencedVerses reads those bits back after the scan.
 */
#include "core/render/resource_renderer.h"

#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/util/ansi.h"
#include "core/util/base205.h"
#include "core/util/stored_text.h"

namespace qm {

namespace {

void Remove(std::string* s, std::string_view what) { ReplaceAll(s, what, ""); }

}  // namespace

// Stored codes to HTML: font runs become <font> elements of the legacy
// faces, Strong's numbers "h:"/"g:" links, verse-link lists "vrl:" links,
// entry and comment links "cen:" links.
class TResourceViewRenderer::HtmlVisitor : public TStoredTextVisitor {
 public:
  // links_ is a reference, so the caller's link list must outlive the scan.
  HtmlVisitor(TResourceViewRenderer* r, std::string* out, int highlight, const std::vector<std::string>& links)
      : r_(r), out_(out), highlight_(highlight), links_(links) {}

  void Text(std::string_view text) override { out_->append(text); }
  void StrayTerminator() override { out_->push_back(kCodeTerminator); }

  bool FontStart(const TStoredRun& run) override {
    *out_ += run.Code == kHebrewFontCode ? "<font face=\"Basic Hebrew\" size=+1>" : "<font face=\"Symbol\" size=+1>";
    return true;
  }
  void FontEnd(const TStoredRun&) override { *out_ += "</font>"; }

  void Run(const TStoredRun& run) override {
    switch (run.Code) {
      case kHebrewStrongsCode:
      case kGreekStrongsCode: {
        // Texts write "H433" with the letter before the code: the letter
        // belongs to the number and goes inside the link.
        const char letter = run.Code == kHebrewStrongsCode ? 'H' : 'G';
        // For stored "H" followed by code 0x03 with body "433", the 'H' already written is taken
        // back, giving <a href="h:433">H433</a>.
        const bool lettered = !out_->empty() && out_->back() == letter;
        if (lettered) out_->pop_back();
        *out_ += run.Code == kHebrewStrongsCode ? "<a href=\"h:" : "<a href=\"g:";
        *out_ += run.Body;
        *out_ += "\">";
        if (lettered) out_->push_back(letter);
        *out_ += run.Body;
        *out_ += "</a>";
        break;
      }
      case kVerseLinksCode:
        *out_ += r_->RenderVerseLinks(run.Body, highlight_);
        break;
      case kEntryLinkCode: {
        int32_t pos = -1;
        // The body is hexadecimal without its "$", so prefixing one makes ParseLinkInt read it as
        // hex: body "1A" is position 26, valid only when the list holds more than 26 links.
        const std::string hex = "$" + std::string(run.Body);
        if (ParseLinkInt(hex, &pos) && pos >= 0 && static_cast<size_t>(pos) < links_.size()) {
          *out_ += "<a href=\"cen:" + hex + "\">" + links_[static_cast<size_t>(pos)] + "</a>";
        } else {
          *out_ += "[Non-fatal internal error: entry link out of range (" + hex + ")]";
        }
        break;
      }
      case kCommentLinkCode: {
        if (!run.Closed) break;  // damaged: the digits are missing
        const int v = static_cast<int>(Base205ToInt(run.Body));
        int book = 0, chapter = 0, verse = 0;
        r_->bible_->GetVerseRef(v, book, chapter, verse);
        const std::string ref = r_->bible_->GetLongBookTitle(book) + " " + IntText(chapter) + ":" + IntText(verse);
        size_t p = 0;
        while (p < links_.size() && !(links_[p].size() == ref.size() && AnsiSameText(links_[p], ref))) ++p;
        if (p < links_.size()) {
          *out_ += "<a href=\"cen:$" + HexText(static_cast<uint32_t>(p)) + "\">Cmt. on " + ref + "</a>";
        } else {
          *out_ += "Cmt. on " + ref;
        }
        break;
      }
      default:
        break;
    }
  }

 private:
  TResourceViewRenderer* r_;
  std::string* out_;
  int highlight_;
  const std::vector<std::string>& links_;
};

TResourceViewRenderer::TResourceViewRenderer(const TSettings& settings, const TQMBibleModule* reference_bible)
    : settings_(settings), bible_(reference_bible), referenced_(static_cast<uint16_t>(reference_bible->VerseCount())) {}

std::string TResourceViewRenderer::HighlightAnchor(int highlight) { return "#v" + IntText(highlight); }

std::string TResourceViewRenderer::ShowResource(std::string_view text, std::string_view title, int highlight,
                                                const std::vector<std::string>& link_list) {
  std::string body;
  // Reserves room for the title written twice, the header link, and the fixed tags.
  body.reserve(text.size() + HeaderLink.size() + title.size() * 2 + 80);
  body += "<title>";
  body += title;
  body += "</title><font size=+1><b>";
  body += title;
  body += "</b></font><br>";
  if (!HeaderLink.empty()) {
    body += "<font size=-1>";
    body += HeaderLink;
    body += "</font><p>";
  }
  body += text;
  // The page ends in a space that the display never gets; codes are scanned
  // up to it, so the body alone is what is scanned and shown.
  anchor_placed_ = false;
  referenced_ = TKeyLocation(static_cast<uint16_t>(bible_->VerseCount()));

  std::string page;
  page.reserve(body.size() + body.size() / 2 + 64);
  HtmlVisitor html(this, &page, highlight, link_list);
  ScanStoredText(body, &html);
  return page;
}

std::string TResourceViewRenderer::RenderVerseLinks(std::string_view list, int highlight) {
  std::string output;
  int last_book = -1, last_chapter = -1;
  const std::string color = ColorToHtml(settings_.KeyHiLightColor);
  for (std::string_view item : SplitVerseLinkList(list)) {
    TVerseLinkItem it = DecodeVerseLinkItem(item);
    // With the limit 31102, Start 31100 and offset 5 give End 31105. The item shrinks to verse
    // 31100, and its "vr:" link then carries only the part before "+".
    if (it.End > kVerseCountStandard) {
      it.End = it.Start;
      it.Code = it.Before;
    }
    if (it.Start < 1 || it.Start > kVerseCountStandard || it.End > kVerseCountStandard) continue;
    const int s = static_cast<int>(it.Start), e = static_cast<int>(it.End);
    int book = 0, chapter = 0, verse = 0;
    bible_->GetVerseRef(s, book, chapter, verse);

    std::string text;
    // A new book opens with "; " and the bold book title. The same chapter continues with "," and
    // the verse alone. Another chapter of the same book gets "; " and chapter:verse.
    if (book != last_book) {
      if (!output.empty()) output += "; ";
      text = "<b>" + bible_->GetLongBookTitle(book) + "</b> " + IntText(chapter) + ":" + IntText(verse);
    } else if (chapter == last_chapter) {
      if (!output.empty()) output += ",";
      text = IntText(verse);
    } else {
      if (!output.empty()) output += "; ";
      text = IntText(chapter) + ":" + IntText(verse);
    }
    // The end of a range shows only as much as differs from its start: the verse, chapter:verse,
    // or the whole reference with the book.
    if (e != s) {
      int eb = 0, ec = 0, ev = 0;
      bible_->GetVerseRef(e, eb, ec, ev);
      text += "-";
      if (eb != book) {
        text += bible_->GetLongBookTitle(eb) + " " + IntText(ec) + ":" + IntText(ev);
      } else if (ec == chapter) {
        AppendInt(&text, ev);
      } else {
        text += IntText(ec) + ":" + IntText(ev);
      }
    }
    last_book = book;
    last_chapter = chapter;
    const uint32_t bits = static_cast<uint32_t>(referenced_.Size);
    // Bit v-1 stands for verse v. The loop stops at the bitset's size, so a range can never write
    // past it.
    for (int v = s; v <= e && static_cast<uint32_t>(v) <= bits; ++v) referenced_.Assign(static_cast<uint32_t>(v - 1), true);

    // The item's own bold tags are removed so that the whole item takes one bold, coloured
    // element. Only the first such item gets the anchor that HighlightAnchor points to.
    if (s <= highlight && highlight <= e) {
      Remove(&text, "<b>");
      Remove(&text, "</b>");
      if (anchor_placed_) {
        text = "<font color=\"#" + color + "\"><b>" + text + "</b></font>";
      } else {
        text = "<a name=\"v" + IntText(highlight) + "\"><font color=\"#" + color + "\"><b>" + text + "</b></font>";
        anchor_placed_ = true;
      }
    }
    if (settings_.LinkMultipleVerses) {
      output += text;
    } else {
      output += "<a href=\"vr:";
      output += it.Code;
      output += "\">" + text + "</a>";
    }
  }
  // The whole list is also one "vrl:" link, around the per-item links when they are present.
  std::string result = "<a href=\"vrl:";
  result += list;
  result += "\">" + output + "</a>";
  return result;
}

std::vector<int> TResourceViewRenderer::GetReferencedVerses() const {
  std::vector<int> verses;
  for (uint32_t b = 0; b < referenced_.Size; ++b) {
    if (referenced_.Bits[b >> 5] == 0) {
      // Bits is read in 32-bit words. At b = 64 with word 2 empty, b becomes 95, and the loop's
      // ++b moves on to 96, the first bit of the next word.
      b |= 31;  // skip an empty word
      continue;
    }
    if (referenced_.Test(b)) verses.push_back(static_cast<int>(b) + 1);
  }
  return verses;
}

std::string EditEntryHeaderLink(int entry) { return "<a href=\"editd:" + IntText(entry) + "\">Edit this entry</a>"; }

std::string EditCommentHeaderLink(int position) {
  return "<a href=\"editc:" + IntText(position) + "\">Edit this comment</a>";
}

std::string StrongsSearchHeaderLink(bool hebrew, int number, std::string_view bible_abbrev) {
  const std::string key = (hebrew ? "H" : "G") + IntText(number);
  return "<a href=\"stgsrch:" + key + "\">Search for " + key + " in " + std::string(bible_abbrev) + "</a>";
}

}  // namespace qm
