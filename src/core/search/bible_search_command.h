// The Bible search command: from the search dialog's values to the verse
// list pane, with the exact messages, the status texts and the search
// history.
//
// TBibleSearchCommand checks the typed text (leading blanks dropped; an
// empty one is reported with kNoSearchWordsMessage), refuses a query that
// SearchQueryProblem names, runs SearchBible under the host's progress
// window, reports a search that stopped at a damaged part of the module
// and an empty result, and hands a result to the verse list pane with the
// description "<abbreviation> search: <text>". A search that keeps
// footnotes turns on the verse list pane's footnotes. The text then heads
// the search history (RememberSearch). Every message box offers the
// Bible search's help topic.
//
// Everything the command needs from windows is reached through
// TBibleSearchHost, which the desktop program implements and tests script.
// The settings and the host must outlive the command. Not copyable.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/refs/verse_sets.h"
#include "core/search/bible_search.h"
#include "core/shell/settings.h"

namespace qm {

inline constexpr const char* kBibleSearchHelpTopic = "Zuvirudo90";
inline constexpr const char* kNoVersesFoundMessage =
    "No verses found matching search parameters.\nIf you are having difficulty performing a search,\n"
    "please click help for search instructions.";
inline constexpr const char* kSearchingStatus = "Searching...";

// "The search stopped at a damaged part of <abbreviation>: <reason>".
std::string SearchStoppedMessage(const std::string& abbreviation, const std::string& reason);

// "<n> damaged verse(s) skipped: <first message>", or "" when none was.
std::string SkippedVersesStatus(const std::vector<std::string>& messages);

// Puts text at the head of the history: an earlier entry equal to it
// (ignoring letter case) goes, and the history keeps at most
// kSearchHistoryLength entries.
void RememberSearch(std::vector<std::string>* history, const std::string& text);

// The search dialog's values when it closed with OK.
struct TBibleSearchRequest {
  std::string typed;                     // as typed, leading blanks included
  const TQMBibleModule* bible = nullptr;  // null: no Bible to search
  int mode = kSearchAllWords;
  bool case_sensitive = false;
  bool include_footnotes = true;
  int range_first = 1;
  int range_last = kVerseCountStandard;
};

class TBibleSearchHost {
 public:
  virtual ~TBibleSearchHost() = default;

  // Message boxes: with OK and a Help button for help_topic; an error box.
  virtual void ShowInformation(const std::string& text, const char* help_topic) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // The status bar's text, painted at once ("" clears it).
  virtual void SetStatus(const std::string& text) = 0;
  // Runs search while a progress window (with a Cancel button that makes
  // the progress receiver stop the search) is shown, and returns its result.
  virtual SearchOutcome RunWithProgress(const std::function<SearchOutcome(SearchProgress*)>& search) = 0;
  // The verse list pane shows the result of a search in bible.
  virtual void ShowSearchResult(const TQMBibleModule& bible, const TVerseList& verses, const TKeyArray& keys,
                                const std::string& description, bool case_sensitive) = 0;
};

class TBibleSearchCommand {
 public:
  TBibleSearchCommand(TSettings& settings, TBibleSearchHost& host) : settings_(settings), host_(host) {}
  TBibleSearchCommand(const TBibleSearchCommand&) = delete;
  TBibleSearchCommand& operator=(const TBibleSearchCommand&) = delete;

  // One search with the dialog's values. True when the dialog is done (a
  // result was shown, or there is no Bible to search); false when it comes
  // back with its contents kept (nothing typed, a refused query, a damaged
  // module, a cancelled search, no verse found).
  bool Run(const TBibleSearchRequest& request);

 private:
  TSettings& settings_;
  TBibleSearchHost& host_;
};

}  // namespace qm
