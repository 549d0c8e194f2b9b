// Bible word search speed on a synthetic module of realistic size: 31102
// verses, about 790,000 words, about 13,000 distinct words with a Zipf-like
// frequency ("the" in most verses), Strong's numbers on most words, an
// upper-case "LORD" form in the Old Testament and a recurring phrase.
//
// The module is built once, into a temporary folder, before the benchmarks
// run. Run: build/bin/bench_search_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/search/bible_search.h"
#include "support/test_support.h"

namespace qm {
namespace {

constexpr int kDistinctWords = 13000;
constexpr int kPlainWords = 20;  // the most frequent ranks carry no Strong's number

// Real function words first (they take the most frequent ranks), then
// made-up words; about one in twelve made-up words ends in "eth".
std::vector<std::string> MakeVocabulary() {
  std::vector<std::string> words = {
      "the",  "and",  "of",    "to",    "that",  "in",   "he",    "shall", "unto",  "for",
      "i",    "his",  "a",     "lord",  "they",  "be",   "is",    "him",   "not",   "them",
      "it",   "with", "all",   "thou",  "thy",   "was",  "god",   "which", "my",    "me",
      "said", "but",  "ye",    "their", "have",  "will", "thee",  "from",  "as",    "are",
      "when", "this", "out",   "were",  "upon",  "man",  "you",   "by",    "israel", "king",
      "son",  "up",   "there", "hath",  "then",  "people", "came", "had",  "house", "on"};
  std::set<std::string> seen(words.begin(), words.end());
  static const char* const kSyllables[] = {"ba", "ke", "ri", "mo", "su", "tha", "ne", "lo",
                                           "zi", "ar", "el", "im", "dan", "per", "vo", "gu",
                                           "shi", "ra", "om", "te", "ka", "bel", "ur", "ni"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> syl(0, 23), len(2, 4);
  while (static_cast<int>(words.size()) < kDistinctWords) {
    std::string w;
    for (int i = len(rng); i > 0; --i) w += kSyllables[syl(rng)];
    if (words.size() % 12 == 0) w += "eth";
    if (seen.insert(w).second) words.push_back(w);
  }
  return words;
}

struct Corpus {
  std::vector<std::string> words;
  std::vector<std::string> texts;  // verse index - 1
  int strongs_query = 0;           // a Hebrew number of a moderately common word
  std::string rare_word;
};

Corpus MakeCorpus() {
  Corpus c;
  c.words = MakeVocabulary();
  std::vector<double> cdf(kDistinctWords);
  double sum = 0;
  // Zipf-Mandelbrot weights 1 / (rank + 1.7): "the" lands in about 25,000
  // verses, as in a real translation.
  for (int r = 0; r < kDistinctWords; ++r) cdf[r] = sum += 1.0 / (r + 1.7);
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> uni(0, sum);
  std::uniform_int_distribution<int> length(12, 39);  // 25.5 words a verse on average
  std::uniform_int_distribution<int> pct(0, 99);
  auto draw = [&] {
    return static_cast<int>(std::upper_bound(cdf.begin(), cdf.end(), uni(rng)) - cdf.begin());
  };
  auto hebrew = [](int rank) { return rank * 7 % 8674 + 1; };
  auto greek = [](int rank) { return rank * 11 % 5624 + 1; };
  c.strongs_query = hebrew(75);
  c.rare_word = c.words[5000];

  const int verses = kVerseCountStandard;
  c.texts.reserve(verses);
  for (int index = 1; index <= verses; ++index) {
    const bool ot = index <= kLastOldTestamentVerse;
    std::string text;
    const int n = length(rng);
    const int phrase_at = pct(rng) < 8 ? n / 2 : -1;  // "the son of" in about 8% of verses
    for (int i = 0; i < n; ++i) {
      if (i == phrase_at) text += "the son of ";
      int rank = draw();
      std::string w = c.words[rank];
      if (w == "lord") w = ot && pct(rng) < 75 ? "LORD" : "Lord";
      if (w == "god" || w == "israel") w[0] = static_cast<char>(w[0] - 32);
      if (i == 0 && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
      text += w;
      if (rank >= kPlainWords && pct(rng) < 85) {
        text += ot ? "<H" + std::to_string(hebrew(rank)) + ">" : "<G" + std::to_string(greek(rank)) + ">";
      }
      if (i + 1 < n) text += pct(rng) < 10 ? ", " : " ";
    }
    text += '.';
    c.texts.push_back(std::move(text));
  }
  return c;
}

struct Fixture {
  testing::TempDir dir;
  Corpus corpus;
  std::unique_ptr<TQMBibleModule> module;
};
Fixture* g_fixture = nullptr;

void RunQuery(benchmark::State& state, const std::string& query, int mode, bool case_sensitive) {
  const TQMBibleModule& m = *g_fixture->module;
  TVerseList verses;
  TKeyArray keys;
  for (auto _ : state) {
    SearchBible(m, query, mode, &verses, &keys, case_sensitive, true, 1, m.VerseCount());
    benchmark::DoNotOptimize(verses.data());
  }
  state.counters["verses"] = static_cast<double>(verses.size());
  state.counters["keys"] = static_cast<double>(keys.size());
}

void BM_CommonWord(benchmark::State& s) { RunQuery(s, "the", kSearchAllWords, false); }
void BM_RareWord(benchmark::State& s) { RunQuery(s, g_fixture->corpus.rare_word, kSearchAllWords, false); }
void BM_ThreeWordsAllOf(benchmark::State& s) { RunQuery(s, "lord god israel", kSearchAllWords, false); }
void BM_WildcardEth(benchmark::State& s) { RunQuery(s, "*eth", kSearchAllWords, false); }
void BM_StrongsNumber(benchmark::State& s) {
  RunQuery(s, "h" + std::to_string(g_fixture->corpus.strongs_query), kSearchAllWords, false);
}
void BM_ExactPhrase(benchmark::State& s) { RunQuery(s, "the son of", kSearchExactPhrase, false); }
void BM_CaseSensitive(benchmark::State& s) { RunQuery(s, "LORD", kSearchAllWords, true); }
// A pasted query of one common word repeated (it counts once).
void BM_RepeatedCommonWord(benchmark::State& s) {
  std::string query;
  for (int i = 0; i < 2000; ++i) query += "the ";
  RunQuery(s, query, kSearchAllWords, false);
}

BENCHMARK(BM_CommonWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RareWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeWordsAllOf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WildcardEth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrongsNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactPhrase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaseSensitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedCommonWord)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  qm::Fixture fixture;
  fixture.corpus = qm::MakeCorpus();
  const std::string path = fixture.dir.File("synthetic.qmb");
  qm::testing::BuildStandardBible(path, {"Synthetic", "SYN", "", true, false, false, false},
                                  [&](int index, int, int, int) -> std::optional<std::string> {
                                    return fixture.corpus.texts[index - 1];
                                  });
  fixture.module = std::make_unique<qm::TQMBibleModule>(path);
  size_t total_words = 0;
  for (const auto& t : fixture.corpus.texts) {
    total_words += static_cast<size_t>(std::count(t.begin(), t.end(), ' ')) + 1;
  }
  std::fprintf(stderr, "synthetic module: %d verses, about %zu words, %d distinct, %zu bytes\n",
               fixture.module->VerseCount(), total_words, fixture.module->WordCount(),
               static_cast<size_t>(std::filesystem::file_size(path)));
  qm::g_fixture = &fixture;

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qm::g_fixture = nullptr;
  return 0;
}
