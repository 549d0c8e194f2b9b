// The book pane over the fixture folder: a new user book and its entries
// (add, edit, delete with the list sorted and the verse-links index right),
// the lexicon header, tabs, book links, and the bookmarks dialog and menu.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <filesystem>

#include "core/shell/settings.h"
#include "gui/app/qt_settings_store.h"
#include "gui/dialogs/bookmark_dialog.h"
#include "gui/dialogs/new_module_dialog.h"
#include "gui/html/html_view.h"
#include "resource_panes_fixture.h"

namespace qm::gui {
namespace {

using testing::FakeHost;
using testing::PanesTest;
using testing::ResourceFolder;

// Each test starts the panes over the fixture folder; calling Start() again inside a test reloads
// everything from disk, as a restart would.
class BookPaneTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    Start();
  }
  TFrameDictView* Pane() const { return panes_->books; }
  // Titles in the combo box's order, which is the book's entry order.
  std::vector<std::string> ComboItems() const {
    std::vector<std::string> items;
    for (int i = 0; i < Pane()->ComboBox()->count(); ++i) items.push_back(Pane()->ComboBox()->itemText(i).toStdString());
    return items;
  }
  std::string Plain() const { return Pane()->Frame()->View()->PlainText(); }
};

// Each case fills both fields and presses OK; the dialog's message boxes land in messages_, so one
// failing case yields exactly one joined message.
TEST_F(BookPaneTest, NameDialogRefusesNamesInUseOrMissing) {
  TUserModuleCommands commands(panes_->registry, &panes_->window);
  TImportNameDlg* dlg = commands.NameDialog();
  dlg->SetModuleNames(&panes_->registry.AllModuleNames);
  dlg->Prepare("Create User Book", "Specify book title and abbreviation.");
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Create User Book"));
  struct Case {
    const char* title;
    const char* abbreviation;
    const char* message;  // "" = accepted
  } cases[] = {
      {"   ", "SN", "Please specify a title."},
      {"", "", "Please specify a title.\n\nPlease specify an abbreviation."},
      {"topics", "SN", "A module with the title or abbreviation topics already exists. Please specify a different title."},
      {"Study Notes", "kjv",
       "A module with the title or abbreviation kjv already exists. Please specify a different abbreviation."},
      {"  Study Notes ", " SN ", ""},
  };
  // messages_ is cleared per case so only that case's message is compared; "   " counts as no
  // title, and two missing fields give both messages separated by a blank line.
  for (const Case& c : cases) {
    messages_.clear();
    dlg->EditNewName->setText(QString::fromLatin1(c.title));
    dlg->EditNewAbbreviation->setText(QString::fromLatin1(c.abbreviation));
    const bool accepted = dlg->OKBtnClick();
    EXPECT_EQ(accepted, std::string(c.message).empty()) << c.title;
    EXPECT_EQ(messages_, std::string(c.message).empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.message});
  }
  // Read after the last, accepted case: the surrounding blanks are gone.
  EXPECT_EQ(dlg->Title(), "Study Notes");
  EXPECT_EQ(dlg->Abbreviation(), "SN");
  EXPECT_EQ(dlg->EditNewName->maxLength(), 45);
  EXPECT_EQ(dlg->EditNewAbbreviation->maxLength(), 7);
}

