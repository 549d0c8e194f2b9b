/*
 * Turns stored book and commentary text into export text and into search text. Each entry goes
 * through ResolveCodes, then JoinLines, then HtmlToPlain for plain text only. In ResolveCodes, an
 * ExportVisitor driven by ScanStoredText writes text and font runs itself. Link runs reach it
 * through TReadableLinksVisitor::Run, which looks entry links up in the Resource's link list
 * before calling the hooks. CommentaryRangesText and BookEntriesText walk verses or entries and
 * fetch each record through SafeComment or SafeEntry, so a failing record becomes error text under
 * its heading. StripDisplayCodes stands apart and only removes code bytes and tags.
 */
#include "core/export/entry_export.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

#include "core/export/verse_format.h"
#include "core/render/legacy_fonts.h"
#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/util/ansi.h"
#include "core/util/base205.h"
#include "core/util/stored_text.h"

namespace qm {

namespace {

// The resource kind and its link list. The list is held by reference, so it must outlive the
// Resource.
struct Resource {
  bool commentary;
  const std::vector<std::string>& links;  // Titles or CommentedVerses
};

// Expands a verse-link list into single verse indexes. An item whose start lies outside
// 1..kVerseCountStandard is skipped. An end past that limit shrinks the item to its start. An end
// below the start adds no verse, so an item 5-3 gives nothing.
TVerseList ListVerses(std::string_view list) {
  TVerseList verses;
  for (std::string_view item : SplitVerseLinkList(list)) {
    TVerseLinkItem it = DecodeVerseLinkItem(item);
    if (it.Start < 1 || it.Start > kVerseCountStandard) continue;
    if (it.End > kVerseCountStandard) it.End = it.Start;
    for (int64_t v = it.Start; v <= it.End; ++v) verses.push_back(static_cast<uint16_t>(v));
  }
  return verses;
}

// Codes to text in one pass. Hebrew and Greek font runs stay runs: in
// plain text as their codes (0x01 / 0x02 ... 0x08, for ScriptRunsToUtf8),
// in HTML as <font> elements of the legacy faces (for the UTF-8 edges).
// Strong's links keep their number as text; stray terminators go.
class ExportVisitor : public TReadableLinksVisitor {
 public:
  ExportVisitor(const Resource& res, const TQMBibleModule& bible, bool plain, std::string* out)
      : TReadableLinksVisitor(res.links, out), commentary_(res.commentary), bible_(bible), plain_(plain) {}

  void Text(std::string_view text) override { out_->append(text); }

  // Plain text keeps the run's own code byte and closes the run with kCodeTerminator in FontEnd,
  // so the UTF-8 edge can still find it. In HTML, any code other than the Hebrew one gets the
  // Greek face.
  bool FontStart(const TStoredRun& run) override {
    if (plain_) {
      out_->push_back(run.Code);
    } else {
      *out_ += "<font face=\"";
      *out_ += run.Code == kHebrewFontCode ? kResourceHebrewFace : kResourceGreekFace;
      *out_ += "\" size=+1>";
    }
    return true;
  }
  void FontEnd(const TStoredRun&) override {
    if (plain_) {
      out_->push_back(kCodeTerminator);
    } else {
      *out_ += "</font>";
    }
  }

 protected:
  void VerseLinks(std::string_view list) override { *out_ += VerseListToRefText(ListVerses(list), bible_); }

  // In a commentary the link list holds commented verses, hence the prefix. An index outside the
  // list is shown with its hex text in the error note.
  void EntryLink(const std::string* target, std::string_view hex) override {
    if (target != nullptr) {
      if (commentary_) *out_ += "See cmt. on ";
      *out_ += *target;
    } else {
      *out_ += "[Non-fatal internal error: entry link out of range ($" + std::string(hex) + ")]";
    }
  }

  void CommentLink(uint32_t verse) override {
    if (!commentary_) return;
    // The clamp keeps the cast to uint16_t from wrapping: 70000 becomes 0xFFFE rather than 4464.
    const TVerseList one{static_cast<uint16_t>(std::min<uint32_t>(verse, 0xFFFE))};
    *out_ += "See cmt. on " + VerseListToRefText(one, bible_);
  }

