// Time to show text built to hang or flood the display, through the display
// adapter (THtmlView::LoadHtml) and a full layout at pane width, under the
// offscreen platform. Each page must show well within a second:
//   BM_NestedTables/300, /5000  tables inside each other
//   BM_NestedDivs               20,000 <div> inside each other
//   BM_LongWord                 a single 1 MB line without a blank
//   BM_LongLine                 a single 1 MB line of words
// Run: build/bin/bench_gui_hostile_display
#include <QApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <string>

#include "gui/html/html_view.h"

namespace {

std::string Repeat(const std::string& s, int64_t n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) out += s;
  return out;
}

void Show(benchmark::State& state, const std::string& html) {
  qm::gui::THtmlView view;
  view.resize(600, 800);
  view.SetDefaults("DejaVu Sans", 10, Qt::white, Qt::black);
  for (auto _ : state) {
    view.LoadHtml(html);
    benchmark::DoNotOptimize(view.document()->size());
  }
}

void BM_NestedTables(benchmark::State& state) {
  Show(state, Repeat("<table><tr><td>", state.range(0)) + "core" + Repeat("</td></tr></table>", state.range(0)));
}
BENCHMARK(BM_NestedTables)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NestedDivs(benchmark::State& state) {
  Show(state, Repeat("<div>", 20000) + "deep" + Repeat("</div>", 20000));
}
BENCHMARK(BM_NestedDivs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LongWord(benchmark::State& state) { Show(state, std::string(1 << 20, 'x')); }
BENCHMARK(BM_LongWord)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LongLine(benchmark::State& state) { Show(state, Repeat("word ", (1 << 20) / 5)); }
BENCHMARK(BM_LongLine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
