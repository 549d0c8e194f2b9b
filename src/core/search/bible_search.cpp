#include "core/search/bible_search.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/modules/module_error.h"
#include "core/util/ansi.h"
#include "core/util/script_fonts.h"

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
int FindWord(const LineTable& words, const std::string& word) {
  auto it = std::lower_bound(words.begin(), words.end(), word,
                             [](std::string_view entry, const std::string& w) {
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

bool IsApostrophe(char c) { return c == '\'' || c == '\x92'; }

// s with the typographic apostrophe written as the keyboard one, so that
// both compare equal.
std::string FoldApostrophes(std::string s) {
  for (char& c : s) {
    if (c == '\x92') c = '\'';
  }
  return s;
}

// Calls fn(word) for each word of text (the module writer's word rule;
// Hebrew font runs hold no words) until fn returns true; returns whether it
// did.
template <class Fn>
bool AnyWord(std::string_view text, Fn fn) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\x01') {
      i = FontRunEnd(text, i);  // Hebrew letters, not words
      continue;
    }
    if (!IsWordChar(text, i)) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && IsWordChar(text, end)) ++end;
    if (fn(text.substr(i, end - i))) return true;
    i = end;
  }
  return false;
}

// The words of s, by the module writer's word rule.
std::vector<std::string> SplitWords(std::string_view s) {
  std::vector<std::string> out;
  AnyWord(s, [&](std::string_view w) {
    out.emplace_back(w);
    return false;
  });
  return out;
}

bool IsWildcardTerm(const std::string& t) {
  const size_t n = t.size();
  return n > 1 && (t.front() == '*' || t.back() == '*') && !(n == 2 && t == "**");
}

// One term of a query, classified.
struct Term {
  enum Kind { kStrongs, kWildcard, kWords };
  Kind kind = kWords;
  std::string text;                // the term (lowercased unless case sensitive)
  bool greek = false;              // kStrongs
  int number = 0;                  // kStrongs
  std::vector<std::string> words;  // kWords: its words, or the term itself when it has none
};

Term ClassifyTerm(bool has_strongs, const std::string& term) {
  Term t;
  t.text = term;
  if (has_strongs && !term.empty() &&
      (term[0] == 'g' || term[0] == 'G' || term[0] == 'h' || term[0] == 'H') && term.back() >= '0' &&
      term.back() <= '9') {
    const bool greek = term[0] == 'g' || term[0] == 'G';
    const int n = StrongsNumber(term);
    if (n >= 1 && n < (greek ? kGreekLimit : kHebrewLimit)) {
      t.kind = Term::kStrongs;
      t.greek = greek;
      t.number = n;
      return t;
    }
  }
  if (IsWildcardTerm(term)) {
    t.kind = Term::kWildcard;
    return t;
  }
  t.words = SplitWords(term);
  if (t.words.empty()) t.words.push_back(term);
  return t;
}

// The terms of a query: runs of non-space characters, lowercased unless
// case sensitive.
std::vector<std::string> SplitTerms(const std::string& query, bool case_sensitive) {
  std::vector<std::string> terms;
  for (size_t p = 0; p < query.size();) {
    const size_t end = std::min(query.find(' ', p), query.size());
    if (end > p) terms.push_back(query.substr(p, end - p));
    p = end + 1;
  }
  if (!case_sensitive) {
    for (auto& t : terms) LowerInPlace(&t);
  }
  return terms;
}

// The candidate words of a wildcard term: the word-list entries it selects
// (for "*text", text itself first).
std::vector<std::string> WildcardCandidates(const LineTable& words,
                                            const std::string& term) {
  std::vector<std::string> out;
  const size_t n = term.size();
  if (n > 2 && term.front() == '*' && term.back() == '*') {
    const std::string pattern = AnsiLowerCase(std::string_view(term).substr(1, n - 2));
    for (const auto& w : words) {
      if (w.find(pattern) != std::string::npos) out.emplace_back(w);
    }
  } else if (term.front() == '*') {
    out.push_back(term.substr(1));
    const std::string pattern = AnsiLowerCase(std::string_view(term).substr(1));
    for (const auto& w : words) {
      if (w.size() > pattern.size() && w.ends_with(pattern)) out.emplace_back(w);
    }
  } else {
    const std::string pattern = AnsiLowerCase(std::string_view(term).substr(0, n - 1));
    for (const auto& w : words) {
      if (w.starts_with(pattern)) out.emplace_back(w);
    }
  }
  return out;
}

