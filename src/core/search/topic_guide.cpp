/*
 * Runs one topic-guide search over borrowed module lists and returns the whole result as plain
 * data. SearchTopicGuide normalizes the query, decides between a verse look-up and a title
 * look-up, and drives a local Search object that appends result records and tree nodes directly
 * into the returned TTopicGuideResult. ReferenceLookup adds Bible and commentary nodes
 * immediately. Book hits from either look-up are first filed in a title-ordered map and become
 * nodes only in BuildTree, which must therefore run last. Tree nodes point at results by their
 * index in results, and results are only ever appended.
 */
#include "core/search/topic_guide.h"

#include <exception>
#include <map>

#include "core/refs/reference_parser.h"
#include "core/shell/module_registry.h"
#include "core/util/ansi.h"

namespace qm {

namespace {

// Only ASCII letters count, so the bytes of accented ANSI letters act as word boundaries in
// TitleMatchesTopic.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Strips every byte at or below the space character from both ends, control bytes included; the
// unsigned cast stops bytes above 127 from reading as negative and being stripped.
std::string_view Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// Drops every '-', so "Sin-offering" and "Sinoffering" file and match alike; the result can be
// empty, as it is for the query "-".
std::string WithoutHyphens(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    if (c != '-') r.push_back(c);
  }
  return r;
}

// Orders map keys with AnsiCompareText; any two keys it compares as equal share one group.
struct AnsiTextLess {
  bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
};

// Book results filed by entry title without "-", letter case ignored; the
// key keeps the form of the first title filed.
using TitleGroups = std::map<std::string, std::vector<int>, AnsiTextLess>;

// Accumulates one search into the caller's result; it holds references to the sources, the
// callback and the result, so it must not outlive the SearchTopicGuide call that creates it.
class Search {
 public:
  Search(const TTopicGuideSources& sources, const std::function<void(const std::string&)>& status,
         TTopicGuideResult* out)
      : sources_(sources), status_(status), out_(*out) {
    // Book titles are read once here for BuildTree's captions and are indexed like sources.books.
    book_titles_.reserve(sources.books.size());
    for (const TQMDictionaryModule* b : sources.books) book_titles_.push_back(b->GetTitle());
  }

  // Sets the status both in the result and through the callback when one is given; the last call
  // wins, so SearchTopicGuide's final match text is what remains.
  void Status(const std::string& text) {
    out_.status = text;
    if (status_) status_(text);
  }

  // Returns the new record's index, which nodes and groups store; match_count rises with each
  // record, so it always equals results.size().
  int AddResult(TTopicTarget kind, int module, int position) {
    out_.results.push_back(TTopicResult{kind, module, position});
    ++out_.match_count;
    return static_cast<int>(out_.results.size()) - 1;
  }

  // key is the hyphen-free title; entries whose keys compare equal under AnsiTextLess land in one
  // group, in the order they are found.
  void FileBookEntry(int book, int entry, std::string key) {
    const int r = AddResult(TTopicTarget::kBook, book, entry);
    groups_[std::move(key)].push_back(r);
  }

  // Every Bible, commentary and book entry that speaks of verse v.
  void ReferenceLookup(int v, const std::string& caption) {
    // The Bibles root is pushed even when no Bible has text for the verse, so a reference look-up
    // always yields this node; verses below 1 or past a Bible's count are skipped.
    TTopicNode bibles{"BIBLES for " + caption, -1, {}};
    for (size_t i = 0; i < sources_.bibles.size(); ++i) {
      const TQMBibleModule& bible = *sources_.bibles[i];
      if (v < 1 || v > bible.VerseCount()) continue;
      std::string text;
      try {
        text = bible.GetVerseText(v, false, true);
      } catch (const std::exception&) {
        continue;  // a damaged verse record: nothing to offer
      }
      const std::string_view t = Trim(text);
      // An empty text or a lone "-" counts as no text for this Bible.
      if (t.empty() || t == "-") continue;
      const int r = AddResult(TTopicTarget::kBible, static_cast<int>(i), v);
      bibles.children.push_back(TTopicNode{bible.GetBibleTitle(), r, {}});
    }
    out_.nodes.push_back(std::move(bibles));

    // Commentaries and book verse links are keyed by verse position, one less than the verse
    // index: verse index 1 is position 0.
    for (size_t i = 0; i < sources_.commentaries.size(); ++i) {
      const TQMCommentaryModule& c = *sources_.commentaries[i];
      if (!c.HasComment(v - 1)) continue;
      // The commentary root is created on the first hit only and remembered by index, because
      // later push_backs to nodes can move it.
      if (commentary_root_ < 0) {
        out_.nodes.push_back(TTopicNode{"COMMENTARIES on " + caption, -1, {}});
        commentary_root_ = static_cast<int>(out_.nodes.size()) - 1;
      }
      const int r = AddResult(TTopicTarget::kCommentary, static_cast<int>(i), v - 1);
      out_.nodes[static_cast<size_t>(commentary_root_)].children.push_back(TTopicNode{c.GetTitle(), r, {}});
    }

    for (size_t i = 0; i < sources_.books.size(); ++i) {
      const TQMDictionaryModule& book = *sources_.books[i];
      if (!book.HasVerseLinks(v - 1)) continue;
      Status("Searching " + book.GetAbbreviation());
      const std::vector<std::string>& titles = book.Titles();
      // Verse links give entry numbers into the title list; these hits join the same title groups
      // that topic hits use.
      for (uint16_t e : book.GetVerseLinks(v - 1)) {
        if (e >= titles.size()) continue;  // an index entry past the title list
        FileBookEntry(static_cast<int>(i), e, WithoutHyphens(titles[e]));
      }
    }
  }