TEST_F(BookPaneTest, NewUserBookGetsEntriesInItsSortedTitleList) {
  {
    TUserModuleCommands commands(panes_->registry, &panes_->window);
    // CreateBook writes User/SN.qmk; the second call with the same names must fail and leave a
    // message that starts with kBookErrorMessage (rfind at 0 tests the prefix).
    ASSERT_TRUE(commands.CreateBook("Study Notes", "SN"));
    EXPECT_EQ(messages_.back(), TUserModuleCommands::kBookCreatedMessage);
    EXPECT_EQ(std::filesystem::file_size(Folder() + "User/SN.qmk"), 111u);
    EXPECT_FALSE(commands.CreateBook("Study Notes", "SN"));  // never overwritten
    EXPECT_EQ(messages_.back().rfind(TUserModuleCommands::kBookErrorMessage, 0), 0u);
  }
  // The book opens at the next start.
  Start();
  TQMDictionaryModule* book = panes_->Book("SN");
  ASSERT_NE(book, nullptr);
  Pane()->ShowBook(book);
  EXPECT_EQ(Pane()->Tabs()->tabText(Pane()->CurrentTab()), QStringLiteral("SN"));
  // No entry exists yet, so Edit is off while New is on.
  Pane()->UpdateActions();
  EXPECT_FALSE(Pane()->ActionEditEntry->isEnabled());
  ASSERT_TRUE(Pane()->ActionNewEntry->isEnabled());

  // A capitalised title sorts before a lower-case one; a title that differs
  // only in case is refused and asked again with the answer kept.
  prompts_.inputs = {"zeal", "  Abide ", "ABIDE", "Grace"};
  // The two triggers use "zeal" and "  Abide " (stored trimmed); the third is refused for "ABIDE",
  // asked again with that answer as default, and then takes "Grace".
  Pane()->ActionNewEntry->trigger();
  Pane()->ActionNewEntry->trigger();
  EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Abide", "zeal"}));
  EXPECT_EQ(Pane()->CurrentTitle(), "Abide");
  messages_.clear();
  Pane()->ActionNewEntry->trigger();
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "SN already contains an entry by that title. Please enter a different title."}));
  EXPECT_EQ(prompts_.input_captions.back(),
            "Create New Entry: SN | Enter the title of the new entry: | ABIDE");
  EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Abide", "Grace", "zeal"}));
  // The newest entry becomes current; with Abide 0, Grace 1 and zeal 2, its edit link below is
  // editd:1.
  EXPECT_EQ(Pane()->CurrentTitle(), "Grace");
  // A new entry has no text and offers to edit it.
  EXPECT_NE(Plain().find("Edit this entry"), std::string::npos);
  EXPECT_NE(Pane()->Frame()->Page().find("editd:1"), std::string::npos);
  EXPECT_EQ(panes_->host.status.back(), "");
}

// The book's verse-links index is looked up at a zero-based verse, kJohn3v16 - 1, and must name
// entries by their current sorted position.
TEST_F(BookPaneTest, EditAddAndDeleteKeepTheVerseLinksIndexRight) {
  TQMDictionaryModule* book = panes_->Book("MYB");
  ASSERT_NE(book, nullptr);
  Pane()->ShowBook(book);
  prompts_.inputs = {"Mercy"};
  Pane()->ActionNewEntry->trigger();
  ASSERT_EQ(Pane()->CurrentTitle(), "Mercy");

  // The edit link runs the editor; saving links the verse to the entry.
  Pane()->Frame()->FollowLink("editd:0");
  TEditorForm* editor = panes_->editor.get();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editing Mercy in MYB - Quillmere 4"));
  Pane()->UpdateActions();
  EXPECT_FALSE(Pane()->ActionNewEntry->isEnabled());  // one edit at a time
  // Saved as "#John 3:16|." and shown as "Shown in John 3:16.", with the empty-entry header gone.
  editor->Memo()->setPlainText(QStringLiteral("Shown in #John 3:16|."));
  ASSERT_TRUE(editor->Save());
  EXPECT_FALSE(editor->isVisible());
  const int john = ResourceFolder::kJohn3v16;
  EXPECT_EQ(book->GetVerseLinks(john - 1), (TEntryIndex{0}));
  EXPECT_NE(Plain().find("Shown in John 3:16."), std::string::npos) << Plain();
  EXPECT_EQ(Plain().find("Edit this entry"), std::string::npos);

  // An entry sorted before it renumbers it; the index follows.
  prompts_.inputs = {"Faith"};
  // "Faith" sorts before "Mercy", moving Mercy from 0 to 1, so the link for John 3:16 must change
  // from {0} to {1}.
  Pane()->ActionNewEntry->trigger();
  EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Faith", "Mercy"}));
  EXPECT_EQ(book->GetVerseLinks(john - 1), (TEntryIndex{1}));

  // Deleting asks first; the entry now at that place is shown.
  Pane()->ShowEntry(0, 0);
  Pane()->ActionDeleteEntry->trigger();  // answered No
  EXPECT_EQ(prompts_.questions.back(), "Delete Faith from My Book:\n\nAre you sure?");
  EXPECT_EQ(ComboItems().size(), 2u);
  prompts_.answers = {TUserPrompts::TAnswer::kYes};
  // With Faith gone, Mercy is entry 0 again and so is the index.
  Pane()->ActionDeleteEntry->trigger();
  EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Mercy"}));
  EXPECT_EQ(Pane()->CurrentTitle(), "Mercy");
  EXPECT_EQ(book->GetVerseLinks(john - 1), (TEntryIndex{0}));
  prompts_.answers = {TUserPrompts::TAnswer::kYes};
  // Deleting the only entry leaves no current entry (-1) and no page.
  Pane()->ActionDeleteEntry->trigger();
  EXPECT_TRUE(ComboItems().empty());
  EXPECT_EQ(Pane()->CurrentEntry(), -1);
  EXPECT_FALSE(Pane()->Frame()->HasPage());

  // The file on disk says the same after a restart.
  Start();
  EXPECT_EQ(panes_->Book("MYB")->EntryCount(), 0);
}