// The spellings one typed word is looked up in: a word with an apostrophe
// in both apostrophes; any other word also as its possessive.
std::vector<std::string> WordForms(const std::string& word) {
  if (std::any_of(word.begin(), word.end(), IsApostrophe)) {
    std::string other = word;
    for (char& c : other) {
      if (IsApostrophe(c)) c = c == '\'' ? '\x92' : '\'';
    }
    return {word, other};
  }
  if (word.empty() || !IsAnsiLetter(word.back())) return {word};
  return {word, word + "'s", word + "\x92s"};
}

thread_local TSkippedVerseLog* g_skipped_log = nullptr;

// The text of verse position b for refining a candidate; false (and the
// verse logged) when the verse is damaged, so that it simply does not match.
// A damaged section the verse needs (the word list, the verse table) breaks
// every verse alike: that ends the search with the module's error.
bool RefiningText(const TQMBibleModule& module, uint32_t b, bool keep_footnotes, std::string* text) {
  try {
    *text = module.GetVerseText(static_cast<int>(b) + 1, false, keep_footnotes);
    return true;
  } catch (const ECreateError&) {
    throw;
  } catch (const std::exception& e) {
    if (g_skipped_log != nullptr) g_skipped_log->Add(static_cast<int>(b) + 1, e.what());
    return false;
  }
}

// Sets the bits of the verse positions in occurrences that lie in [lo, hi].
void SetOccurrences(U16ArrayView occurrences, int lo, int hi, TKeyLocation* set) {
  for (uint16_t v : occurrences) {
    if (v >= lo && v <= hi) set->Assign(v, true);
  }
}

// Unwinds a search that its progress receiver stopped.
struct SearchStopped {};

// Turns the steps of a search (terms, then the phrase check) into the
// units a SearchProgress receives. Work inside a step narrows the range it
// reports in, so the units told never go back.
class Ticker {
 public:
  static constexpr int64_t kUnitsPerStep = 1000000;

  Ticker(SearchProgress* receiver, int steps) : receiver_(receiver), total_(std::max(steps, 1) * kUnitsPerStep) {}

  void BeginStep(int step) {
    base_ = step * kUnitsPerStep;
    span_ = kUnitsPerStep;
    Report(0, 1);
  }

  struct Range {
    int64_t base, span;
  };
  // Narrows the reporting range to its part i of n; returns the range
  // before, for Restore.
  Range Narrow(int64_t i, int64_t n) {
    const Range before{base_, span_};
    if (n > 0) {
      base_ += span_ * i / n;
      span_ /= n;
    }
    return before;
  }
  void Restore(Range r) {
    base_ = r.base;
    span_ = r.span;
  }

  // part of `of` of the current range is done. Throws SearchStopped when
  // the receiver says stop.
  void Report(int64_t part, int64_t of) {
    if (receiver_ == nullptr) return;
    const int64_t within = of > 0 ? std::clamp<int64_t>(span_ * part / of, 0, span_) : 0;
    if (!receiver_->Continue(std::min(base_ + within, total_), total_)) throw SearchStopped{};
  }

 private:
  SearchProgress* receiver_;
  int64_t total_;
  int64_t base_ = 0;
  int64_t span_ = kUnitsPerStep;
};

// How often (in decoded verses or word-list candidates) progress is told.
constexpr uint32_t kReportEvery = 64;

// One word of a phrase check.
struct PhraseWord {
  enum Kind { kWord, kContains, kEndsWith, kStartsWith, kNever };
  Kind kind = kWord;
  std::string text;  // apostrophes folded; wildcard patterns lowercased
};

std::vector<PhraseWord> PhraseWords(const Term& t) {
  std::vector<PhraseWord> out;
  switch (t.kind) {
    case Term::kStrongs:
      out.push_back({PhraseWord::kNever, {}});  // verse text is checked without Strong's numbers
      break;
    case Term::kWildcard: {
      const size_t n = t.text.size();
      if (n > 2 && t.text.front() == '*' && t.text.back() == '*') {
        out.push_back({PhraseWord::kContains, AnsiLowerCase(t.text.substr(1, n - 2))});
      } else if (t.text.front() == '*') {
        out.push_back({PhraseWord::kEndsWith, AnsiLowerCase(t.text.substr(1))});
      } else {
        out.push_back({PhraseWord::kStartsWith, AnsiLowerCase(t.text.substr(0, n - 1))});
      }
      out.back().text = FoldApostrophes(out.back().text);
      break;
    }
    case Term::kWords:
      for (const auto& w : t.words) out.push_back({PhraseWord::kWord, FoldApostrophes(w)});
      break;
  }
  return out;
}

