// The main window with all its panes and windows over the resource fixture
// folder (commentaries, books, user modules, devotionals): links of the
// Bible text reach the commentary pane, the book pane and the editor; the
// copy command reaches the clipboard; the topic guide moves the panes; the
// editor is asked before the program closes; the positions of the book and
// commentary panes survive a restart; help opens its pages.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "core/search/topic_guide.h"
#include "core/shell/help_topics.h"
#include "gui/app/main_window.h"
#include "gui/app/qt_settings_store.h"
#include "gui/dialogs/export_dialogs.h"
#include "gui/dialogs/find_dialog.h"
#include "gui/dialogs/topic_guide_window.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/widgets/help_window.h"
#include "resource_panes_fixture.h"
#include "support/main_window_start.h"
#include "support/ui_driver.h"

namespace qm::gui {
namespace {

using qm::testing::ClickLink;
using qm::testing::StartMainWindow;
using qm::testing::TempDir;
using qm::testing::WithModalSteps;
using testing::ResourceFolder;
using testing::ScriptedPrompts;

// Each test gets a new temporary folder with the resource fixture copied into "prog", and hook
// messages and prompt answers are routed to members. Start can be called again in the same test to
// model a restart over the same files and settings file.
class WiringTest : public ::testing::Test {
 protected:
  // settings_file_ is only named here, not created; ClosingWithUnsavedEditorTextAsksFirst checks
  // that it appears only once a close goes through.
  void SetUp() override {
    ResourceFolder::Get().CopyTo(folder_.path() + "/prog");
    SetMessageHook([this](const std::string& text) { messages_.push_back(text); });
    SetPrompts(&prompts_);
    settings_file_ = folder_.File("settings.conf");
  }
  // The window is destroyed before the prompts and hook are cleared, so anything it does while
  // being torn down still reaches this fixture's members. The global hooks never point into a
  // destroyed fixture.
  void TearDown() override {
    window_.reset();
    SetPrompts(nullptr);
    SetMessageHook(nullptr);
  }

  // The old window is destroyed before store_ is replaced, because it was given the old store's
  // raw pointer. The new store reads the same file, so a second Start sees what the first window
  // saved on close. Returns nullptr if the window could not start.
  TMainWindow* Start() {
    window_.reset();
    store_ = std::make_unique<TQtSettingsStore>(QString::fromStdString(settings_file_));
    if (!StartMainWindow(&window_, folder_.path() + "/prog/", store_.get(), &sink_, &clock_)) return nullptr;
    window_->resize(1200, 800);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return window_.get();
  }

  // The position in the registry's commentary list, which the tests use both as the tab index and
  // as the index into the commentary menu. Returns -1 when no commentary has that abbreviation.
  int Tab(const std::string& abbrev) const {
    const auto& list = window_->Registry().Commentaries;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->GetAbbreviation() == abbrev) return static_cast<int>(i);
    }
    return -1;
  }
  TQMCommentaryModule* Commentary(const std::string& abbrev) const {
    return window_->Registry().FindCommentary(abbrev);
  }
  TFrameCommentView* Comments() const { return window_->CommentaryPane(); }
  TFrameDictView* Books() const { return window_->BookPane(); }
  THtmlView* BibleView() const { return window_->BiblePane()->Frame()->View(); }

  // The Bible pane on John 3:16 with its label scrolled into view; the
  // commentary pane elsewhere (Genesis 1:1 of CMT) and hidden.
  void PrepareJohn316() {
    window_->QuickJump("John 3:16");
    // Positions passed to ShowComment are zero-based (verse minus one), the same as the lc: and
    // ec: links. Moving the pane away first means that later checks can only pass if a link moved
    // it.
    Comments()->ShowComment(Tab("CMT"), ResourceFolder::kGen1v1 - 1, false);
    window_->HidePane(TPane::kCommentary);
    ASSERT_FALSE(window_->PaneVisible(TPane::kCommentary));
  }

