// The bookmark model: captions of the Go, Set and Clear commands, setting
// from the dialog and the panes, following and clearing.
#include "core/shell/bookmarks.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/modules/bible_module.h"
#include "core/shell/settings.h"
#include "support/test_support.h"

namespace qm {
namespace {

using testing::BuildStandardBible;
using testing::TempDir;

// Zero-based verse index in the fixture Bible; the first test checks that it resolves to John
// 3:16, so the other tests can rely on it.
constexpr int kJohn3v16 = 26137;  // verse index of John 3:16

// The KJV module is built once for the whole suite and shared through static pointers. Each test
// gets fresh TSettings and a model bound to them, so slots set in one test never reach the next.
class BookmarksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    BibleModuleInfo info;
    info.title = "King James Version";
    info.abbrev = "KJV";
    kjv_ = new TQMBibleModule(BuildStandardBible(dir_->File("kjv.qmb"), info));
  }
  // The module is deleted before the temporary directory that holds its file.
  static void TearDownTestSuite() {
    delete kjv_;
    delete dir_;
  }

  TSettings settings_;
  // Declared after settings_ because members are initialised in declaration order. The model
  // writes into settings_.Bookmarks, which is why a test can plant a slot by assigning to that
  // array directly.
  TBookmarkModel model_{settings_.Bookmarks};
  static TempDir* dir_;
  static TQMBibleModule* kjv_;
};
TempDir* BookmarksTest::dir_ = nullptr;
TQMBibleModule* BookmarksTest::kjv_ = nullptr;

TEST_F(BookmarksTest, FixtureVerseIsJohn3v16) {
  int b, c, v;
  kjv_->GetVerseRef(kJohn3v16, b, c, v);
  // Packs book, chapter and verse so one comparison checks all three: book 43, chapter 3, verse 16
  // gives 43*10000 + 3*100 + 16 = 430316.
  ASSERT_EQ(b * 10000 + c * 100 + v, 430316);
}