// token: a word of the verse text, apostrophes folded, lowercased unless
// the search is case sensitive.
bool WordMatches(const PhraseWord& w, std::string_view token) {
  switch (w.kind) {
    case PhraseWord::kWord:
      if (token == w.text) return true;
      // The possessive of a word typed without one.
      return token.size() == w.text.size() + 2 && token.ends_with("'s") && token.starts_with(w.text) &&
             w.text.find('\'') == std::string::npos;
    case PhraseWord::kContains:
      return AnsiLowerCase(token).find(w.text) != std::string::npos;
    case PhraseWord::kEndsWith:
      return AnsiLowerCase(token).ends_with(w.text);
    case PhraseWord::kStartsWith:
      return AnsiLowerCase(token).starts_with(w.text);
    case PhraseWord::kNever:
      return false;
  }
  return false;
}

// True when the words of phrase stand one after another, in order,
// somewhere in text. Supplied-word brackets are removed first (a word may
// be partly supplied); all other characters that are not word characters
// only separate words. *tokens is work space.
bool ContainsPhrase(std::string text, const std::vector<PhraseWord>& phrase, bool case_sensitive,
                    std::vector<std::string_view>* tokens) {
  std::erase_if(text, [](char c) { return c == '[' || c == ']'; });
  if (!case_sensitive) LowerInPlace(&text);
  for (char& c : text) {
    if (c == '\x92') c = '\'';
  }
  tokens->clear();
  AnyWord(text, [&](std::string_view w) {
    tokens->push_back(w);
    return false;
  });
  if (phrase.empty() || tokens->size() < phrase.size()) return false;
  for (size_t i = 0; i + phrase.size() <= tokens->size(); ++i) {
    size_t j = 0;
    while (j < phrase.size() && WordMatches(phrase[j], (*tokens)[i + j])) ++j;
    if (j == phrase.size()) return true;
  }
  return false;
}

// Which verses the text checks of a term decode (footnotes excluded,
// capitals under a case-sensitive search, the words of a hyphenated term
// standing together). index_only: none, and every verse where the index
// finds the term's words counts (a superset of the term's verses).
// Otherwise only the verses of *within (all when null): there the term's
// verses are exact; outside it they may lack verses that match but never
// hold one that does not. A search that keeps only the verses every term
// matches thus decodes just the verses where the index finds them all.
// texts (when not null) keeps the texts the checks read, by verse position
// (none for a damaged verse), so that the checks of several terms decode a
// verse once.
using CheckedTexts = std::unordered_map<uint32_t, std::optional<std::string>>;
struct CheckScope {
  bool index_only = false;
  const TKeyLocation* within = nullptr;
  CheckedTexts* texts = nullptr;
};

// The text of verse position b as a term's check reads it (footnotes
// removed when they are excluded), from *texts when it was read before;
// null when the verse is damaged. *scratch holds it when texts is null.
const std::string* CheckedText(const TQMBibleModule& module, uint32_t b, bool exclude_footnotes,
                               bool include_footnotes, CheckedTexts* texts, std::string* scratch) {
  if (texts != nullptr) {
    if (auto it = texts->find(b); it != texts->end()) return it->second ? &*it->second : nullptr;
  }
  std::optional<std::string> text(std::in_place);
  if (!RefiningText(module, b, exclude_footnotes || include_footnotes, &*text)) {
    text.reset();
  } else if (exclude_footnotes) {
    RemoveFootnotes(&*text);
  }
  if (texts == nullptr) {
    if (!text) return nullptr;
    *scratch = std::move(*text);
    return scratch;
  }
  const std::optional<std::string>& kept = (*texts)[b] = std::move(text);
  return kept ? &*kept : nullptr;
}

// The verses in every one of count sets, where find(i, &set) puts the verses
// of set i into an empty set.
template <typename FindVerses>
TKeyLocation VersesOfAll(size_t count, int verse_count, FindVerses find) {
  TKeyLocation all(static_cast<uint16_t>(verse_count));
  for (size_t i = 0; i < count; ++i) {
    TKeyLocation one(static_cast<uint16_t>(verse_count));
    find(i, &one);
    if (i == 0) all = std::move(one);
    else all.AndWith(one);
  }
  return all;
}