  // window_ is declared last, so it is destroyed before the store, sink, clock and prompts it was
  // given.
  TempDir folder_;
  std::string settings_file_;
  std::unique_ptr<TQtSettingsStore> store_;
  TMessageList sink_;
  TFixedClock clock_{TLocalDate{2024, 1, 1}};
  std::vector<std::string> messages_;
  ScriptedPrompts prompts_;
  std::unique_ptr<TMainWindow> window_;
};

TEST_F(WiringTest, StartsWithFourPanesAndTheirMenus) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(window_->VisiblePaneCount(), 4);
  EXPECT_EQ(window_->BookPane()->Tabs()->count(), static_cast<int>(window_->Registry().Books.size()));
  EXPECT_EQ(Comments()->Tabs()->count(), 3);  // CMT, MYC, SME
  // Restored on the first run: the first commentary at the Bible verse, the
  // first book at its first entry.
  EXPECT_EQ(Comments()->CurrentCommentary(), window_->Registry().Commentaries[0].get());
  // The commentary position is zero-based while the Bible pane's verse is not, hence the minus
  // one.
  EXPECT_EQ(Comments()->CommentVerse(), window_->BiblePane()->CurrentVerse() - 1);
  EXPECT_EQ(Books()->CurrentBook(), window_->Registry().Books[0].get());
  // The module menus list the modules before their commands.
  EXPECT_EQ(window_->CommentaryMenu()->actions().at(0)->text(), QStringLiteral("CMT - Test Commentary"));
  EXPECT_TRUE(window_->CommentaryMenu()->actions().contains(Comments()->ActionEditComment));
  EXPECT_TRUE(window_->BookMenu()->actions().contains(Books()->ActionNewEntry));
  // With all four panes already visible, ActionViewAll is the only one of these expected to be
  // disabled.
  for (QAction* a : {window_->ActionSearchDictionary, window_->ActionSearchCommentary, window_->ActionTopicGuide,
                     window_->ActionCopyVerses, window_->ActionViewAll}) {
    EXPECT_EQ(a->isEnabled(), a != window_->ActionViewAll) << a->text().toStdString();
  }
  // A commentary menu item shows that pane with that tab.
  window_->HidePane(TPane::kCommentary);
  // Module items come first in the menu, so the tab index is also the menu item's index.
  window_->CommentaryMenu()->actions().at(Tab("SME"))->trigger();
  EXPECT_TRUE(window_->PaneVisible(TPane::kCommentary));
  EXPECT_EQ(Comments()->CurrentTab(), Tab("SME"));
  // Starting over the fixture must put nothing in the window's message list.
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(WiringTest, BibleTextLinksReachTheCommentaryAndBookPanes) {
  ASSERT_NE(Start(), nullptr);
  PrepareJohn316();
  // The commentary link of John 3:16 (CMT, position 26136).
  const int position = ResourceFolder::kJohn3v16 - 1;
  // An lc: link carries the tab index and the zero-based position.
  ASSERT_TRUE(ClickLink(BibleView(), QStringLiteral("lc:%1,%2").arg(Tab("CMT")).arg(position)));
  EXPECT_TRUE(window_->PaneVisible(TPane::kCommentary));
  EXPECT_EQ(Comments()->ShownCommentary(), Commentary("CMT"));
  EXPECT_EQ(Comments()->CommentVerse(), position);
  EXPECT_NE(Comments()->Frame()->Page().find("God's love"), std::string::npos);

  // The book link of John 3:16: TOP has two entries on it, so the choice is
  // offered; the second ("Love") is shown with the verse highlighted.
  const auto& books = window_->Registry().Books;
  // ld: links name a book by its index in the registry list, not by its abbreviation, so TOP's
  // index is looked up here.
  int top = -1;
  for (size_t i = 0; i < books.size(); ++i) {
    if (books[i]->GetAbbreviation() == "TOP") top = static_cast<int>(i);
  }
  ASSERT_GE(top, 0);
  window_->HidePane(TPane::kBook);
  // Answers the one choice prompt with the second item (zero-based); the size check then confirms
  // exactly one choice was offered.
  prompts_.choices = {1};
  // Unlike lc:, the ld: link and HighlightVerse use the verse itself, without the minus one.
  ASSERT_TRUE(ClickLink(BibleView(), QStringLiteral("ld:%1,%2").arg(top).arg(ResourceFolder::kJohn3v16)));
  ASSERT_EQ(prompts_.choice_items.size(), 1u);
  EXPECT_TRUE(window_->PaneVisible(TPane::kBook));
  EXPECT_EQ(Books()->CurrentBook()->GetAbbreviation(), "TOP");
  EXPECT_EQ(Books()->CurrentTitle(), "Love");
  EXPECT_EQ(Books()->HighlightVerse(), ResourceFolder::kJohn3v16);

  // A Strong's number of the Strong's Bible opens the lexicon entry.
  window_->BiblePane()->SelectBible(window_->Registry().StrongsBible);
  window_->QuickJump("Genesis 1:1");
  ASSERT_TRUE(ClickLink(BibleView(), QStringLiteral("h:430")));
  EXPECT_EQ(Books()->CurrentBook(), window_->Registry().HebrewLexicon);
  // Lexicon entries are zero-based, so Strong's number 430 opens entry 429.
  EXPECT_EQ(Books()->CurrentEntry(), 429);
}

