/*
 * Converts stored module text into terminal text. EntryToPlainUtf8 runs three passes. First,
 * ScanStoredText feeds the text to PlainVisitor, which spells out links and turns tags into line
 * breaks but keeps font runs as raw codes. Then ToUtf8 converts those runs and the Windows-1252
 * text and decodes entities, and Tidy evens out blanks and empty lines. Entities are decoded only
 * after tags are gone, so an "&lt;" in the text never opens a tag. VerseLinksToText spells out
 * verse-link lists, and VerseToPlainUtf8 takes a shorter path for verse text.
 */
#include "cli/plain_text.h"

#include <cstdint>

#include "core/export/entry_export.h"
#include "core/modules/bible_module.h"
#include "core/refs/verse_sets.h"
#include "core/util/ansi.h"
#include "core/util/base205.h"
#include "core/util/script_fonts.h"
#include "core/util/stored_text.h"

namespace qm {

namespace {

struct Ref {
  int book = 0, chapter = 0, verse = 0;
};

Ref RefOf(const TQMBibleModule& bible, int index) {
  Ref r;
  bible.GetVerseRef(index, r.book, r.chapter, r.verse);
  return r;
}

std::string RefText(const TQMBibleModule& bible, const Ref& r) {
  return bible.GetLongBookTitle(r.book) + " " + std::to_string(r.chapter) + ":" + std::to_string(r.verse);
}

// Takes up to eight hex digits, so the value always fits in 32 bits; either letter case is
// accepted.
bool ParseHex(std::string_view s, uint32_t* v) {
  if (s.empty() || s.size() > 8) return false;
  *v = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    *v = *v * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

// Compares lowercased text with w, so w must be given in lower case; p must not be past the end of
// s.
bool StartsWithNoCase(std::string_view s, size_t p, std::string_view w) {
  if (s.size() - p < w.size()) return false;
  for (size_t i = 0; i < w.size(); ++i) {
    if (AnsiLowerChar(s[p + i]) != w[i]) return false;
  }
  return true;
}

// Pass 1: control codes other than the font runs become text; line breaks
// become blanks; paragraph tags become line breaks; other tags go (a tag
// runs to the next ">", past any codes). The font runs stay (code, bytes,
// terminator) for pass 2.
class PlainVisitor : public TReadableLinksVisitor {
 public:
  PlainVisitor(const std::vector<std::string>& links, const TQMBibleModule& ref, std::string* out)
      : TReadableLinksVisitor(links, out), ref_(ref) {}

  // A tag may span several Text calls with codes between its parts. in_tag_ carries that state
  // across calls, and everything up to the tag's ">" is dropped.
  void Text(std::string_view s) override {
    size_t p = 0;
    if (in_tag_) {
      const size_t end = s.find('>');
      if (end == std::string_view::npos) return;
      in_tag_ = false;
      p = end + 1;
    }
    while (p < s.size()) {
      const char c = s[p];
      // Stored line breaks become blanks; only the tags below produce line breaks.
      if (c == '\r' || c == '\n') {
        out_->push_back(' ');
        ++p;
      } else if (c == '<') {
        const size_t end = s.find('>', p);
        // Paragraphs and block quotes become a blank line, and <br> or list items one line break;
        // Tidy merges repeats. "<p " with a blank catches a paragraph tag with attributes without
        // matching "<pre".
        if (StartsWithNoCase(s, p, "<p>") || StartsWithNoCase(s, p, "<p ") || StartsWithNoCase(s, p, "<blockquote") ||
            StartsWithNoCase(s, p, "</blockquote")) {
          *out_ += "\n\n";
        } else if (StartsWithNoCase(s, p, "<br") || StartsWithNoCase(s, p, "<li")) {
          *out_ += "\n";
        }
        if (end == std::string_view::npos) {
          in_tag_ = true;
          return;
        }
        p = end + 1;
      } else {
        out_->push_back(c);
        ++p;
      }
    }
  }

  // The run is copied byte for byte with its code and terminator so that ScriptRunsToUtf8 can
  // convert it in pass 2. A run inside a tag is dropped along with the tag.
  bool FontStart(const TStoredRun& run) override {
    if (!in_tag_) {
      out_->push_back(run.Code);
      out_->append(run.Body);
      out_->push_back(kCodeTerminator);
    }
    return false;
  }

  void Run(const TStoredRun& run) override {
    if (!in_tag_) TReadableLinksVisitor::Run(run);
  }

 protected:
  void VerseLinks(std::string_view list) override { *out_ += VerseLinksToText(list, ref_); }

  // An entry link whose target is not in the list is shown by its hex number.
  void EntryLink(const std::string* target, std::string_view hex) override {
    *out_ += target != nullptr ? *target : "(entry $" + std::string(hex) + ")";
  }

  void CommentLink(uint32_t verse) override {
    const int v = static_cast<int>(verse);
    // Verse numbers outside 1..kVerseCountStandard produce no text at all.
    if (v >= 1 && v <= kVerseCountStandard) *out_ += "Cmt. on " + RefText(ref_, RefOf(ref_, v));
  }

 private:
  const TQMBibleModule& ref_;
  bool in_tag_ = false;  // inside a tag whose ">" has not come yet
};

std::string ResolveCodes(std::string_view s, const std::vector<std::string>& links, const TQMBibleModule& ref) {
  std::string out;
  PlainVisitor visitor(links, ref, &out);
  ScanStoredText(s, &visitor);
  return out;
}

// A character entity at s[p] ("&amp;", "&#1488;", "&#x5D0;"): its code point
// and length, or 0.
size_t Entity(std::string_view s, size_t p, char32_t* cp) {
  // Only a ";" within ten bytes of the "&" ends an entity, so a stray "&" in running text is kept.
  // Example: "&#x5D0;" has semi - p = 6 and name "#x5D0", giving code point 0x5D0 and length 7.
  const size_t semi = s.find(';', p);
  if (semi == std::string_view::npos || semi - p > 10) return 0;
  const std::string_view name = s.substr(p + 1, semi - p - 1);
  static const struct {
    const char* name;
    char32_t cp;
  } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
  for (const auto& e : kNamed) {
    if (name == e.name) {
      *cp = e.cp;
      return semi - p + 1;
    }
  }
  if (name.size() >= 2 && name[0] == '#') {
    uint32_t v = 0;
    bool ok;
    if (name[1] == 'x' || name[1] == 'X') {
      ok = ParseHex(name.substr(2), &v);
    } else {
      // Decimal allows at most seven digits after "#", which keeps the value below 2^32 before the
      // range check.
      ok = name.size() <= 8;
      for (char d : name.substr(1)) {
        if (d < '0' || d > '9') ok = false;
        v = v * 10 + static_cast<uint32_t>(d - '0');
      }
    }
    // Zero, values above U+10FFFF and surrogates are not characters, so such an entity is left as
    // text.
    if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
      *cp = v;
      return semi - p + 1;
    }
  }
  return 0;
}

// Pass 2: to UTF-8, font runs through their scripts, then entities decoded
// (entities are ASCII, and no UTF-8 sequence holds "&" or ";").
std::string ToUtf8(std::string_view s) {
  const std::string utf8 = ScriptRunsToUtf8(s);
  std::string out;
  out.reserve(utf8.size());
  size_t p = 0;
  while (p < utf8.size()) {
    const char c = utf8[p];
    // On a match Entity runs twice, once to test and once to get the length to advance by; both
    // calls give the same result.
    if (char32_t cp; c == '&' && Entity(utf8, p, &cp) > 0) {
      p += Entity(utf8, p, &cp);
      AppendUtf8(&out, cp);
    } else {
      out.push_back(c);
      ++p;
    }
  }
  return out;
}

// Pass 3: blanks collapsed, lines trimmed, at most one empty line in a row,
// no empty lines at either end.
std::string Tidy(std::string_view s) {
  std::string out;
  std::string line;
  int pending_breaks = 0;
  // Ends the current line: trailing blanks go, and an empty line only counts toward the next
  // separator. Any number of empty lines between two text lines becomes exactly one. Example: "a
  // b\n\n\nc " gives "a b\n\nc".
  auto flush = [&]() {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) {
      ++pending_breaks;
    } else {
      if (!out.empty()) out.append(pending_breaks > 0 ? "\n\n" : "\n");
      out += line;
      pending_breaks = 0;
    }
    line.clear();
  };
  for (char c : s) {
    if (c == '\n') {
      flush();
    } else if (c == ' ' || c == '\t') {
      if (!line.empty() && line.back() != ' ') line.push_back(' ');
    } else {
      line.push_back(c);
    }
  }
  flush();
  return out;
}

}  // namespace

