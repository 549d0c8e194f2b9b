// Rendering and formatting speed: Psalm 119 (176 verses) in every layout of
// the Bible text document (five versions side by side among them), a 100-verse search page with highlighting, and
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

// Returns the indexes first through last inclusive, or an empty list when first is greater than
// last. Each index is narrowed to uint16_t to match the element type of TVerseList.
TVerseList Range(int first, int last) {
  TVerseList v;
  for (int i = first; i <= last; ++i) v.push_back(static_cast<uint16_t>(i));
  return v;
}

// The enum values are the benchmark argument: DenseRange(kColumn, kFiveVersions) passes 0 to 5,
// and state.range(0) is cast back to Mode. A new mode must go before kFiveVersions, or the range
// end must change.
enum Mode { kColumn, kRunning, kTwoVersions, kParagraph, kReferences, kFiveVersions };

void BM_RenderPsalm119(benchmark::State& state) {
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  TTextViewRenderer r(settings);
  TRenderRequest q;
  q.Bibles = {&m.Strongs()};
  q.Sources.StrongsData = &m.StrongsData();
  q.Sources.Commentaries = &m.Commentaries();
  q.Sources.Books = &m.Books();
  std::vector<TQMCommentaryModule*> editable{m.Editable()};
  q.Sources.EditableCommentaries = &editable;
  // Holds one '\1' byte for each of the kVerseCountStandard verses, so paragraph mode finds an
  // entry for every verse index it renders.
  const std::string map(kVerseCountStandard, '\1');
  q.Sources.ParagraphMap = map;
  q.View.ShowFootnotes = true;
  q.ShowNextChapterLink = true;
  const Mode mode = static_cast<Mode>(state.range(0));
  // Column layout is on for the column, references and five-version modes. kRunning and
  // kTwoVersions leave both ColumnMode and ParaMode off. For example, mode 4 sets ColumnMode and
  // ShowReferences and leaves ParaMode off.
  q.View.ColumnMode = mode == kColumn || mode == kReferences || mode == kFiveVersions;
  q.View.ParaMode = mode == kParagraph;
  q.ShowReferences = mode == kReferences;
  if (mode == kTwoVersions) q.Bibles.push_back(&m.Plain());
  // Five versions side by side, Strong's links and footnotes in the first.
  if (mode == kFiveVersions) q.Bibles = {&m.Strongs(), &m.Plain(), &m.Compare(), &m.OwnFont(), &m.Hebrew()};
  q.Verses = Range(t::kPsalm119v1, t::kPsalm119v176);
  size_t bytes = 0;
  for (auto _ : state) {
    // Every pass renders the same request. Only the size of the last result's HTML is kept, and it
    // is reported as doc_bytes after the loop.
    const TRenderResult result = r.Render(q);
    benchmark::DoNotOptimize(result.Count);
    bytes = result.Html.size();
  }
  state.counters["doc_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderPsalm119)
    ->ArgName("mode")  // 0 column, 1 running, 2 two versions, 3 paragraph, 4 references, 5 five versions
    ->DenseRange(kColumn, kFiveVersions)
    ->Unit(benchmark::kMicrosecond);

void BM_SearchPageHighlighted(benchmark::State& state) {
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  TTextViewRenderer r(settings);
  TRenderRequest q;
  q.Bibles = {&m.Strongs()};
  q.Sources.StrongsData = &m.StrongsData();
  q.View = DefaultVerseListView();
  q.Paged = true;
  q.ShowReferences = true;
  q.Verses = Range(t::kPsalm119v1, t::kPsalm119v176);  // one page of 100 shown
  q.Keys = {"law", "lord", "\x02$0bfc"};                // two words and H3068
  for (auto _ : state) benchmark::DoNotOptimize(r.Render(q).Count);
}
BENCHMARK(BM_SearchPageHighlighted)->Unit(benchmark::kMicrosecond);

void BM_FormatPsalms(benchmark::State& state) {
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  // The formatter is built once, outside the timed loop, so each pass times only FormatVerseRange
  // over all of Psalms.
  TVerseFormatter f(settings, &m.StrongsData());
  TVerseFormatOptions o;
  // The style comes from the first argument (0 to 5) and HTML from the second. ArgsProduct runs
  // all 12 pairs.
  o.VerseExportStyle = static_cast<int32_t>(state.range(0));
  o.IncludeFootnotes = true;
  o.IncludeVersionTag = true;
  const bool html = state.range(1) != 0;
  for (auto _ : state) {
    // DoNotOptimize on the returned text keeps the whole formatting call from being dropped as
    // unused.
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
  // Builds 2000 paragraphs with the same markup runs, each closed by '\x08'. i % 100 moves the
  // first verse link over 100 consecutive verse indexes from Psalm 119:1. Every paragraph also
  // links John 3:16.
  for (int i = 0; i < 2000; ++i) {
    text += "<p>Paragraph " + std::to_string(i) + " \x01\xE0\xEC\x08 see \x05" + IntToBase205(t::kPsalm119v1 + i % 100) +
            "+" + IntToBase205(3) + "," + IntToBase205(t::kJohn3v16) + "\x08 and \x03" "430\x08.";
  }
  // The entry text is built before the loop, so only ShowResource is timed. text_bytes reports its
  // size.
  for (auto _ : state) benchmark::DoNotOptimize(r.ShowResource(text, "Long", t::kJohn3v16, {}));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ShowResourceLongEntry)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
