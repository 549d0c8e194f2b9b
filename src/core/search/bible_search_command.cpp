/*
 * Turns the search dialog's values into one Bible search. Leading spaces are dropped, and empty or
 * refused queries are reported. SearchBible runs under the host's progress window while a
 * TSkippedVerseLog gathers damaged verses. A thrown error, an empty result or a shown result then
 * ends the run, and a shown result's text joins the history.
 */
#include "core/search/bible_search_command.h"

#include <algorithm>
#include <exception>

#include "core/search/text_search.h"
#include "core/util/ansi.h"

namespace qm {

std::string SearchStoppedMessage(const std::string& abbreviation, const std::string& reason) {
  return "The search stopped at a damaged part of " + abbreviation + ": " + reason;
}

std::string SkippedVersesStatus(const std::vector<std::string>& messages) {
  if (messages.empty()) return {};
  // Only the first message is quoted: three skipped verses give "3 damaged verse(s) skipped: "
  // followed by the first message.
  return std::to_string(messages.size()) + " damaged verse(s) skipped: " + messages.front();
}

void RememberSearch(std::vector<std::string>* history, const std::string& text) {
  // Every case-insensitive duplicate goes before the insert: {"Love", "faith"} plus "love" becomes
  // {"love", "faith"}.
  history->erase(std::remove_if(history->begin(), history->end(),
                                [&](const std::string& h) { return AnsiSameText(h, text); }),
                 history->end());
  history->insert(history->begin(), text);
  if (history->size() > kSearchHistoryLength) history->resize(kSearchHistoryLength);
}

bool TBibleSearchCommand::Run(const TBibleSearchRequest& request) {
  const size_t first = request.typed.find_first_not_of(' ');
  // A text of spaces only gives npos and so an empty text.
  const std::string text = first == std::string::npos ? std::string() : request.typed.substr(first);
  if (text.empty()) {
    host_.ShowInformation(kNoSearchWordsMessage, kBibleSearchHelpTopic);
    return false;
  }
  // No Bible counts as done: the dialog closes without a search.
  if (request.bible == nullptr) return true;
  const TQMBibleModule& bible = *request.bible;
  const std::string problem = SearchQueryProblem(text, request.case_sensitive);
  if (!problem.empty()) {
    host_.ShowInformation(problem, kBibleSearchHelpTopic);
    return false;
  }
  host_.SetStatus(kSearchingStatus);
  TVerseList verses;
  TKeyArray keys;
  // It is created before the search so that it is alive while SearchBible reports skipped verses.
  TSkippedVerseLog skipped;  // damaged verses the search passed over
  SearchOutcome outcome = SearchOutcome::kDone;
  try {
    outcome = host_.RunWithProgress([&](SearchProgress* progress) {
      return SearchBible(bible, text, request.mode, &verses, &keys, request.case_sensitive, request.include_footnotes,
                         request.range_first, request.range_last, progress);
    });
  } catch (const std::exception& e) {
    // This clears the "Searching..." status before the error box.
    host_.SetStatus("");
    host_.ShowError(SearchStoppedMessage(bible.GetBibleAbbrev(), e.what()));
    return false;
  }
  // A damaged verse does not stop the search; the status bar says which
  // were passed over.
  host_.SetStatus(SkippedVersesStatus(skipped.Messages()));
  // A cancelled search goes back to the dialog, its contents kept.
  if (outcome != SearchOutcome::kDone) return false;
  if (verses.empty()) {
    host_.ShowInformation(kNoVersesFoundMessage, kBibleSearchHelpTopic);
    return false;
  }
  // Footnotes are turned on so that matches inside footnotes can be seen.
  if (request.include_footnotes) settings_.VerseListView.ShowFootnotes = true;
  host_.ShowSearchResult(bible, verses, keys, bible.GetBibleAbbrev() + " search: " + text, request.case_sensitive);
  // Only a search whose result was shown is remembered.
  RememberSearch(&settings_.SearchKeyHistory, text);
  return true;
}

}  // namespace qm
