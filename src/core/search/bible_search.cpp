#include "core/search/bible_search.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "core/util/ansi.h"

namespace qm {
namespace {

constexpr int kHebrewLimit = 8675;  // Hebrew Strong's numbers below this
constexpr int kGreekLimit = 5625;   // Greek Strong's numbers below this

// Calls fn(b) for every member b < limit of set, ascending. fn may clear
// bits of set (each word is read before its bits are handed out).
template <class Fn>
void ForEachMember(const TKeyLocation& set, uint32_t limit, Fn fn) {
  for (size_t w = set.FirstBlock() / 32; w < set.Bits.size(); ++w) {
    uint32_t bits = set.Bits[w];
    while (bits != 0) {
      const uint32_t b = static_cast<uint32_t>(32 * w) + static_cast<uint32_t>(std::countr_zero(bits));
      if (b >= limit) return;
      fn(b);
      bits &= bits - 1;
    }
  }
}

void LowerInPlace(std::string* s) {
  for (char& c : *s) c = AnsiLowerChar(c);
}

// The same rule as the module writer's word splitting: letters, and an
// apostrophe (straight or typographic) between two letters.
bool IsWordChar(std::string_view s, size_t i) {
  if (IsAnsiLetter(s[i])) return true;
  return (s[i] == '\'' || s[i] == '\x92') && i > 0 && i + 1 < s.size() &&
         IsAnsiLetter(s[i - 1]) && IsAnsiLetter(s[i + 1]);
}

// True when word occurs in text as a whole word (anywhere, not just first).
bool ContainsWord(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  for (size_t p = text.find(word); p != std::string_view::npos; p = text.find(word, p + 1)) {
    const size_t end = p + word.size();
    if ((p == 0 || !IsWordChar(text, p - 1)) && (end == text.size() || !IsWordChar(text, end))) {
      return true;
    }
  }
  return false;
}

// Deletes every "{...}" footnote: from the first "{" through the first "}"
// after it, or only the "{" when no "}" follows.
void RemoveFootnotes(std::string* s) {
  size_t open;
  while ((open = s->find('{')) != std::string::npos) {
    const size_t close = s->find('}', open + 1);
    s->erase(open, close == std::string::npos ? 1 : close - open + 1);
  }
}

// The word-list index of word (first of the entries equal ignoring case),
// or -1.
int FindWord(const std::vector<std::string>& words, const std::string& word) {
  auto it = std::lower_bound(words.begin(), words.end(), word,
                             [](const std::string& entry, const std::string& w) {
                               return AnsiCompareText(entry, w) < 0;
                             });
  if (it == words.end() || AnsiCompareText(*it, word) != 0) return -1;
  return static_cast<int>(it - words.begin());
}

// The number of a Strong's term "h430" / "G3056": 0 when the rest of the
// term is not a plain decimal number.
int StrongsNumber(const std::string& term) {
  if (term.size() < 2 || term.size() > 10) return 0;
  int n = 0;
  for (size_t i = 1; i < term.size(); ++i) {
    if (term[i] < '0' || term[i] > '9') return 0;
    n = n * 10 + (term[i] - '0');
  }
  return n;
}

// The candidate words of a term: the word-list entries its wildcard form
// selects, or the term itself.
std::vector<std::string> CandidateWords(const std::vector<std::string>& words,
                                        const std::string& term) {
  std::vector<std::string> out;
  const size_t n = term.size();
  if (n > 2 && term.front() == '*' && term.back() == '*') {
    const std::string pattern = AnsiLowerCase(std::string_view(term).substr(1, n - 2));
    for (const auto& w : words) {
      if (w.find(pattern) != std::string::npos) out.push_back(w);
    }
  } else if (n > 1 && term.front() == '*') {
    out.push_back(term.substr(1));
    const std::string pattern = AnsiLowerCase(std::string_view(term).substr(1));
    for (const auto& w : words) {
      if (w.size() > pattern.size() && w.ends_with(pattern)) out.push_back(w);
    }
  } else if (n > 1 && term.back() == '*') {
    const std::string pattern = AnsiLowerCase(std::string_view(term).substr(0, n - 1));
    for (const auto& w : words) {
      if (w.starts_with(pattern)) out.push_back(w);
    }
  } else {
    out.push_back(term);
  }
  return out;
}

// Sets the bits of the verse positions in occurrences that lie in [lo, hi].
void SetOccurrences(U16ArrayView occurrences, int lo, int hi, TKeyLocation* set) {
  for (uint16_t v : occurrences) {
    if (v >= lo && v <= hi) set->Assign(v, true);
  }
}

}  // namespace

namespace {

thread_local TSkippedVerseLog* g_skipped_log = nullptr;

// The text of verse position b for refining a candidate; false (and the
// verse logged) when the verse is damaged, so that it simply does not match.
bool RefiningText(const TQMBibleModule& module, uint32_t b, bool keep_footnotes, std::string* text) {
  try {
    *text = module.GetVerseText(static_cast<int>(b) + 1, false, keep_footnotes);
    return true;
  } catch (const std::exception& e) {
    if (g_skipped_log != nullptr) g_skipped_log->Add(static_cast<int>(b) + 1, e.what());
    return false;
  }
}

}  // namespace

TSkippedVerseLog::TSkippedVerseLog() : outer_(g_skipped_log) { g_skipped_log = this; }
TSkippedVerseLog::~TSkippedVerseLog() { g_skipped_log = outer_; }

void TSkippedVerseLog::Add(int verse_index, const std::string& message) {
  if (std::find(verses_.begin(), verses_.end(), verse_index) != verses_.end()) return;
  verses_.push_back(verse_index);
  messages_.push_back(message);
}

TKeyLocation FindWordVerses(const TQMBibleModule& module, const std::string& term,
                            bool include_footnotes, int range_start, int range_end,
                            TKeyArray* keys, bool case_sensitive) {
  const int verse_count = module.VerseCount();
  const uint16_t set_size = static_cast<uint16_t>(verse_count);
  TKeyLocation result(set_size);
  // Positions, 0-based. Clamping to the module keeps every bit below Size
  // even when an occurrence list holds a stray position.
  const int lo = std::max(range_start, 1) - 1;
  const int hi = std::min(range_end, verse_count) - 1;
  if (term.empty()) return result;

  // Strong's numbers.
  if (module.HasStrongs() && (term[0] == 'g' || term[0] == 'G' || term[0] == 'h' || term[0] == 'H') &&
      term.back() >= '0' && term.back() <= '9') {
    const bool greek = term[0] == 'g' || term[0] == 'G';
    const int n = StrongsNumber(term);
    if (n >= 1 && n < (greek ? kGreekLimit : kHebrewLimit)) {
      keys->push_back(StrongsDisplayForm(greek ? '\x03' : '\x02', static_cast<uint32_t>(n)));
      if (lo <= hi) {
        SetOccurrences(greek ? module.GreekOccurrences(n) : module.HebrewOccurrences(n), lo, hi,
                       &result);
      }
      return result;
    }
  }

  const auto& words = module.Words();
  const bool exclude_footnotes = !include_footnotes && module.HasFootnotes();
  TKeyLocation work(set_size);
  std::string lowered;
  for (const std::string& candidate : CandidateWords(words, term)) {
    const int k = FindWord(words, candidate);
    if (k < 0) continue;
    keys->push_back(candidate);
    if (lo > hi) continue;

    const bool check_case = case_sensitive && candidate != AnsiLowerCase(candidate);
    if (!exclude_footnotes && !check_case) {
      // Index only: no text is decoded.
      SetOccurrences(module.WordOccurrences(k), lo, hi, &result);
      continue;
    }

    work.Clear();
    SetOccurrences(module.WordOccurrences(k), lo, hi, &work);
    if (exclude_footnotes) {
      // Keep a verse only when the word occurs outside its footnotes.
      lowered = AnsiLowerCase(candidate);
      ForEachMember(work, static_cast<uint32_t>(verse_count), [&](uint32_t b) {
        std::string text;
        if (!RefiningText(module, b, true, &text)) return work.Assign(b, false);
        RemoveFootnotes(&text);
        LowerInPlace(&text);
        if (!ContainsWord(text, lowered)) work.Assign(b, false);
      });
    }
    if (check_case) {
      // Keep a verse only when the word occurs spelled exactly as typed.
      ForEachMember(work, static_cast<uint32_t>(verse_count), [&](uint32_t b) {
        std::string text;
        if (!RefiningText(module, b, include_footnotes, &text) || !ContainsWord(text, candidate)) {
          work.Assign(b, false);
        }
      });
    }
    result.OrWith(work);
  }
  return result;
}

void SearchBible(const TQMBibleModule& module, const std::string& query, int mode,
                 TVerseList* verses, TKeyArray* keys, bool case_sensitive,
                 bool include_footnotes, int range_start, int range_end) {
  if (query.empty()) return;

  std::vector<std::string> terms;
  for (size_t p = 0; p < query.size();) {
    const size_t end = std::min(query.find(' ', p), query.size());
    if (end > p) terms.push_back(query.substr(p, end - p));
    p = end + 1;
  }
  if (!case_sensitive) {
    for (auto& t : terms) LowerInPlace(&t);
  }
  keys->clear();
  verses->clear();
  if (terms.empty()) return;

  std::vector<TKeyLocation> sets;
  sets.reserve(terms.size());
  for (const auto& t : terms) {
    sets.push_back(FindWordVerses(module, t, include_footnotes, range_start, range_end, keys,
                                  case_sensitive));
  }

  const int verse_count = module.VerseCount();
  TKeyLocation combined(static_cast<uint16_t>(verse_count));
  switch (mode) {
    case kSearchAllWords:
    case kSearchExactPhrase:
      combined = sets[0];
      for (size_t i = 1; i < sets.size(); ++i) combined.AndWith(sets[i]);
      break;
    case kSearchAnyWord:
      combined = sets[0];
      for (size_t i = 1; i < sets.size(); ++i) combined.OrWith(sets[i]);
      break;
    case kSearchOnlyOneWord: {
      // Per word: once = set in at least one term set, twice = in two or more.
      for (size_t w = 0; w < combined.Bits.size(); ++w) {
        uint32_t once = 0, twice = 0;
        for (const auto& s : sets) {
          twice |= once & s.Bits[w];
          once |= s.Bits[w];
        }
        combined.Bits[w] = once & ~twice;
      }
      break;
    }
    default:
      break;  // no verses
  }

  if (mode == kSearchExactPhrase && terms.size() > 1) {
    // The phrase is the terms joined by single spaces, so extra spaces
    // typed between or around words do not defeat it.
    std::string phrase = terms[0];
    for (size_t i = 1; i < terms.size(); ++i) phrase += ' ' + terms[i];
    ForEachMember(combined, static_cast<uint32_t>(verse_count), [&](uint32_t b) {
      std::string text;
      if (!RefiningText(module, b, include_footnotes, &text)) return combined.Assign(b, false);
      if (!case_sensitive) LowerInPlace(&text);
      std::erase_if(text, [](char c) { return c == '[' || c == ']'; });
      // Every occurrence counts: a first one inside a longer word ("within
      // the") must not hide a proper one later in the verse.
      bool hit = false;
      for (size_t p = text.find(phrase); p != std::string::npos && !hit; p = text.find(phrase, p + 1)) {
        const size_t end = p + phrase.size();
        hit = (p == 0 || !IsAnsiLetter(text[p - 1])) && (end == text.size() || !IsAnsiLetter(text[end]));
      }
      if (!hit) combined.Assign(b, false);
    });
  }

  ForEachMember(combined, static_cast<uint32_t>(verse_count), [&](uint32_t b) {
    verses->push_back(static_cast<uint16_t>(b + 1));
  });
}

}  // namespace qm