TEST_F(WiringTest, EditLinkOpensTheEditorWhichSavesIntoTheUserCommentary) {
  ASSERT_NE(Start(), nullptr);
  PrepareJohn316();
  const int position = ResourceFolder::kJohn3v16 - 1;
  TEditorForm* editor = window_->Editor();
  ASSERT_TRUE(ClickLink(BibleView(), QStringLiteral("ec:0,%1").arg(position)));  // MYC, the one editable
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->EditedCommentary(), Commentary("MYC"));
  EXPECT_EQ(editor->EditedPosition(), position);
  // While the editor is open, the panes' edit commands wait.
  window_->UpdateActions();
  EXPECT_FALSE(Comments()->ActionEditComment->isEnabled());
  QTest::keyClicks(editor->Memo(), "Whosoever believeth.");
  // A successful save hides the editor, and nothing is reported through the message hook.
  ASSERT_TRUE(editor->Save());
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(Commentary("MYC")->HasComment(position));
  // The commentary pane shows the saved comment.
  EXPECT_EQ(Comments()->ShownCommentary(), Commentary("MYC"));
  EXPECT_NE(Comments()->Frame()->Page().find("Whosoever believeth."), std::string::npos);
  // Restarting reloads every module from the folder, so the check below reads the saved file and
  // not the copy in memory.
  window_->close();

  // The comment is in the file: the next start shows it.
  ASSERT_NE(Start(), nullptr);
  EXPECT_NE(Commentary("MYC")->GetComment(position).find("Whosoever believeth."), std::string::npos);
}

TEST_F(WiringTest, ClosingWithUnsavedEditorTextAsksFirst) {
  ASSERT_NE(Start(), nullptr);
  const int position = ResourceFolder::kJohn3v16 - 1;
  // Opens the editor directly, without going through an ec: link.
  window_->Editor()->EditEditableCommentary(0, position);
  ASSERT_TRUE(window_->Editor()->isVisible());
  QTest::keyClicks(window_->Editor()->Memo(), "Not yet saved.");

  // Cancel: nothing closes, nothing is saved, the text stays.
  prompts_.answers = {TUserPrompts::TAnswer::kCancel};
  EXPECT_FALSE(window_->close());
  ASSERT_EQ(prompts_.questions.size(), 1u);
  EXPECT_EQ(prompts_.questions[0], TEditorForm::kSaveQuestion);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->Editor()->isVisible());
  EXPECT_EQ(window_->Editor()->Memo()->toPlainText(), QStringLiteral("Not yet saved."));
  // Settings are written only by a close that goes through, so a cancelled close leaves no file.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(settings_file_)));

  // No: the text is dropped and the program closes, saving its settings.
  prompts_.answers = {TUserPrompts::TAnswer::kNo};
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(prompts_.questions.size(), 2u);
  EXPECT_FALSE(window_->Editor()->isVisible());
  // Answering No drops the text without writing it to MYC.
  EXPECT_FALSE(Commentary("MYC")->HasComment(position));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(settings_file_)));
}

