/*
 * Turns verse indexes of a Bible module into passage text, as plain text or HTML. RangeHeading
 * builds references from GetVerseRef and book titles. FormatVerseRange reads each verse, rewrites
 * its markers (small text, Strong's numbers, italics brackets, footnotes) for the target format
 * and places headings or labels by style. The plural and parallel functions repeat it per range or
 * per version and join the results. VerseListToRefText compresses a verse list into references.
 */
#include "core/export/verse_format.h"

#include <algorithm>

#include "core/render/legacy_fonts.h"
#include "core/render/text_ops.h"
#include "core/render/text_view_renderer.h"

namespace qm {

namespace {

struct Ref {
  int book = 0, chapter = 0, verse = 0;
};

// An out-of-range index comes back as book, chapter and verse 0 from GetVerseRef.
Ref RefOf(const TQMBibleModule& m, int index) {
  Ref r;
  m.GetVerseRef(index, r.book, r.chapter, r.verse);
  return r;
}

std::string BookTitle(const TQMBibleModule& m, int book, bool long_titles) {
  return long_titles ? m.GetLongBookTitle(book) : m.GetShortBookTitle(book);
}

}  // namespace

// The case follows from comparing the two references: John 3:16..3:18 gives "John 3:16-18" and
// John 3:16..4:2 gives "John 3:16-4:2"; only a change of book repeats the title after " - ".
std::string RangeHeading(const TQMBibleModule& m, int first, int last, bool long_titles) {
  const Ref a = RefOf(m, first), b = RefOf(m, last);
  std::string h = BookTitle(m, a.book, long_titles) + " " + IntText(a.chapter) + ":" + IntText(a.verse);
  if (first == last) return h;
  if (a.book == b.book && a.chapter == b.chapter) return h + "-" + IntText(b.verse);
  if (a.book == b.book) return h + "-" + IntText(b.chapter) + ":" + IntText(b.verse);
  return h + " - " + BookTitle(m, b.book, long_titles) + " " + IntText(b.chapter) + ":" + IntText(b.verse);
}

// Headings always use long titles, whatever the export style; an empty list yields only "
// (abbrev)".
std::string RangesTitle(const TVerseRangeList& ranges, const TQMBibleModule& module) {
  std::string title;
  for (const TVerseRange& r : ranges) {
    if (!title.empty()) title += "; ";
    title += RangeHeading(module, r.StartVerse, r.EndVerse, true);
  }
  return title + " (" + module.GetBibleAbbrev() + ")";
}

// FromSettings and StoreIn copy the same four fields, so storing an options value and reading it
// back gives an equal value.
TVerseFormatOptions TVerseFormatOptions::FromSettings(const TSettings& settings) {
  TVerseFormatOptions o;
  o.VerseExportStyle = settings.VerseExportStyle;
  o.IncludeBrackets = settings.IncludeBrackets;
  o.IncludeFootnotes = settings.IncludeFootnotes;
  o.IncludeVersionTag = settings.IncludeVersionTag;
  return o;
}

void TVerseFormatOptions::StoreIn(TSettings* settings) const {
  settings->VerseExportStyle = VerseExportStyle;
  settings->IncludeBrackets = IncludeBrackets;
  settings->IncludeFootnotes = IncludeFootnotes;
  settings->IncludeVersionTag = IncludeVersionTag;
}

TVerseFormatter::TVerseFormatter(const TSettings& settings, const TQMStrongsDataModule* strongs)
    : settings_(settings), strongs_(strongs) {}

// Looks for the marker bytes 0x02 (Hebrew) and 0x03 (Greek), each followed by five characters
// parsed as the number; a marker too near the end, or one whose number does not parse, is copied
// as an ordinary byte.
void TVerseFormatter::AddStrongs(std::string* text, bool html) const {
  const std::string& s = *text;
  // Text without markers is left untouched, which avoids the copy.
  if (s.find_first_of("\x02\x03") == std::string::npos) return;
  std::string out;
  out.reserve(s.size() * 2);
  const std::string color = ColorToHtml(settings_.BibleView.StrongsLinkColor);
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    int32_t n = 0;
    if ((c != '\x02' && c != '\x03') || i + 6 > s.size() || !ParseLinkInt(std::string_view(s).substr(i + 1, 5), &n)) {
      out.push_back(c);
      ++i;
      continue;
    }
    const bool hebrew = c == '\x02';
    if (html) {
      out += " <font face=\"";
      out += hebrew ? settings_.HebrewFontName : settings_.GreekFontName;
      out += "\" color=\"" + color + "\">";
      // A null Strong's module still emits the font element, only empty.
      if (strongs_) out += hebrew ? strongs_->GetHebrewWord(n) : strongs_->GetGreekWord(n);
      out += "</font>";
    } else {
      out += " <";
      if (strongs_) out += hebrew ? strongs_->GetHebrewTranslit(n) : strongs_->GetGreekTranslit(n);
      out += ">";
    }
    // Skips the marker and its five characters together.
    i += 6;
  }
  text->swap(out);
}

