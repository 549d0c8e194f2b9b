// The Bible word search: a query of words, wildcard words or Strong's numbers
// against one Bible module, limited to a range of verse indexes.
//
// Plain, wildcard and Strong's terms are answered from the module's mapped
// occurrence indexes alone, one bit set per occurrence. Verse text is decoded
// (one verse at a time) only to refine candidates that survived that step:
// footnote exclusion, case-sensitive terms and exact-phrase verification.
//
// Term forms (terms are the runs of non-space characters of the query):
//   "*text*"  every word-list entry that contains text (3+ characters in all)
//   "*text"   text itself, plus every longer entry ending with text
//   "text*"   every entry that begins with text
//   "h430", "G3056"  a Strong's number, in a module with Strong's numbers:
//             Hebrew below 8675, Greek below 5625; other numbers are words
//   anything else: its words (runs of letters, an apostrophe between two
//             letters kept; other characters separate words and are not
//             searched). A word finds itself and its possessive ("lord"
//             also finds "lord's" and "lord’s"); the two apostrophes are
//             the same letter ("LORD's" finds "LORD’s"). A term of several
//             words ("Beer-sheba") finds them next to each other, in order;
//             a term without letters is looked up as it stands.
// Words match whole index words: a plain term never matches part of a longer
// word. Wildcard patterns are lowercased and compared with the word list as
// stored (lowercase).
//
// Repeated terms count once (after lowercasing unless case sensitive). A
// query may hold at most kMaxSearchTerms different terms, of which at most
// kMaxWildcardTerms wildcard terms (each scans the whole word list and may
// select thousands of words); SearchQueryProblem tells why a query is
// refused.
//
// Keys: each candidate word found in the word list, and each Strong's term in
// display form (0x02 or 0x03, "$", four lowercase hex digits), in the order
// found. Used to highlight hits.
//
// Both functions run synchronously. A damaged verse met while refining is
// skipped (it does not match) and reported to the TSkippedVerseLog alive on
// the calling thread, if any; the rest of the search goes on. A long search
// reports its progress to a SearchProgress, which may stop it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/refs/verse_sets.h"

namespace qm {

// Search modes, in the order of the search dialog's radio items.
constexpr int kSearchAllWords = 0;       // "All of the words"
constexpr int kSearchAnyWord = 1;        // "Any of the words"
constexpr int kSearchOnlyOneWord = 2;    // "Only one of the words"
constexpr int kSearchExactPhrase = 3;    // "The exact phrase"

// The most different terms one query may hold, and the most wildcard terms
// among them.
constexpr int kMaxSearchTerms = 100;
constexpr int kMaxWildcardTerms = 10;

// While alive, collects the damaged verses that searches on this thread
// skip: one message per verse (the module's error, naming the file, the
// verse and the reason), in the order met. Logs nest; the innermost one
// collects. Not copyable.
class TSkippedVerseLog {
 public:
  TSkippedVerseLog();
  ~TSkippedVerseLog();
  TSkippedVerseLog(const TSkippedVerseLog&) = delete;
  TSkippedVerseLog& operator=(const TSkippedVerseLog&) = delete;

  const std::vector<std::string>& Messages() const { return messages_; }

  // Called by the search. Repeats of a verse already logged are dropped.
  void Add(int verse_index, const std::string& message);

 private:
  TSkippedVerseLog* outer_;
  std::vector<int> verses_;
  std::vector<std::string> messages_;
};

// Told of a running search's progress; may stop it.
class SearchProgress {
 public:
  virtual ~SearchProgress() = default;
  // done of total units of work (0 <= done <= total, total > 0; total stays
  // the same during one search). Called often: between terms, word-list
  // candidates and decoded verses. Return false to stop the search.
  virtual bool Continue(int64_t done, int64_t total) = 0;
};

enum class SearchOutcome {
  kDone,          // the outputs hold the result
  kCancelled,     // the progress receiver stopped it; outputs are empty
  kTooManyTerms,  // refused before searching (SearchQueryProblem); outputs empty
};

// Why SearchBible refuses query (too many different terms, or too many
// wildcard terms), as a message for the user; empty when it is accepted.
std::string SearchQueryProblem(const std::string& query, bool case_sensitive);

// The whole search. On return *verses holds the matching verse indexes in
// ascending order and *keys the keys that matched.
//   - An empty query leaves both outputs untouched; a query of spaces only
//     gives an empty list and no keys.
//   - Unless case_sensitive, terms are lowercased; with it, a term that has
//     capitals must match them in the verse text (outside footnotes when
//     they are excluded).
//   - include_footnotes false drops verses where a word occurs only inside
//     "{...}" footnotes (modules with footnotes only).
//   - range_start..range_end: verse indexes, inclusive; parts outside
//     1..VerseCount are ignored.
//   - kSearchExactPhrase with more than one word keeps a verse only when
//     the query's words occur in its text as consecutive words, in order
//     (supplied-word brackets removed; punctuation in the text or in the
//     query does not separate or join words; a word also matches its
//     possessive; a wildcard term matches one word of its pattern).
//   - An unknown mode gives no verses.
//   - progress (may be null) is told of the work done and may cancel.
// REQUIRES: verses and keys are not null.
SearchOutcome SearchBible(const TQMBibleModule& module, const std::string& query, int mode,
                          TVerseList* verses, TKeyArray* keys, bool case_sensitive,
                          bool include_footnotes, int range_start, int range_end,
                          SearchProgress* progress = nullptr);

// The verses in range_start..range_end where one term matches, as a set of
// size module.VerseCount(). Appends the keys found to *keys. The term is
// used as given (SearchBible lowercases it first unless case_sensitive).
// REQUIRES: keys is not null.
TKeyLocation FindWordVerses(const TQMBibleModule& module, const std::string& term,
                            bool include_footnotes, int range_start, int range_end,
                            TKeyArray* keys, bool case_sensitive);

}  // namespace qm