// In the fixture, Hebrew entry 7 is offered as H8 and Greek entry 24 as G25; both searches use the
// registry's StrongsBible.
TEST_F(BookPaneTest, LexiconEntriesOfferTheirStrongsSearch) {
  const TQMDictionaryModule* hebrew = panes_->registry.HebrewLexicon;
  const TQMDictionaryModule* greek = panes_->registry.GreekLexicon;
  ASSERT_NE(panes_->registry.StrongsBible, nullptr);
  Pane()->ShowBookEntry(hebrew, 7, 0);
  EXPECT_NE(Plain().find("Search for H8 in KJVSL"), std::string::npos) << Plain();
  Pane()->ShowBookEntry(greek, 24, 0);
  EXPECT_NE(Pane()->Frame()->Page().find("<a href=\"stgsrch:G25\">Search for G25 in KJVSL</a>"), std::string::npos);
  // Following the link hands the number to the host instead of searching in the pane.
  Pane()->Frame()->FollowLink("stgsrch:G25");
  EXPECT_EQ(panes_->host.searches, (std::vector<std::string>{"G25"}));
  EXPECT_EQ(panes_->host.search_bibles.back(), panes_->registry.StrongsBible);
  // Read-only books, and entries with text, have no header.
  Pane()->ShowBookEntry(panes_->Book("TOP"), 2, 0);  // "Zeal", empty but read-only
  EXPECT_EQ(Plain().find("Edit this entry"), std::string::npos);
  EXPECT_EQ(Pane()->Frame()->HeaderLink, "");
}

// ShowEntry skips an entry already current unless kForceRedraw is set; clearing the frame first
// makes the skip visible as a missing page.
TEST_F(BookPaneTest, ShowEntryRedrawsTheSameEntryOnlyWhenForced) {
  Pane()->ShowBookEntry(panes_->Book("TOP"), 1, 0);
  ASSERT_TRUE(Pane()->Frame()->HasPage());
  Pane()->Frame()->Clear();
  Pane()->ShowEntry(1, 0);
  EXPECT_FALSE(Pane()->Frame()->HasPage());
  Pane()->ShowEntry(1, TFrameDictView::kForceRedraw);
  EXPECT_TRUE(Pane()->Frame()->HasPage());
  // An entry beyond the list shows nothing.
  Pane()->ShowEntry(99, 0);
  EXPECT_EQ(Pane()->CurrentEntry(), -1);
  EXPECT_FALSE(Pane()->Frame()->HasPage());
  // The name lookup matches the full title in any case.
  EXPECT_FALSE(Pane()->ShowBookByName("no such book"));
  EXPECT_TRUE(Pane()->ShowBookByName("strong's greek dictionary"));
  EXPECT_EQ(Pane()->CurrentBook(), panes_->registry.GreekLexicon);
}