// The verses of one word's forms (or a wildcard's candidates) in [lo, hi],
// ORed into *result (see CheckScope); appends the words found to *keys.
// Candidates that need their verses' text are checked together, each verse
// decoded once.
void CandidateVerses(const TQMBibleModule& module, const std::vector<std::string>& candidates,
                     bool include_footnotes, int lo, int hi, TKeyArray* keys, bool case_sensitive,
                     CheckScope scope, Ticker* ticker, TKeyLocation* result) {
  const auto& words = module.Words();
  const int verse_count = module.VerseCount();
  const bool exclude_footnotes = !include_footnotes && module.HasFootnotes();
  TKeyLocation work(static_cast<uint16_t>(verse_count));
  // Candidates to check in the text, by lowercase form: the exact spelling
  // required, or "" for any case.
  std::unordered_map<std::string, std::vector<std::string>> checked;

  Ticker::Range outer = ticker->Narrow(0, 2);
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i % kReportEvery == 0) ticker->Report(static_cast<int64_t>(i), static_cast<int64_t>(candidates.size()));
    const std::string& candidate = candidates[i];
    const int k = FindWord(words, candidate);
    if (k < 0) continue;
    keys->push_back(candidate);
    if (lo > hi) continue;

    const bool check_case = case_sensitive && candidate != AnsiLowerCase(candidate);
    if (scope.index_only || (!exclude_footnotes && !check_case)) {
      // Index only: no text is decoded.
      SetOccurrences(module.WordOccurrences(k), lo, hi, result);
      continue;
    }
    SetOccurrences(module.WordOccurrences(k), lo, hi, &work);
    checked[AnsiLowerCase(candidate)].push_back(check_case ? candidate : std::string());
  }
  ticker->Restore(outer);
  if (checked.empty()) return;
  if (scope.within != nullptr) work.AndWith(*scope.within);

  // Keep a verse when one of the checked words occurs in it outside its
  // footnotes (when they are excluded), spelled as required.
  outer = ticker->Narrow(1, 2);
  uint32_t decoded = 0;
  std::string scratch;
  ForEachMember(work, static_cast<uint32_t>(verse_count), [&](uint32_t b) {
    if (result->Test(b)) return;  // found already
    if (++decoded % kReportEvery == 0) ticker->Report(b, verse_count);
    const std::string* text = CheckedText(module, b, exclude_footnotes, include_footnotes, scope.texts, &scratch);
    if (text == nullptr) return;
    const bool hit = AnyWord(*text, [&](std::string_view w) {
      auto it = checked.find(AnsiLowerCase(w));
      if (it == checked.end()) return false;
      return std::any_of(it->second.begin(), it->second.end(),
                         [&](const std::string& exact) { return exact.empty() || w == exact; });
    });
    if (hit) result->Assign(b, true);
  });
  ticker->Restore(outer);
}

// Keeps the members of set whose text holds phrase.
void CheckPhrase(const TQMBibleModule& module, const std::vector<PhraseWord>& phrase, bool case_sensitive,
                 bool include_footnotes, Ticker* ticker, TKeyLocation* set) {
  const int verse_count = module.VerseCount();
  uint32_t decoded = 0;
  std::vector<std::string_view> tokens;
  ForEachMember(*set, static_cast<uint32_t>(verse_count), [&](uint32_t b) {
    if (++decoded % kReportEvery == 0) ticker->Report(b, verse_count);
    std::string text;
    if (!RefiningText(module, b, include_footnotes, &text)) return set->Assign(b, false);
    if (!ContainsPhrase(std::move(text), phrase, case_sensitive, &tokens)) set->Assign(b, false);
  });
}

