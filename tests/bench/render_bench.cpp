// Rendering and formatting speed: Psalm 119 (176 verses) in every layout of
// the Bible text document, a 100-verse search page with highlighting, and
// all of Psalms (2461 verses) in every export style.
//
//   build-*/bin/bench_render_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../core/render_fixture.h"
#include "core/export/verse_format.h"
#include "core/render/resource_renderer.h"
#include "core/render/text_view_renderer.h"

namespace qm {
namespace {

using testing::RenderModules;
namespace t = qm::testing;

TVerseList Range(int first, int last) {
  TVerseList v;
  for (int i = first; i <= last; ++i) v.push_back(static_cast<uint16_t>(i));
  return v;
}

enum Mode { kColumn, kRunning, kTwoVersions, kParagraph, kReferences };

void BM_RenderPsalm119(benchmark::State& state) {
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  TTextViewRenderer r(settings);
  r.SetBible(&m.Strongs());
  r.StrongsData = &m.StrongsData();
  r.Commentaries = &m.Commentaries();
  r.Books = &m.Books();
  std::vector<TQMCommentaryModule*> editable{m.Editable()};
  r.EditableCommentaries = &editable;
  const std::string map(kVerseCountStandard, '\1');
  r.ParagraphMap = map;
  r.View.ShowFootnotes = true;
  r.ShowNextChapterLink = true;
  const Mode mode = static_cast<Mode>(state.range(0));
  r.View.ColumnMode = mode == kColumn || mode == kReferences;
  r.View.ParaMode = mode == kParagraph;
  if (mode == kTwoVersions) r.SetCompareBible(&m.Plain());
  const TVerseList verses = Range(t::kPsalm119v1, t::kPsalm119v176);
  size_t bytes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.RenderVerses(verses, {}, false, mode == kReferences));
    bytes = r.Document().size();
  }
  state.counters["doc_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderPsalm119)
    ->ArgName("mode")  // 0 column, 1 running, 2 two versions, 3 paragraph, 4 references
    ->DenseRange(kColumn, kReferences)
    ->Unit(benchmark::kMicrosecond);

void BM_SearchPageHighlighted(benchmark::State& state) {
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  TTextViewRenderer r(settings);
  r.SetBible(&m.Strongs());
  r.StrongsData = &m.StrongsData();
  r.View = DefaultVerseListView();
  r.Paged = true;
  const TVerseList verses = Range(t::kPsalm119v1, t::kPsalm119v176);  // one page of 100 shown
  const TKeyArray keys{"law", "lord", "\x02$0bfc"};                   // two words and H3068
  for (auto _ : state) {
    r.FirstShown = 0;
    benchmark::DoNotOptimize(r.RenderVerses(verses, keys, false, true));
  }
}
BENCHMARK(BM_SearchPageHighlighted)->Unit(benchmark::kMicrosecond);

void BM_FormatPsalms(benchmark::State& state) {
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  TVerseFormatter f(settings, &m.StrongsData());
  TVerseFormatOptions o;
  o.VerseExportStyle = static_cast<int32_t>(state.range(0));
  o.IncludeFootnotes = true;
  o.IncludeVersionTag = true;
  const bool html = state.range(1) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.FormatVerseRange(t::kPsalmsFirst, t::kPsalmsLast, m.Strongs(), html, o));
  }
}
BENCHMARK(BM_FormatPsalms)
    ->ArgNames({"style", "html"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_ShowResourceLongEntry(benchmark::State& state) {
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  TResourceViewRenderer r(settings, &m.Plain());
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += "<p>Paragraph " + std::to_string(i) + " \x01\xE0\xEC\x08 see \x05" + IntToBase205(t::kPsalm119v1 + i % 100) +
            "+" + IntToBase205(3) + "," + IntToBase205(t::kJohn3v16) + "\x08 and \x03" "430\x08.";
  }
  for (auto _ : state) benchmark::DoNotOptimize(r.ShowResource(text, "Long", t::kJohn3v16, {}));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ShowResourceLongEntry)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
