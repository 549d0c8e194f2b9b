// Timings of the desktop program's main paths, under the offscreen platform,
// over the default library when it is built (QUILLMERE_HOME, else
// build/library) or else over the small test folder:
//   BM_NextChapterPsalm119  Next Chapter from Psalm 118 into Psalm 119 (176
//                           verses), the whole document laid out
//   BM_ParallelPsalm119     Psalm 119 in five versions side by side (the
//                           library's Bibles, then further copies of them
//                           when it holds fewer than five), rendered, loaded
//                           and laid out in the Bible pane's view; counters:
//                           CPU ms until shown and until completely loaded
//                           and laid out (see ShowCost), the longest step,
//                           and the same figures for the chapter entered at
//                           its last verse
//   BM_EveryKjvChapter      every chapter of the KJV shown in turn (with the
//                           links to the commentaries and books), then Psalm
//                           119 entered at its last verse; counters: CPU ms
//                           until shown of the slowest chapter and which one,
//                           the mean, the slowest until completely laid out,
//                           the longest layout step, and Psalm 119's figures
//   BM_SearchPage100        a search result page of 100 verses shown in the
//                           verse list and laid out
//   BM_Startup              start-up of the main window up to the first
//                           chapter shown
// Run: build-*/bin/bench_gui_gui_bench
#include <QApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/search/bible_search.h"
#include "gui/app/main_window.h"
#include "gui/app/qt_settings_store.h"
#include "gui/html/html_view.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/frame_text_view.h"
#include "gui/panes/verse_list_pane.h"
#include "support/gui_fixture.h"
#include "support/main_window_start.h"
#include "support/test_support.h"

