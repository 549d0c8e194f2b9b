// Speed of the copy/export commands, the topic guide and the book search:
//   - exporting all of Psalms (2461 verses of KJV length, with Strong's
//     numbers, supplied words and footnotes) in every style, as text and as
//     HTML, to a file (formatting, CR LF lines, durable write);
//   - a topic guide look-up of a verse and of a topic over a library of the
//     default size: 3 Bibles, 3 commentaries of 30,000 comments, 3 books, one
//     of them with 20,000 entries with verse links;
//   - Find Next through that 20,000-entry book for a word it does not hold.
//
//   build-*/bin/bench_export_bench
// The library is built once per run in a temporary folder (this takes a
// while; the timings exclude it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/export/export_commands.h"
#include "core/modules/bible_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/modules/strongs_writer.h"
#include "core/search/text_search.h"
#include "core/search/topic_guide.h"
#include "core/util/base205.h"
#include "support/test_support.h"

namespace qm {
namespace {

namespace t = qm::testing;

constexpr int kPsalmsFirst = 13941, kPsalmsLast = 16401;
constexpr int kGen1v1 = 1, kJohn3v16 = 26137;

const char* const kWords[] = {"and", "the", "LORD", "said", "unto", "him", "blessed", "is", "man", "that",
                              "walketh", "not", "in", "counsel", "of", "ungodly", "nor", "standeth", "way",
                              "sinners"};

// About 30 words with a Strong's number on most, one supplied word and one
// footnote: the length and markup of a KJV verse with Strong's numbers.
std::optional<std::string> LongVerse(int index, int b, int c, int v) {
  if (b != 19) return t::DefaultVerseText(index, b, c, v);
  std::string s;
  for (int w = 0; w < 30; ++w) {
    if (w == 7) s += "[is] ";
    s += kWords[(index + w) % 20];
    if (w % 4 != 3) s += "<H" + std::to_string(1 + (index * 7 + w * 13) % 8000) + ">";
    if (w == 15) s += " {Or, counsel}";
    s += w == 29 ? "." : " ";
  }
  return s;
}

class Library {
 public:
  static Library& Get() {
    static Library l;
    return l;
  }

  t::TempDir dir;
  std::vector<std::unique_ptr<TQMBibleModule>> bibles;
  std::unique_ptr<TQMBibleModule> strongs_bible;
  std::unique_ptr<TQMStrongsDataModule> strongs;
  TQMCommentaryModuleArray commentaries;
  TQMDictionaryModuleArray books;
  TTopicGuideSources sources;

