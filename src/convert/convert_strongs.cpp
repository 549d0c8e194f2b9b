/*
 * Converts the two Strong's dictionaries into a per-number data set and two lexicon books.
 * ConvertStrongs walks each dictionary's entries. SplitStrongsEntry cuts the head elements out of
 * the raw TEI, ScriptWord turns the word into script bytes, LexiconTitle turns the transliteration
 * into a title, and a ResourceConverter converts the remaining markup. Hebrew is done before
 * Greek, each with its own converter, and both fill one StrongsDataWriter that is written once at
 * the end.
 */
#include "convert/convert_strongs.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "convert/markup_tokens.h"
#include "convert/resource_text.h"
#include "core/modules/book_writer.h"
#include "core/modules/strongs_writer.h"
#include "core/util/ansi.h"
#include "core/util/script_fonts.h"

namespace qm::convert {
namespace {

// Highest accepted key of each dictionary; the per-number vectors are one larger so a number
// indexes them directly.
constexpr int kHebrewCount = 8674;
constexpr int kGreekCount = 5624;

// The unaccented lowercase ASCII letter of a Windows-1252 letter, or 0.
char AsciiLetter(char c) {
  // Lowercasing first lets the one table below, indexed from 0xE0, serve capital letters too.
  std::string lower = AnsiLowerCase(std::string(1, c));
  unsigned char u = static_cast<unsigned char>(lower[0]);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u);
  // Indexed by the byte minus 0xE0; a '/' slot marks a byte that is not a letter and yields 0.
  static const char kFold[] = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // 0xE0..0xFF
  if (u >= 0xE0) {
    char f = kFold[u - 0xE0];
    return f == '/' ? 0 : f;
  }
  // A few letters below 0xE0 are folded one by one; any other byte, such as an apostrophe, gives 0
  // and is dropped by the caller.
  if (u == 0x9A) return 's';
  if (u == 0x9E) return 'z';
  if (u == 0x9C) return 'o';
  return 0;
}

}  // namespace

// The tokenizer is walked once, and each wanted element becomes a byte span from before its start
// tag to after its matching end tag. Only the first element of each kind is taken; later ones, and
// <orth> elements of other types, stay in rest.
StrongsHead SplitStrongsEntry(std::string_view raw) {
  StrongsHead head;
  struct Span {
    size_t begin, end;
  };
  std::vector<Span> cut;
  bool have_word = false, have_trans = false, have_pron = false, have_writing = false;

  MarkupTokenizer tokens(raw);
  MarkupToken t;
  size_t before = 0;
  while (tokens.Next(&t)) {
    // position() has already moved past this token, so its start is the position saved before it.
    size_t start = before;
    before = tokens.position();
    if (t.kind != MarkupToken::kStart || (t.name != "orth" && t.name != "pron")) continue;
    std::string name(t.name);
    std::string type = t.Attr("type");
    std::string* target = nullptr;
    bool* have = nullptr;
    if (name == "pron") {
      target = &head.pron;
      have = &have_pron;
    } else if (type.empty()) {
      target = &head.word;
      have = &have_word;
    } else if (type == "trans") {
      target = &head.translit;
      have = &have_trans;
    } else if (type == "writing") {
      // A writing form is cut out of rest, but its text is kept nowhere because target stays null.
      have = &have_writing;
    }
    if (have == nullptr || *have) continue;
    // Read to the matching end tag, keeping the text only.
    std::string text;
    int depth = 1;
    // depth counts nested elements of the same name, so an inner one does not end the read; with
    // no end tag the read and the span run to the end of the input.
    while (depth > 0 && tokens.Next(&t)) {
      if (t.kind == MarkupToken::kText) text += DecodeEntities(t.body);
      else if (t.kind == MarkupToken::kStart && t.name == name) ++depth;
      else if (t.kind == MarkupToken::kEnd && t.name == name) --depth;
    }
    // The inner loop consumed tokens, so before must move past the end tag, or the next element's
    // span would start too early.
    before = tokens.position();
    *have = true;
    if (target) {
      // Surrounding whitespace is trimmed; text of only whitespace leaves the field empty.
      size_t a = text.find_first_not_of(" \t\r\n");
      size_t b = text.find_last_not_of(" \t\r\n");
      *target = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
    }
    cut.push_back({start, before});
  }
  size_t pos = 0;
  // Spans are in input order and do not overlap, so copying the gaps between them rebuilds the
  // entry without the cut elements.
  for (const auto& s : cut) {
    head.rest.append(raw.substr(pos, s.begin - pos));
    pos = s.end;
  }
  head.rest.append(raw.substr(pos));
  return head;
}

// Example: 'H', 430 and the transliteration "'elohiym" give "H430 elohiym", since the apostrophe
// folds to nothing; with no letters at all the title is just "H430".
std::string LexiconTitle(char letter, int number, std::string_view translit) {
  std::string title = std::string(1, letter) + std::to_string(number);
  std::string folded;
  for (char c : translit) {
    char a = AsciiLetter(c);
    if (a != 0) folded.push_back(a);
  }
  if (!folded.empty()) title += " " + folded;
  return title;
}