// Returning to a tab shows the entry whose title matches the other book's current title in any
// case ("Love" finds "love"); without a match it shows entry 0.
TEST_F(BookPaneTest, SwitchingTabsKeepsTheTitleInAnyCase) {
  TQMDictionaryModule* mine = panes_->Book("MYB");
  Pane()->ShowBook(mine);
  prompts_.inputs = {"grace", "love"};
  Pane()->ActionNewEntry->trigger();
  Pane()->ActionNewEntry->trigger();
  Pane()->ShowBookEntry(panes_->Book("TOP"), 1, 0);  // "Love"
  // Index of the MYB tab, -1 if it has none.
  const int mine_tab = [&] {
    for (int i = 0; i < Pane()->Tabs()->count(); ++i) {
      if (Pane()->Tabs()->tabText(i) == QStringLiteral("MYB")) return i;
    }
    return -1;
  }();
  Pane()->Tabs()->setCurrentIndex(mine_tab);
  EXPECT_EQ(Pane()->CurrentTitle(), "love");
  // No such title: the first entry.
  Pane()->ShowBookEntry(panes_->Book("TOP"), 2, 0);  // "Zeal"
  Pane()->Tabs()->setCurrentIndex(mine_tab);
  EXPECT_EQ(Pane()->CurrentEntry(), 0);

  // History: back returns to the entry in the other book.
  ASSERT_FALSE(Pane()->BackList().empty());
  EXPECT_EQ(Pane()->BackList().front().book, panes_->Book("TOP"));
  EXPECT_EQ(Pane()->BackList().front().entry, 2);
  Pane()->GoBack(0);
  EXPECT_EQ(Pane()->CurrentBook(), panes_->Book("TOP"));
  EXPECT_EQ(Pane()->CurrentTitle(), "Zeal");
  ASSERT_EQ(Pane()->ForwardList().size(), 1u);
  EXPECT_EQ(Pane()->ForwardList().front().book, mine);
}

TEST_F(BookPaneTest, FollowTheBibleShowsTheFirstEntryLinkedToTheVerse) {
  using F = ResourceFolder;
  ASSERT_TRUE(Pane()->ShowBookByName("TOP"));
  Pane()->ShowEntry(2, 0);  // "Zeal"
  EXPECT_TRUE(Pane()->ActionFollowBible->isVisible());
  EXPECT_FALSE(Pane()->ActionFollowBible->isChecked());
  // With the toggle off, a Bible verse change leaves the entry as it is.
  panes_->bible->ShowVerse(F::kRom5v8);
  EXPECT_EQ(Pane()->CurrentEntry(), 2);

  // On: the first entry linked to the Bible pane's verse, with the verse
  // marked; an entry linked to the verse stays; a verse without links
  // leaves the entry alone.
  Pane()->ActionFollowBible->setChecked(true);
  EXPECT_TRUE(panes_->settings.BookFollowsBible);
  EXPECT_EQ(Pane()->CurrentEntry(), 0);  // "Grace" links to Romans 5:8
  EXPECT_EQ(Pane()->HighlightVerse(), F::kRom5v8);
  Pane()->ShowEntry(1, 0);  // "Love" links to John 3:16
  panes_->bible->ShowVerse(F::kJohn3v16);
  EXPECT_EQ(Pane()->CurrentEntry(), 1);
  panes_->bible->ShowVerse(F::kGen1v1);
  EXPECT_EQ(Pane()->CurrentEntry(), 1);
  panes_->bible->ShowVerse(F::kRom5v8);
  EXPECT_EQ(Pane()->CurrentEntry(), 0);

  // A book without verse links does not offer the toggle nor follow.
  Pane()->ShowBook(panes_->Book("MYB"));
  EXPECT_FALSE(Pane()->ActionFollowBible->isVisible());
  panes_->bible->ShowVerse(F::kJohn3v16);
  EXPECT_EQ(Pane()->CurrentEntry(), -1);
}