std::string TVerseFormatter::FormatVerseRange(int first, int last, const TQMBibleModule& module, bool html,
                                              const TVerseFormatOptions& options) const {
  // A style such as 7 or -1 falls back to 0. After that, odd styles pick long titles, 0-1 put the
  // heading first, 2-3 put it last, and 4-5 label each verse.
  const int style = options.VerseExportStyle >= 0 && options.VerseExportStyle <= 5 ? options.VerseExportStyle : 0;
  const bool long_titles = style % 2 == 1;
  const bool heading_first = style <= 1, heading_last = style == 2 || style == 3, per_verse = style >= 4;
  const std::string abbrev = module.GetBibleAbbrev();
  const std::string heading = per_verse ? std::string() : RangeHeading(module, first, last, long_titles);

  std::string result;
  // std::max keeps the reservation positive when last precedes first; in that case the loop adds
  // no verses.
  result.reserve(static_cast<size_t>(std::max(1, last - first + 1)) * 200 + 64);
  if (heading_first) {
    std::string start = heading;
    if (options.IncludeVersionTag) start += " (" + abbrev + ")";
    start += "  ";
    result += html ? "<b>" + start + "</b>" : start;
  }

  const std::string footnote_color = ColorToHtml(settings_.BibleView.FootnotesColor);
  const uint8_t italics = settings_.BibleView.ItalicsMode;
  // -1 never matches a real book, so the first verse always gets a full reference label.
  int prev_book = -1, prev_chapter = -1;
  for (int n = first; n <= last; ++n) {
    std::string t = SafeVerseText(module, n, module.ShowStrongs(), options.IncludeFootnotes);
    if (html) {
      // Small-text markup first: the Strong's words inserted next are font
      // bytes that must not be read as markup.
      ReplaceAll(&t, ">>", "</font>");
      ReplaceAll(&t, "<<", "<font size=-1>");
      MarkHebrewRuns(&t);
    } else {
      // Plain text has no small type: the words stay, the marks go.
      ReplaceAll(&t, "<<", "");
      ReplaceAll(&t, ">>", "");
    }
    if (module.ShowStrongs()) AddStrongs(&t, html);
    if (html) {
      // ItalicsMode 0 turns the brackets around supplied words into italics, 2 drops them, and any
      // other value leaves them visible.
      if (italics == 0) {
        ReplaceAll(&t, "[", "<i>");
        ReplaceAll(&t, "]", "</i>");
      } else if (italics == 2) {
        EraseChars(&t, "[]");
      }
      // Footnotes keep their braces inside a coloured font run.
      ReplaceAll(&t, "{", "<font color=" + footnote_color + ">{");
      ReplaceAll(&t, "}", "}</font>");
      if (module.UsesOwnFont()) t = "<font face=\"" + module.GetFontName() + "\" size=+1>" + t + "</font>";
    } else if (!options.IncludeBrackets) {
      EraseChars(&t, "[]");
    }

    // The running styles join verses with one space, and the final space is removed by TrimRight.
    if (!per_verse) {
      result += t;
      result += ' ';
    } else {
      const Ref r = RefOf(module, n);
      std::string label;
      // A new book starts a new chapter even when the chapter numbers agree.
      if (r.book == prev_book && r.chapter == prev_chapter) {
        label = IntText(r.verse);
      } else {
        label = BookTitle(module, r.book, long_titles) + " " + IntText(r.chapter) + ":" + IntText(r.verse);
        if (options.IncludeVersionTag) label += " (" + abbrev + ")";
      }
      if (html) {
        result += "<br><b>" + label + "</b> " + t;
      } else {
        // Plain per-verse output ends each verse with an empty line, which is also trimmed at the
        // end.
        result += label + " " + t + "\r\n\r\n";
      }
      prev_book = r.book;
      prev_chapter = r.chapter;
    }
  }

  if (heading_last) {
    // Style 2 with the tag gives "(John 1:1-3 KJV)": the abbreviation goes inside the heading's
    // parentheses, not in its own.
    const std::string inner = options.IncludeVersionTag ? heading + " " + abbrev : heading;
    result += html ? "<b>(" + inner + ")</b>" : "(" + inner + ")";
  }
  TrimRight(&result);
  return result;
}