 private:
  bool commentary_;
  const TQMBibleModule& bible_;
  bool plain_;
};

std::string ResolveCodes(std::string_view s, const Resource& res, const TQMBibleModule& bible, bool plain) {
  std::string out;
  out.reserve(s.size() + 64);
  ExportVisitor visitor(res, bible, plain, &out);
  ScanStoredText(s, &visitor);
  return out;
}

// Every non-blank line after the first, trimmed, joins the line before it
// after one space; blank lines disappear.
std::string JoinLines(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  bool first = true;
  // The loop also runs when i equals the size, so text ending in a line break yields a final empty
  // line, which is then dropped as blank. The first line is kept untrimmed. Example: "a\r\n  b
  // \n\nc" gives "a b c".
  while (i <= s.size()) {
    size_t e = s.find_first_of("\r\n", i);
    if (e == std::string_view::npos) e = s.size();
    const std::string_view line = s.substr(i, e - i);
    if (first) {
      out.append(line);
      first = false;
    } else {
      const std::string_view t = Trim(line);
      if (!t.empty()) {
        out += ' ';
        out.append(t);
      }
    }
    if (e >= s.size()) break;
    // CR LF counts as one break; a lone CR or a lone LF is one break each.
    i = e + ((s[e] == '\r' && e + 1 < s.size() && s[e + 1] == '\n') ? 2 : 1);
  }
  return out;
}

void HtmlToPlain(std::string* s) {
  // Only these exact spellings (case aside) become breaks; "<br/>" or "<p align=x>" are removed
  // later like any other tag. They must be replaced before the tag pass, which would otherwise
  // drop them.
  ReplaceAllIgnoreCase(s, "<p>", "\r\n\r\n");
  ReplaceAllIgnoreCase(s, "<br>", "\r\n");
  ReplaceAllIgnoreCase(s, "<blockquote>", "\r\n\r\n");
  ReplaceAllIgnoreCase(s, "</blockquote>", "\r\n\r\n");
  ReplaceAllIgnoreCase(s, "&nbsp;", " ");
  std::string out;
  out.reserve(s->size());
  size_t i = 0;
  while (i < s->size()) {
    const size_t lt = s->find('<', i);
    if (lt == std::string::npos) {
      out.append(*s, i, std::string::npos);
      break;
    }
    out.append(*s, i, lt - i);
    const size_t gt = s->find('>', lt + 1);
    // A "<" with no ">" after it drops the rest of the text.
    if (gt == std::string::npos) break;
    i = gt + 1;
  }
  s->swap(out);
}

std::string EntryText(std::string_view text, const Resource& res, const TQMBibleModule& bible, bool plain) {
  // Lines are joined before HtmlToPlain, so the breaks it makes from <p> and <br> survive; joining
  // afterwards would merge them away.
  std::string s = JoinLines(ResolveCodes(text, res, bible, plain));
  if (plain) HtmlToPlain(&s);
  return s;
}

std::string SafeComment(const TQMCommentaryModule& c, int position) {
  try {
    return c.GetComment(position);
  } catch (const std::exception& e) {
    return std::string("[Non-fatal internal error: ") + e.what() + "]";
  }
}

std::string SafeEntry(const TQMDictionaryModule& b, int entry) {
  try {
    return b.GetEntryText(entry);
  } catch (const std::exception& e) {
    return std::string("[Non-fatal internal error: ") + e.what() + "]";
  }
}

}  // namespace

void TReadableLinksVisitor::Run(const TStoredRun& run) {
  switch (run.Code) {
    case kHebrewStrongsCode:
    case kGreekStrongsCode:
      out_->append(run.Body);
      break;
    case kVerseLinksCode:
      VerseLinks(run.Body);
      break;
    case kEntryLinkCode: {
      int32_t d = -1;
      // The body is hexadecimal and is parsed with a "$" prefix. A failed parse or an index
      // outside links_ passes nullptr: "1F" is 31, so with 20 links the hook gets nullptr.
      const bool known = ParseLinkInt("$" + std::string(run.Body), &d) && d >= 0 &&
                         static_cast<size_t>(d) < links_.size();
      EntryLink(known ? &links_[static_cast<size_t>(d)] : nullptr, run.Body);
      break;
    }
    case kCommentLinkCode:
      // A comment link without its terminator is dropped.
      if (run.Closed) CommentLink(Base205ToInt(run.Body));
      break;
    default:
      break;
  }
}

std::string StripDisplayCodes(std::string_view text) {
  std::string out;
  StripDisplayCodes(text, &out);
  return out;
}

void StripDisplayCodes(std::string_view text, std::string* out) {
  // The control bytes go first, the tags are then replaced in place: each
  // tag is at least as long as its space.
  out->resize(text.size());
  char* const d = out->data();
  const char* const p = text.data();
  const size_t size = text.size();
  size_t n = 0, at = 0;
  auto copy = [&](char c) {
    d[n] = c;
    const auto u = static_cast<unsigned char>(c);
    // The byte is always written, but n advances only for a kept byte, so the next byte overwrites
    // a code. Bytes 0x00, 0x07 and 0x09 upward are kept.
    n += !(u >= 0x01 && u <= 0x08 && u != 0x07);
  };
  // Eight bytes at a time while none of them lies below 0x09 (none can be
  // a code): the word's bytes minus 9 borrow into a high bit only there.
  constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, p + at, 8);
    // A nonzero test sends all eight bytes through copy; for example, a word holding one 0x05 byte
    // keeps seven of its bytes.
    if (((word - 9 * kOnes) & ~word & kHigh) != 0) {
      for (size_t k = at; k < at + 8; ++k) copy(p[k]);
    } else {
      std::memcpy(d + n, &word, 8);
      n += 8;
    }
  }
  // The last size % 8 bytes go one at a time.
  for (; at < size; ++at) copy(p[at]);
  // Each replaced tag was the first "<" with no ">" before it, so the text
  // before the replacement holds neither; the scan goes on after it.
  const std::string_view s(d, n);
  size_t w = 0, i = 0;
  // Each tag of two or more bytes leaves one space, so w never passes i. The bytes from i onward
  // that the finds read are therefore still unchanged, and memmove may overlap. Example:
  // "a<b>c>d<e" gives "a c>d<e", because after the first tag the next ">" comes before the next
  // "<" and the pass stops.
  while (i < n) {
    const size_t lt = s.find('<', i);
    const size_t gt = s.find('>', i);
    if (lt == std::string_view::npos || gt == std::string_view::npos || gt < lt) break;
    std::memmove(d + w, d + i, lt - i);
    w += lt - i;
    d[w++] = ' ';
    i = gt + 1;
  }
  // The text after the last replaced tag is moved down unchanged.
  if (i < n) {
    std::memmove(d + w, d + i, n - i);
    w += n - i;
  }
  out->resize(w);
}

