// The topic guide over a small library: verse look-ups (Bibles, comments,
// book entries linking to the verse), topic look-ups over entry titles, the
// grouping of titles, the node to select, and the actions of the results.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/modules/bible_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/search/topic_guide.h"
#include "core/util/base205.h"
#include "support/test_support.h"

namespace qm {
namespace {

namespace t = qm::testing;

// Builds one shared library of three Bibles, two commentaries and two books in a temporary folder
// and hands its modules to SearchTopicGuide through Sources. Each test searches one query and
// compares the result tree, flattened by Dump into text, together with the status text, the
// progress messages and the actions of chosen results. The verse constants are module positions: a
// Bible result for John 3:17 reads position 26138, one past kJohn3v16.
constexpr int kGen1v1 = 1, kGen1v2 = 2, kJohn3v16 = 26137;

// Wraps the base-205 verse index between the two marker bytes, which is the form book entries use
// to link to a verse; Creation, Genesis 1:1 and Sin carry it, so a lookup of Genesis 1:1 finds
// them.
std::string Link(int verse) { return "\x05" + IntToBase205(static_cast<uint32_t>(verse)) + "\x08"; }

class Library {
 public:
  // A function-local static, so the module files are written once, on first use, and every test
  // shares them; no test may change the modules.
  static Library& Get() {
    static Library l;
    return l;
  }
  // The first Bible is the reference one. Result module numbers follow the order of these vectors:
  // King James is 0, Partial Bible 1, Web Bible 2, which is why Web Bible prints as "->bible:2:1".
  TTopicGuideSources Sources() const {
    TTopicGuideSources s;
    s.reference_bible = bibles_[0].get();
    for (const auto& b : bibles_) s.bibles.push_back(b.get());
    for (const auto& c : commentaries_) s.commentaries.push_back(c.get());
    for (const auto& b : books_) s.books.push_back(b.get());
    return s;
  }

 private:
  Library() {
    t::BuildStandardBible(dir_.File("kjv.qmb"), BibleModuleInfo{"King James", "KJV", ""});
    // Without Genesis 1:1.
    t::BuildStandardBible(dir_.File("nt.qmb"), BibleModuleInfo{"Partial Bible", "PRT", ""},
                          [](int index, int b, int c, int v) -> std::optional<std::string> {
                            // Leaving out only Genesis 1:1 is why that lookup lists two Bibles
                            // while John 3:17 lists all three.
                            if (index == kGen1v1) return std::nullopt;
                            return t::DefaultVerseText(index, b, c, v);
                          });
    t::BuildStandardBible(dir_.File("web.qmb"), BibleModuleInfo{"Web Bible", "WEB", ""});
    for (const char* f : {"kjv.qmb", "nt.qmb", "web.qmb"}) {
      bibles_.push_back(std::make_unique<TQMBibleModule>(dir_.File(f)));
    }

    CommentaryModuleBuilder c1(CommentaryModuleInfo{"First Commentary", "C1"}, bibles_[0].get());
    // Positions here are one less than the verse index: this comment sits on Genesis 1:2, so the
    // first commentary is missing from the Genesis 1:1 results.
    c1.SetComment(kGen1v2 - 1, "Not on 1:1.");
    c1.WriteFile(dir_.File("c1.qmc"));
    CommentaryModuleBuilder c2(CommentaryModuleInfo{"Second Commentary", "C2"}, bibles_[0].get());
    // Position kGen1v1 - 1 = 0 gives the "->cmt:1:0" result.
    c2.SetComment(kGen1v1 - 1, "On the beginning.");
    c2.WriteFile(dir_.File("c2.qmc"));
    commentaries_.push_back(std::make_unique<TQMCommentaryModule>(dir_.File("c1.qmc")));
    commentaries_.push_back(std::make_unique<TQMCommentaryModule>(dir_.File("c2.qmc")));

    // Entries are numbered in the order they are added, Beloved 0 to Sin 7; the expected trees use
    // these numbers, for example Love at "book:0:5".
    BookModuleBuilder a(BookModuleInfo{"Book of Topics", "BKA"});
    a.AddEntry("Beloved", "");
    a.AddEntry("Brotherly Love", "");
    a.AddEntry("Creation", "See " + Link(kGen1v1) + ".");
    a.AddEntry("Genesis 1:1", Link(kGen1v1));
    a.AddEntry("Light-Bearer", "");
    a.AddEntry("Love", "");
    a.AddEntry("Lovely", "");
    a.AddEntry("Sin", "On " + Link(kJohn3v16) + " and " + Link(kGen1v1) + ".");
    a.WriteFile(dir_.File("a.qmk"));
    // The titles differ from the first book only in case or hyphen, so grouping puts CREATION,
    // LightBearer and love under the same groups as their first-book twins.
    BookModuleBuilder b(BookModuleInfo{"Second Book", "BKB"});
    b.AddEntry("CREATION", "" + Link(kGen1v1));
    b.AddEntry("Genesis 1:1", Link(kGen1v1));
    b.AddEntry("LightBearer", "");
    b.AddEntry("love", "");
    b.WriteFile(dir_.File("b.qmk"));
    books_.push_back(std::make_unique<TQMDictionaryModule>(dir_.File("a.qmk")));
    books_.push_back(std::make_unique<TQMDictionaryModule>(dir_.File("b.qmk")));
  }

