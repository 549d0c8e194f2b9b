// Speed of a note-set import on a large note set: a note on every one of the
// 31102 verses, each of three lines (about 300 bytes) with two "#"
// references, so every pass does its full work: loading, reference
// scanning, compressing every comment and writing the commentary through
// its ".tmp" file.
//
// Run: build/bin/bench_note_set_import_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/modules/bible_module.h"
#include "core/shell/note_set_import.h"
#include "core/util/coding.h"
#include "support/test_support.h"

namespace qm {
namespace {

class NullFeedback : public TNoteSetImportHost {
 public:
  void BeginPass(const std::string&, int) override {}
  void Progress(int, const std::string&) override {}
  bool AbortRequested() override { return false; }
  void ShowError(const std::string& message) override { error = message; }
  bool AskNames(const TImportNames& proposal, TImportNames* chosen) override {
    *chosen = proposal;
    chosen->abbreviation = "BENCH";
    return true;
  }
  void SetImportRunning(bool) override {}
  std::string error;
};

void BM_ImportFullNoteSet(benchmark::State& state) {
  testing::TempDir dir;
  TQMBibleModule bible(
      testing::BuildStandardBible(dir.File("kjv.qmb"), BibleModuleInfo{"King James", "KJV", "", false}));

  static const char* const kRefs[] = {"Joh 3:16", "Ge 1:1-3", "Ro 8:28,31", "Ps 23", "1 Co 13:4-7; 14:1"};
  std::mt19937 rng(5);
  std::string index, data;
  for (int v = 1; v <= kNoteSetVerses; ++v) {
    PutFixed32(&index, static_cast<uint32_t>(data.size()));
    data += "Note on verse " + std::to_string(v) + ": compare #" + kRefs[rng() % 5] +
            ", which speaks of the same covenant and promise.\r\n\r\n  A second paragraph, see #" +
            kRefs[rng() % 5] + ". The word is the same in the original and deserves a closer look.\r\n" +
            "Last line of the note with no reference at all, just prose about faith and grace.";
  }
  testing::WriteFileBytes(dir.File("notes.nmi"), index);
  testing::WriteFileBytes(dir.File("notes.nmd"), data);

  const TImportEnvironment env{dir.path() + "/", &bible, nullptr};
  for (auto _ : state) {
    std::filesystem::remove(dir.File("User/BENCH.qmc"));
    NullFeedback host;
    if (ImportNoteSet(dir.File("notes.nmi"), env, host) != TImportResult::kImported) {
      state.SkipWithError(host.error.c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ImportFullNoteSet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
