// Find First / Find Next in a book and a commentary, driven through a host
// that plays the pane (current unit, caret, find in the shown text), the
// dialog and the message boxes.
#include <unistd.h>

#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/modules/bible_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/search/text_search.h"
#include "core/util/coding.h"
#include "support/test_support.h"

namespace qm {
namespace {

namespace t = qm::testing;

class Modules {
 public:
  static Modules& Get() {
    static Modules m;
    return m;
  }
  const TQMDictionaryModule& Book() const { return *book_; }
  const TQMCommentaryModule& Commentary() const { return *commentary_; }

 private:
  Modules() {
    t::BuildStandardBible(dir_.File("kjv.qmb"), BibleModuleInfo{"Reference", "KJV", ""});
    bible_ = std::make_unique<TQMBibleModule>(dir_.File("kjv.qmb"));
    BookModuleBuilder b(BookModuleInfo{"Test Book", "TB"});
    b.AddEntry("Alpha", "The <b>cat</b> sat. A cat again.");
    b.AddEntry("Beta", "The bandstand \x05" "1\x08.");
    b.AddEntry("Gamma", "This and that cat. \x01\xC9" "cole\x08");
    b.AddEntry("Delta", "Last.");
    b.WriteFile(dir_.File("tb.qmk"));
    book_ = std::make_unique<TQMDictionaryModule>(dir_.File("tb.qmk"));
    CommentaryModuleBuilder c(CommentaryModuleInfo{"Test Commentary", "TC"}, bible_.get());
    c.SetComment(0, "In the beginning.");
    c.SetComment(100, "A cat here.");
    c.SetComment(31101, "The end.");
    c.WriteFile(dir_.File("tc.qmc"));
    commentary_ = std::make_unique<TQMCommentaryModule>(dir_.File("tc.qmc"));
  }
  t::TempDir dir_;
  std::unique_ptr<TQMBibleModule> bible_;
  std::unique_ptr<TQMDictionaryModule> book_;
  std::unique_ptr<TQMCommentaryModule> commentary_;
};

// The pane shows the stripped text of its current unit; its find looks from
// the caret on and leaves the caret after the match (the selection's end).
class PaneHost : public TTextSearchHost {
 public:
  explicit PaneHost(const TSearchableResource& resource) : resource_(resource) {}

  int place = 0;
  size_t caret = 0;
  std::deque<TFindRequest> dialog;  // running out means Cancel
  std::deque<bool> yes_no;
  std::vector<std::string> log;

  TFindRequest ShowFindDialog(const std::string& caption) override {
    log.push_back("dialog:" + caption);
    if (dialog.empty()) return {};
    TFindRequest r = dialog.front();
    dialog.pop_front();
    return r;
  }
  void ShowInformation(const std::string& text) override { log.push_back("info:" + text); }
  bool AskYesNo(const std::string& text) override {
    log.push_back("ask:" + text);
    const bool yes = !yes_no.empty() && yes_no.front();
    if (!yes_no.empty()) yes_no.pop_front();
    return yes;
  }
  void SetStatus(const std::string& text) override {
    if (text.empty()) log.push_back("status cleared");
    else statuses.push_back(text);
  }
  int CurrentPlace() override { return place; }
  bool FindInShownText(const std::string& text, bool case_sensitive) override {
    const std::string shown = PrepareSearchText(resource_.SearchText(place), case_sensitive);
    const size_t pos = shown.find(text, caret);
    if (pos == std::string::npos) return false;
    caret = pos + text.size();
    return true;
  }
  void ShowUnit(int unit) override {
    log.push_back("show " + std::to_string(unit));
    place = unit;
    caret = 0;
  }

  std::vector<std::string> statuses;