  // Declared first, so it is destroyed last, after every module opened from its files.
  t::TempDir dir_;
  std::vector<std::unique_ptr<TQMBibleModule>> bibles_;
  TQMCommentaryModuleArray commentaries_;
  TQMDictionaryModuleArray books_;
};

// The tree as text: one line per node, children indented, "*" on the node to
// select, "->kind:module:position" on nodes with a result.
std::string Dump(const TTopicGuideResult& r) {
  std::string out;
  auto node = [&](const TTopicNode& n, const std::string& indent, bool selected) {
    out += indent + n.caption;
    if (selected) out += " *";
    // A negative result marks a node without a target, such as a group heading.
    if (n.result >= 0) {
      const TTopicResult& res = r.results[static_cast<size_t>(n.result)];
      // Any kind other than Bible or book prints as "cmt".
      const char* kind = res.kind == TTopicTarget::kBible ? "bible" : res.kind == TTopicTarget::kBook ? "book" : "cmt";
      out += " ->" + std::string(kind) + ":" + std::to_string(res.module) + ":" + std::to_string(res.position);
    }
    out += "\n";
  };
  for (size_t i = 0; i < r.nodes.size(); ++i) {
    // Only two levels are printed, and only top-level nodes can be marked selected.
    node(r.nodes[i], "", static_cast<int>(i) == r.selected);
    for (const TTopicNode& c : r.nodes[i].children) node(c, "  ", false);
  }
  return out;
}

class TopicGuideTest : public ::testing::Test {
 protected:
  TTopicGuideSources sources = Library::Get().Sources();
  std::vector<std::string> statuses;
  TTopicGuideResult Search(const std::string& text) {
    // Cleared on each call, so the progress messages compared belong to this search alone.
    statuses.clear();
    return SearchTopicGuide(text, sources, [this](const std::string& s) { statuses.push_back(s); });
  }
};

TEST_F(TopicGuideTest, VerseLookup) {
  // The spaces and the abbreviation are dropped, as edit_text shows.
  const TTopicGuideResult r = Search("  Ge 1:1 ");
  ASSERT_TRUE(r.searched);
  EXPECT_EQ(r.edit_text, "Genesis 1:1");
  EXPECT_EQ(r.ref_verse, kGen1v1);
  EXPECT_EQ(Dump(r),
            "BIBLES for Genesis 1:1\n"
            "  King James ->bible:0:1\n"
            "  Web Bible ->bible:2:1\n"
            "COMMENTARIES on Genesis 1:1\n"
            "  Second Commentary ->cmt:1:0\n"
            "CREATION\n"
            "  Book of Topics ->book:0:2\n"
            "  Second Book ->book:1:0\n"
            "GENESIS 1:1 *\n"  // the group titled like the verse
            "  Book of Topics ->book:0:3\n"
            "  Second Book ->book:1:1\n"
            "Sin (Book of Topics) ->book:0:7\n");
  // 2 Bibles + 1 commentary + 2 Creation + 2 Genesis 1:1 + 1 Sin = 8.
  EXPECT_EQ(r.match_count, 8);
  EXPECT_EQ(r.status, "8 matches. Click on an item to load in viewer.");
  // One "Searching" message per book, none for the Bibles or commentaries.
  EXPECT_EQ(statuses, (std::vector<std::string>{"Searching...", "Searching BKA", "Searching BKB",
                                                "Building result tree...", r.status}));
  // Opening results: the looked-up verse goes with every action.
  EXPECT_EQ(r.ActionFor(2), (TTopicAction{TTopicTarget::kCommentary, 1, 0, kGen1v1}));
  // The number passed in is not the tree line: 5 gives Sin (book 0, entry 7), which the tree
  // prints last.
  EXPECT_EQ(r.ActionFor(5), (TTopicAction{TTopicTarget::kBook, 0, 7, kGen1v1}));
}

TEST_F(TopicGuideTest, VerseWithoutCommentsOrLinks) {
  // A "." works like ":" and the result is written back with a colon; no commentary or link covers
  // this verse, so only the Bible group appears.
  const TTopicGuideResult r = Search("john 3.17");
  EXPECT_EQ(r.edit_text, "John 3:17");
  EXPECT_EQ(Dump(r),
            "BIBLES for John 3:17\n"
            "  King James ->bible:0:26138\n"
            "  Partial Bible ->bible:1:26138\n"
            "  Web Bible ->bible:2:26138\n");
}

TEST_F(TopicGuideTest, RangeLooksUpItsFirstVerse) {
  // The "-" of a range must not join the numbers ("1:1-3" is not "1:13").
  EXPECT_EQ(Search("Ge 1:1-3").ref_verse, kGen1v1);
}

TEST_F(TopicGuideTest, TopicLookup) {
  const TTopicGuideResult r = Search("Love");
  EXPECT_EQ(r.edit_text, "Love");
  EXPECT_EQ(r.ref_verse, 0);
  // Beloved and Lovely are absent because matches must be whole words. A single match shows its
  // module in parentheses, while a group of two is written in capitals and selected.
  EXPECT_EQ(Dump(r),
            "Brotherly Love (Book of Topics) ->book:0:1\n"
            "LOVE *\n"
            "  Book of Topics ->book:0:5\n"
            "  Second Book ->book:1:3\n");
  EXPECT_EQ(r.status, "3 matches. Click on an item to load in viewer.");
  EXPECT_EQ(TopicGuideMatchesStatus(1), "1 match. Click on an item to load in viewer.");
  // A topic lookup carries verse 0 in its action.
  EXPECT_EQ(r.ActionFor(0), (TTopicAction{TTopicTarget::kBook, 0, 1, 0}));
}

TEST_F(TopicGuideTest, TopicCases) {
  struct {
    const char* query;
    std::string tree;
  } cases[] = {
      {"Ge 1", ""},  // no ":" or ".": a topic, and no title holds it
      {"light-bearer",
       "LIGHTBEARER *\n"
       "  Book of Topics ->book:0:4\n"
       "  Second Book ->book:1:2\n"},  // "-" ignored in query and titles
      {"bearer", ""},                  // "LightBearer" holds it only inside a word
      {"creation",
       "CREATION *\n"
       "  Book of Topics ->book:0:2\n"
       "  Second Book ->book:1:0\n"},
      {"sin", "Sin (Book of Topics) ->book:0:7\n"},  // one result: not selected
  };
  for (const auto& c : cases) {
    const TTopicGuideResult r = Search(c.query);
    EXPECT_TRUE(r.searched) << c.query;
    EXPECT_EQ(Dump(r), c.tree) << c.query;
    if (c.tree.empty()) {
      EXPECT_EQ(r.status, "No matches found.") << c.query;
    }
  }
}

TEST_F(TopicGuideTest, EmptyQuery) {
  // " -- " counts as empty because "-" is ignored, and no progress message is sent.
  for (const char* q : {"", "   ", " -- "}) {
    const TTopicGuideResult r = Search(q);
    EXPECT_FALSE(r.searched) << q;
    EXPECT_EQ(r.status, "Please enter text.") << q;
    EXPECT_TRUE(statuses.empty()) << q;
  }
}

TEST(TopicGuideWords, WholeWordMatch) {
  struct {
    const char* title;
    const char* q;
    bool match;
  } cases[] = {
      {"love", "love", true},         {"brotherly love", "love", true}, {"lovely", "love", false},
      {"beloved", "love", false},     {"love, the", "love", true},      {"lovelove love", "love", true},
      {"love's", "love", true},       {"1 love2", "love", true},        {"", "love", false},
      {"grace and love", "and love", true},
  };
  // "love's" and "1 love2" match, so the apostrophe and digits end a word here, while letters
  // joined to it, as in "lovely", do not.
  for (const auto& c : cases) EXPECT_EQ(TitleMatchesTopic(c.title, c.q), c.match) << c.title << " / " << c.q;
}

TEST(TopicGuideWords, ReferenceCandidates) {
  EXPECT_TRUE(IsReferenceCandidate("ge 1:1"));
  EXPECT_TRUE(IsReferenceCandidate("john 3.16"));
  EXPECT_FALSE(IsReferenceCandidate("ge 1"));
  EXPECT_FALSE(IsReferenceCandidate("ge1:1"));
  // Per these cases, a reference needs a space after a lettered book name and a ":" or "." between
  // the numbers.
  EXPECT_FALSE(IsReferenceCandidate("1 1:1"));
}

}  // namespace
}  // namespace qm
