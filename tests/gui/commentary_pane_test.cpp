// The commentary pane over the fixture folder: comments and their header
// link, history, the links of a comment (click and hover), the right-click
// menu, the combo box, its commands and the devotionals.
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include "core/shell/devotions.h"
#include "gui/dialogs/devotional_dialog.h"
#include "gui/html/html_view.h"
#include "resource_panes_fixture.h"

namespace qm::gui {
namespace {

using testing::FakeHost;
using testing::PanesTest;
using testing::ResourceFolder;
using TAnswer = TUserPrompts::TAnswer;

// Fixture that starts the program's panes on the fixture folder and keeps the commentary pane for
// each test.
class CommentaryPaneTest : public PanesTest {
 protected:
  // The base SetUp must run before Start(), and pane_ can only be read after Start() has built
  // panes_. Until then pane_ stays null.
  void SetUp() override {
    PanesTest::SetUp();
    Start();
    pane_ = panes_->commentaries;
  }
  // Plain text of the commentary view. The tests search it with find, so the expected text only
  // has to appear somewhere in it.
  std::string Plain() const { return pane_->Frame()->View()->PlainText(); }
  // Maps a commentary abbreviation to its tab index, which ShowComment takes as its first
  // argument.
  int Tab(const char* abbrev) const { return panes_->CommentaryTab(abbrev); }