 private:
  const TSearchableResource& resource_;
};

class BookSearchTest : public ::testing::Test {
 protected:
  TSearchableResource resource{Modules::Get().Book()};
  PaneHost host{resource};
  TResourceTextSearch search{resource, host};
};

TEST_F(BookSearchTest, FindNextContinuesInTheShownEntryThenWraps) {
  ASSERT_TRUE(search.Find(TFindMode::kFirst, "cat", false));
  EXPECT_EQ(host.place, 0);
  ASSERT_TRUE(search.Find(TFindMode::kNext, "cat", false));  // second "cat" of entry 0
  EXPECT_EQ(host.place, 0);
  ASSERT_TRUE(search.Find(TFindMode::kNext, "cat", false));
  EXPECT_EQ(host.place, 2);
  EXPECT_EQ(host.log, (std::vector<std::string>{"show 0", "status cleared", "status cleared", "show 2",
                                                "status cleared"}));

  // Nothing after entry 2: the user is asked; No leaves the pane.
  host.log.clear();
  host.yes_no = {false};
  EXPECT_FALSE(search.Find(TFindMode::kNext, "cat", false));
  EXPECT_EQ(host.place, 2);
  EXPECT_EQ(host.log, (std::vector<std::string>{"status cleared", "ask:" + std::string(kSearchAgainQuestion),
                                                "status cleared"}));
  // Yes starts again from the first entry.
  host.log.clear();
  host.yes_no = {true};
  EXPECT_TRUE(search.Find(TFindMode::kNext, "cat", false));
  EXPECT_EQ(host.place, 0);
  EXPECT_EQ(host.log[1], "ask:" + std::string(kSearchAgainQuestion));
  EXPECT_EQ(host.log[2], "show 0");
}

TEST_F(BookSearchTest, NotFoundWithoutQuestion) {
  // Find Next from entry 0 and Find First report at once.
  for (TFindMode mode : {TFindMode::kNext, TFindMode::kFirst}) {
    host.place = mode == TFindMode::kNext ? 0 : 3;
    host.log.clear();
    EXPECT_FALSE(search.Find(mode, "zebra", false));
    EXPECT_EQ(host.log, (std::vector<std::string>{"status cleared", "info:" + std::string(kBookTextNotFoundMessage),
                                                  "status cleared"}));
  }
  EXPECT_EQ(host.statuses.back(), "Searching 4/4...");
}

TEST_F(BookSearchTest, WhatMatches) {
  struct {
    const char* text;
    bool case_sensitive;
    int found;  // -1: not found
  } cases[] = {
      {" and", false, 2},          // the leading blank is searched
      {"and", false, 1},           // inside "bandstand"
      {"CAT", false, 0},
      {"CAT", true, -1},
      {"last", false, 3},          // the stored text holds only the capital "L"
      {"last", true, -1},
      {"The  cat", false, 0},      // each tag became one blank
      {"The cat", false, -1},
      {"<b>", false, -1},          // tags are not text
      {"\xC9" "COLE", false, 2},   // A..Z lowered, the accented capital kept
      {"\xE9" "cole", false, -1},  // other letters must match exactly
      {"1.", false, 1},            // code bytes go, the bytes between them stay
  };
  for (const auto& c : cases) {
    host.place = 3;
    host.log.clear();
    EXPECT_EQ(search.Find(TFindMode::kFirst, c.text, c.case_sensitive), c.found >= 0) << c.text;
    if (c.found >= 0) {
      EXPECT_EQ(host.place, c.found) << c.text;
    }
  }
}

TEST_F(BookSearchTest, BlankTextIsRejected) {
  for (const char* blank : {"", "   ", "\t "}) {
    host.log.clear();
    EXPECT_FALSE(search.Find(TFindMode::kFirst, blank, false));
    EXPECT_EQ(host.log, std::vector<std::string>{"info:" + std::string(kNoSearchWordsMessage)});
  }
  EXPECT_TRUE(host.statuses.empty());
}

TEST_F(BookSearchTest, TheDialogComesBackUntilCancel) {
  host.dialog = {{TFindButton::kFindFirst, "cat", false}, {TFindButton::kFindNext, "   ", false},
                 {TFindButton::kFindNext, "cat", false}, {TFindButton::kFindNext, "cat", false}};
  search.Run();
  EXPECT_EQ(host.log, (std::vector<std::string>{"dialog:Search Test Book", "show 0", "status cleared",
                                                "dialog:Search Test Book", "info:" + std::string(kNoSearchWordsMessage),
                                                "dialog:Search Test Book", "status cleared",
                                                "dialog:Search Test Book", "show 2", "status cleared",
                                                "dialog:Search Test Book"}));
}

TEST(CommentarySearch, ScansCommentedVersesOnly) {
  const TSearchableResource resource(Modules::Get().Commentary());
  PaneHost host(resource);
  TResourceTextSearch search(resource, host);
  ASSERT_TRUE(search.Find(TFindMode::kFirst, "cat", false));
  EXPECT_EQ(host.place, 100);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Searching 1/31102...", "Searching 101/31102..."}));

  host.statuses.clear();
  host.place = 100;
  host.caret = 1000;
  host.yes_no = {true};
  ASSERT_TRUE(search.Find(TFindMode::kNext, "beginning", false));
  EXPECT_EQ(host.place, 0);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Searching 31102/31102...", "Searching 1/31102..."}));

  host.log.clear();
  EXPECT_FALSE(search.Find(TFindMode::kFirst, "zebra", false));
  EXPECT_EQ(host.log[1], "info:" + std::string(kCommentaryTextNotFoundMessage));
}

// A book of 1,000 entries, enough for the scan to be shared among threads:
// prose with tags and code bytes, a few rare words, and one entry whose
// compressed text is damaged.
class ThreadedBook {
 public:
  static constexpr int kEntries = 1000;
  static constexpr int kDamaged = 700;