namespace {

using qm::gui::TMainWindow;

std::string ProgramFolder() {
  static qm::testing::TempDir* fixture = nullptr;
  if (const char* home = std::getenv("QUILLMERE_HOME"); home && *home) return home;
  for (const char* candidate :
       {"build/share/quillmere/library", "build/library", "share/quillmere/library", "../library"}) {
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

// Loads and lays out the whole document and paints the visible part.
void LayOut(qm::gui::THtmlView* view) {
  view->FinishLoading();
  benchmark::DoNotOptimize(view->document()->size());
  view->viewport()->repaint();
}

double ThreadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What showing a page costs, in CPU ms of the program's thread:
//   shown     the page loaded, scrolled to its verse and its visible part
//             painted: the user sees it and can act
//   complete  shown plus the rest of the page's loading and layout, which
//             the display carries out afterwards in steps between events
//   max_step  the longest of those steps (input waits at most this long)
struct ShowCost {
  double shown = 0, complete = 0, max_step = 0;
};

template <typename Show>
ShowCost MeasureShow(qm::gui::THtmlView* view, Show show) {
  ShowCost cost;
  const double start = ThreadCpuMs();
  show();
  view->viewport()->repaint();
  cost.shown = ThreadCpuMs() - start;
  while (!view->LaidOutWhole()) {
    const double step_start = ThreadCpuMs();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    cost.max_step = std::max(cost.max_step, ThreadCpuMs() - step_start);
  }
  cost.complete = ThreadCpuMs() - start;
  return cost;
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

void BM_ParallelPsalm119(benchmark::State& state) {
  Program p;
  if (!p.ok) {
    state.SkipWithError("start-up failed");
    return;
  }
  const auto& registry = p.window->Registry();
  // Five distinct module objects: a library with fewer Bibles repeats them
  // as second objects over the same files (the renderer shows each object).
  std::vector<std::unique_ptr<qm::TQMBibleModule>> copies;
  std::vector<const qm::TQMBibleModule*> versions;
  for (size_t i = 0; versions.size() < 5 && !registry.Bibles.empty(); ++i) {
    const auto& base = *registry.Bibles[i % registry.Bibles.size()];
    if (i < registry.Bibles.size()) {
      versions.push_back(&base);
    } else {
      copies.push_back(std::make_unique<qm::TQMBibleModule>(base, qm::TQMBibleModule::ShareParsed{}));
      versions.push_back(copies.back().get());
    }
  }
  auto* frame = p.window->BiblePane()->Frame();
  qm::TRenderRequest request = qm::gui::PaneRenderRequest(registry, p.window->Settings().BibleView, versions);
  for (int v = registry.ReferenceBible->GetVerseIndex(19, 119, 1),
           last = registry.ReferenceBible->GetVerseIndex(19, 119, 176);
       v <= last; ++v) {
    request.Verses.push_back(static_cast<uint16_t>(v));
  }
  const int last_verse = request.Verses.back();
  ShowCost sum, worst, at_end;
  int runs = 0;
  for (auto _ : state) {
    const ShowCost cost = MeasureShow(frame->View(), [&] { frame->Render(request); });
    sum.shown += cost.shown;
    sum.complete += cost.complete;
    worst.max_step = std::max(worst.max_step, cost.max_step);
    ++runs;
    // Entered at its last verse, as the Bible pane does it.
    const ShowCost end = MeasureShow(frame->View(), [&] {
      frame->Render(request, last_verse);
      frame->ScrollToVerseAnchor(last_verse);
    });
    at_end.shown += end.shown;
    at_end.complete += end.complete;
    worst.max_step = std::max(worst.max_step, end.max_step);
  }
  state.counters["versions"] = static_cast<double>(versions.size());
  state.counters["shown_ms"] = sum.shown / runs;
  state.counters["complete_ms"] = sum.complete / runs;
  state.counters["max_step_ms"] = worst.max_step;
  state.counters["v176_shown_ms"] = at_end.shown / runs;
  state.counters["v176_complete_ms"] = at_end.complete / runs;
}
BENCHMARK(BM_ParallelPsalm119)->Unit(benchmark::kMillisecond);

void BM_EveryKjvChapter(benchmark::State& state) {
  Program p;
  if (!p.ok) {
    state.SkipWithError("start-up failed");
    return;
  }
  auto* bible = p.window->BiblePane();
  const auto* ref = p.window->Registry().ReferenceBible;
  double worst = 0, total = 0, worst_complete = 0, worst_step = 0;
  ShowCost psalm119, psalm119_end;
  int chapters = 0, worst_book = 0, worst_chapter = 0;
  for (auto _ : state) {
    for (int b = 1; b <= ref->BookCount(); ++b) {
      for (int c = 1, n = ref->GetChapterCount(b); c <= n; ++c) {
        const ShowCost cost = MeasureShow(bible->Frame()->View(), [&] { bible->ShowVerse(ref->GetVerseIndex(b, c, 1)); });
        total += cost.shown;
        ++chapters;
        if (b == 19 && c == 119) psalm119 = cost;
        worst_complete = std::max(worst_complete, cost.complete);
        worst_step = std::max(worst_step, cost.max_step);
        if (cost.shown > worst) {
          worst = cost.shown;
          worst_book = b;
          worst_chapter = c;
        }
      }
    }
    // Psalm 119 entered at its last verse: laid out and scrolled down to it.
    bible->ShowVerse(ref->GetVerseIndex(19, 118, 1));
    psalm119_end = MeasureShow(bible->Frame()->View(), [&] { bible->ShowVerse(ref->GetVerseIndex(19, 119, 176)); });
  }
  state.counters["chapters"] = chapters;
  state.counters["mean_shown_ms"] = total / chapters;
  state.counters["max_shown_ms"] = worst;
  state.counters["max_book"] = worst_book;
  state.counters["max_chapter"] = worst_chapter;
  state.counters["max_complete_ms"] = worst_complete;
  state.counters["max_step_ms"] = std::max(worst_step, psalm119_end.max_step);
  state.counters["ps119_shown_ms"] = psalm119.shown;
  state.counters["ps119_complete_ms"] = psalm119.complete;
  state.counters["ps119v176_shown_ms"] = psalm119_end.shown;
  state.counters["ps119v176_complete_ms"] = psalm119_end.complete;
}
BENCHMARK(BM_EveryKjvChapter)->Unit(benchmark::kMillisecond)->Iterations(1);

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