// Each comma-separated item is a start verse S in base 205, optionally followed by "+D" with the
// number of verses to add. An item repeats only what changed since the previous start: a new book
// gives the full reference after "; ", a new chapter "; chapter:verse", and the same chapter
// ",verse", e.g. "John 3:16-18; 4:2".
std::string VerseLinksToText(std::string_view list, const TQMBibleModule& ref) {
  std::string out;
  int last_book = -1, last_chapter = -1;
  size_t p = 0;
  // "<=" lets the last item, which has no comma after it, be read. Empty items, from doubled or
  // trailing commas, are skipped.
  while (p <= list.size()) {
    size_t comma = list.find(',', p);
    if (comma == std::string_view::npos) comma = list.size();
    std::string_view item = list.substr(p, comma - p);
    p = comma + 1;
    if (item.empty()) continue;
    const size_t plus = item.find('+');
    const int s = static_cast<int>(Base205ToInt(item.substr(0, plus)));
    int e = s;
    if (plus != std::string_view::npos) {
      // At most four base-205 digits are read for D. An end past the standard verse count or
      // before S falls back to a single verse.
      e = s + static_cast<int>(Base205ToInt(item.substr(plus + 1, 4)));
      if (e > kVerseCountStandard || e < s) e = s;
    }
    // Items whose start is out of range are skipped and add no separator.
    if (s < 1 || s > kVerseCountStandard) continue;
    const Ref rs = RefOf(ref, s);
    std::string text;
    if (rs.book != last_book) {
      if (!out.empty()) out += "; ";
      text = RefText(ref, rs);
    } else if (rs.chapter == last_chapter) {
      if (!out.empty()) out += ",";
      text = std::to_string(rs.verse);
    } else {
      if (!out.empty()) out += "; ";
      text = std::to_string(rs.chapter) + ":" + std::to_string(rs.verse);
    }
    // The end repeats only what differs from the start: the verse alone in the same chapter,
    // chapter:verse in the same book, otherwise the full reference.
    if (e != s) {
      const Ref re = RefOf(ref, e);
      text += "-";
      if (re.book != rs.book) {
        text += RefText(ref, re);
      } else if (re.chapter == rs.chapter) {
        text += std::to_string(re.verse);
      } else {
        text += std::to_string(re.chapter) + ":" + std::to_string(re.verse);
      }
    }
    // These track the item's start, not its end, so the next item is shortened against that start.
    last_book = rs.book;
    last_chapter = rs.chapter;
    out += text;
  }
  return out;
}

std::string EntryToPlainUtf8(std::string_view stored, const std::vector<std::string>& link_list,
                             const TQMBibleModule& reference) {
  return Tidy(ToUtf8(ResolveCodes(stored, link_list, reference)));
}

std::string VerseToPlainUtf8(std::string_view verse_text) {
  std::string s(verse_text);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Drops supplied-word brackets and both "<<" and ">>" pairs, so "[and] <<x>>" becomes "and x";
    // a single "<" or ">" stays.
    if (s[i] == '[' || s[i] == ']') continue;
    if ((s.compare(i, 2, "<<") == 0) || (s.compare(i, 2, ">>") == 0)) {
      ++i;
      continue;
    }
    out.push_back(s[i]);
  }
  return Tidy(ScriptRunsToUtf8(out));
}

}  // namespace qm