  // Every book entry whose title holds q as a whole word.
  void TopicLookup(const std::string& q) {
    for (size_t i = 0; i < sources_.books.size(); ++i) {
      const TQMDictionaryModule& book = *sources_.books[i];
      Status("Searching " + book.GetAbbreviation());
      const std::vector<std::string>& titles = book.Titles();
      for (size_t p = 0; p < titles.size(); ++p) {
        // The title keeps its letter case for the group key; only the copy being tested is
        // lower-cased, to match the already lower-case q.
        std::string t = WithoutHyphens(titles[p]);
        if (TitleMatchesTopic(AnsiLowerCase(t), q)) FileBookEntry(static_cast<int>(i), static_cast<int>(p), std::move(t));
      }
    }
  }

  // The title groups as top-level nodes; compare is the lower-case text a
  // group's title must equal to be chosen.
  void BuildTree(const std::string& compare) {
    // Walks the groups in key order, so these nodes follow title order after any Bible and
    // commentary nodes already pushed.
    Status(kTopicGuideBuildingStatus);
    int chosen = -1;
    for (const auto& [key, members] : groups_) {
      TTopicNode node;
      // A title found once becomes a leaf captioned with the entry's own title, hyphens kept, and
      // its book's title.
      if (members.size() == 1) {
        const TTopicResult& r = out_.results[static_cast<size_t>(members[0])];
        const std::string& title = sources_.books[static_cast<size_t>(r.module)]->Titles()[static_cast<size_t>(r.position)];
        node.caption = title + " (" + book_titles_[static_cast<size_t>(r.module)] + ")";
        node.result = members[0];
      } else {
        // A title found several times becomes an upper-case parent with one child per hit, each
        // captioned by its book title.
        node.caption = AnsiUpperCase(key);
        for (int m : members) {
          const TTopicResult& r = out_.results[static_cast<size_t>(m)];
          node.children.push_back(TTopicNode{book_titles_[static_cast<size_t>(r.module)], m, {}});
        }
      }
      out_.nodes.push_back(std::move(node));
      // Only the first group whose lower-cased key equals compare is chosen; compare is the
      // hyphen-free query or reference caption.
      if (chosen < 0 && AnsiLowerCase(key) == compare) chosen = static_cast<int>(out_.nodes.size()) - 1;
    }
    // Selection is set only for a group with children, so a single-entry match is never
    // preselected; the index also counts the earlier Bible and commentary nodes.
    if (chosen >= 0 && !out_.nodes[static_cast<size_t>(chosen)].children.empty()) out_.selected = chosen;
  }

 private:
  const TTopicGuideSources& sources_;
  const std::function<void(const std::string&)>& status_;
  TTopicGuideResult& out_;
  std::vector<std::string> book_titles_;
  TitleGroups groups_;
  int commentary_root_ = -1;
};

}  // namespace

// Copies raw pointers out of the registry's lists in their order, so the registry must outlive the
// sources.
TTopicGuideSources TTopicGuideSources::FromRegistry(const TModuleRegistry& registry) {
  TTopicGuideSources s;
  s.reference_bible = registry.ReferenceBible;
  for (const auto& b : registry.Bibles) s.bibles.push_back(b.get());
  for (const auto& c : registry.Commentaries) s.commentaries.push_back(c.get());
  for (const auto& b : registry.Books) s.books.push_back(b.get());
  return s;
}