  // Points into panes_ and is set again by each SetUp. A later Start() builds new panes, so after
  // that the tests read panes_->commentaries instead.
  TFrameCommentView* pane_ = nullptr;
};

// Only MYC, the writable commentary, gets the edit header. The read-only CMT shows its text
// without it, whether or not the verse has a comment.
TEST_F(CommentaryPaneTest, ShowsCommentsWithTheEditHeaderOnlyWhereItCanBeWritten) {
  // Positions are zero-based, one below the fixture's verse constants: John 3:16 is kJohn3v16 - 1.
  struct Case {
    const char* abbrev;
    int position;
    const char* text;
    bool header;
  } cases[] = {
      {"CMT", ResourceFolder::kJohn3v16 - 1, "God's love. See Romans 5:8; John 3:17 and the web.", false},
      {"CMT", ResourceFolder::kJohn3v17 - 1, "No CMT text on this verse.", false},  // read-only
      {"MYC", ResourceFolder::kJohn3v16 - 1, "No MYC text on this verse.", true},
  };
  for (const Case& c : cases) {
    pane_->ShowComment(Tab(c.abbrev), c.position, false);
    EXPECT_EQ(pane_->CommentVerse(), c.position);
    EXPECT_NE(Plain().find(c.text), std::string::npos) << c.abbrev << " " << Plain();
    EXPECT_EQ(Plain().find("Edit this comment") != std::string::npos, c.header) << c.abbrev;
    // The header is checked twice, as visible text and as the editc:<position> link in the page
    // source, so a header without its link fails too.
    EXPECT_EQ(pane_->Frame()->Page().find("editc:" + std::to_string(c.position)) != std::string::npos, c.header);
  }
  // The title is the reference; the combo box selects it when commented.
  pane_->ShowComment(Tab("CMT"), ResourceFolder::kJohn3v16 - 1, false);
  // rfind from position 0 is a starts-with test: the page must begin with the reference.
  EXPECT_EQ(Plain().rfind("John 3:16", 0), 0u);
  EXPECT_EQ(pane_->ComboBox()->currentText(), QStringLiteral("John 3:16"));
  EXPECT_EQ(pane_->ComboBox()->count(), 3);
  // Another tab keeps the verse.
  pane_->Tabs()->setCurrentIndex(Tab("MYC"));
  EXPECT_EQ(pane_->CommentVerse(), ResourceFolder::kJohn3v16 - 1);
  EXPECT_NE(Plain().find("No MYC text on this verse."), std::string::npos);
  // MYC's combo box is empty on this verse, while CMT listed three commented verses.
  EXPECT_EQ(pane_->ComboBox()->count(), 0);
}

TEST_F(CommentaryPaneTest, HistoryRecordsCommentedVersesOnceAndAtMostFifteen) {
  const int cmt = Tab("CMT");
  const int gen = ResourceFolder::kGen1v1 - 1, john = ResourceFolder::kJohn3v16 - 1;
  // From a verse without comment nothing is recorded.
  pane_->ShowComment(cmt, 5, false);
  pane_->ShowComment(cmt, gen, false);
  EXPECT_TRUE(pane_->BackList().empty());
  // The same verse twice is one item.
  pane_->ShowComment(cmt, john, false);
  pane_->ShowComment(cmt, john, false);
  pane_->ShowComment(cmt, gen, false);
  // Only moves away from a commented verse are recorded, and a repeat of the current verse adds
  // nothing. The newest entry comes first: john at 0, gen at 1.
  ASSERT_EQ(pane_->BackList().size(), 2u);
  EXPECT_EQ(pane_->BackList()[0].position, john);
  EXPECT_EQ(pane_->BackList()[1].position, gen);

  // Back, forward, and a new move empties the forward list.
  pane_->GoBack(1);
  EXPECT_EQ(pane_->CommentVerse(), gen);
  ASSERT_EQ(pane_->ForwardList().size(), 2u);
  EXPECT_EQ(pane_->ForwardList()[0].position, john);
  EXPECT_EQ(pane_->ForwardList()[1].position, gen);
  EXPECT_TRUE(pane_->BackList().empty());
  pane_->GoForward(0);
  EXPECT_EQ(pane_->CommentVerse(), john);
  EXPECT_EQ(pane_->BackList().size(), 1u);
  // A new move, rather than back or forward, clears the forward list.
  pane_->ShowCommentHere(gen);
  EXPECT_TRUE(pane_->ForwardList().empty());

  // The 16th item pushes out the oldest.
  const int psalm = ResourceFolder::kPsalm119v1 - 1;
  // Alternating two commented verses makes every move record an entry, twenty in all. The list
  // stops at kBackListLimit, so the oldest entries fall out.
  for (int k = 0; k < 20; ++k) pane_->ShowComment(cmt, k % 2 ? psalm : john, false);
  EXPECT_EQ(pane_->BackList().size(), TFrameCommentView::kBackListLimit);
}

TEST_F(CommentaryPaneTest, LinksOfACommentActOnClick) {
  pane_->ShowComment(Tab("CMT"), ResourceFolder::kJohn3v16 - 1, false);
  TFrameResourceView* frame = pane_->Frame();
  const std::string page = frame->Page();
  const size_t vrl = page.find("vrl:");
  ASSERT_NE(vrl, std::string::npos);
  // The vrl: link runs from its prefix up to the closing quote of the attribute.
  const std::string list_link = page.substr(vrl, page.find('"', vrl) - vrl);
  // The search includes the opening quote so that it matches only the start of an attribute value.
  // vr + 1 then skips that quote.
  const size_t vr = page.find("\"vr:");
  const std::string item_link = page.substr(vr + 1, page.find('"', vr + 1) - vr - 1);

  frame->FollowLink(item_link);
  EXPECT_EQ(panes_->host.verse_moves.back(), (FakeHost::TVerseMove{ResourceFolder::kRom5v8, true}));
  EXPECT_EQ(panes_->bible->CurrentVerse(), ResourceFolder::kRom5v8);

  frame->FollowLink(list_link);
  EXPECT_EQ(panes_->verse_list->Description(), "References");
  // The list link gives the verses in the order the comment names them. The Load action below
  // gives a different order, and each order is checked exactly.
  EXPECT_EQ(panes_->verse_list->Verses(), (TVerseList{ResourceFolder::kRom5v8, ResourceFolder::kJohn3v17}));

  std::vector<std::string> opened;
  // OpenUrl is replaced so that web links are only recorded. Both the lowercase and the uppercase
  // scheme reach it unchanged.
  frame->OpenUrl = [&](const std::string& address) { opened.push_back(address); };
  frame->FollowLink("http://example.org/love");
  frame->FollowLink("HTTP://EXAMPLE.ORG/");
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/love", "HTTP://EXAMPLE.ORG/"}));

  // A Strong's link shows the lexicon entry in the book pane.
  frame->FollowLink("h:430");
  EXPECT_EQ(panes_->books->CurrentBook(), panes_->registry.HebrewLexicon);
  // The Strong's number maps to a zero-based entry: h:430 gives entry 429.
  EXPECT_EQ(panes_->books->CurrentEntry(), 429);
  EXPECT_NE(panes_->books->Frame()->View()->PlainText().find("gods in the ordinary sense"), std::string::npos);
  EXPECT_EQ(panes_->host.shown.back(), TPane::kBook);
  // The host records book places by index into registry.Books, so the Hebrew lexicon's index is
  // looked up here. It is -1 if the lexicon is absent.
  const int hebrew = [&] {
    for (size_t i = 0; i < panes_->registry.Books.size(); ++i) {
      if (panes_->registry.Books[i].get() == panes_->registry.HebrewLexicon) return static_cast<int>(i);
    }
    return -1;
  }();
  EXPECT_EQ(panes_->host.book_entries, (std::vector<FakeHost::TPlace>{{hebrew, 429}}));

  frame->FollowLink("stgsrch:G25");
  ASSERT_EQ(panes_->host.searches.size(), 1u);
  EXPECT_EQ(panes_->host.searches[0], "G25");
  // A stgsrch: link runs one search for its code on the registry's Strong's Bible.
  EXPECT_EQ(panes_->host.search_bibles[0], panes_->registry.StrongsBible);

  // "cen:" shows a commented verse by its place in the list.
  frame->FollowLink("cen:$0");
  // $0 is the first commented verse in CMT's list, Genesis 1:1.
  EXPECT_EQ(pane_->CommentVerse(), ResourceFolder::kGen1v1 - 1);
}

TEST_F(CommentaryPaneTest, HoverShowsVerseTextAndWebAddress) {
  pane_->ShowComment(Tab("CMT"), ResourceFolder::kJohn3v16 - 1, false);
  TFrameResourceView* frame = pane_->Frame();
  const std::string page = frame->Page();
  const size_t vr = page.find("\"vr:");
  const std::string item_link = page.substr(vr + 1, page.find('"', vr + 1) - vr - 1);
  // The hint for a verse link holds its reference with the Bible's abbreviation and the verse
  // text. A web link's hint is the address itself, and a cen: link has no hint.
  const std::string hint = frame->HintFor(item_link);
  EXPECT_NE(hint.find("5:8 (KJV)"), std::string::npos) << hint;
  EXPECT_NE(hint.find("Text of Romans 5:8."), std::string::npos) << hint;
  EXPECT_EQ(frame->HintFor("http://example.org/love"), "http://example.org/love");
  EXPECT_EQ(frame->HintFor("cen:$0"), "");
}

TEST_F(CommentaryPaneTest, GoToBiblePassageListsAtMost101References) {
  // Psalm 119:1 carries the long reference list that fills the Go to Bible Passage submenu.
  pane_->ShowComment(Tab("CMT"), ResourceFolder::kPsalm119v1 - 1, false);
  const std::string page = pane_->Frame()->Page();
  const size_t vrl = page.find("vrl:");
  ASSERT_NE(vrl, std::string::npos);
  TResourceRightClick click;
  click.link = page.substr(vrl, page.find('"', vrl) - vrl);
  QMenu* menu = pane_->BuildContextMenu(click);
  ASSERT_NE(pane_->GoBibleMenu(), nullptr);
  EXPECT_TRUE(pane_->GoBibleMenu()->menuAction()->isVisible());
  const QList<QAction*> items = pane_->GoBibleMenu()->actions();
  // The submenu is cut at kGoBibleLimit items.
  ASSERT_EQ(items.size(), TFrameCommentView::kGoBibleLimit);
  EXPECT_EQ(items[0]->text(), QStringLiteral("John 3:16"));
  // The third item leads two verses past John 3:16, because this fixture's references run on verse
  // by verse.
  items[2]->trigger();
  EXPECT_EQ(panes_->bible->CurrentVerse(), ResourceFolder::kJohn3v16 + 2);

  // The menu's order and its Set Bookmark submenu.
  QStringList captions;
  // Separators are recorded as "-" so that the whole menu layout compares as one list.
  for (QAction* a : menu->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(captions, (QStringList{"Copy Selected Text", "Copy All", "-", "Search Bible for Selected Text",
                                   "Topic Guide for Selected Text", "-", "Load all Referenced Verses",
                                   "Go to Bible Passage", "Topic Guide for Psalms 119:1",
                                   "Go to This Verse in Bible View", "-", "Set Bookmark", "-", "Edit Commentary"}));

  click.link = "cen:$0";
  pane_->BuildContextMenu(click);
  // The submenu belongs to the pane and is rebuilt on each right-click. It is hidden when the link
  // clicked is not a vrl: list.
  EXPECT_FALSE(pane_->GoBibleMenu()->menuAction()->isVisible());
}

TEST_F(CommentaryPaneTest, TypedReferencesAndCommands) {
  pane_->ShowComment(Tab("CMT"), ResourceFolder::kJohn3v16 - 1, false);
  pane_->EnterReference("nowhere at all");
  // An unknown reference gives exactly one message and leaves the verse shown.
  EXPECT_EQ(messages_, (std::vector<std::string>{"Unrecognized reference."}));
  EXPECT_EQ(pane_->CommentVerse(), ResourceFolder::kJohn3v16 - 1);
  // Spaces around the reference are trimmed.
  pane_->EnterReference("  Genesis 1:1 ");
  EXPECT_EQ(pane_->CommentVerse(), ResourceFolder::kGen1v1 - 1);
  // Genesis 1:1 is the first entry in CMT's combo box.
  EXPECT_EQ(pane_->ComboBox()->currentIndex(), 0);

  pane_->ShowComment(Tab("CMT"), ResourceFolder::kJohn3v16 - 1, false);
  // The captions are read after UpdateActions, so they name the verse just shown.
  pane_->UpdateActions();
  EXPECT_EQ(pane_->ActionTopicGuideCmt->text(), QStringLiteral("Topic Guide for John 3:16"));
  EXPECT_EQ(pane_->ActionTopicGuideCmt->toolTip(), QStringLiteral("Open Topic Guide for John 3:16"));
  pane_->ActionTopicGuideCmt->trigger();
  EXPECT_EQ(panes_->host.topics, (std::vector<std::string>{"John 3:16"}));

  ASSERT_TRUE(pane_->ActionLoadVerseList->isEnabled());
  pane_->ActionLoadVerseList->trigger();
  EXPECT_EQ(panes_->verse_list->Description(), "References");
  // Unlike the list link above, this gives John 3:17 before Romans 5:8.
  EXPECT_EQ(panes_->verse_list->Verses(), (TVerseList{ResourceFolder::kJohn3v17, ResourceFolder::kRom5v8}));

  EXPECT_FALSE(pane_->ActionEditComment->isEnabled());  // read-only commentary
  pane_->ActionGoBible->trigger();
  // ActionGoBible moves the Bible pane to the comment's verse with the flag false. A clicked verse
  // link used true.
  EXPECT_EQ(panes_->host.verse_moves.back(), (FakeHost::TVerseMove{ResourceFolder::kJohn3v16, false}));
  EXPECT_EQ(panes_->bible->CurrentVerse(), ResourceFolder::kJohn3v16);
  pane_->ActionMax->trigger();
  EXPECT_EQ(panes_->host.maximized, (std::vector<TPane>{TPane::kCommentary}));

  // Set Bookmark from the pane: the comment, captioned with its reference.
  EXPECT_EQ(pane_->ActionSetBookmark[1]->text(), QStringLiteral("&1, not currently used"));
  // Slot 1 is empty at first. Setting it stores the kind, the commentary's abbreviation and the
  // zero-based position, and the caption then shows "CMT: John 3:16".
  pane_->ActionSetBookmark[1]->trigger();
  const TBookmarkSlot& slot = panes_->settings.Bookmarks[1];
  EXPECT_EQ(slot.BookmarkKind, kBookmarkComment);
  EXPECT_EQ(slot.Abbreviation, "CMT");
  EXPECT_EQ(slot.Position, ResourceFolder::kJohn3v16 - 1);
  EXPECT_EQ(pane_->ActionSetBookmark[1]->text(), QStringLiteral("&1: currently \"CMT: John 3:16\""));
}

TEST_F(CommentaryPaneTest, FollowTheBibleShowsTheCommentCoveringTheBiblePanesVerse) {
  using F = ResourceFolder;
  pane_->ShowComment(Tab("CMT"), F::kGen1v1 - 1, false);
  // Off by default: the comment stays while the Bible pane moves.
  EXPECT_FALSE(pane_->ActionFollowBible->isChecked());
  panes_->bible->ShowVerse(F::kRom5v8);
  EXPECT_EQ(pane_->CommentVerse(), F::kGen1v1 - 1);

  // On: the pane joins the Bible pane's verse at once, and is remembered.
  pane_->ActionFollowBible->setChecked(true);
  EXPECT_TRUE(panes_->settings.CommentaryFollowsBible);
  EXPECT_EQ(pane_->CommentVerse(), F::kRom5v8 - 1);
  struct Case {
    int verse;
    int shown;  // verse position of the comment shown
    const char* text;
  } cases[] = {
      {F::kJohn3v16, F::kJohn3v16 - 1, "God's love."},
      {F::kJohn3v17, F::kJohn3v16 - 1, "God's love."},  // covered by the comment before it in John 3
      {F::kGen1v1 + 1, F::kGen1v1 - 1, "The beginning."},
      {F::kJanuary1Morning, F::kJanuary1Morning - 1, "No CMT text on this verse."},  // nothing in Matthew 1
  };
  // A verse with no comment of its own shows the nearest earlier comment in the cases given. Where
  // none covers it, the verse itself is shown with the no-text message.
  for (const Case& c : cases) {
    panes_->bible->ShowVerse(c.verse);
    EXPECT_EQ(pane_->CommentVerse(), c.shown) << c.verse;
    EXPECT_NE(Plain().find(c.text), std::string::npos) << c.verse << " " << Plain();
  }

  // Off again: the pane stays where it is.
  pane_->ActionFollowBible->setChecked(false);
  EXPECT_FALSE(panes_->settings.CommentaryFollowsBible);
  panes_->bible->ShowVerse(F::kJohn3v16);
  // The pane keeps the last verse it followed, Matthew's January 1 morning verse.
  EXPECT_EQ(pane_->CommentVerse(), F::kJanuary1Morning - 1);

  // The setting comes back with the next start.
  TSettings settings;
  settings.CommentaryFollowsBible = true;
  // Start(settings) builds new panes, so the check reads panes_->commentaries rather than pane_.
  Start(settings);
  EXPECT_TRUE(panes_->commentaries->ActionFollowBible->isChecked());
}

TEST_F(CommentaryPaneTest, DevotionalOfTheFirstOfJanuaryOpensPassageAndReading) {
  TDevotionalCommands devotions(panes_->registry, panes_->clock, panes_->host, &panes_->window);
  // The menu is built around the Bible pane's ActionProverb and holds five actions.
  QMenu* menu = devotions.BuildMenu(panes_->bible->ActionProverb);
  EXPECT_TRUE(menu->isEnabled());
  EXPECT_EQ(menu->actions().size(), 5);

  devotions.ActionMornDevotion->trigger();  // the clock says 1 January
  EXPECT_EQ(panes_->host.verse_moves.back(), (FakeHost::TVerseMove{ResourceFolder::kJanuary1Morning, true}));
  // The morning reading opens the SME commentary tab at the reading's verse and selects the
  // reading's date label.
  EXPECT_EQ(panes_->host.comments.back(), (FakeHost::TPlace{Tab("SME"), ResourceFolder::kJanuary1Morning - 1}));
  EXPECT_EQ(panes_->bible->CurrentVerse(), ResourceFolder::kJanuary1Morning);
  EXPECT_EQ(pane_->CurrentCommentary()->GetAbbreviation(), "SME");
  EXPECT_EQ(pane_->CommentVerse(), ResourceFolder::kJanuary1Morning - 1);
  EXPECT_EQ(pane_->Frame()->View()->SelectedText(), "01/01/AM");

  // The picker offers the days the index has and shows the chosen reading.
  TDlgDevotionPick* dlg = devotions.Dialog();
  // The picker fills from the registry's devotion list and takes its default date from the clock.
  // The index here holds two days.
  dlg->PrepareShow(panes_->registry.DevotionList, panes_->clock);
  EXPECT_EQ(dlg->ListBoxDay->count(), 2);
  EXPECT_EQ(dlg->Month(), 1);
  EXPECT_EQ(dlg->Day(), 1);
  EXPECT_TRUE(dlg->Morning());
  // Row 1 of the AM/PM list picks the evening reading, so Morning() turns false.
  dlg->ListBoxAMPM->setCurrentRow(1);
  EXPECT_TRUE(devotions.ShowDevotion(dlg->Month(), dlg->Day(), dlg->Morning()));
  EXPECT_EQ(panes_->bible->CurrentVerse(), ResourceFolder::kJanuary1Evening);
  EXPECT_EQ(pane_->Frame()->View()->SelectedText(), "01/01/PM");
  // A month without readings has no days; a day after the index's end
  // shows nothing.
  dlg->ListBoxMonth->setCurrentRow(5);
  dlg->FillDays();
  EXPECT_EQ(dlg->ListBoxDay->count(), 0);
  // June 1 is past the index's end, so ShowDevotion returns false.
  EXPECT_FALSE(devotions.ShowDevotion(6, 1, true));
}

}  // namespace
}  // namespace qm::gui