// A verse linked to one entry opens it directly; one linked to several asks with the titles in
// book order, and choice 1 picks "Love". With no choice queued the question counts as cancelled
// and the entry stays.
TEST_F(BookPaneTest, BookLinksOpenTheOnlyEntryOrAsk) {
  const int top = [&] {
    for (size_t i = 0; i < panes_->registry.Books.size(); ++i) {
      if (panes_->registry.Books[i]->GetAbbreviation() == "TOP") return static_cast<int>(i);
    }
    return -1;
  }();
  // OpenBookLink takes the book's position in registry.Books, found by abbreviation.
  Pane()->OpenBookLink(top, ResourceFolder::kRom5v8);
  EXPECT_EQ(Pane()->CurrentTitle(), "Grace");
  EXPECT_EQ(Pane()->HighlightVerse(), ResourceFolder::kRom5v8);
  EXPECT_TRUE(prompts_.choice_captions.empty());

  prompts_.choices = {1};
  Pane()->OpenBookLink(top, ResourceFolder::kJohn3v16);
  EXPECT_EQ(prompts_.choice_captions, (std::vector<std::string>{"Open TOP"}));
  EXPECT_EQ(prompts_.choice_items.back(), (std::vector<std::string>{"Grace", "Love"}));
  EXPECT_EQ(Pane()->CurrentTitle(), "Love");
  EXPECT_NE(Pane()->Frame()->Page().find("<a name=\"v" + std::to_string(ResourceFolder::kJohn3v16) + "\">"),
            std::string::npos);
  Pane()->OpenBookLink(top, ResourceFolder::kJohn3v16);  // cancelled
  EXPECT_EQ(Pane()->CurrentTitle(), "Love");

  // The Bible frame's book links and look-ups land here once wired.
  EXPECT_EQ(panes_->host.shown.back(), TPane::kBook);
}

// The commands are built on first use so a test can reset them and have them rebuilt over a
// restarted window; TearDown drops them before the base teardown because they hold the panes'
// host, registry and window.
class BookmarkTest : public BookPaneTest {
 protected:
  TBookmarkCommands* Commands() {
    if (!commands_) {
      commands_ = std::make_unique<TBookmarkCommands>(panes_->host.bookmarks, panes_->registry, panes_->host,
                                                      &panes_->window);
    }
    return commands_.get();
  }
  // Runs the Set command with the dialog answered by choosing item.
  bool SetThroughDialog(int slot, int item) {
    TDlgBookmark* dlg = Commands()->Dialog();
    // Runs while SetBookmark shows the dialog: the labels are captured before the choice, then the
    // dialog is accepted so SetBookmark returns.
    QTimer::singleShot(0, dlg, [this, dlg, item] {
      labels_ = {dlg->LabelSetNo->text().toStdString(), dlg->LabelCurrently->text().toStdString(),
                 dlg->RadioItems[0]->text().toStdString(), dlg->RadioItems[1]->text().toStdString(),
                 dlg->RadioItems[2]->text().toStdString()};
      dlg->SetChoice(item);
      dlg->accept();
    });
    return Commands()->SetBookmark(slot);
  }
  void TearDown() override {
    commands_.reset();
    BookPaneTest::TearDown();
  }

  std::unique_ptr<TBookmarkCommands> commands_;
  std::vector<std::string> labels_;
};

