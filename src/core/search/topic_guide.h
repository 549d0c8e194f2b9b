// The topic guide: everything the open modules say about a topic or a verse.
//
// A query is a verse reference when it holds an ASCII letter, a digit, a
// space and a ":" or "." and parses against the reference Bible; it then
// lists every Bible with text for the verse, every commentary with a comment
// on it and every book entry whose verse links name it. Any other query is a
// topic: a word or phrase matched as a whole word (no ASCII letter directly
// before or after it) against the entry titles of every book, "-" ignored.
//
// Book results are grouped by title (without "-", letter case ignored) in
// title order: a title found once is one node "Title (Book title)", a title
// found in several places one upper-case group node with a child per place.
// The group whose title equals the query (or the verse reference) is the
// one to expand and select.
//
// The result is plain data: the tree, the result records it points at and
// the action that opens each of them; the window shows it and carries out
// the actions. Modules are referred to by their index in the source lists,
// which must not change while a result is in use. Searching never throws: a
// damaged verse record is passed over.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"

namespace qm {

class TModuleRegistry;

inline constexpr const char* kTopicGuideEmptyQueryMessage = "Please enter text.";
inline constexpr const char* kTopicGuideSearchingStatus = "Searching...";
inline constexpr const char* kTopicGuideBuildingStatus = "Building result tree...";
inline constexpr const char* kTopicGuideNoMatchesStatus = "No matches found.";
inline constexpr const char* kTopicGuideHelpTopic = "Zuvirudo100";

// The modules searched, in their program order.
struct TTopicGuideSources {
  const TQMBibleModule* reference_bible = nullptr;  // REQUIRED for reference look-ups
  std::vector<const TQMBibleModule*> bibles;
  std::vector<const TQMCommentaryModule*> commentaries;
  std::vector<const TQMDictionaryModule*> books;

  static TTopicGuideSources FromRegistry(const TModuleRegistry& registry);
};

enum class TTopicTarget { kBible, kCommentary, kBook };

// One result: a verse of a Bible (verse index), a comment (verse position =
// verse index - 1) or a book entry (entry number). module indexes the
// source list of its kind.
struct TTopicResult {
  TTopicTarget kind = TTopicTarget::kBook;
  int module = 0;
  int position = 0;
  bool operator==(const TTopicResult&) const = default;
};

// A tree node; group and root nodes have no result (-1).
struct TTopicNode {
  std::string caption;
  int result = -1;  // index into TTopicGuideResult::results
  std::vector<TTopicNode> children;
};

// Opening a result: the book pane shows the book at the entry (with
// ref_verse, the looked-up verse or 0); the Bible pane selects the Bible and
// goes to the verse, selecting its label; the commentary pane shows the
// commentary at the position.
struct TTopicAction {
  TTopicTarget kind = TTopicTarget::kBook;
  int module = 0;
  int position = 0;
  int ref_verse = 0;
  bool operator==(const TTopicAction&) const = default;
};

struct TTopicGuideResult {
  bool searched = false;       // false: the query was empty (message shown)
  std::string edit_text;       // the edit box's text afterwards
  int ref_verse = 0;           // verse index of a reference look-up, else 0
  std::vector<TTopicResult> results;
  std::vector<TTopicNode> nodes;  // top level, in display order
  int selected = -1;           // top-level node to expand and select, -1: none
  int match_count = 0;
  std::string status;          // the window's status text afterwards

  // The action of result r. REQUIRES: 0 <= r < results.size().
  TTopicAction ActionFor(int r) const;
};

// "%d matches. Click on an item to load in viewer." ("1 match." for one).
std::string TopicGuideMatchesStatus(int count);

// True when the (trimmed, lower-cased) query looks like a verse reference.
bool IsReferenceCandidate(std::string_view query);

// Whether q occurs in title as a whole word (both lower-case already).
bool TitleMatchesTopic(std::string_view title, std::string_view q);

// Runs one search. status receives the progress texts ("Searching...",
// "Searching " + book abbreviation, "Building result tree..."); may be
// empty. An empty query gives searched == false and the message text in
// status.
TTopicGuideResult SearchTopicGuide(std::string_view text, const TTopicGuideSources& sources,
                                   const std::function<void(const std::string&)>& status = {});

}  // namespace qm