 private:
  Library() {
    BibleModuleInfo info{"King James Version", "KJV", "", true, true, false, true};
    t::BuildStandardBible(dir.File("kjv.qmb"), info, LongVerse);
    for (int i = 0; i < 3; ++i) bibles.push_back(std::make_unique<TQMBibleModule>(dir.File("kjv.qmb")));
    strongs_bible = std::make_unique<TQMBibleModule>(dir.File("kjv.qmb"));
    strongs_bible->SetShowStrongs(true);

    StrongsDataWriter sw;
    for (int n = 1; n <= 8000; ++n) sw.SetHebrew(n, {"abc", "translit" + std::to_string(n), "pron"});
    sw.WriteFile(dir.File("stgdat.qm4"));
    strongs = std::make_unique<TQMStrongsDataModule>(dir.File("stgdat.qm4"));

    // One commentary of 30,000 comments, opened three times.
    CommentaryModuleBuilder cb(CommentaryModuleInfo{"Commentary", "CMT", "CMT"}, bibles[0].get());
    for (int p = 0; p < 30000; ++p) {
      cb.SetComment(p, "Comment on verse " + std::to_string(p + 1) + ": the LORD is my shepherd; I shall not want.");
    }
    cb.WriteFile(dir.File("cmt.qmc"));
    for (int i = 0; i < 3; ++i) commentaries.push_back(std::make_unique<TQMCommentaryModule>(dir.File("cmt.qmc")));

    // A topical book of 20,000 entries of about 1.5 KB, each with verse-link
    // lists (every 50th links Genesis 1:1), and two small books.
    BookModuleBuilder big(BookModuleInfo{"Topical Bible", "TOP", "TOP"});
    big.Reserve(20000);
    for (int e = 0; e < 20000; ++e) {
      std::string text;
      for (int para = 0; para < 12; ++para) {
        text += "<p>The topic number " + std::to_string(e) + " is treated in these passages \x05";
        for (int k = 0; k < 6; ++k) {
          if (k) text += ",";
          text += IntToBase205(static_cast<uint32_t>(2 + (e * 31 + para * 7 + k * 1013) % 31000));
          text += "+" + IntToBase205(2);
        }
        text += "\x08.";
      }
      if (e % 50 == 0) text += " See also \x05" + IntToBase205(kGen1v1) + "\x08.";
      big.AddEntry("Topic " + std::to_string(100000 + e), text);
    }
    big.SortByTitle();
    big.WriteFile(dir.File("top.qmk"));
    books.push_back(std::make_unique<TQMDictionaryModule>(dir.File("top.qmk")));
    for (const char* name : {"a", "b"}) {
      BookModuleBuilder small(BookModuleInfo{std::string("Book ") + name, name, name});
      for (int e = 0; e < 500; ++e) {
        small.AddEntry("Entry " + std::to_string(1000 + e) + (e % 100 == 0 ? " love" : ""),
                       "Text \x05" + IntToBase205(static_cast<uint32_t>(e % 3 == 0 ? kGen1v1 : kJohn3v16)) + "\x08.");
      }
      small.WriteFile(dir.File(std::string(name) + ".qmk"));
      books.push_back(std::make_unique<TQMDictionaryModule>(dir.File(std::string(name) + ".qmk")));
    }

    sources.reference_bible = bibles[0].get();
    for (const auto& b : bibles) sources.bibles.push_back(b.get());
    for (const auto& c : commentaries) sources.commentaries.push_back(c.get());
    for (const auto& b : books) sources.books.push_back(b.get());
  }
};

// A host that chooses all of Psalms and a file in the library's folder.
class PsalmsHost : public TExportHost {
 public:
  explicit PsalmsHost(std::string path, bool html) : path_(std::move(path)), html_(html) {}
  void SetStatus(const std::string&) override {}
  void CopyToClipboard(const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
  void ShowMessage(const std::string&) override {}
  TChosenVerses ChooseVerses(const std::string&, bool) override {
    return TChosenVerses{{{kPsalmsFirst, kPsalmsLast}}, nullptr, {}};
  }
  bool ChooseExportFile(std::string* path, bool* html) override {
    *path = path_;
    *html = html_;
    return true;
  }
  bool AskText(const std::string&, const std::string&, std::string*) override { return false; }
  bool ChooseEntryRange(const std::string&, const TQMDictionaryModule&, int*, int*) override { return false; }
  int LoadPrintJob(const std::string&, const std::string&) override { return 1; }
  bool ConfirmPrint(int, TPrintChoice*) override { return false; }
  void PrintPages(int, int) override {}
  void ClearPrintJob() override {}
  void ShowVerseList(const TVerseList&, const std::string&) override {}

 private:
  std::string path_;
  bool html_;
};

void BM_ExportPsalms(benchmark::State& state) {
  Library& lib = Library::Get();
  TSettings settings;
  settings.VerseExportStyle = static_cast<int32_t>(state.range(0));
  settings.IncludeFootnotes = true;
  settings.IncludeVersionTag = true;
  const bool html = state.range(1) != 0;
  PsalmsHost host(lib.dir.File(html ? "psalms.html" : "psalms.txt"), html);
  TExportCommands commands(settings, *lib.bibles[0], lib.strongs.get(), host);
  for (auto _ : state) {
    if (!commands.ExportVerses()) state.SkipWithError("export failed");
  }
  state.counters["file_bytes"] = static_cast<double>(t::ReadFileBytes(lib.dir.File(html ? "psalms.html" : "psalms.txt")).size());
}
BENCHMARK(BM_ExportPsalms)
    ->ArgNames({"style", "html"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same with Strong's numbers shown (words and transliterations added).
void BM_ExportPsalmsWithStrongs(benchmark::State& state) {
  Library& lib = Library::Get();
  TSettings settings;
  settings.VerseExportStyle = static_cast<int32_t>(state.range(0));
  const bool html = state.range(1) != 0;
  PsalmsHost host(lib.dir.File("psalms-sl.txt"), html);
  TExportCommands commands(settings, *lib.bibles[0], lib.strongs.get(), host);
  const TVerseRangeList psalms{{kPsalmsFirst, kPsalmsLast}};
  for (auto _ : state) {
    WriteExportFile(lib.dir.File("psalms-sl.txt"), commands.VersesText(psalms, *lib.strongs_bible, html));
  }
}
BENCHMARK(BM_ExportPsalmsWithStrongs)
    ->ArgNames({"style", "html"})
    ->ArgsProduct({{0, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_TopicGuideVerse(benchmark::State& state) {
  Library& lib = Library::Get();
  int matches = 0;
  for (auto _ : state) {
    const TTopicGuideResult r = SearchTopicGuide("Ge 1:1", lib.sources);
    matches = r.match_count;
  }
  state.counters["matches"] = matches;
}
BENCHMARK(BM_TopicGuideVerse)->Unit(benchmark::kMillisecond);

void BM_TopicGuideTopic(benchmark::State& state) {
  Library& lib = Library::Get();
  int matches = 0;
  for (auto _ : state) {
    const TTopicGuideResult r = SearchTopicGuide("love", lib.sources);
    matches = r.match_count;
  }
  state.counters["matches"] = matches;
}
BENCHMARK(BM_TopicGuideTopic)->Unit(benchmark::kMillisecond);

// Find Next from the first entry: the shown entry holds nothing, the scan
// runs to the end and reports "not found" without asking.
class ScanHost : public TTextSearchHost {
 public:
  TFindRequest ShowFindDialog(const std::string&) override { return {}; }
  void ShowInformation(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return false; }
  void SetStatus(const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
  int CurrentPlace() override { return 0; }
  bool FindInShownText(const std::string&, bool) override { return false; }
  void ShowUnit(int) override {}
};

void BM_FindNextMissingWord(benchmark::State& state) {
  Library& lib = Library::Get();
  const TSearchableResource resource(*lib.books[0]);
  ScanHost host;
  TResourceTextSearch search(resource, host);
  for (auto _ : state) {
    if (search.Find(TFindMode::kNext, "zyzzyva", false)) state.SkipWithError("found");
  }
  state.counters["entries"] = resource.UnitLimit();
}
BENCHMARK(BM_FindNextMissingWord)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