std::string EntryTextForExport(std::string_view text, const TQMDictionaryModule& book, const TQMBibleModule& bible,
                               bool plain) {
  // A book's link list is its titles, so entry links become entry titles.
  return EntryText(text, Resource{false, book.Titles()}, bible, plain);
}

std::string EntryTextForExport(std::string_view text, const TQMCommentaryModule& commentary,
                               const TQMBibleModule& bible, bool plain) {
  return EntryText(text, Resource{true, commentary.CommentedVerses()}, bible, plain);
}

std::string CommentaryRangesText(const TVerseRangeList& ranges, const TQMBibleModule& bible,
                                 const TQMCommentaryModule& commentary, bool plain) {
  std::string out;
  const std::string abbrev = commentary.GetAbbreviation();
  for (const TVerseRange& r : ranges) {
    // Each range is clamped to 1..kVerseCountStandard. Comments are addressed by the 0-based
    // position v - 1, while GetVerseRef takes the 1-based index.
    const int first = std::max(1, r.StartVerse), last = std::min(kVerseCountStandard, r.EndVerse);
    for (int v = first; v <= last; ++v) {
      if (!commentary.HasComment(v - 1)) continue;
      const std::string e = EntryTextForExport(SafeComment(commentary, v - 1), commentary, bible, plain);
      int book = 0, chapter = 0, verse = 0;
      bible.GetVerseRef(v, book, chapter, verse);
      const std::string title = bible.GetLongBookTitle(book);
      const std::string ref = " " + IntText(chapter) + ":" + IntText(verse);
      if (plain) {
        // Plain headings are upper case, and each entry ends with a blank line. HTML entries
        // follow their heading with no line ends.
        out += "[[ " + AnsiUpperCase(abbrev) + " " + AnsiUpperCase(title) + ref + " ]]\r\n\r\n" + e + "\r\n\r\n";
      } else {
        out += "<p><font size=+1><b>" + abbrev + " " + title + ref + "</b></font><p>" + e;
      }
    }
  }
  return out;
}

std::string BookEntriesText(int first, int last, const TQMBibleModule& bible, bool plain,
                            const TQMDictionaryModule& book) {
  std::string out;
  const std::string abbrev = book.GetAbbreviation();
  const auto& titles = book.Titles();
  // After clamping, a book without titles gets last = -1 and an empty result, which BookRange
  // reports as nothing delivered.
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(titles.size()) - 1);
  for (int k = first; k <= last; ++k) {
    const std::string e = EntryTextForExport(SafeEntry(book, k), book, bible, plain);
    const std::string& title = titles[static_cast<size_t>(k)];
    if (plain) {
      // Unlike commentary headings, these keep the abbreviation and title as stored.
      out += "[[ " + abbrev + " - " + title + " ]]\r\n\r\n" + e + "\r\n\r\n";
    } else {
      out += "<p><font size=+1><b>" + abbrev + " - " + title + "</b></font><p>" + e;
    }
  }
  return out;
}

}  // namespace qm