TEST_F(BookmarkTest, DialogSetsAndTheMenuFollowsABookmark) {
  Commands()->UpdateActions();
  // Slot 0 is bookmark 10: its menu text is "1&0", its set text "Bookmark 10" and its shortcut
  // Ctrl+0, while slot 1 is "&1".
  EXPECT_EQ(Commands()->ActionGoBookmark[1]->text(), QStringLiteral("&1: (Not in use)"));
  EXPECT_EQ(Commands()->ActionGoBookmark[0]->text(), QStringLiteral("1&0: (Not in use)"));
  EXPECT_FALSE(Commands()->ActionGoBookmark[0]->isEnabled());
  EXPECT_EQ(Commands()->ActionSetBookmark[0]->text(), QStringLiteral("Set Bookmark 10..."));
  EXPECT_EQ(Commands()->ActionClearBookmark[0]->text(), QStringLiteral("Clear Bookmark 1&0"));
  EXPECT_EQ(Commands()->ActionGoBookmark[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));

  Pane()->ShowBookEntry(panes_->Book("TOP"), 1, 0);  // "Love"
  // ShowComment takes a zero-based verse, hence kGen1v1 - 1.
  panes_->commentaries->ShowComment(panes_->CommentaryTab("CMT"), ResourceFolder::kGen1v1 - 1, false);
  // Item 2 is the book entry "TOP: Love"; slot 0 below takes item 0, the Bible verse "Joh 3:16".
  ASSERT_TRUE(SetThroughDialog(3, 2));
  EXPECT_EQ(labels_, (std::vector<std::string>{"Set Bookmark #3", "Currently not in use.", "Joh 3:16",
                                               "CMT: Genesis 1:1", "TOP: Love"}));
  ASSERT_TRUE(SetThroughDialog(0, 0));
  EXPECT_EQ(labels_[0], "Set Bookmark #10");
  Commands()->UpdateActions();
  EXPECT_EQ(Commands()->ActionGoBookmark[3]->text(), QStringLiteral("&3: TOP: Love"));
  EXPECT_EQ(Commands()->ActionGoBookmark[0]->text(), QStringLiteral("1&0: Joh 3:16"));
  EXPECT_TRUE(Commands()->ActionGoBookmark[3]->isEnabled());

  // Following them moves the panes back.
  Pane()->ShowBookEntry(panes_->Book("TOP"), 0, 0);
  panes_->bible->ShowVerse(ResourceFolder::kRom5v8);
  Commands()->ActionGoBookmark[3]->trigger();
  EXPECT_EQ(Pane()->CurrentTitle(), "Love");
  EXPECT_EQ(panes_->host.shown.back(), TPane::kBook);
  Commands()->ActionGoBookmark[0]->trigger();
  EXPECT_EQ(panes_->host.verse_moves.back(), (FakeHost::TVerseMove{ResourceFolder::kJohn3v16, false}));
  EXPECT_EQ(panes_->bible->CurrentVerse(), ResourceFolder::kJohn3v16);

  // The bookmarks survive a restart through the settings store.
  const std::string ini = folder_.File("settings.ini");
  {
    TQtSettingsStore store(QString::fromStdString(ini));
    ASSERT_TRUE(SaveSettings(panes_->settings, store, nullptr));
  }
  TSettings loaded;
  {
    TQtSettingsStore store(QString::fromStdString(ini));
    LoadSettings(loaded, store);
  }
  commands_.reset();
  Start(loaded);
  Commands()->UpdateActions();
  EXPECT_EQ(Commands()->ActionGoBookmark[3]->text(), QStringLiteral("&3: TOP: Love"));
  Commands()->ActionGoBookmark[3]->trigger();
  EXPECT_EQ(Pane()->CurrentBook(), panes_->Book("TOP"));
  EXPECT_EQ(Pane()->CurrentTitle(), "Love");

  // Clear, and Clear All.
  Commands()->ActionClearBookmark[3]->trigger();
  EXPECT_EQ(Commands()->ActionGoBookmark[3]->text(), QStringLiteral("&3: (Not in use)"));
  Commands()->ActionClearAllBookmarks->trigger();
  Commands()->UpdateActions();
  EXPECT_FALSE(Commands()->ActionGoBookmark[0]->isEnabled());
}

// With no entry shown, a book-entry choice makes SetBookmark return false and the slot stays
// unused.
TEST_F(BookmarkTest, ChoicesWithNothingToOfferLeaveTheSlot) {
  Pane()->ShowBook(panes_->Book("TOP"));  // no entry shown
  ASSERT_FALSE(SetThroughDialog(5, 2));
  EXPECT_EQ(labels_[4], "(no dictionary entry selected)");
  EXPECT_FALSE(panes_->settings.Bookmarks[5].InUse());
  // From the pane's own menu: the entry, no dialog.
  Pane()->ShowEntry(0, 0);
  // The pane's own menu stores its current entry directly: kind kBookmarkBookEntry, the title as
  // caption and Position -1.
  Pane()->ActionSetBookmark[5]->trigger();
  EXPECT_EQ(panes_->settings.Bookmarks[5].BookmarkKind, kBookmarkBookEntry);
  EXPECT_EQ(panes_->settings.Bookmarks[5].Caption, "Grace");
  EXPECT_EQ(panes_->settings.Bookmarks[5].Position, -1);

  // An entry renamed since: the bookmark brings up its book, no entry.
  panes_->settings.Bookmarks[5].Caption = "Gone";
  Pane()->ShowBookEntry(panes_->Book("MYB"), -1, 0);
  ASSERT_EQ(Pane()->CurrentBook(), panes_->Book("MYB"));
  EXPECT_TRUE(Commands()->GoBookmark(5));
  EXPECT_EQ(Pane()->CurrentBook(), panes_->Book("TOP"));
  EXPECT_EQ(Pane()->CurrentEntry(), -1);
  EXPECT_EQ(panes_->host.book_entries.back().position, -1);
}

}  // namespace
}  // namespace qm::gui