  static ThreadedBook& Get() {
    static ThreadedBook b;
    return b;
  }
  const TQMDictionaryModule& Book() const { return *book_; }
  const std::string& Path() const { return path_; }

 private:
  ThreadedBook() {
    static const char* const kWords[] = {"the", "covenant", "of", "grace", "and", "law", "which", "prophet",
                                         "spoke", "unto", "people", "in", "Temple", "shall", "<b>be</b>", "as"};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> word(0, 15), length(5, 120), code(0, 9);
    BookModuleBuilder b(BookModuleInfo{"Threaded", "TH"});
    for (int i = 0; i < kEntries; ++i) {
      std::string text = "<p>";
      for (int n = length(rng); n > 0; --n) {
        text += kWords[word(rng)];
        text += code(rng) == 0 ? " \x05" "1\x08 " : " ";
      }
      if (i == 3) text += "Zephyr ";
      if (i == 640 || i == kDamaged) text += "a zephyr blew ";
      if (i == 905) text += "zeph<i>yr</i> ";
      b.AddEntry("Entry " + std::to_string(i), text);
    }
    path_ = dir_.File("th.qmk");
    b.WriteFile(path_);
    // Damage the stream of one entry that holds a searched word.
    std::string bytes = t::ReadFileBytes(path_);
    const uint32_t table = DecodeFixed32(bytes.data() + TQMDictionaryModule::kEntryTableField);
    const uint32_t record = DecodeFixed32(bytes.data() + table + 4 * kDamaged);
    bytes[record + 2 + 20] ^= 0x5A;
    t::WriteFileBytes(path_, bytes);
    book_ = std::make_unique<TQMDictionaryModule>(path_);
  }
  t::TempDir dir_;
  std::string path_;
  std::unique_ptr<TQMDictionaryModule> book_;
};

// What one scan showed the host: the unit found and every progress text.
struct ScanOutcome {
  int found = -1;
  std::vector<std::string> statuses;
  bool operator==(const ScanOutcome&) const = default;
};

ScanOutcome ScanWith(const TSearchableResource& resource, int threads, int start, const std::string& needle,
                     bool case_sensitive) {
  PaneHost host(resource);
  TResourceTextSearch search(resource, host);
  search.SetScanThreads(threads);
  ScanOutcome out;
  out.found = search.Scan(start, needle, case_sensitive);
  out.statuses = host.statuses;
  return out;
}

// Whatever the number of threads, and whether units are met for the first
// time or known from earlier scans, a scan finds the first unit from its
// start whose stripped text holds the needle (as found by inflating every
// unit with zlib), and reports the same progress in the same order.
TEST(ScanThreads, EveryNumberOfThreadsFindsTheFirstMatchWithTheSameProgress) {
  const TQMDictionaryModule& book = ThreadedBook::Get().Book();
  EXPECT_THROW(book.GetEntryText(ThreadedBook::kDamaged), EDamagedRecord);
  const TSearchableResource reference(book);
  std::vector<std::string> texts;
  for (int i = 0; i < ThreadedBook::kEntries; ++i) texts.push_back(reference.SearchText(i));
  EXPECT_EQ(texts[ThreadedBook::kDamaged], "");

  // Kept over all the cases: each learns which units lack which letters.
  const TSearchableResource one(book), two(book), four(book);
  struct Case {
    const char* typed;
    bool case_sensitive;
  } cases[] = {{"zephyr", false}, {"Zephyr", true}, {"zeph yr", false}, {"quetzal", false},
               {"the", false},    {"TEMPLE", true}, {"1 grace", false}, {"be  as", false}};
  for (const Case& c : cases) {
    const std::string needle = PrepareSearchText(c.typed, c.case_sensitive);
    for (int start : {0, 1, 4, 63, 64, 65, 641, 699, 700, 701, 906, 999, 1000}) {
      SCOPED_TRACE(std::string(c.typed) + " from " + std::to_string(start));
      int expected = -1;
      for (int i = start; i < ThreadedBook::kEntries && expected < 0; ++i) {
        if (PrepareSearchText(texts[static_cast<size_t>(i)], c.case_sensitive).find(needle) != std::string::npos) {
          expected = i;
        }
      }
      const ScanOutcome single = ScanWith(one, 1, start, needle, c.case_sensitive);
      EXPECT_EQ(single.found, expected);
      const int last = expected >= 0 ? expected : ThreadedBook::kEntries - 1;
      ASSERT_EQ(single.statuses.size(), static_cast<size_t>(std::max(0, last - start + 1)));
      if (!single.statuses.empty()) {
        EXPECT_EQ(single.statuses.back(), reference.ProgressText(last));
      }
      EXPECT_EQ(ScanWith(two, 2, start, needle, c.case_sensitive), single);
      EXPECT_EQ(ScanWith(four, 4, start, needle, c.case_sensitive), single);
      EXPECT_EQ(ScanWith(TSearchableResource(book), 2, start, needle, c.case_sensitive), single);  // all new
    }
  }
}

// A file rewritten while the program runs cannot be read past what was
// read before: the error reaches the caller at the unit where one thread
// would meet it, after the same progress, however many threads scan.
TEST(ScanThreads, AReadErrorSurfacesAtTheSameUnitWithAnyNumberOfThreads) {
  t::TempDir dir;
  t::BuildStandardBible(dir.File("kjv.qmb"), BibleModuleInfo{"Reference", "KJV", ""});
  const TQMBibleModule bible(dir.File("kjv.qmb"));
  const std::string path = dir.File("big.qmc");
  {
    CommentaryModuleBuilder c(CommentaryModuleInfo{"Big", "BIG"}, &bible);
    for (int v = 0; v < TQMCommentaryModule::kVerseSlots; v += 7) c.SetComment(v, "A comment on verse " + std::to_string(v));
    c.WriteFile(path);
  }
  const TQMCommentaryModule commentary(path);
  // Read the first half of the verse table and of the comments, then cut
  // the file short.
  for (int v = 0; v < 15000; ++v) {
    if (commentary.HasComment(v)) commentary.StoredComment(v);
  }
  ASSERT_EQ(::truncate(path.c_str(), 10), 0);

  std::vector<ScanOutcome> outcomes;
  std::vector<std::string> errors;
  for (int threads : {1, 2, 4}) {
    const TSearchableResource resource(commentary);
    PaneHost host(resource);
    TResourceTextSearch search(resource, host);
    search.SetScanThreads(threads);
    try {
      search.Scan(0, "missing", false);
      ADD_FAILURE() << "the scan read a changed file";
    } catch (const FileRangeError& e) {
      errors.push_back(e.what());
    }
    outcomes.push_back({-1, host.statuses});
  }
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].rfind("File changed since it was opened: " + path + " (", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1], errors[0]);
  EXPECT_EQ(errors[2], errors[0]);
  ASSERT_GT(outcomes[0].statuses.size(), 15000u / 7);
  EXPECT_EQ(outcomes[1], outcomes[0]);
  EXPECT_EQ(outcomes[2], outcomes[0]);
}

}  // namespace
}  // namespace qm