// The verses of one term in range_start..range_end (see CheckScope).
TKeyLocation TermVerses(const TQMBibleModule& module, const Term& term, bool include_footnotes,
                        int range_start, int range_end, TKeyArray* keys, bool case_sensitive,
                        CheckScope scope, Ticker* ticker) {
  const int verse_count = module.VerseCount();
  TKeyLocation result(static_cast<uint16_t>(verse_count));
  // Positions, 0-based. Clamping to the module keeps every bit below Size
  // even when an occurrence list holds a stray position.
  const int lo = std::max(range_start, 1) - 1;
  const int hi = std::min(range_end, verse_count) - 1;
  if (term.text.empty()) return result;

  switch (term.kind) {
    case Term::kStrongs:
      keys->push_back(StrongsDisplayForm(term.greek ? '\x03' : '\x02', static_cast<uint32_t>(term.number)));
      if (lo <= hi) {
        SetOccurrences(term.greek ? module.GreekOccurrences(term.number) : module.HebrewOccurrences(term.number),
                       lo, hi, &result);
      }
      return result;
    case Term::kWildcard:
      CandidateVerses(module, WildcardCandidates(module.Words(), term.text), include_footnotes, lo, hi, keys,
                      case_sensitive, scope, ticker, &result);
      return result;
    case Term::kWords:
      break;
  }
  if (term.words.size() == 1) {
    CandidateVerses(module, WordForms(term.words[0]), include_footnotes, lo, hi, keys, case_sensitive, scope,
                    ticker, &result);
    return result;
  }
  // Several words in one term ("Beer-sheba"): the verses where the index
  // finds all of them; then, of those, the ones where each passes its text
  // check and the words stand together.
  TKeyArray index_keys;
  TKeyArray* const found_keys = scope.index_only ? keys : &index_keys;
  Ticker quiet(nullptr, 1);
  TKeyLocation narrowed = VersesOfAll(term.words.size(), verse_count, [&](size_t i, TKeyLocation* one) {
    CandidateVerses(module, WordForms(term.words[i]), include_footnotes, lo, hi, found_keys, case_sensitive,
                    {true, nullptr}, &quiet, one);
  });
  if (scope.index_only) return narrowed;
  if (scope.within != nullptr) narrowed.AndWith(*scope.within);

  const int64_t parts = static_cast<int64_t>(term.words.size()) + 1;
  for (size_t i = 0; i < term.words.size(); ++i) {
    const Ticker::Range outer = ticker->Narrow(static_cast<int64_t>(i), parts);
    TKeyLocation one(static_cast<uint16_t>(verse_count));
    CandidateVerses(module, WordForms(term.words[i]), include_footnotes, lo, hi, keys, case_sensitive,
                    {false, &narrowed, scope.texts}, ticker, &one);
    if (i == 0) result = std::move(one);
    else result.AndWith(one);
    ticker->Restore(outer);
  }
  result.AndWith(narrowed);
  const Ticker::Range outer = ticker->Narrow(parts - 1, parts);
  CheckPhrase(module, PhraseWords(term), case_sensitive, include_footnotes, ticker, &result);
  ticker->Restore(outer);
  return result;
}

// The distinct terms of a query in first-seen order, and how many different
// words and wildcard terms they search.
struct QueryPlan {
  std::vector<std::string> terms;   // as typed (lowercased unless case sensitive)
  std::vector<std::string> unique;  // distinct terms
  size_t words = 0;
  size_t wildcards = 0;
};

QueryPlan PlanQuery(const std::string& query, bool case_sensitive) {
  QueryPlan plan;
  plan.terms = SplitTerms(query, case_sensitive);
  std::unordered_set<std::string> seen_terms, seen_words;
  for (const auto& t : plan.terms) {
    if (!seen_terms.insert(t).second) continue;
    plan.unique.push_back(t);
    if (IsWildcardTerm(t)) {
      ++plan.wildcards;
      seen_words.insert(t);
    } else {
      // Strong's terms count as words too; which terms are Strong's depends
      // on the module, the count does not.
      for (auto& w : SplitWords(t)) seen_words.insert(std::move(w));
      if (SplitWords(t).empty()) seen_words.insert(t);
    }
  }
  plan.words = seen_words.size();
  return plan;
}

std::string PlanProblem(const QueryPlan& plan) {
  if (plan.words > static_cast<size_t>(kMaxSearchTerms)) {
    return "The search has " + std::to_string(plan.words) + " different words; at most " +
           std::to_string(kMaxSearchTerms) + " can be searched at once.\nPlease remove some words and search again.";
  }
  if (plan.wildcards > static_cast<size_t>(kMaxWildcardTerms)) {
    return "The search has " + std::to_string(plan.wildcards) + " words with a wildcard (*); at most " +
           std::to_string(kMaxWildcardTerms) + " can be searched at once.\nPlease remove some of them and search again.";
  }
  return {};
}

}  // namespace

TSkippedVerseLog::TSkippedVerseLog() : outer_(g_skipped_log) { g_skipped_log = this; }
TSkippedVerseLog::~TSkippedVerseLog() { g_skipped_log = outer_; }

