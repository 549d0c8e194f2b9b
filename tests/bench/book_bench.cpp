// Writing speed of book and commentary modules on synthetic content of
// realistic size:
//   - building a complete 20,000-entry book (about 1.2 KB of text per entry,
//     verse-link lists in every entry) with its verse-links index, in one
//     pass, written to disk;
//   - one SaveEntry on that book as a user book (every other record copied
//     as stored, its verse links taken from the index on disk);
//   - one SaveComment on a user commentary holding 10,000 comments.
// At the sizes of the largest personal modules (built when the benchmark
// starts):
//   - one SaveEntry on a 50,000-entry user book, one SaveComment on a user
//     commentary with a comment on every one of the 31,102 verses;
//   - Find (the whole scan, as the Find dialog runs it) for a word that is
//     in neither, on both: the first Find on a freshly opened module, and
//     Finds repeated on one open module. A Find shares its scan among the
//     cores: Time is the time until the answer, CPU that of all threads.
// Each write goes through a temporary file, fsync and rename, as in use.
//
// Run: build/bin/bench_book_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_module.h"
#include "core/modules/commentary_writer.h"
#include "core/refs/verse_sets.h"
#include "core/search/text_search.h"
#include "support/test_support.h"

namespace qm {
namespace {

constexpr int kBookEntries = 20000;
constexpr int kComments = 10000;

// Prose from a small vocabulary with HTML paragraphs and 2-4 verse-link
// lists of 1-6 items (some of them ranges).
std::string MakeText(std::mt19937& rng, size_t approx_length) {
  static const char* const kWords[] = {"the",     "covenant", "of",     "grace", "and",   "law",
                                       "which",   "prophet",  "spoke",  "unto",  "people", "in",
                                       "kingdom", "temple",   "priest", "word",  "faith", "righteousness",
                                       "Israel",  "Jerusalem", "shall", "be",    "as",    "written"};
  std::uniform_int_distribution<int> word(0, 23), verse(1, 31000), items(1, 6), span(0, 3), lists(2, 4);
  std::string s = "<p>";
  const int link_lists = lists(rng);
  int placed = 0;
  while (s.size() < approx_length) {
    s += kWords[word(rng)];
    s += ' ';
    if (placed < link_lists && s.size() > approx_length * static_cast<size_t>(placed + 1) / static_cast<size_t>(link_lists + 1)) {
      TVerseRangeList ranges;
      for (int i = items(rng); i > 0; --i) {
        const int v = verse(rng);
        ranges.push_back({v, v + (span(rng) == 0 ? 2 : 0)});
      }
      s += "(see \x05" + VerseRangesToText(ranges) + "\x08) ";
      ++placed;
    }
    if (s.size() % 300 < 8) s += "<p>";
  }
  return s;
}

struct BookCorpus {
  std::vector<std::string> titles, texts;
};

const BookCorpus& Corpus() {
  static const BookCorpus corpus = [] {
    BookCorpus c;
    std::mt19937 rng(42);
    for (int i = 0; i < kBookEntries; ++i) {
      c.titles.push_back("Entry " + std::to_string(100000 + i));
      c.texts.push_back(MakeText(rng, 1200));
    }
    return c;
  }();
  return corpus;
}

void WriteBook(const std::string& path) {
  const BookCorpus& c = Corpus();
  BookModuleBuilder b(BookModuleInfo{"Bench Book", "BENCH", "USER", true});
  b.Reserve(kBookEntries);
  for (int i = 0; i < kBookEntries; ++i) b.AddEntry(c.titles[i], c.texts[i]);
  b.WriteFile(path);
}

void BM_BuildBook20000WithVerseLinks(benchmark::State& state) {
  Corpus();
  testing::TempDir dir;
  const std::string path = dir.File("bench.qmk");
  for (auto _ : state) WriteBook(path);
  TQMDictionaryModule book(path);
  state.counters["entries"] = book.EntryCount();
  state.counters["file_MB"] = static_cast<double>(testing::ReadFileBytes(path).size()) / 1e6;
}
BENCHMARK(BM_BuildBook20000WithVerseLinks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveEntryOn20000EntryUserBook(benchmark::State& state) {
  testing::TempDir dir;
  const std::string path = dir.File("User") + "/BENCH.qmk";
  CreateUserBook("Bench Book", "BENCH", dir.File("User"));
  WriteBook(path);
  TQMDictionaryModule book(path);
  std::mt19937 rng(3);
  const std::string a = MakeText(rng, 1200), b = MakeText(rng, 1200);
  bool flip = false;
  for (auto _ : state) {
    book.SaveEntry(kBookEntries / 2, flip ? a : b);
    flip = !flip;
  }
}
BENCHMARK(BM_SaveEntryOn20000EntryUserBook)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveCommentOn10000Comments(benchmark::State& state) {
  testing::TempDir dir;
  const TQMBibleModule bible(
      testing::BuildStandardBible(dir.File("kjv.qmb"), BibleModuleInfo{"King James", "KJV", "", false}));
  const std::string folder = dir.File("User");
  CreateUserCommentary("Bench Commentary", "BENCH", folder);
  const std::string path = folder + "/BENCH.qmc";
  {
    std::mt19937 rng(5);
    CommentaryModuleBuilder b(CommentaryModuleInfo{"Bench Commentary", "BENCH"}, &bible);
    for (int i = 0; i < kComments; ++i) b.SetComment(i * 3, MakeText(rng, 600));
    b.WriteFile(path);
  }
  TQMCommentaryModule commentary(path);
  std::mt19937 rng(9);
  const std::string a = MakeText(rng, 600), b = MakeText(rng, 600);
  bool flip = false;
  for (auto _ : state) {
    commentary.SaveComment(15000, flip ? a : b, bible);
    flip = !flip;
  }
  state.counters["comments"] = static_cast<double>(commentary.CommentedVerses().size());
}
BENCHMARK(BM_SaveCommentOn10000Comments)->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int kBigBookEntries = 50000;

// The 50,000-entry user book and the fully commented user commentary, built
// once per run in a folder that lives as long as the process.
struct BigModules {
  testing::TempDir dir;
  std::string book_path, commentary_path;
  std::unique_ptr<TQMBibleModule> bible;

  BigModules() {
    bible = std::make_unique<TQMBibleModule>(
        testing::BuildStandardBible(dir.File("kjv.qmb"), BibleModuleInfo{"King James", "KJV", "", false}));
    const std::string folder = dir.File("User");
    CreateUserBook("Big Book", "BIG", folder);
    CreateUserCommentary("Big Commentary", "BIGC", folder);
    book_path = folder + "/BIG.qmk";
    commentary_path = folder + "/BIGC.qmc";
    std::mt19937 rng(11);
    {
      BookModuleBuilder b(BookModuleInfo{"Big Book", "BIG", "USER", true});
      b.Reserve(kBigBookEntries);
      for (int i = 0; i < kBigBookEntries; ++i) b.AddEntry("Entry " + std::to_string(100000 + i), MakeText(rng, 600));
      b.WriteFile(book_path);
    }
    CommentaryModuleBuilder c(CommentaryModuleInfo{"Big Commentary", "BIGC"}, bible.get());
    for (int i = 0; i < TQMCommentaryModule::kVerseSlots; ++i) c.SetComment(i, MakeText(rng, 600));
    c.WriteFile(commentary_path);
  }
};

BigModules& Big() {
  static BigModules* big = new BigModules;
  return *big;
}

void BM_SaveEntryOn50000EntryUserBook(benchmark::State& state) {
  TQMDictionaryModule book(Big().book_path);
  std::mt19937 rng(3);
  const std::string a = MakeText(rng, 600), b = MakeText(rng, 600);
  bool flip = false;
  for (auto _ : state) {
    book.SaveEntry(kBigBookEntries / 2, flip ? a : b);
    flip = !flip;
  }
  state.counters["entries"] = book.EntryCount();
}
BENCHMARK(BM_SaveEntryOn50000EntryUserBook)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveCommentOn31102Comments(benchmark::State& state) {
  TQMCommentaryModule commentary(Big().commentary_path);
  std::mt19937 rng(9);
  const std::string a = MakeText(rng, 600), b = MakeText(rng, 600);
  bool flip = false;
  for (auto _ : state) {
    commentary.SaveComment(15000, flip ? a : b, *Big().bible);
    flip = !flip;
  }
  state.counters["comments"] = static_cast<double>(commentary.CommentedVerses().size());
}
BENCHMARK(BM_SaveCommentOn31102Comments)->Unit(benchmark::kMillisecond)->Iterations(20);

// A host that answers like the Find dialog's pane, without painting.
class QuietHost : public TTextSearchHost {
 public:
  TFindRequest ShowFindDialog(const std::string&) override { return {}; }
  void ShowInformation(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return false; }
  void SetStatus(const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
  int CurrentPlace() override { return 0; }
  bool FindInShownText(const std::string&, bool) override { return false; }
  void ShowUnit(int) override {}
};

template <typename Module>
void FindMissingWord(benchmark::State& state, const std::string& path) {
  const Module module(path);
  const TSearchableResource resource(module);
  QuietHost host;
  TResourceTextSearch search(resource, host);
  for (auto _ : state) {
    const int found = search.Scan(0, PrepareSearchText("zerubbabelite", false), false);
    if (found >= 0) state.SkipWithError("the missing word was found");
  }
}

// The first Find after the module was opened: nothing is known of any unit
// yet and the file's blocks are read as the scan reaches them.
template <typename Module>
void FirstFindMissingWord(benchmark::State& state, const std::string& path, const char* word = "zerubbabelite") {
  for (auto _ : state) {
    const Module module(path);
    const TSearchableResource resource(module);
    QuietHost host;
    TResourceTextSearch search(resource, host);
    const int found = search.Scan(0, PrepareSearchText(word, false), false);
    if (found >= 0) state.SkipWithError("the missing word was found");
  }
}

// The hardest first Find: a missing word whose every letter is in almost
// every entry, so that no entry can be passed over unread.
void BM_FirstFindMissingCommonLettersIn50000EntryBook(benchmark::State& state) {
  FirstFindMissingWord<TQMDictionaryModule>(state, Big().book_path, "temples");
}
BENCHMARK(BM_FirstFindMissingCommonLettersIn50000EntryBook)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();

void BM_FirstFindMissingWordIn50000EntryBook(benchmark::State& state) {
  FirstFindMissingWord<TQMDictionaryModule>(state, Big().book_path);
}
BENCHMARK(BM_FirstFindMissingWordIn50000EntryBook)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();

void BM_FirstFindMissingWordIn31102Comments(benchmark::State& state) {
  FirstFindMissingWord<TQMCommentaryModule>(state, Big().commentary_path);
}
BENCHMARK(BM_FirstFindMissingWordIn31102Comments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();

void BM_FindMissingWordIn50000EntryBook(benchmark::State& state) {
  FindMissingWord<TQMDictionaryModule>(state, Big().book_path);
}
BENCHMARK(BM_FindMissingWordIn50000EntryBook)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();

void BM_FindMissingWordIn31102Comments(benchmark::State& state) {
  FindMissingWord<TQMCommentaryModule>(state, Big().commentary_path);
}
BENCHMARK(BM_FindMissingWordIn31102Comments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