TTopicAction TTopicGuideResult::ActionFor(int r) const {
  // at() throws std::out_of_range for an r outside results; every action carries the search's
  // ref_verse, which is 0 after a topic look-up.
  const TTopicResult& res = results.at(static_cast<size_t>(r));
  return TTopicAction{res.kind, res.module, res.position, ref_verse};
}

std::string TopicGuideMatchesStatus(int count) {
  // A count of 1 gives "1 match. Click on an item to load in viewer."; any other count, 0
  // included, takes "matches.".
  return std::to_string(count) + (count == 1 ? " match." : " matches.") + " Click on an item to load in viewer.";
}

// All four kinds of character must appear somewhere in the query: "ge 1:1" qualifies, "john 3 16"
// lacks a separator, and "1:1" lacks a letter and a space.
bool IsReferenceCandidate(std::string_view query) {
  bool letter = false, digit = false, space = false, separator = false;
  for (char c : query) {
    if (IsAsciiLetter(c)) letter = true;
    else if (c >= '0' && c <= '9') digit = true;
    else if (c == ' ') space = true;
    else if (c == ':' || c == '.') separator = true;
  }
  return letter && digit && space && separator;
}

// Tries each occurrence from left to right. For title "israelites of israel" and q "israel", the
// hit at 0 fails because 'i' follows it, so it is blanked to '+'. find then returns 14, whose
// neighbours are a space and the end, so the title matches.
bool TitleMatchesTopic(std::string_view title, std::string_view q) {
  if (q.empty()) return false;
  std::string t(title);
  for (;;) {
    const size_t pos = t.find(q);
    if (pos == std::string::npos) return false;
    const size_t end = pos + q.size();
    const bool before_ok = pos == 0 || !IsAsciiLetter(t[pos - 1]);
    const bool after_ok = end >= t.size() || !IsAsciiLetter(t[end]);
    if (before_ok && after_ok) return true;
    t[pos] = '+';  // look for a later occurrence
  }
}

TTopicGuideResult SearchTopicGuide(std::string_view text, const TTopicGuideSources& sources,
                                   const std::function<void(const std::string&)>& status) {
  TTopicGuideResult out;
  out.edit_text = std::string(text);
  // The query is trimmed and lower-cased first; q then drops hyphens, so a query of only spaces or
  // of "-" is empty.
  const std::string lower = AnsiLowerCase(Trim(text));
  const std::string q = WithoutHyphens(lower);
  // An empty query sets the message without calling the status callback and leaves searched false.
  if (q.empty()) {
    out.status = kTopicGuideEmptyQueryMessage;
    return out;
  }
  out.searched = true;
  Search search(sources, status, &out);
  search.Status(kTopicGuideSearchingStatus);

  bool reference = false;
  std::string compare = q;
  // Without a reference Bible every query is a topic; a candidate that parses to no range also
  // falls back to the topic look-up below.
  if (sources.reference_bible != nullptr && IsReferenceCandidate(q)) {
    // Parsed with its "-" kept: "Ge 1:1-3" must not become "Ge 1:13".
    int stop = 0;
    TVerseRangeList ranges;
    ParseVerseRefs(lower, *sources.reference_bible, stop, ranges);
    if (!ranges.empty()) {
      const TQMBibleModule& ref = *sources.reference_bible;
      // Only the start of the first parsed range is looked up; the caption, rebuilt with the
      // reference Bible's long book title, replaces the edit text.
      const int v = ranges.front().StartVerse;
      int book = 0, chapter = 0, verse = 0;
      ref.GetVerseRef(v, book, chapter, verse);
      const std::string caption =
          ref.GetLongBookTitle(book) + " " + std::to_string(chapter) + ":" + std::to_string(verse);
      out.ref_verse = v;
      out.edit_text = caption;
      // compare lets a book-entry group titled like the reference caption become the selected
      // node.
      compare = AnsiLowerCase(WithoutHyphens(caption));
      reference = true;
      search.ReferenceLookup(v, caption);
    }
  }
  if (!reference) search.TopicLookup(q);

  search.BuildTree(compare);
  search.Status(out.match_count == 0 ? std::string(kTopicGuideNoMatchesStatus)
                                     : TopicGuideMatchesStatus(out.match_count));
  return out;
}

}  // namespace qm