void TSkippedVerseLog::Add(int verse_index, const std::string& message) {
  if (std::find(verses_.begin(), verses_.end(), verse_index) != verses_.end()) return;
  verses_.push_back(verse_index);
  messages_.push_back(message);
}

std::string SearchQueryProblem(const std::string& query, bool case_sensitive) {
  return PlanProblem(PlanQuery(query, case_sensitive));
}

TKeyLocation FindWordVerses(const TQMBibleModule& module, const std::string& term,
                            bool include_footnotes, int range_start, int range_end,
                            TKeyArray* keys, bool case_sensitive) {
  Ticker ticker(nullptr, 1);
  return TermVerses(module, ClassifyTerm(module.HasStrongs(), term), include_footnotes, range_start, range_end,
                    keys, case_sensitive, {}, &ticker);
}

SearchOutcome SearchBible(const TQMBibleModule& module, const std::string& query, int mode,
                          TVerseList* verses, TKeyArray* keys, bool case_sensitive,
                          bool include_footnotes, int range_start, int range_end,
                          SearchProgress* progress) {
  if (query.empty()) return SearchOutcome::kDone;

  const QueryPlan plan = PlanQuery(query, case_sensitive);
  keys->clear();
  verses->clear();
  if (plan.terms.empty()) return SearchOutcome::kDone;
  if (!PlanProblem(plan).empty()) return SearchOutcome::kTooManyTerms;

  std::vector<Term> terms;
  terms.reserve(plan.unique.size());
  for (const auto& t : plan.unique) terms.push_back(ClassifyTerm(module.HasStrongs(), t));

  // The phrase: every word of every term as typed, repeats included.
  std::vector<PhraseWord> phrase;
  if (mode == kSearchExactPhrase) {
    for (const auto& t : plan.terms) {
      for (auto& w : PhraseWords(ClassifyTerm(module.HasStrongs(), t))) phrase.push_back(std::move(w));
    }
  }
  const bool check_phrase = phrase.size() > 1 && plan.terms.size() > 1;

  const int verse_count = module.VerseCount();
  Ticker ticker(progress, static_cast<int>(terms.size()) + (check_phrase ? 1 : 0));
  try {
    // When every term must match, only the verses where the index finds
    // them all can, less those the phrase check or an earlier term's text
    // check dropped: the terms' text checks decode just those. The phrase,
    // which rules out the most, is then checked first.
    CheckScope scope;
    TKeyLocation possible(static_cast<uint16_t>(verse_count));
    CheckedTexts texts;
    if ((mode == kSearchAllWords || mode == kSearchExactPhrase) && terms.size() > 1) {
      TKeyArray index_keys;
      Ticker quiet(nullptr, 1);
      possible = VersesOfAll(terms.size(), verse_count, [&](size_t i, TKeyLocation* one) {
        *one = TermVerses(module, terms[i], include_footnotes, range_start, range_end, &index_keys, case_sensitive,
                          {true, nullptr}, &quiet);
      });
      scope.within = &possible;
      scope.texts = &texts;
    }
    const bool phrase_first = mode == kSearchExactPhrase && check_phrase && scope.within != nullptr;
    if (phrase_first) {
      ticker.BeginStep(0);
      CheckPhrase(module, phrase, case_sensitive, include_footnotes, &ticker, &possible);
    }

    std::vector<TKeyLocation> sets;
    sets.reserve(terms.size());
    for (size_t i = 0; i < terms.size(); ++i) {
      ticker.BeginStep(static_cast<int>(i) + (phrase_first ? 1 : 0));
      sets.push_back(TermVerses(module, terms[i], include_footnotes, range_start, range_end, keys,
                                case_sensitive, scope, &ticker));
      // A verse this term does not match is out for the terms after it.
      if (scope.within != nullptr) possible.AndWith(sets.back());
    }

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

    // The term sets are exact only within the verses left possible.
    if (scope.within != nullptr) combined.AndWith(possible);
    if (mode == kSearchExactPhrase && check_phrase && !phrase_first) {
      ticker.BeginStep(static_cast<int>(terms.size()));
      CheckPhrase(module, phrase, case_sensitive, include_footnotes, &ticker, &combined);
    }

    ForEachMember(combined, static_cast<uint32_t>(verse_count), [&](uint32_t b) {
      verses->push_back(static_cast<uint16_t>(b + 1));
    });
  } catch (const SearchStopped&) {
    keys->clear();
    verses->clear();
    return SearchOutcome::kCancelled;
  }
  return SearchOutcome::kDone;
}

}  // namespace qm