TEST_F(WiringTest, CopyVersesPutsTheFormattedRangeOnTheClipboard) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_NE(window_->ExportUi(), nullptr);
  EXPECT_EQ(window_->ActionCopyVerses->shortcut(), QKeySequence(Qt::Key_F5));
  // Clearing the clipboard first means the final check cannot pass on older content.
  QApplication::clipboard()->clear();
  // Qt delivers window shortcuts only to the active window, so F5 must wait until the window is
  // active.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  TDLGExportVerses* chooser = window_->ExportUi()->VerseDialog();
  // The handler deals only with the verse chooser and ignores any other modal, and exactly one
  // handled step is expected.
  const int steps = WithModalSteps([&] { QTest::keyClick(window_.get(), Qt::Key_F5); },
                                   {[&](QWidget* modal) {
                                     if (modal != chooser) return false;
                                     EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Copy Verse(s)"));
                                     chooser->EditVerseList->setText(QStringLiteral("John 3:16-17"));
                                     chooser->accept();
                                     return true;
                                   }});
  EXPECT_EQ(steps, 1);
  // Style A (the default) over the KJV: the range's reference, then the
  // verses run together.
  EXPECT_EQ(DisplayToAnsi(QApplication::clipboard()->text()),
            "Joh 3:16-17  For God so loved the world, that he gave his only begotten Son. Text of John 3:17.");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WiringTest, TopicGuideFromTheContextMenuOpensResultsInThePanes) {
  ASSERT_NE(Start(), nullptr);
  PrepareJohn316();
  // The Bible pane's context menu on John 3:16 offers the topic guide.
  TVerseRightClick click;
  click.verse = ResourceFolder::kJohn3v16;
  QMenu* menu = window_->BiblePane()->BuildContextMenu(click);
  QAction* topic = nullptr;
  QStringList captions;
  // Every caption is collected so that a failed lookup reports what the menu did offer.
  for (QAction* a : menu->actions()) {
    captions << a->text();
    if (a->text() == QStringLiteral("Topic Guide for John 3:16")) topic = a;
  }
  ASSERT_NE(topic, nullptr) << captions.join("|").toStdString();
  EXPECT_TRUE(captions.contains(QStringLiteral("Go to John 3:16 in Active Commentary")));
  EXPECT_TRUE(captions.contains(QStringLiteral("Commentaries on John 3:16")));
  EXPECT_TRUE(captions.contains(QStringLiteral("Book References to John 3:16")));
  topic->trigger();
  TTopicGuideForm* guide = window_->TopicGuide();
  ASSERT_TRUE(guide->isVisible());
  EXPECT_EQ(guide->EditTopic->text(), QStringLiteral("John 3:16"));
  const TTopicGuideResult& result = guide->Result();
  ASSERT_TRUE(result.searched);

  // Selecting a result item opens it.
  auto select = [&](TTopicTarget kind, int module) {
    for (size_t r = 0; r < result.results.size(); ++r) {
      if (result.results[r].kind != kind || result.results[r].module != module) continue;
      for (QTreeWidgetItemIterator it(guide->TreeView); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole + 1).toInt() == static_cast<int>(r)) {
          guide->TreeView->setCurrentItem(*it);
          return true;
        }
      }
    }
    return false;
  };
  // For commentary results, module is the tab index.
  ASSERT_TRUE(select(TTopicTarget::kCommentary, Tab("CMT")));
  EXPECT_TRUE(window_->PaneVisible(TPane::kCommentary));
  EXPECT_EQ(Comments()->ShownCommentary(), Commentary("CMT"));
  EXPECT_EQ(Comments()->CommentVerse(), ResourceFolder::kJohn3v16 - 1);

  const TQMDictionaryModule* top = window_->Registry().FindBook("TOP");
  int top_index = -1;
  for (size_t i = 0; i < window_->Registry().Books.size(); ++i) {
    if (window_->Registry().Books[i].get() == top) top_index = static_cast<int>(i);
  }
  // For book results, module is the registry index found in the loop above.
  ASSERT_TRUE(select(TTopicTarget::kBook, top_index));
  EXPECT_EQ(Books()->CurrentBook(), top);
  EXPECT_EQ(Books()->HighlightVerse(), ResourceFolder::kJohn3v16);

  // Moving to Genesis first means the Bible result must move the pane back to John 3:16.
  window_->QuickJump("Genesis 1:1");
  ASSERT_TRUE(select(TTopicTarget::kBible, 2));  // WEB
  EXPECT_EQ(window_->BiblePane()->CurrentBible()->GetBibleAbbrev(), "WEB");
  EXPECT_EQ(window_->BiblePane()->CurrentVerse(), ResourceFolder::kJohn3v16);
}

