/*
 * Tests TBibleSearchCommand against a scripted host that records each message, status text,
 * progress run and shown result as one log line. Each test builds a request over the standard
 * Bible, runs the command, and compares the log and the returned flag with the expected outcome.
 * The shared TSettings object is checked afterwards for the search history and the footnote
 * setting the command leaves behind.
 */
#include "core/search/bible_search_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/modules/module_error.h"
#include "core/search/text_search.h"
#include "support/test_support.h"

namespace qm {
namespace {

// The windows, recorded: every message, status text and shown result in
// order, as one line each.
class ScriptedHost : public TBibleSearchHost {
 public:
  // A null help topic is logged as empty brackets, so the expected lines always have the
  // "info[...]: " form.
  void ShowInformation(const std::string& text, const char* help_topic) override {
    log.push_back("info[" + std::string(help_topic ? help_topic : "") + "]: " + text);
  }
  void ShowError(const std::string& text) override { log.push_back("error: " + text); }
  void SetStatus(const std::string& text) override { log.push_back("status: " + text); }
  // When fail_with is set, the throw comes before the search runs, so a damaged module is
  // simulated without touching the Bible. Otherwise the search gets the cancelling progress or
  // none at all.
  SearchOutcome RunWithProgress(const std::function<SearchOutcome(SearchProgress*)>& search) override {
    log.push_back("progress");
    if (fail_with) throw EDamagedRecord(fail_with);
    struct Cancel : SearchProgress {
      // Returning false on every call is what produces the cancelled case: no result and no
      // "nothing found" message.
      bool Continue(int64_t, int64_t) override { return false; }
    } cancel;
    return search(cancel_search ? &cancel : nullptr);
  }
  void ShowSearchResult(const TQMBibleModule& bible, const TVerseList& verses, const TKeyArray&,
                        const std::string& description, bool case_sensitive) override {
    log.push_back("result " + bible.GetBibleAbbrev() + " " + std::to_string(verses.size()) + " verses \"" +
                  description + "\"" + (case_sensitive ? " case" : ""));
  }

  std::vector<std::string> log;
  bool cancel_search = false;
  const char* fail_with = nullptr;
};

class BibleSearchCommandTest : public ::testing::Test {
 protected:
  TBibleSearchRequest Request(const std::string& typed) {
    TBibleSearchRequest r;
    r.typed = typed;
    r.bible = &testing::StandardBible();
    return r;
  }
  TSettings settings_;
  ScriptedHost host_;
  // settings_ and host_ are declared above command_, so both exist when it is built from them.
  TBibleSearchCommand command_{settings_, host_};
};

TEST_F(BibleSearchCommandTest, OutcomesAndTheirMessages) {
  const std::string help = std::string("info[") + kBibleSearchHelpTopic + "]: ";
  struct Case {
    const char* name;
    std::string typed;
    bool cancel;
    bool done;  // the dialog does not come back
    std::vector<std::string> log;
  } cases[] = {
      {"nothing typed", "   ", false, false, {help + kNoSearchWordsMessage}},
      {"found", "  Obadiah", false, true,
       {"status: Searching...", "progress", "status: ", "result KJV 21 verses \"KJV search: Obadiah\""}},
      {"nothing found", "zebra", false, false,
       {"status: Searching...", "progress", "status: ", help + kNoVersesFoundMessage}},
      {"cancelled", "Obadiah", true, false, {"status: Searching...", "progress", "status: "}},
  };
  // host_ and command_ are shared by the cases, so the log and the cancel flag are reset each
  // time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.log.clear();
    host_.cancel_search = c.cancel;
    EXPECT_EQ(command_.Run(Request(c.typed)), c.done);
    EXPECT_EQ(host_.log, c.log);
  }

  // A refused query never starts.
  host_.log.clear();
  host_.cancel_search = false;
  std::string many;
  // Builds kMaxSearchTerms + 1 distinct two-letter words: i = 0 gives "aa ", and i = 27 gives "bb
  // ".
  for (int i = 0; i <= kMaxSearchTerms; ++i) many += std::string{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26), ' '};
  ASSERT_FALSE(SearchQueryProblem(many, false).empty());
  EXPECT_FALSE(command_.Run(Request(many)));
  ASSERT_EQ(host_.log.size(), 1u);
  EXPECT_EQ(host_.log[0], help + SearchQueryProblem(many, false));

  // No Bible to search: the dialog closes without a word.
  host_.log.clear();
  // With no Bible, Run returns true and logs nothing, so the dialog just closes.
  TBibleSearchRequest none = Request("Obadiah");
  none.bible = nullptr;
  EXPECT_TRUE(command_.Run(none));
  EXPECT_TRUE(host_.log.empty());
}

TEST_F(BibleSearchCommandTest, ADamagedModuleStopsTheSearchWithItsReason) {
  // The command prefixes the host's exception text with the module's abbreviation, and no history
  // entry is kept.
  host_.fail_with = "File damaged: kjv.qmb (word list)";
  EXPECT_FALSE(command_.Run(Request("Obadiah")));
  const std::vector<std::string> expected = {
      "status: Searching...", "progress", "status: ",
      "error: The search stopped at a damaged part of KJV: File damaged: kjv.qmb (word list)"};
  EXPECT_EQ(host_.log, expected);
  EXPECT_TRUE(settings_.SearchKeyHistory.empty());
}

TEST_F(BibleSearchCommandTest, HistoryAndFootnotes) {
  settings_.VerseListView.ShowFootnotes = false;
  TBibleSearchRequest without = Request("Obadiah");
  without.include_footnotes = false;
  ASSERT_TRUE(command_.Run(without));
  EXPECT_FALSE(settings_.VerseListView.ShowFootnotes);
  ASSERT_TRUE(command_.Run(Request("Jude")));
  EXPECT_TRUE(settings_.VerseListView.ShowFootnotes);
  // The repeated search in another letter case replaces the earlier "Obadiah" entry instead of
  // adding one, and goes to the front.
  ASSERT_TRUE(command_.Run(Request("  obadiah")));  // the same search again, other letter case
  EXPECT_EQ(settings_.SearchKeyHistory, (std::vector<std::string>{"obadiah", "Jude"}));
  // A failed search is not remembered.
  command_.Run(Request("zebra"));
  EXPECT_EQ(settings_.SearchKeyHistory.front(), "obadiah");

  std::vector<std::string> history;
  // Newest entries come first. The asserts imply a length of 20, keeping s5 through s24.
  for (int i = 0; i < 25; ++i) RememberSearch(&history, "s" + std::to_string(i));
  ASSERT_EQ(history.size(), kSearchHistoryLength);
  EXPECT_EQ(history.front(), "s24");
  EXPECT_EQ(history.back(), "s5");
  // "S10" matches "s10" regardless of case: the old entry is removed and the new spelling goes to
  // the front, so the size stays the same.
  RememberSearch(&history, "S10");
  EXPECT_EQ(history.size(), kSearchHistoryLength);
  EXPECT_EQ(history[0], "S10");
  EXPECT_EQ(std::count(history.begin(), history.end(), "s10"), 0);

  // Every skipped verse is counted, but only the first message is shown. An empty list gives an
  // empty status.
  EXPECT_EQ(SkippedVersesStatus({}), "");
  EXPECT_EQ(SkippedVersesStatus({"File damaged: a (verse 7)", "File damaged: a (verse 9)"}),
            "2 damaged verse(s) skipped: File damaged: a (verse 7)");
}

}  // namespace
}  // namespace qm
