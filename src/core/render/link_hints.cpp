/*
 * Builds tooltip text from a link target. BibleLinkHint and ResourceLinkHint split the target into
 * scheme and data and hand off to the Strong's, book, commentary or verse hint builders; bad data
 * or a missing source gives an empty string. The verse hints append reference and verse text while
 * a KeptCounter tracks how much would survive the later bracket removal and cut, so reading stops
 * once the cut result is fixed. Lexicon articles are reduced to plain text by string replacements
 * and a stored-text scan that drops font runs.
 */
#include "core/render/link_hints.h"

#include <exception>

#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/render/text_view_renderer.h"
#include "core/util/ansi.h"
#include "core/util/stored_text.h"

namespace qm {

namespace {

// Keeps the text as stored without its Hebrew and Greek font runs (a run
// without its terminator goes to the end of the text).
class WithoutFontRuns : public TStoredTextVisitor {
 public:
  explicit WithoutFontRuns(std::string* out) : out_(out) {}
  void Text(std::string_view text) override { out_->append(text); }
  void Run(const TStoredRun& run) override { out_->append(run.Raw); }
  // Answering false for each font run is what leaves the Hebrew and Greek runs out of the copy.
  bool FontStart(const TStoredRun&) override { return false; }
  void StrayTerminator() override { out_->push_back(kCodeTerminator); }

 private:
  std::string* out_;
};

void CutBefore(std::string* s, std::string_view what) {
  const size_t p = s->find(what);
  if (p != std::string::npos) s->resize(p);
}

std::string SafeEntryText(const TQMDictionaryModule& book, int entry) {
  try {
    return book.GetEntryText(entry);
  } catch (const std::exception&) {
    return std::string();
  }
}

// Counts what a verse hint keeps of the text appended so far: characters
// other than "[" and "]", up to the last one that is not blank. Once this
// passes the limit, later text cannot change the cut result.
class KeptCounter {
 public:
  void Add(std::string_view s) {
    for (char c : s) {
      if (c == '[' || c == ']') continue;
      ++kept_;
      // kept_to_last_ ignores trailing blanks because the verse hint trims them before cutting.
      // With limit 3000, once 3001 kept characters end in a non-blank, the final text is over 3000
      // whatever follows, and its first 3000 characters are already fixed.
      if (!IsBlank(c)) kept_to_last_ = kept_;
    }
  }
  bool Past(size_t limit) const { return kept_to_last_ > limit; }