TEST_F(WiringTest, SearchActiveCommentaryFindsAndShowsTheComment) {
  ASSERT_NE(Start(), nullptr);
  Comments()->ShowComment(Tab("CMT"), ResourceFolder::kJohn3v16 - 1, false);
  window_->HidePane(TPane::kCommentary);
  int asked = 0;
  // Stands in for the find dialog. The first call asks for Find First and the second cancels, so
  // asked == 2 shows that the search asked again after its first find.
  window_->ResourceSearch()->dialog_override = [&](const std::string& caption) {
    EXPECT_EQ(caption, "Search Test Commentary");
    TFindRequest r;
    r.button = ++asked == 1 ? TFindButton::kFindFirst : TFindButton::kCancel;
    r.text = "beginning";
    return r;
  };
  window_->ActionSearchCommentary->trigger();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(window_->PaneVisible(TPane::kCommentary));
  // The match lies at Genesis 1:1, away from the John 3:16 position where the pane started.
  EXPECT_EQ(Comments()->CommentVerse(), ResourceFolder::kGen1v1 - 1);
  EXPECT_EQ(Comments()->Frame()->View()->SelectedText(), "beginning");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WiringTest, BookAndCommentaryPlacesSurviveARestart) {
  ASSERT_NE(Start(), nullptr);
  Comments()->ShowComment(Tab("SME"), ResourceFolder::kJanuary1Evening - 1, false);
  const TQMDictionaryModule* top = window_->Registry().FindBook("TOP");
  Books()->ShowBook(top);
  Books()->ShowEntry(1, 0);  // "Love"
  window_->HidePane(TPane::kBook);
  // Closing saves each pane's place and visibility to settings_file_, and the next Start reads
  // them through a new store.
  window_->close();

  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(Comments()->CurrentCommentary()->GetAbbreviation(), "SME");
  EXPECT_EQ(Comments()->CommentVerse(), ResourceFolder::kJanuary1Evening - 1);
  EXPECT_EQ(Books()->CurrentBook()->GetAbbreviation(), "TOP");
  EXPECT_EQ(Books()->CurrentTitle(), "Love");
  // The hidden book pane stays hidden after restart, while the commentary pane, which was never
  // hidden in this test, is visible.
  EXPECT_FALSE(window_->PaneVisible(TPane::kBook));
  EXPECT_TRUE(window_->PaneVisible(TPane::kCommentary));
}

// ---- help

TEST(HelpPages, EveryTopicHasItsPageAndEveryLinkLeadsToAPage) {
  THelpWindow window;
  for (const THelpTopic& t : kHelpTopics) {
    ASSERT_TRUE(HelpPageExists(t.file)) << t.file;
    window.ShowPage(t.file);
    EXPECT_EQ(window.CurrentPage(), t.file);
    EXPECT_EQ(window.Browser->documentTitle().toStdString(), t.title) << t.file;
    EXPECT_FALSE(window.Browser->toPlainText().trimmed().isEmpty()) << t.file;
  }
  // Links between pages (not web addresses) name pages that exist.
  const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)(#[^\"]*)?\""));
  int links = 0;
  // ":/help" is the help folder inside the program's Qt resources.
  for (QDirIterator it(QStringLiteral(":/help")); it.hasNext();) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromLatin1(f.readAll());
    for (auto m = href.globalMatch(html); m.hasNext();) {
      const std::string target = m.next().captured(1).toStdString();
      EXPECT_TRUE(HelpPageExists(target)) << f.fileName().toStdString() << " -> " << target;
      ++links;
    }
  }
  // A lower bound that stops the check above from passing when the pattern matches nothing.
  EXPECT_GT(links, 20);
  // An unknown page falls back to the contents.
  window.ShowPage("nothing.html");
  EXPECT_EQ(window.CurrentPage(), kHelpContentsFile);
}