TEST_F(BookmarksTest, FreshConfigurationShowsTenUnusedSlots) {
  struct Case {
    int slot;
    const char* go;
    const char* set;
    const char* clear;
    const char* context;
  };
  // Slot 0 is the tenth bookmark: its accelerator marks the 0 of "10" ("1&0"), while slots 1 to 9
  // mark their single digit.
  const Case cases[] = {
      {1, "&1: (Not in use)", "Set Bookmark 1...", "Clear Bookmark &1", "&1, not currently used"},
      {5, "&5: (Not in use)", "Set Bookmark 5...", "Clear Bookmark &5", "&5, not currently used"},
      {9, "&9: (Not in use)", "Set Bookmark 9...", "Clear Bookmark &9", "&9, not currently used"},
      {0, "1&0: (Not in use)", "Set Bookmark 10...", "Clear Bookmark 1&0", "1&0, not currently used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(model_.GoCaption(c.slot), c.go);
    EXPECT_EQ(TBookmarkModel::SetCaption(c.slot), c.set);
    EXPECT_EQ(TBookmarkModel::ClearCaption(c.slot), c.clear);
    EXPECT_EQ(model_.ContextSetCaption(c.slot), c.context);
    // An unused slot is disabled and leads nowhere even though the commentary and book lists are
    // not empty.
    EXPECT_FALSE(model_.GoEnabled(c.slot, {"SME"}, {"Easton"}));
    EXPECT_EQ(model_.Follow(c.slot, {"SME"}, {"Easton"}).kind, TBookmarkTarget::kNone);
  }
}

TEST_F(BookmarksTest, EachKindCaptionsEnablesAndFollows) {
  // One slot of each kind. The passage records "ASV" while its caption is worked out with kjv_.
  // Comment position 0 is shown as Genesis 1:1.
  model_.SetPassage(1, "ASV", *kjv_, kJohn3v16);
  model_.SetComment(2, "SME", *kjv_, 0);
  model_.SetBookEntry(0, "Easton", "Aaron's rod");
  // Follow reports the index of the matching abbreviation in these lists, so SME gives commentary
  // 1 and Easton gives book 0.
  const std::vector<std::string> commentaries = {"MHC", "SME"};
  const std::vector<std::string> books = {"Easton", "Nave"};

  struct Case {
    int slot;
    const char* go;
    const char* context;
    TBookmarkTarget::Kind kind;
  };
  const Case cases[] = {
      {1, "&1: Joh 3:16", "&1: currently \"Joh 3:16\"", TBookmarkTarget::kBibleVerse},
      {2, "&2: SME: Genesis 1:1", "&2: currently \"SME: Genesis 1:1\"", TBookmarkTarget::kComment},
      {0, "1&0: Easton: Aaron's rod", "1&0: currently \"Easton: Aaron's rod\"", TBookmarkTarget::kBookEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(model_.GoCaption(c.slot), c.go);
    EXPECT_EQ(model_.ContextSetCaption(c.slot), c.context);
    EXPECT_TRUE(model_.GoEnabled(c.slot, commentaries, books));
    EXPECT_EQ(model_.Follow(c.slot, commentaries, books).kind, c.kind);
  }
  // The passage stores the Bible it was set in, yet only moves the verse.
  EXPECT_EQ(model_.Slot(1), (TBookmarkSlot{kBookmarkPassage, "ASV", kJohn3v16, "Joh 3:16"}));
  // A passage needs neither list, so following it with empty lists still yields the stored verse
  // index.
  EXPECT_EQ(model_.Follow(1, {}, {}).verse_index, kJohn3v16);
  const TBookmarkTarget comment = model_.Follow(2, commentaries, books);
  EXPECT_EQ(comment.commentary, 1);
  EXPECT_EQ(comment.verse_position, 0);
  const TBookmarkTarget entry = model_.Follow(0, commentaries, books);
  EXPECT_EQ(entry.book, 0);
  EXPECT_EQ(entry.entry_title, "Aaron's rod");

  // A comment or entry needs its module under exactly that abbreviation.
  for (const auto& [c, b] : {std::pair<std::vector<std::string>, std::vector<std::string>>{{"sme"}, {"easton"}},
                             {{}, {}}}) {
    // Lowercase "sme"/"easton" fail just as empty lists do. The passage in slot 1 stays enabled in
    // both cases.
    EXPECT_FALSE(model_.GoEnabled(2, c, b));
    EXPECT_FALSE(model_.GoEnabled(0, c, b));
    EXPECT_EQ(model_.Follow(2, c, b).kind, TBookmarkTarget::kNone);
    EXPECT_EQ(model_.Follow(0, c, b).kind, TBookmarkTarget::kNone);
    EXPECT_TRUE(model_.GoEnabled(1, c, b));
  }
}

TEST_F(BookmarksTest, TextsAreCutToTheirFieldsAndSurviveTheStore) {
  // The abbreviation is cut to its first 15 characters ("AVeryLongAbbrev") and the 90-character
  // title to 70. The encode/decode round trip then has to return exactly the cut slot.
  model_.SetBookEntry(4, "AVeryLongAbbreviation", std::string(90, 'x'));
  EXPECT_EQ(model_.Slot(4).Abbreviation, "AVeryLongAbbrev");
  EXPECT_EQ(model_.Slot(4).Caption, std::string(70, 'x'));
  EXPECT_EQ(DecodeBookmarkSlot(EncodeBookmarkSlot(model_.Slot(4))), model_.Slot(4));
}

TEST_F(BookmarksTest, StoredPositionsOutsideTheBibleLeadNowhere) {
  struct Case {
    TBookmarkSlot slot;
    TBookmarkTarget::Kind kind;
  };
  // The border cases: passage positions 1 to 31102 are followed and 0 and 31103 are not; comment
  // positions 0 to 31101 are followed and -1 and 31102 are not. So 31102 is the last passage (Re
  // 22:21) but already outside the comment range.
  const Case cases[] = {
      {{kBookmarkPassage, "KJV", 0, "?"}, TBookmarkTarget::kNone},
      {{kBookmarkPassage, "KJV", 31103, "?"}, TBookmarkTarget::kNone},
      {{kBookmarkPassage, "KJV", 31102, "Re 22:21"}, TBookmarkTarget::kBibleVerse},
      {{kBookmarkComment, "SME", -1, "?"}, TBookmarkTarget::kNone},
      {{kBookmarkComment, "SME", 31102, "?"}, TBookmarkTarget::kNone},
      {{kBookmarkComment, "SME", 31101, "Revelation 22:21"}, TBookmarkTarget::kComment},
  };
  for (const Case& c : cases) {
    // Assigning the slot directly bypasses the setters, as happens when a slot comes from stored
    // settings, so Follow must check the position itself.
    settings_.Bookmarks[7] = c.slot;
    EXPECT_EQ(model_.Follow(7, {"SME"}, {}).kind, c.kind) << c.slot.Position;
  }
}

TEST_F(BookmarksTest, ClearAndClearAll) {
  model_.SetPassage(3, "KJV", *kjv_, 1);
  model_.SetBookEntry(0, "Easton", "Abba");
  // Clear resets only slot 3 to a default slot, so slot 0 keeps its entry until ClearAll.
  model_.Clear(3);
  EXPECT_EQ(model_.Slot(3), TBookmarkSlot{});
  EXPECT_TRUE(model_.Slot(0).InUse());
  model_.ClearAll();
  for (const TBookmarkSlot& s : settings_.Bookmarks) EXPECT_EQ(s, TBookmarkSlot{});
  EXPECT_EQ(TBookmarkModel::ClearAllCaption(), "Clear &All Bookmarks");
}

TEST_F(BookmarksTest, DialogOffersWhatThePanesShow) {
  TBookmarkPlaces places;
  places.bible_verse = kJohn3v16;
  places.bible_abbrev = "KJVSL";

  struct Case {
    const char* what;
    bool has_commentary, has_book, has_entry;
    TBookmarkPlaces::Focus focus;
    const char* item1;
    const char* item2;
    int selected;
  };
  // Item 0 is always the current Bible verse. Item 1 is the commentary place or a placeholder.
  // Item 2 says "no dictionaries loaded" without a book and "no dictionary entry selected" with a
  // book but no entry. The preselected item follows the focused pane: Bible 0, commentary 1, book
  // 2.
  const Case cases[] = {
      {"nothing loaded", false, false, false, TBookmarkPlaces::kBookFocus, "(no commentaries loaded)",
       "(no dictionaries loaded)", 2},
      {"book without entry", true, true, false, TBookmarkPlaces::kCommentaryFocus, "SME: Genesis 1:2",
       "(no dictionary entry selected)", 1},
      {"all panes", true, true, true, TBookmarkPlaces::kBibleFocus, "SME: Genesis 1:2", "Easton: Abba", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    places.has_commentary = c.has_commentary;
    places.commentary_abbrev = "SME";
    // Commentary position 1 is zero-based, so it appears as Genesis 1:2.
    places.commentary_position = 1;
    places.has_book = c.has_book;
    places.has_entry = c.has_entry;
    places.book_abbrev = "Easton";
    places.entry_title = "Abba";
    places.focus = c.focus;
    const TBookmarkDialog d = model_.PrepareDialog(0, places, *kjv_);
    EXPECT_EQ(d.set_no, "Set Bookmark #10");
    EXPECT_EQ(d.currently, "Currently not in use.");
    EXPECT_EQ(d.items[0], "Joh 3:16");
    EXPECT_EQ(d.items[1], c.item1);
    EXPECT_EQ(d.items[2], c.item2);
    EXPECT_EQ(d.selected, c.selected);
    // Choosing an item whose pane has nothing leaves the slot as it was.
    EXPECT_EQ(model_.ApplyDialog(0, 1, places, *kjv_), c.has_commentary);
    EXPECT_EQ(model_.ApplyDialog(0, 2, places, *kjv_), c.has_entry);
    // Cleared so the next case again sees "Currently not in use."
    model_.Clear(0);
  }

  // The passage is stored under places.bible_abbrev ("KJVSL") even though its caption comes from
  // kjv_.
  ASSERT_TRUE(model_.ApplyDialog(6, 0, places, *kjv_));
  EXPECT_EQ(model_.Slot(6), (TBookmarkSlot{kBookmarkPassage, "KJVSL", kJohn3v16, "Joh 3:16"}));
  EXPECT_EQ(model_.PrepareDialog(6, places, *kjv_).currently, "Currently Joh 3:16");
  ASSERT_TRUE(model_.ApplyDialog(6, 1, places, *kjv_));
  EXPECT_EQ(model_.Slot(6), (TBookmarkSlot{kBookmarkComment, "SME", 1, "Genesis 1:2"}));
  EXPECT_EQ(model_.PrepareDialog(6, places, *kjv_).currently, "Currently SME: Genesis 1:2");
  ASSERT_TRUE(model_.ApplyDialog(6, 2, places, *kjv_));
  // A book entry stores -1 as its position; item 3 lies outside the three items and is refused.
  EXPECT_EQ(model_.Slot(6), (TBookmarkSlot{kBookmarkBookEntry, "Easton", -1, "Abba"}));
  EXPECT_FALSE(model_.ApplyDialog(6, 3, places, *kjv_));
}

}  // namespace
}  // namespace qm
