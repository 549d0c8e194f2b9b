// Timings of the desktop program's main paths, under the offscreen platform,
// over the default library when it is built (QUILLMERE_HOME, else
// build/library) or else over the small test folder:
//   BM_NextChapterPsalm119  Next Chapter from Psalm 118 into Psalm 119 (176
//                           verses), the whole document laid out
//   BM_SearchPage100        a search result page of 100 verses shown in the
//                           verse list and laid out
//   BM_Startup              start-up of the main window up to the first
//                           chapter shown
// Run: build-*/bin/bench_gui_gui_bench
#include <QApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/search/bible_search.h"
#include "gui/app/main_window.h"
#include "gui/app/qt_settings_store.h"
#include "gui/html/html_view.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/verse_list_pane.h"
#include "support/gui_fixture.h"
#include "support/main_window_start.h"
#include "support/test_support.h"

namespace {

using qm::gui::TMainWindow;

std::string ProgramFolder() {
  static qm::testing::TempDir* fixture = nullptr;
  if (const char* home = std::getenv("QUILLMERE_HOME"); home && *home) return home;
  for (const char* candidate : {"build/library", "../library"}) {
    if (std::filesystem::exists(std::string(candidate) + "/stgdat.qm4")) return candidate;
  }
  if (fixture == nullptr) {
    fixture = new qm::testing::TempDir;
    qm::testing::BuildProgramFolder(fixture->path());
  }
  return fixture->path();
}

struct Program {
  Program() : settings_dir(), store(QString::fromStdString(settings_dir.File("bench.conf"))) {
    ok = qm::testing::StartMainWindow(&window, ProgramFolder(), &store, &sink);
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();
  }
  qm::testing::TempDir settings_dir;
  qm::gui::TQtSettingsStore store;
  qm::TMessageList sink;
  std::unique_ptr<TMainWindow> window;
  bool ok = false;
};

// Lays the whole document out and paints the visible part.
void LayOut(qm::gui::THtmlView* view) {
  benchmark::DoNotOptimize(view->document()->size());
  view->viewport()->repaint();
}

void BM_NextChapterPsalm119(benchmark::State& state) {
  Program p;
  if (!p.ok) {
    state.SkipWithError("start-up failed");
    return;
  }
  auto* bible = p.window->BiblePane();
  const auto* ref = p.window->Registry().ReferenceBible;
  for (auto _ : state) {
    state.PauseTiming();
    bible->ShowVerse(ref->GetVerseIndex(19, 118, 1));
    LayOut(bible->Frame()->View());
    state.ResumeTiming();
    bible->ActionNextChapter->trigger();
    LayOut(bible->Frame()->View());
  }
}
BENCHMARK(BM_NextChapterPsalm119)->Unit(benchmark::kMillisecond);

void BM_SearchPage100(benchmark::State& state) {
  Program p;
  if (!p.ok) {
    state.SkipWithError("start-up failed");
    return;
  }
  const auto* kjv = p.window->Registry().ReferenceBible;
  qm::TVerseList verses;
  qm::TKeyArray keys;
  qm::SearchBible(*kjv, "love", qm::kSearchAllWords, &verses, &keys, false, true, 1, kjv->VerseCount());
  auto* list = p.window->VerseListPane();
  state.counters["hits"] = static_cast<double>(verses.size());
  for (auto _ : state) {
    list->ShowVerseList(verses, keys, "KJV search: love", false);
    LayOut(list->Frame()->View());
  }
}
BENCHMARK(BM_SearchPage100)->Unit(benchmark::kMillisecond);

void BM_Startup(benchmark::State& state) {
  for (auto _ : state) {
    Program p;
    if (!p.ok) state.SkipWithError("start-up failed");
  }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