TEST(HelpPages, HelpButtonOpensItsPageOnlyForKnownTopics) {
  // Clears any hook so that ShowInformation opens a real box for the steps below.
  SetMessageHook(nullptr);
  std::string page_shown;
  // Three modals in turn: the box, whose Help button is clicked; the help window opened over it,
  // which is closed; then the box again, closed with OK.
  const int steps = WithModalSteps(
      [] { ShowInformation(nullptr, "You did not enter any search words.", "Zuvirudo90"); },
      {[](QWidget* modal) {
         auto* box = qobject_cast<QMessageBox*>(modal);
         if (box == nullptr || box->button(QMessageBox::Help) == nullptr) return false;
         box->button(QMessageBox::Help)->click();
         return true;
       },
       [&](QWidget* modal) {
         auto* help = qobject_cast<THelpWindow*>(modal);
         if (help == nullptr) return false;
         page_shown = help->CurrentPage();
         help->close();
         return true;
       },
       [](QWidget* modal) {  // the box comes back
         auto* box = qobject_cast<QMessageBox*>(modal);
         if (box == nullptr) return false;
         box->button(QMessageBox::Ok)->click();
         return true;
       }});
  EXPECT_EQ(steps, 3);
  // The page shown is the topic name with ".html" added.
  EXPECT_EQ(page_shown, "Zuvirudo90.html");

  // A topic without a page gets no Help button.
  bool had_help = true;
  // The same call with a topic that has no page must show a box without a Help button.
  EXPECT_EQ(WithModalSteps([] { ShowInformation(nullptr, "Something.", "Zuvirudo9999"); },
                           {[&](QWidget* modal) {
                             auto* box = qobject_cast<QMessageBox*>(modal);
                             if (box == nullptr) return false;
                             had_help = box->button(QMessageBox::Help) != nullptr;
                             box->button(QMessageBox::Ok)->click();
                             return true;
                           }}),
            1);
  EXPECT_FALSE(had_help);
}

TEST_F(WiringTest, HelpCommandsOpenTheirPages) {
  ASSERT_NE(Start(), nullptr);
  // Open Help: the contents, in the modeless help window.
  window_->ActionOpenHelp->trigger();
  // ExistingHelpWindow gives the one shared help window, or nullptr when none exists.
  THelpWindow* help = ExistingHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->CurrentPage(), kHelpContentsFile);
  // The topic guide's Help button: its page in the same window.
  window_->ActionTopicGuide->trigger();
  window_->TopicGuide()->ButtonHelp->click();
  // The same pointer shows that the topic guide reuses the open window instead of making another.
  EXPECT_EQ(ExistingHelpWindow(), help);
  EXPECT_EQ(help->CurrentPage(), "Zuvirudo100.html");
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Quillmere 4 Help - The Topic Guide"));
  // The About box shows the version and the licences.
  QString about;
  EXPECT_EQ(WithModalSteps([&] { window_->ActionAbout->trigger(); },
                           {[&](QWidget* modal) {
                             auto* box = qobject_cast<TAboutBox*>(modal);
                             if (box == nullptr) return false;
                             about = box->Browser->toPlainText();
                             box->OKBtn->click();
                             return true;
                           }}),
            1);
  EXPECT_TRUE(about.contains(QString::fromLatin1(kReleaseVersionText)));
  EXPECT_TRUE(about.contains(QStringLiteral("Public domain")));
  // Closing the program closes help.
  window_->close();
  // After the program closes, the help window is either gone or hidden.
  EXPECT_TRUE(ExistingHelpWindow() == nullptr || !ExistingHelpWindow()->isVisible());
}

}  // namespace
}  // namespace qm::gui