std::string ScriptWord(std::string_view utf8, bool greek, AnsiEncoder* encoder) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, &pos);
    bool ok = greek ? AppendGreekAsSymbol(&out, cp) : AppendHebrewAsCp1255(&out, cp);
    if (!ok) {
      // Spaces, hyphens and ASCII digits, which the script appenders reject, are copied unchanged.
      if (cp == ' ' || cp == '-' || (cp >= '0' && cp <= '9')) {
        out.push_back(static_cast<char>(cp));
      } else {
        // Not of the script: keep what Windows-1252 makes of it.
        std::string one;
        AppendUtf8(&one, cp);
        out += encoder->Encode(one, ScriptMode::kLatinOnly);
      }
    }
  }
  return out;
}

StrongsSummary ConvertStrongs(const SwordLibrary& sword, AnsiEncoder* encoder, const std::string& stgdat_path,
                              const std::string& hebrew_book_path, const std::string& greek_book_path) {
  StrongsSummary summary;
  StrongsDataWriter data;
  const Versification& v11n = sword.Kjv();
  ResourceLinks links;
  links.scripture = [&](std::string_view ref, TVerseRangeList* out) { return ParseOsisRefs(ref, v11n, out); };

  for (bool greek : {false, true}) {
    const char* module = greek ? "StrongsGreek" : "StrongsHebrew";
    const int count = greek ? kGreekCount : kHebrewCount;
    const char letter = greek ? 'G' : 'H';
    std::vector<std::string> titles(count + 1), articles(count + 1);
    std::vector<bool> seen(count + 1, false);
    ResourceConverter converter(encoder, links);
    converter.set_drop_braces(true);

    sword.ForEachEntry(module, [&](const std::string& key, const std::string& raw) {
      int n = 0;
      try {
        // stoi reads the leading number of the key, so "00430" gives 430; a key with no leading
        // number throws, becomes 0 and counts as out of range.
        n = std::stoi(key);
      } catch (const std::exception&) {
        n = 0;
      }
      if (n < 1 || n > count) {
        ++summary.out_of_range;
        return;
      }
      if (seen[n]) {
        ++summary.duplicates;
        return;
      }
      // A blank entry is skipped without being counted or marked seen, so a later entry with the
      // same number can still fill the slot.
      if (raw.find_first_not_of(" \t\r\n") == std::string::npos) return;
      seen[n] = true;
      StrongsHead head = SplitStrongsEntry(raw);
      // The transliteration is encoded before LexiconTitle reads it, because that function takes
      // Windows-1252 bytes.
      std::string translit = encoder->Encode(head.translit, ScriptMode::kPlain);
      std::string pron = encoder->Encode(head.pron, ScriptMode::kPlain);
      std::string word = ScriptWord(head.word, greek, encoder);
      StrongsEntry entry{word, translit, pron};
      if (greek) data.SetGreek(n, entry);
      else data.SetHebrew(n, entry);
      (greek ? summary.greek : summary.hebrew)++;

      std::string body = converter.Convert(head.rest);
      // A "Not Used" placeholder is counted only when the entry also has no word in script.
      if (body.find("Not Used") != std::string::npos && head.word.empty()) ++summary.not_used;
      std::string article;
      if (!word.empty()) article = std::string(greek ? "\x02" : "\x01") + word + "\x08";
      // "<p>" goes in only when both the script word and the definition exist, so an article with
      // just one of them has no stray break.
      if (!article.empty() && !body.empty()) article += "<p>";
      article += body;
      titles[n] = LexiconTitle(letter, n, translit);
      articles[n] = article;
    });
    summary.cross_links += converter.stats().strongs_links;
    summary.verse_lists += converter.stats().lists;
    summary.unresolved_refs += converter.stats().unresolved;

    const std::string& path = greek ? greek_book_path : hebrew_book_path;
    if (!path.empty()) {
      BookModuleInfo info;
      info.title = greek ? "Strong's Greek Dictionary" : "Strong's Hebrew Dictionary";
      info.abbreviation = greek ? "StrGrk" : "StrHeb";
      info.identifier = greek ? "StrGrk" : "StrHeb";
      info.verse_links = false;
      BookModuleBuilder book(info);
      book.Reserve(count);
      // Every number from 1 to count gets an entry, an absent one with the bare title ("H12") and
      // empty text, so entry n - 1 of the book stays number n.
      for (int n = 1; n <= count; ++n) {
        std::string title = titles[n].empty() ? std::string(1, letter) + std::to_string(n) : titles[n];
        book.AddEntry(title, articles[n]);
      }
      book.WriteFile(path);
    }
  }
  if (!stgdat_path.empty()) data.WriteFile(stgdat_path);
  return summary;
}

}  // namespace qm::convert
