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
//   anything else: the term as one word of the word list.
// Words match whole index words: a plain term never matches part of a longer
// word. Wildcard patterns are lowercased and compared with the word list as
// stored (lowercase).
//
// Keys: each candidate word found in the word list, and each Strong's term in
// display form (0x02 or 0x03, "$", four lowercase hex digits), in the order
// found. Used to highlight hits.
//
// Both functions run synchronously. A damaged verse met while refining is
// skipped (it does not match) and reported to the TSkippedVerseLog alive on
// the calling thread, if any; the rest of the search goes on.
#pragma once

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
//   - kSearchExactPhrase with more than one term keeps a verse only when the
//     terms, joined by single spaces, occur in its text (supplied-word
//     brackets removed) with no letter directly before or after.
//   - An unknown mode gives no verses.
// REQUIRES: verses and keys are not null.
void SearchBible(const TQMBibleModule& module, const std::string& query, int mode,
                 TVerseList* verses, TKeyArray* keys, bool case_sensitive,
                 bool include_footnotes, int range_start, int range_end);

// The verses in range_start..range_end where one term matches, as a set of
// size module.VerseCount(). Appends the keys found to *keys. The term is
// used as given (SearchBible lowercases it first unless case_sensitive).
// REQUIRES: keys is not null.
TKeyLocation FindWordVerses(const TQMBibleModule& module, const std::string& term,
                            bool include_footnotes, int range_start, int range_end,
                            TKeyArray* keys, bool case_sensitive);

}  // namespace qm