 private:
  size_t kept_ = 0, kept_to_last_ = 0;
};

}  // namespace

std::string HintFromLexicon(std::string_view article) {
  std::string s(article);
  ReplaceAll(&s, "<p>", "\n\n");
  ReplaceAll(&s, "<br>", "\n");
  ReplaceAll(&s, "<i>", "");
  ReplaceAll(&s, "</i>", "");
  ReplaceAll(&s, "<b>", "");
  ReplaceAll(&s, "</b>", "");
  // Entities are decoded after the tag removals, so "&lt;b&gt;" in an article survives as the text
  // "<b>".
  ReplaceAll(&s, "&amp;", "&");
  ReplaceAll(&s, "&lt;", "<");
  ReplaceAll(&s, "&gt;", ">");
  // The cut is made on decoded text, before the font-run scan; whichever marker comes first ends
  // the article.
  CutBefore(&s, "See Greek");
  CutBefore(&s, "See Hebrew");
  std::string kept;
  kept.reserve(s.size());
  WithoutFontRuns visitor(&kept);
  ScanStoredText(s, &visitor);
  return std::string(Trim(kept));
}

std::string StrongsHint(bool hebrew, int n, const TQMStrongsDataModule* strongs, const TQMDictionaryModule* lexicon) {
  std::string h;
  if (strongs) {
    // The word itself first, as a font run the display edge shows in its
    // script.
    const std::string word = hebrew ? strongs->GetHebrewWord(n) : strongs->GetGreekWord(n);
    if (!word.empty()) {
      h += hebrew ? kHebrewFontCode : kGreekFontCode;
      h += word;
      h += kCodeTerminator;
      h += '\n';
    }
    h += hebrew ? strongs->GetHebrewTranslit(n) : strongs->GetGreekTranslit(n);
  }
  // Without Strong's data the hint begins directly with " ()".
  h += " (";
  if (strongs) h += hebrew ? strongs->GetHebrewForm2(n) : strongs->GetGreekForm2(n);
  h += ")\nStrong's ";
  h += hebrew ? "Hebrew" : "Greek";
  h += " Definition #" + IntText(n) + "\n\n";
  if (lexicon) {
    // Number n reads entry n - 1, so #1 is entry 0.
    h += HintFromLexicon(SafeEntryText(*lexicon, n - 1));
  } else {
    h += hebrew ? "[Hebrew lexicon not loaded.]" : "[Greek lexicon not loaded.]";
  }
  return h;
}

std::string BookLinksHint(const TQMDictionaryModule& book, int verse_index) {
  std::string h = book.GetTitle() + "\nreferences this verse in:\n";
  const auto& titles = book.Titles();
  for (uint16_t e : book.GetVerseLinks(verse_index - 1)) {
    h += "\n";
    // Entry numbers past the title list still add a line, left empty.
    if (e < titles.size()) h += titles[e];
  }
  return h;
}

std::string EditLinkHint(const TQMCommentaryModule& commentary) {
  return "Edit " + commentary.GetTitle() + " on this verse";
}

std::string BibleLinkHint(std::string_view target, const TBibleHintSources& src) {
  TLinkTarget t;
  if (!SplitLinkTarget(target, &t)) return std::string();
  int32_t a = 0, b = 0;
  if (t.Scheme == "h" || t.Scheme == "g") {
    if (!ParseLinkInt(t.Data, &a)) return std::string();
    const bool hebrew = t.Scheme == "h";
    return StrongsHint(hebrew, a, src.StrongsData, hebrew ? src.HebrewLexicon : src.GreekLexicon);
  }
  // Other schemes carry an index pair: a indexes the chosen module list, and b is used only by
  // "ld", as the verse.
  if (!ParseLinkIntPair(t.Data, &a, &b) || a < 0) return std::string();
  const auto j = static_cast<size_t>(a);
  if (t.Scheme == "lc") {
    if (src.Commentaries && j < src.Commentaries->size()) return (*src.Commentaries)[j]->GetTitle();
  } else if (t.Scheme == "ec") {
    if (src.EditableCommentaries && j < src.EditableCommentaries->size()) {
      return EditLinkHint(*(*src.EditableCommentaries)[j]);
    }
  } else if (t.Scheme == "ld") {
    if (src.Books && j < src.Books->size()) return BookLinksHint(*(*src.Books)[j], b);
  }
  return std::string();
}

std::string VerseRefHint(std::string_view item, const TQMBibleModule& bible) {
  const TVerseLinkItem it = DecodeVerseLinkItem(item);
  // Start and end are 64-bit; clamping to INT32_MAX keeps the int conversions in range.
  const int s = static_cast<int>(std::min<int64_t>(it.Start, INT32_MAX));
  const int64_t e = it.End;
  int book = 0, chapter = 0, verse = 0;
  bible.GetVerseRef(s, book, chapter, verse);
  std::string h = bible.GetShortBookTitle(book) + " " + IntText(chapter) + ":" + IntText(verse);
  // For range ends, the same chapter adds "-v", the same book "-c:v", and another book adds the
  // long title too.
  if (e != s) {
    int eb = 0, ec = 0, ev = 0;
    bible.GetVerseRef(static_cast<int>(std::min<int64_t>(e, INT32_MAX)), eb, ec, ev);
    h += "-";
    if (eb == book && ec == chapter) {
      AppendInt(&h, ev);
    } else if (eb == book) {
      h += IntText(ec) + ":" + IntText(ev);
    } else {
      h += bible.GetLongBookTitle(eb) + " " + IntText(ec) + ":" + IntText(ev);
    }
  }
  h += " (" + bible.GetBibleAbbrev() + ")\n\n";
  KeptCounter kept;
  kept.Add(h);
  // The range is not bounded by the Bible; the texts stop once the cut is
  // certain, which gives the same tooltip without reading past the cut.
  for (int64_t v = s; v <= e && !kept.Past(kVerseHintLimit); ++v) {
    const std::string text = " " + SafeVerseText(bible, static_cast<int>(std::min<int64_t>(v, INT32_MAX)), false, false);
    kept.Add(text);
    h += text;
  }
  EraseChars(&h, "[]");
  // Trimming trailing blanks before the cut matches what KeptCounter counts.
  TrimRight(&h);
  if (h.size() > kVerseHintLimit) {
    h.resize(kVerseHintLimit);
    h += kVerseHintTruncated;
  }
  return h;
}

std::string VerseListHint(std::string_view list, const TQMBibleModule& bible) {
  std::string h = bible.GetBibleAbbrev();
  KeptCounter kept;
  kept.Add(h);
  const std::vector<std::string_view> items = SplitVerseLinkList(list);
  const int count = bible.VerseCount();
  for (std::string_view item : items) {
    // Checked before each item, so once the cut is certain the remaining items are neither decoded
    // nor read.
    if (kept.Past(kVerseListHintLimit)) break;
    TVerseLinkItem it = DecodeVerseLinkItem(item);
    // Bounds here are this Bible's own verse count; an end beyond it shrinks the item to its start
    // verse.
    if (it.Start < 1 || it.Start > count) continue;
    if (it.End > count) it.End = it.Start;
    const int s = static_cast<int>(it.Start), e = static_cast<int>(it.End);
    int book = 0, chapter = 0, verse = 0, eb = 0, ec = 0, ev = 0;
    bible.GetVerseRef(s, book, chapter, verse);
    bible.GetVerseRef(e, eb, ec, ev);
    std::string part = "\n\n(" + bible.GetLongBookTitle(book) + " " + IntText(chapter) + ":" + IntText(verse);
    if (e == s) {
      part += ")";
    } else if (eb == book && ec == chapter) {
      part += "-" + IntText(ev) + ")";
    } else if (eb == book) {
      part += "-" + IntText(ec) + ":" + IntText(ev) + ")";
    } else {
      part += "-" + bible.GetLongBookTitle(eb) + " " + IntText(ec) + ":" + IntText(ev) + ")";
    }
    kept.Add(part);
    h += part;
    // A lone item always gets all its verses. In a list, e - s <= 10 means up to 11 verses: verses
    // 5..15 are shown in full, while 5..16 show only verse 5.
    if (items.size() < 2 || e - s <= 10) {
      for (int v = s; v <= e && !kept.Past(kVerseListHintLimit); ++v) {
        const std::string text = " " + SafeVerseText(bible, v, false, false);
        kept.Add(text);
        h += text;
      }
    } else {
      const std::string text = " " + SafeVerseText(bible, s, false, false) + "... (Truncated. Click for text.)";
      kept.Add(text);
      h += text;
    }
  }
  EraseChars(&h, "[]");
  if (h.size() > kVerseListHintLimit) {
    h.resize(kVerseListHintLimit);
    h += kVerseListHintTruncated;
  }
  return h;
}

std::string ResourceLinkHint(std::string_view target, const TQMBibleModule* bible) {
  TLinkTarget t;
  if (!SplitLinkTarget(target, &t)) return std::string();
  // http is matched in any letter case and checked before the Bible, so it works with a null
  // Bible; "vr" and "vrl" are compared exactly.
  if (AnsiSameText(t.Scheme, "http")) return std::string(target);
  if (bible == nullptr) return std::string();
  if (t.Scheme == "vr") return VerseRefHint(t.Data, *bible);
  if (t.Scheme == "vrl") return VerseListHint(t.Data, *bible);
  return std::string();
}

}  // namespace qm