std::string TVerseFormatter::FormatVerseRanges(const TVerseRangeList& ranges, const TQMBibleModule& module,
                                               const TVerseFormatOptions& options, bool html) const {
  std::string out;
  for (const TVerseRange& r : ranges) {
    out += FormatVerseRange(r.StartVerse, r.EndVerse, module, html, options);
    out += "\r\n\r\n";
  }
  TrimRight(&out);
  return out;
}

std::string TVerseFormatter::FormatParallelRange(int first, int last,
                                                 const std::vector<const TQMBibleModule*>& versions, bool html,
                                                 const TVerseFormatOptions& options) const {
  // The version tag is forced on so that each line names its translation.
  TVerseFormatOptions tagged = options;
  tagged.IncludeVersionTag = true;
  const char* line_break = html ? "<br>\r\n" : "\r\n";
  const char* block_break = html ? "\r\n<p>\r\n" : "\r\n\r\n";
  std::string out;
  for (int v = first; v <= last; ++v) {
    if (v > first) out += block_break;
    // first_line tracks only the versions actually printed, so a null module at the head of the
    // list adds no leading break.
    bool first_line = true;
    for (const TQMBibleModule* m : versions) {
      if (m == nullptr) continue;
      if (!first_line) out += line_break;
      out += FormatVerseRange(v, v, *m, html, tagged);
      first_line = false;
    }
  }
  TrimRight(&out);
  return out;
}

std::string TVerseFormatter::FormatParallelRanges(const TVerseRangeList& ranges,
                                                  const std::vector<const TQMBibleModule*>& versions,
                                                  const TVerseFormatOptions& options, bool html) const {
  std::string out;
  for (const TVerseRange& r : ranges) {
    // The separator is added only once some output exists, so none comes before the first range.
    if (!out.empty()) out += html ? "\r\n<p>\r\n" : "\r\n\r\n";
    out += FormatParallelRange(r.StartVerse, r.EndVerse, versions, html, options);
  }
  TrimRight(&out);
  return out;
}

std::string VerseListToRefText(const TVerseList& list, const TQMBibleModule& module) {
  std::string text;
  bool any = false;
  // c is the last verse written in the current run and w is the verse that started it; a run is
  // closed with "-c" only when the two differ.
  int prev_book = 0, prev_chapter = 0, c = 0, w = 0;
  for (uint16_t index : list) {
    if (index == kVerseListGap) continue;
    int book = 0, chapter = 0, verse = 0;
    module.GetVerseRef(index, book, chapter, verse);
    if (!any || book != prev_book) {
      if (any && c != w) text += "-" + IntText(c);
      if (!text.empty()) text += "; ";
      text += module.GetLongBookTitle(book) + " " + IntText(chapter) + ":" + IntText(verse);
      w = verse;
    } else if (chapter == prev_chapter) {
      // A repeated verse or the next verse only extends the run. For 1, 2, 3, 5, the verses 2 and
      // 3 add nothing, and 5 writes "-3" and then ",5".
      if (verse != c && verse != c + 1) {
        if (c != w) text += "-" + IntText(c);
        text += "," + IntText(verse);
        w = verse;
      }
    } else {
      if (c != w) text += "-" + IntText(c);
      text += "; " + IntText(chapter) + ":" + IntText(verse);
      w = verse;
    }
    c = verse;
    prev_book = book;
    prev_chapter = chapter;
    any = true;
  }
  // Closes the last run, which no following verse has ended.
  if (any && c != w) text += "-" + IntText(c);
  return text;
}

}  // namespace qm
