// The desktop program over a small program folder built at test time:
// start-up, QuickJump, navigation, history, two versions, search, the verse
// list's links, Strong's hints, right clicks, settings across a restart and
// the messages that stop start-up; themes and find in page.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QCheckBox>
#include <QPainter>
#include <QPrinter>
#include <QStyleOption>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "core/modules/commentary_writer.h"
#include "core/shell/clock.h"
#include "core/shell/message_sink.h"
#include "gui/app/main_window.h"
#include "gui/app/qt_settings_store.h"
#include "gui/dialogs/editor_window.h"
#include "gui/dialogs/new_module_dialog.h"
#include "gui/dialogs/note_set_import_ui.h"
#include "gui/dialogs/search_dialogs.h"
#include "gui/html/html_view.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/book_pane.h"
#include "gui/panes/commentary_pane.h"
#include "gui/panes/frame_text_view.h"
#include "gui/panes/verse_list_pane.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/ordered_check_list.h"
#include "gui/widgets/find_bar.h"
#include "gui/html/screen_theme.h"
#include "gui/html/html_text.h"
#include "gui/dialogs/export_dialogs.h"
#include "core/render/theme.h"
#include "support/gui_fixture.h"
#include "support/main_window_start.h"
#include "support/test_support.h"

namespace qm::gui {
namespace {

using qm::testing::StartMainWindow;
using qm::testing::TempDir;

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    qm::testing::BuildProgramFolder(folder_->path());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    SetMessageHook([this](const std::string& text) { messages_.push_back(text); });
    settings_file_ = settings_dir_.File("settings.conf");
  }
  void TearDown() override {
    window_.reset();
    SetMessageHook(nullptr);
  }

  // Starts the program over the fixture folder (or another one).
  TMainWindow* Start(const std::string& folder = "") {
    window_.reset();
    store_ = std::make_unique<TQtSettingsStore>(QString::fromStdString(settings_file_));
    if (!StartMainWindow(&window_, folder.empty() ? folder_->path() : folder, store_.get(), &sink_, &clock_)) {
      return nullptr;
    }
    window_->resize(1000, 700);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return window_.get();
  }

  int Verse(int book, int chapter, int verse) const {
    return window_->Registry().ReferenceBible->GetVerseIndex(book, chapter, verse);
  }
  std::string Ref(int v) const {
    return VerseCaption(*window_->Registry().ReferenceBible, v, true);
  }
  TFrameBibleView* Bible() const { return window_->BiblePane(); }

  // Middle of the character at display position pos, in viewport coordinates.
  static QPoint PointOf(THtmlView* view, int pos) {
    QTextCursor c(view->document());
    c.setPosition(pos);
    const QRect r = view->cursorRect(c);
    return QPoint(r.left() + 3, r.center().y());
  }
  // Clicks the first link of the view with this target; false when there
  // is none.
  static bool ClickLink(THtmlView* view, const QString& href) {
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().anchorHref() == href) {
          QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(view, it.fragment().position() + 1));
          return true;
        }
      }
    }
    return false;
  }

  static inline TempDir* folder_ = nullptr;
  TempDir settings_dir_;
  std::string settings_file_;
  std::unique_ptr<TQtSettingsStore> store_;
  TMessageList sink_;
  TFixedClock clock_{TLocalDate{2024, 5, 31}};
  std::vector<std::string> messages_;
  std::unique_ptr<TMainWindow> window_;
};

TEST_F(MainWindowTest, StartsOnTheDefaultVerseWithBothBibles) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(Bible()->CurrentVerse(), 26046);  // John 1:1, the first-run default
  EXPECT_EQ(window_->QuickJumpBox()->text(), QStringLiteral("John 1:1"));
  // KJV, KJVSL, WEB in that order; the Strong's copy is titled for its links.
  ASSERT_EQ(Bible()->Tabs()->count(), 3);
  EXPECT_EQ(Bible()->Tabs()->tabText(1), QStringLiteral("KJVSL"));
  EXPECT_EQ(Bible()->Tabs()->tabText(2), QStringLiteral("WEB"));
  EXPECT_TRUE(Bible()->Tabs()->isVisible());
  EXPECT_GT(Bible()->Tabs()->height(), 10);
  EXPECT_EQ(Bible()->BookCombo()->currentText(), QStringLiteral("Joh"));
  EXPECT_EQ(Bible()->ChapterCombo()->count(), 21);
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(MainWindowTest, QuickJumpUnderstandsReferencesAndNumbers) {
  ASSERT_NE(Start(), nullptr);
  struct Case {
    const char* typed;
    int book, chapter, verse;  // 0: "Unrecognized reference."
  } cases[] = {
      {"Joh 3:16", 43, 3, 16}, {"5", 43, 3, 5},    {"4:2", 43, 4, 2},  {"4:", 43, 4, 1},
      {"Genesis 1:1", 1, 1, 1},    {"ps 119:5", 19, 119, 5}, {"zzz", 0, 0, 0}, {"2.", 19, 2, 1},
  };
  for (const Case& c : cases) {
    messages_.clear();
    const int before = Bible()->CurrentVerse();
    const bool ok = window_->QuickJump(c.typed);
    if (c.book == 0) {
      EXPECT_FALSE(ok) << c.typed;
      ASSERT_EQ(messages_.size(), 1u) << c.typed;
      EXPECT_EQ(messages_[0], "Unrecognized reference.");
      EXPECT_EQ(Bible()->CurrentVerse(), before);
      continue;
    }
    const int v = Verse(c.book, c.chapter, c.verse);
    EXPECT_TRUE(ok) << c.typed;
    EXPECT_TRUE(messages_.empty()) << c.typed;
    EXPECT_EQ(Bible()->CurrentVerse(), v) << c.typed;
    EXPECT_EQ(window_->QuickJumpBox()->text().toStdString(), Ref(v)) << c.typed;
    // The verse's label is selected in the Bible pane.
    EXPECT_EQ(Bible()->Frame()->View()->SelectedText(), Ref(v)) << c.typed;
  }
}

TEST_F(MainWindowTest, ChapterAndBookMovesWrapAroundTheBible) {
  ASSERT_NE(Start(), nullptr);
  struct Case {
    int from_book, from_chapter;
    QAction* TFrameBibleView::*action;
    int book, chapter, verse;  // where the pane's current verse lands
  } cases[] = {
      {1, 2, &TFrameBibleView::ActionPrevChapter, 1, 1, 31},     // previous chapter ends on its last verse
      {1, 1, &TFrameBibleView::ActionPrevChapter, 66, 22, 21},   // before Genesis 1: the module's last verse
      {66, 22, &TFrameBibleView::ActionNextChapter, 1, 1, 1},    // after the last chapter: Genesis 1:1
      {19, 118, &TFrameBibleView::ActionNextChapter, 19, 119, 1},
      {1, 5, &TFrameBibleView::ActionPrevBook, 66, 1, 1},        // before the first book: the last
      {66, 3, &TFrameBibleView::ActionNextBook, 1, 1, 1},        // after the last: the first
      {43, 3, &TFrameBibleView::ActionNextBook, 44, 1, 1},
  };
  for (const Case& c : cases) {
    Bible()->ShowVerse(Verse(c.from_book, c.from_chapter, 1));
    (Bible()->*c.action)->trigger();
    const int v = Verse(c.book, c.chapter, c.verse);
    EXPECT_EQ(Bible()->CurrentVerse(), v) << Ref(v);
    EXPECT_EQ(Bible()->BookCombo()->currentIndex(), c.book - 1) << Ref(v);
    EXPECT_EQ(Bible()->ChapterCombo()->currentIndex(), c.chapter - 1) << Ref(v);
    // The pane shows the whole chapter.
    const TVerseList& shown = Bible()->ChapterVerses();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), Verse(c.book, c.chapter, 1));
    EXPECT_EQ(shown.back(), Verse(c.book, c.chapter, 255));
  }
  // A move inside the chapter on screen only scrolls: the document stays
  // (once the page has loaded whole).
  Bible()->ShowVerse(Verse(19, 119, 1));
  Bible()->Frame()->View()->FinishLoading();
  const QTextDocument* doc = Bible()->Frame()->View()->document();
  const int revision = doc->revision();
  Bible()->ShowVerse(Verse(19, 119, 100));
  EXPECT_EQ(Bible()->Frame()->View()->document()->revision(), revision);
  EXPECT_GT(Bible()->Frame()->View()->ScrollPos(), 0);
}

TEST_F(MainWindowTest, HistoryKeepsFifteenPlacesAndMovesBackAndForth) {
  ASSERT_NE(Start(), nullptr);
  // Ten navigations to distinct chapters after start-up.
  std::vector<int> visited = {Bible()->CurrentVerse()};
  for (int i = 1; i <= 10; ++i) {
    Bible()->ShowVerse(Verse(1, i, 1));
    visited.push_back(Verse(1, i, 1));
  }
  ASSERT_EQ(Bible()->History().back().size(), 10u);
  EXPECT_TRUE(Bible()->History().forward().empty());
  // The third item of the back list: seven stay, three move forward, the
  // first of them the place visited just after the target.
  Bible()->GoBack(2);
  EXPECT_EQ(Bible()->CurrentVerse(), visited[7]);
  EXPECT_EQ(Bible()->History().back().size(), 7u);
  ASSERT_EQ(Bible()->History().forward().size(), 3u);
  EXPECT_EQ(Bible()->History().forward()[0], visited[8]);
  EXPECT_EQ(Bible()->History().forward()[2], visited[10]);
  Bible()->GoForward(0);
  EXPECT_EQ(Bible()->CurrentVerse(), visited[8]);
  EXPECT_EQ(Bible()->History().back().front(), visited[7]);
  // A new navigation empties the forward list; the sixteenth drops the oldest.
  for (int i = 11; i <= 20; ++i) Bible()->ShowVerse(Verse(1, i, 1));
  EXPECT_TRUE(Bible()->History().forward().empty());
  EXPECT_EQ(Bible()->History().back().size(), 15u);
  EXPECT_TRUE(Bible()->ActionBack->isEnabled());
  EXPECT_FALSE(Bible()->ActionForward->isEnabled());
}

TEST_F(MainWindowTest, TwoVersionModeShowsEachVerseInBothBibles) {
  ASSERT_NE(Start(), nullptr);
  window_->QuickJump("John 3:16");
  Bible()->SetCompareVersion(3 - 1);  // WEB
  std::string text = Bible()->Frame()->View()->PlainText();
  EXPECT_NE(text.find("WEB Text of John 3:17. (WEB)"), std::string::npos);
  EXPECT_NE(text.find("Text of John 3:17. (KJV)"), std::string::npos);
  int book = 0, chapter = 0, verse = 0;
  window_->Registry().ReferenceBible->GetVerseRef(Bible()->CurrentVerse(), book, chapter, verse);
  EXPECT_EQ(book * 1000 + chapter, 43003) << "the redraw stays in the chapter";
  // Paragraph mode shows one version and disables the comparison.
  Bible()->ActionToggleParaMode->trigger();
  text = Bible()->Frame()->View()->PlainText();
  EXPECT_EQ(text.find("(WEB)"), std::string::npos);
  Bible()->ActionToggleParaMode->trigger();
  // Choosing the compare Bible again clears it.
  Bible()->SetCompareVersion(2);
  EXPECT_EQ(Bible()->CompareBible(), nullptr);
  EXPECT_EQ(Bible()->Frame()->View()->PlainText().find("(WEB)"), std::string::npos);
}

// The Bible pane's table: the first table of the document, or null.
// The n-th table of the page (0-based): in the parallel view the header
// row, then one table per verse row.
QTextTable* TableAt(THtmlView* view, int n) {
  for (QTextFrame* f : view->document()->rootFrame()->childFrames()) {
    auto* t = qobject_cast<QTextTable*>(f);
    if (t != nullptr && n-- == 0) return t;
  }
  return nullptr;
}

QTextTable* FirstTable(THtmlView* view) { return TableAt(view, 0); }

std::string CellText(QTextTable* table, int row, int column) {
  const QTextTableCell cell = table->cellAt(row, column);
  QTextCursor c = cell.firstCursorPosition();
  c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
  return c.selectedText().replace(QChar(0xA0), QLatin1Char(' ')).toStdString();
}

std::vector<std::string> HeaderRow(THtmlView* view) {
  std::vector<std::string> header;
  QTextTable* table = FirstTable(view);
  if (table == nullptr) return header;
  for (int column = 0; column < table->columns(); ++column) header.push_back(CellText(table, 0, column));
  return header;
}

std::vector<std::string> ClipboardLines() {
  std::vector<std::string> lines;
  for (const QString& line : QApplication::clipboard()->text().split(QLatin1Char('\n'))) {
    lines.push_back(line.trimmed().toStdString());
  }
  return lines;
}

TEST_F(MainWindowTest, ParallelVersionsShowAlignedColumnsInTheChosenOrder) {
  ASSERT_NE(Start(), nullptr);
  const auto& bibles = window_->Registry().Bibles;  // KJV, KJVSL, WEB
  window_->QuickJump("Genesis 1:1");
  Bible()->SetCompareVersion(2);  // WEB
  Bible()->SetCompareVersion(1);  // KJVSL, after it
  THtmlView* view = Bible()->Frame()->View();
  EXPECT_EQ(HeaderRow(view), (std::vector<std::string>{"", "KJV", "WEB", "KJVSL", ""}));
  ASSERT_NE(TableAt(view, 2), nullptr);
  EXPECT_EQ(CellText(TableAt(view, 1), 0, 0), "Genesis 1:1");
  EXPECT_EQ(CellText(TableAt(view, 2), 0, 2).rfind("WEB Text of Genesis 1:2.", 0), 0u)
      << CellText(TableAt(view, 2), 0, 2);
  EXPECT_EQ(CellText(TableAt(view, 1), 0, 1).find("(KJV)"), std::string::npos) << "the header names the version";

  // The menu's check list: the tab's own Bible always, the compared ones.
  QMenu menu;
  Bible()->FillCompareMenu(&menu);
  QStringList checked;
  for (QAction* a : menu.actions()) {
    if (a->isChecked()) checked << a->text().section(QLatin1Char('\t'), 0, 0);
  }
  EXPECT_EQ(checked, (QStringList{"KJV", "KJVSL", "WEB"}));
  EXPECT_FALSE(menu.actions().at(1)->isEnabled()) << "the tab's own Bible stays";
  EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("Order Versions..."));

  // Another order.
  Bible()->SetCompareVersions({bibles[1].get(), bibles[2].get()});
  EXPECT_EQ(HeaderRow(view), (std::vector<std::string>{"", "KJV", "KJVSL", "WEB", ""}));

  // A Strong's link of the second column shows its hint and opens the
  // lexicon.
  int link_pos = -1;
  for (QTextBlock b = view->document()->begin(); b.isValid() && link_pos < 0; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().anchorHref() == QStringLiteral("h:430")) {
        link_pos = it.fragment().position();
        break;
      }
    }
  }
  ASSERT_GE(link_pos, 0);
  QTextCursor at_link(view->document());
  at_link.setPosition(link_pos);
  ASSERT_NE(at_link.currentTable(), nullptr);
  EXPECT_EQ(at_link.currentTable()->cellAt(link_pos).column(), 2);
  const QPoint p = PointOf(view, link_pos + 1);
  QMouseEvent move(QEvent::MouseMove, p, view->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &move);
  EXPECT_NE(view->Hint().find("Strong's Hebrew Definition #430"), std::string::npos) << view->Hint();
  ASSERT_TRUE(ClickLink(view, QStringLiteral("h:430")));
  EXPECT_EQ(window_->BookPane()->CurrentBook(), window_->Registry().HebrewLexicon);

  // A right click in the last column reports its row's verse.
  int reported = 0;
  Bible()->Frame()->OnVerseRightClick = [&](const TVerseRightClick& click) { reported = click.verse; };
  ASSERT_NE(TableAt(view, 3), nullptr);
  const QPoint in_web = PointOf(view, TableAt(view, 3)->cellAt(0, 3).firstCursorPosition().position() + 2);
  QContextMenuEvent ev(QContextMenuEvent::Mouse, in_web, view->viewport()->mapToGlobal(in_web));
  QApplication::sendEvent(view->viewport(), &ev);
  EXPECT_EQ(reported, Verse(1, 1, 3));

  // Copies take every version: one block per verse, each line tagged.
  TVerseRightClick click;
  click.verse = Verse(1, 1, 2);
  QMenu* context = Bible()->BuildContextMenu(click);
  QAction* copy = nullptr;
  QMenu* through = nullptr;
  for (QAction* a : context->actions()) {
    if (a->text() == QStringLiteral("Copy Genesis 1:2")) copy = a;
    if (a->text().startsWith(QStringLiteral("Copy from Genesis 1:2"))) through = a->menu();
  }
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(through, nullptr);
  copy->trigger();
  EXPECT_EQ(ClipboardLines(), (std::vector<std::string>{"Ge 1:2 (KJV)  Text of Genesis 1:2.",
                                                         "Ge 1:2 (KJVSL)  Text of Genesis 1:2.",
                                                         "Ge 1:2 (WEB)  WEB Text of Genesis 1:2."}));
  through->actions().first()->trigger();  // through verse 3
  EXPECT_EQ(ClipboardLines(), (std::vector<std::string>{"Ge 1:2 (KJV)  Text of Genesis 1:2.",
                                                         "Ge 1:2 (KJVSL)  Text of Genesis 1:2.",
                                                         "Ge 1:2 (WEB)  WEB Text of Genesis 1:2.", "",
                                                         "Ge 1:3 (KJV)  Text of Genesis 1:3.",
                                                         "Ge 1:3 (KJVSL)  Text of Genesis 1:3.",
                                                         "Ge 1:3 (WEB)  WEB Text of Genesis 1:3."}));

  // "None" shows the Bible alone again, exactly as without versions.
  Bible()->SetCompareVersion(-1);
  EXPECT_TRUE(Bible()->CompareVersions().empty());
  EXPECT_EQ(HeaderRow(view).front(), "Genesis 1:1");
}

TEST(OrderedCheckListTest, ChosenItemsComeFirstAndMoveInOrder) {
  TOrderedCheckList dialog(QStringLiteral("Compare Versions"), QStringLiteral("Versions:"),
                           {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
                           {2, 0});
  QListWidget* list = dialog.List();
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("C"));
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("A"));
  EXPECT_EQ(list->item(2)->text(), QStringLiteral("B"));
  EXPECT_EQ(dialog.Chosen(), (std::vector<int>{2, 0}));
  // D checked and moved to the top; A moved below B, then it stays last.
  list->item(3)->setCheckState(Qt::Checked);
  list->setCurrentRow(3);
  for (int i = 0; i < 5; ++i) dialog.MoveCurrent(-1);  // stops at the top
  EXPECT_EQ(list->currentRow(), 0);
  list->setCurrentRow(2);  // A
  dialog.MoveCurrent(1);
  dialog.MoveCurrent(1);
  EXPECT_EQ(dialog.Chosen(), (std::vector<int>{3, 2, 0}));
  list->item(1)->setCheckState(Qt::Unchecked);  // C
  EXPECT_EQ(dialog.Chosen(), (std::vector<int>{3, 0}));
}

TEST_F(MainWindowTest, ParallelVersionsAreRememberedPerTabAcrossARestart) {
  ASSERT_NE(Start(), nullptr);
  const auto& bibles = window_->Registry().Bibles;  // KJV, KJVSL, WEB
  window_->QuickJump("John 3:16");
  Bible()->SetCompareVersions({bibles[2].get(), bibles[1].get()});
  Bible()->SelectBible(bibles[2].get());  // WEB: none of its own yet
  EXPECT_TRUE(Bible()->CompareVersions().empty());
  EXPECT_EQ(Bible()->Frame()->View()->PlainText().find("(KJV)"), std::string::npos);
  Bible()->SetCompareVersion(0);  // KJV beside WEB: the two-version view
  EXPECT_NE(Bible()->Frame()->View()->PlainText().find("Text of John 3:17. (KJV)"), std::string::npos);
  Bible()->SelectBible(bibles[0].get());
  window_->close();
  window_.reset();

  ASSERT_NE(Start(), nullptr);
  const auto& again = window_->Registry().Bibles;
  EXPECT_EQ(Bible()->CurrentBible(), again[0].get());
  EXPECT_EQ(Bible()->CompareVersions(), (std::vector<const TQMBibleModule*>{again[2].get(), again[1].get()}));
  EXPECT_EQ(HeaderRow(Bible()->Frame()->View()), (std::vector<std::string>{"", "KJV", "WEB", "KJVSL", ""}));
  Bible()->SelectBible(again[2].get());
  EXPECT_EQ(Bible()->CompareVersions(), (std::vector<const TQMBibleModule*>{again[0].get()}));
}

TEST_F(MainWindowTest, ParagraphModeHidesLinksAndRestoresThem) {
  ASSERT_NE(Start(), nullptr);
  TSettings& s = window_->Settings();
  s.BibleView.ShowFootnotes = true;
  s.BibleView.LinkCommentaries = false;
  Bible()->ActionToggleParaMode->trigger();
  EXPECT_TRUE(s.BibleView.ParaMode);
  EXPECT_FALSE(s.BibleView.ShowFootnotes || s.BibleView.LinkCommentaries || s.BibleView.LinkDictionaries ||
               s.BibleView.ShowEditLinks);
  Bible()->ActionToggleParaMode->trigger();
  EXPECT_FALSE(s.BibleView.ParaMode);
  EXPECT_TRUE(s.BibleView.ShowFootnotes);
  EXPECT_FALSE(s.BibleView.LinkCommentaries);
  EXPECT_TRUE(s.BibleView.LinkDictionaries);
}

TEST_F(MainWindowTest, PhraseSearchFillsTheVerseListAndItsLabelsMoveTheBiblePane) {
  ASSERT_NE(Start(), nullptr);
  TSearchBibleDlg* dlg = window_->SearchDialog();
  dlg->PrepareShow();
  EXPECT_EQ(dlg->LabelRange->text(), QStringLiteral("Ge 1:1 - Re 22:21"));
  dlg->SetSearchText("love one another");
  dlg->SetSearchMode(3);
  ASSERT_TRUE(window_->RunSearchFromDialog());
  EXPECT_TRUE(messages_.empty());
  TFrameVerseListView* list = window_->VerseListPane();
  const TVerseList expected = {static_cast<uint16_t>(Verse(43, 13, 34)), static_cast<uint16_t>(Verse(43, 15, 12)),
                               static_cast<uint16_t>(Verse(45, 13, 8)), static_cast<uint16_t>(Verse(62, 3, 11))};
  EXPECT_EQ(list->Verses(), expected);
  EXPECT_EQ(list->StatusText(0), QStringLiteral("KJV"));
  EXPECT_EQ(list->StatusText(1), QStringLiteral("4"));
  EXPECT_EQ(list->StatusText(2), QStringLiteral("KJV search: love one another"));
  ASSERT_FALSE(window_->Settings().SearchKeyHistory.empty());
  EXPECT_EQ(window_->Settings().SearchKeyHistory.front(), "love one another");

  // Clicking the label of the third verse moves the Bible pane there and
  // selects the label.
  THtmlView* view = list->Frame()->View();
  const int pos = view->AnchorPosition("#" + std::to_string(expected[2]));
  ASSERT_GE(pos, 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(view, pos + 1));
  EXPECT_EQ(Bible()->CurrentVerse(), expected[2]);
  EXPECT_EQ(Bible()->Frame()->View()->SelectedText(), "Romans 13:8");

  // Nothing found: the message, and the list stays.
  dlg->SetSearchText("unfindableword");
  EXPECT_FALSE(window_->RunSearchFromDialog());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("No verses found matching search parameters.\n", 0), 0u);
  EXPECT_EQ(list->Verses(), expected);
  dlg->SetSearchText("   ");
  EXPECT_FALSE(window_->RunSearchFromDialog());
  EXPECT_EQ(messages_.back().rfind("You did not enter any search words.\n", 0), 0u);
}

TEST_F(MainWindowTest, SearchBoxSearchesExactlyWhatWasTyped) {
  ASSERT_NE(Start(), nullptr);
  TSearchBibleDlg* dlg = window_->SearchDialog();
  dlg->SetSearchMode(kSearchExactPhrase);
  struct Case {
    const char* history;
    const char* typed;
    const char* searched;
  } cases[] = {
      {"faith hope charity", "faith hope", "faith hope"},   // no completion appended
      {"love one another", "love one", "love one"},
      {"love one another", "LOVE ONE ANOTHER", "LOVE ONE ANOTHER"},  // no history spelling either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    window_->Settings().SearchKeyHistory = {c.history, "other words"};
    dlg->SetSearchText("");
    dlg->PrepareShow();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    QLineEdit* edit = dlg->ComboBoxSearchKeys->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
    EXPECT_FALSE(edit->hasSelectedText());
    QTest::keyClick(edit, Qt::Key_Return);  // the first Enter presses OK
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->SearchText(), c.searched);
    // The history is still offered in the drop-down list.
    EXPECT_EQ(dlg->ComboBoxSearchKeys->findText(QString::fromLatin1(c.history)), 0);
  }
  // The whole command searches the typed text: "love one" finds one verse
  // more than "love one another".
  messages_.clear();
  ASSERT_TRUE(window_->RunSearchFromDialog());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(window_->VerseListPane()->StatusText(2), QStringLiteral("KJV search: LOVE ONE ANOTHER"));
  EXPECT_EQ(window_->VerseListPane()->Verses().size(), 4u);
  dlg->SetSearchText("love one");
  ASSERT_TRUE(window_->RunSearchFromDialog());
  EXPECT_EQ(window_->VerseListPane()->StatusText(2), QStringLiteral("KJV search: love one"));
  EXPECT_EQ(window_->VerseListPane()->Verses().size(), 5u);
}

TEST_F(MainWindowTest, LongSearchesCanBeCancelledAndHugeQueriesAreRefused) {
  ASSERT_NE(Start(), nullptr);
  TSearchBibleDlg* dlg = window_->SearchDialog();
  dlg->PrepareShow();
  dlg->SetSearchMode(kSearchExactPhrase);
  dlg->SetSearchText("love one another");
  ASSERT_TRUE(window_->RunSearchFromDialog());
  const TVerseList before = window_->VerseListPane()->Verses();
  const auto history = window_->Settings().SearchKeyHistory;

  // Cancel pressed in the progress window: back to the dialog, no message,
  // the verse list and the history as they were.
  int windows = 0;
  window_->OnSearchProgressShown = [&](TSearchProgressWindow* progress) {
    ++windows;
    progress->Dialog()->cancel();
  };
  dlg->SetSearchText("that ye love");
  messages_.clear();
  EXPECT_FALSE(window_->RunSearchFromDialog());
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(window_->VerseListPane()->Verses(), before);
  EXPECT_EQ(window_->Settings().SearchKeyHistory, history);
  EXPECT_EQ(window_->StatusText(), QString());
  window_->OnSearchProgressShown = nullptr;

  // Too many different words: a message, and no search at all.
  std::string query;
  for (int i = 0; i <= kMaxSearchTerms; ++i) query += std::string{'w', char('a' + i % 26), char('a' + i / 26), ' '};
  dlg->SetSearchText(query);
  window_->OnSearchProgressShown = [&](TSearchProgressWindow*) { ++windows; };
  EXPECT_FALSE(window_->RunSearchFromDialog());
  EXPECT_EQ(windows, 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("The search has 101 different words; at most 100 can be searched at once.", 0), 0u)
      << messages_[0];
  window_->OnSearchProgressShown = nullptr;
}

TEST_F(MainWindowTest, VerseListPagesReachTheEndAndShowThePageInTheStatus) {
  ASSERT_NE(Start(), nullptr);
  TFrameVerseListView* list = window_->VerseListPane();
  THtmlView* view = list->Frame()->View();
  auto click_link = [&](const QString& href) { return ClickLink(view, href); };
  TVerseList verses;
  for (int v = 1; v <= 31066; ++v) verses.push_back(static_cast<uint16_t>(v));
  list->ShowVerseList(verses, {}, "User verse list", false);
  QSpinBox* page = list->PageBox();
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->text(), QStringLiteral("Page 1 of 311"));

  // "Last" reaches the end.
  ASSERT_TRUE(click_link(QStringLiteral("pn:31000")));
  EXPECT_NE(view->PlainText().find("Showing 31001 to 31066 of 31066."), std::string::npos);
  EXPECT_GE(view->AnchorPosition("#31066"), 0);
  EXPECT_EQ(page->text(), QStringLiteral("Page 311 of 311"));
  // "First" goes back.
  ASSERT_TRUE(click_link(QStringLiteral("pn:0")));
  EXPECT_EQ(page->text(), QStringLiteral("Page 1 of 311"));
  // A page typed into the status bar's page box.
  page->selectAll();
  QTest::keyClicks(page, QStringLiteral("150"));
  QTest::keyClick(page, Qt::Key_Return);
  EXPECT_NE(view->PlainText().find("Showing 14901 to 15000 of 31066."), std::string::npos);
  EXPECT_EQ(list->ShownPage(), 150);
  // A page link of the navigation line.
  ASSERT_TRUE(click_link(QStringLiteral("pn:15000")));
  EXPECT_EQ(page->text(), QStringLiteral("Page 151 of 311"));
  // A toggle keeps the page.
  list->ActionToggleFootnotes->trigger();
  EXPECT_EQ(list->ShownPage(), 151);

  // A list of one page has no page box.
  list->ShowVerseList({1, 2, 3}, {}, "User verse list", false);
  EXPECT_FALSE(page->isVisible());
}

TEST_F(MainWindowTest, SearchDialogRangesAndWordList) {
  ASSERT_NE(Start(), nullptr);
  TSearchBibleDlg* dlg = window_->SearchDialog();
  dlg->PrepareShow();
  dlg->NewTestament();
  EXPECT_EQ(dlg->RangeFirst(), 23146);
  EXPECT_EQ(dlg->LabelRange->text(), QStringLiteral("Mt 1:1 - Re 22:21"));
  // The Book... menu groups the books by testament.
  dlg->FillBookMenu();
  const QList<QAction*> groups = dlg->PopupMenuBook->actions();
  ASSERT_EQ(groups.size(), 2);
  ASSERT_NE(groups[0]->menu(), nullptr);
  ASSERT_NE(groups[1]->menu(), nullptr);
  EXPECT_EQ(groups[0]->menu()->actions().size(), 39);
  ASSERT_EQ(groups[1]->menu()->actions().size(), 27);
  groups[1]->menu()->actions()[3]->trigger();
  EXPECT_EQ(dlg->LabelRange->text(), QStringLiteral("Joh 1:1 - Joh 21:25"));
  dlg->NewTestament();
  dlg->ChooseBook(43);
  EXPECT_EQ(dlg->LabelRange->text(), QStringLiteral("Joh 1:1 - Joh 21:25"));
  dlg->PrepareShow();  // the range is kept between showings
  EXPECT_EQ(dlg->RangeFirst(), Verse(43, 1, 1));
  struct Case {
    const char* text;
    const char* word;
    const char* result;
  } cases[] = {{"faith", "grace", "faith grace"}, {"faith ", "grace", "faith grace"}, {"", "grace", "grace"},
               {"faith", "", "faith"}};
  for (const Case& c : cases) {
    dlg->SetSearchText(c.text);
    dlg->AppendWord(c.word);
    EXPECT_EQ(dlg->SearchText(), c.result);
  }
  // A Strong's search from a context menu selects the Strong's Bible.
  dlg->AllBooks();
  dlg->PresetBible = window_->Registry().StrongsBible;
  dlg->PrepareShow();
  EXPECT_EQ(dlg->SelectedBible()->GetBibleAbbrev(), "KJVSL");
  dlg->SetSearchText("H430");
  ASSERT_TRUE(window_->RunSearchFromDialog());
  ASSERT_FALSE(window_->VerseListPane()->Verses().empty());
  EXPECT_EQ(window_->VerseListPane()->Verses().front(), 1);
}

TEST_F(MainWindowTest, StrongsLinkHintShowsTheDefinition) {
  ASSERT_NE(Start(), nullptr);
  Bible()->SelectBible(window_->Registry().StrongsBible);
  window_->QuickJump("Genesis 1:1");
  THtmlView* view = Bible()->Frame()->View();
  // Find the Strong's link in the text and point at it.
  int link_pos = -1;
  for (QTextBlock b = view->document()->begin(); b.isValid() && link_pos < 0; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().anchorHref() == QStringLiteral("h:430")) {
        link_pos = it.fragment().position();
        break;
      }
    }
  }
  ASSERT_GE(link_pos, 0);
  const QPoint p = PointOf(view, link_pos + 1);
  QMouseEvent move(QEvent::MouseMove, p, view->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &move);
  const std::string hint = view->Hint();
  // The Hebrew word (a font run) on the first line, then the transliteration.
  EXPECT_EQ(hint.rfind("\x01", 0), 0u) << hint;
  EXPECT_NE(hint.find("\x08\n'elohiym (el-o-heem')\nStrong's Hebrew Definition #430\n\n"), std::string::npos) << hint;
  EXPECT_NE(hint.find("gods in the ordinary sense; & used of the supreme God."), std::string::npos) << hint;
  EXPECT_EQ(hint.find("See Hebrew"), std::string::npos) << hint;
  EXPECT_EQ(hint.find("<b>"), std::string::npos) << hint;
  // Leaving the link clears it.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view->viewport(), &leave);
  EXPECT_EQ(view->Hint(), "");
}

TEST_F(MainWindowTest, RightClickReportsTheVerseBeforeAGapAndTheLastOneBelowTheText) {
  ASSERT_NE(Start(), nullptr);
  TFrameVerseListView* list = window_->VerseListPane();
  const int a = Verse(43, 3, 16), b = Verse(43, 3, 17), c = Verse(45, 8, 28);
  list->ShowVerseList({static_cast<uint16_t>(a), static_cast<uint16_t>(b), kVerseListGap, kVerseListGap,
                       static_cast<uint16_t>(c)},
                      {}, "References", false);
  int reported = 0;
  list->Frame()->OnVerseRightClick = [&](const TVerseRightClick& click) { reported = click.verse; };
  THtmlView* view = list->Frame()->View();
  auto right_click = [&](const QPoint& p) {
    reported = 0;
    QContextMenuEvent ev(QContextMenuEvent::Mouse, p, view->viewport()->mapToGlobal(p));
    QApplication::sendEvent(view->viewport(), &ev);
    return reported;
  };
  // The gap lines lie between the end of b's text and the start of c.
  const QPoint end_of_b = PointOf(view, view->AnchorPosition("#" + std::to_string(c)));
  const QPoint gap(10, end_of_b.y() - view->fontMetrics().height());
  EXPECT_EQ(right_click(gap), b);
  EXPECT_EQ(right_click(PointOf(view, view->AnchorPosition("#" + std::to_string(a)) + 2)), a);
  EXPECT_EQ(right_click(QPoint(10, view->viewport()->height() - 3)), c);  // below the last verse
}

TEST_F(MainWindowTest, VerseListShowsPagesOfAHundred) {
  ASSERT_NE(Start(), nullptr);
  TFrameVerseListView* list = window_->VerseListPane();
  TVerseList verses;
  for (int v = 1; v <= 250; ++v) verses.push_back(static_cast<uint16_t>(v));
  list->ShowVerseList(verses, {}, "User verse list", false);
  EXPECT_EQ(list->StatusText(1), QStringLiteral("250"));
  THtmlView* view = list->Frame()->View();
  EXPECT_NE(view->PlainText().find("Showing 1 to 100 of 250."), std::string::npos);
  auto click_link = [&](const QString& href) { return ClickLink(view, href); };
  ASSERT_TRUE(click_link(QStringLiteral("pn:100")));
  EXPECT_NE(view->PlainText().find("Showing 101 to 200 of 250."), std::string::npos);
  EXPECT_EQ(view->AnchorPosition("#1"), -1);
  EXPECT_GE(view->AnchorPosition("#150"), 0);
  ASSERT_TRUE(click_link(QStringLiteral("pn:200")));
  EXPECT_NE(view->PlainText().find("Showing 201 to 250 of 250."), std::string::npos);
}

TEST_F(MainWindowTest, BibleContextMenuOffersTheVerseAndItsStrongsNumber) {
  ASSERT_NE(Start(), nullptr);
  Bible()->SelectBible(window_->Registry().StrongsBible);
  window_->QuickJump("Genesis 1:1");
  TVerseRightClick click;
  click.link = "h:430";
  click.verse = 1;
  QMenu* menu = Bible()->BuildContextMenu(click);
  QStringList captions;
  for (QAction* a : menu->actions()) captions << a->text();
  EXPECT_TRUE(captions.contains(QStringLiteral("Copy Genesis 1:1"))) << captions.join("|").toStdString();
  EXPECT_TRUE(captions.contains(QStringLiteral("Search Bible for H430")));
  EXPECT_TRUE(captions.contains(QStringLiteral("Copy from Genesis 1:1 through verse")));
  EXPECT_TRUE(captions.contains(QStringLiteral("Set &Bookmark to Genesis 1:1")));
  // Setting bookmark 1 from the submenu stores the passage.
  for (QAction* a : menu->actions()) {
    if (a->menu() && a->text().startsWith(QStringLiteral("Set &Bookmark"))) a->menu()->actions().at(0)->trigger();
  }
  const TBookmarkSlot& slot = window_->Settings().Bookmarks[1];
  EXPECT_EQ(slot.BookmarkKind, kBookmarkPassage);
  EXPECT_EQ(slot.Abbreviation, "KJVSL");
  EXPECT_EQ(slot.Position, 1);
  // Without a Strong's link there is no Strong's search.
  click.link.clear();
  menu = Bible()->BuildContextMenu(click);
  for (QAction* a : menu->actions()) EXPECT_FALSE(a->text().startsWith(QStringLiteral("Search Bible for H")));
}

TEST_F(MainWindowTest, SettingsSurviveARestart) {
  ASSERT_NE(Start(), nullptr);
  Bible()->SelectBible(window_->Registry().Bibles[2].get());  // WEB
  window_->ChangeFontSizes(1);
  window_->QuickJump("Romans 8:28");
  window_->Settings().BibleView.ShowFootnotes = true;
  window_->SearchDialog()->SetSearchText("love one another");
  window_->SearchDialog()->PrepareShow();
  ASSERT_TRUE(window_->RunSearchFromDialog());
  window_->close();
  window_.reset();

  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(Bible()->CurrentVerse(), Verse(45, 8, 28));
  EXPECT_EQ(Bible()->CurrentBible()->GetBibleAbbrev(), "WEB");
  EXPECT_EQ(window_->Settings().BibleView.MainSize, 11);
  EXPECT_EQ(window_->Settings().VerseListView.MainSize, 11);
  EXPECT_TRUE(window_->Settings().BibleView.ShowFootnotes);
  ASSERT_EQ(window_->Settings().SearchKeyHistory.size(), 1u);
  EXPECT_EQ(window_->Settings().SearchKeyHistory[0], "love one another");
  EXPECT_TRUE(window_->Settings().ClosedMaximized == false);
}

// Files skipped at start-up are named once, in a notice at the foot of the
// window rather than a box that stops every start; the user can dismiss it.
TEST_F(MainWindowTest, SkippedFilesAreNamedInADismissibleNotice) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(window_->findChild<QWidget*>("startupProblemsNotice"), nullptr);  // nothing skipped

  TempDir dir;
  qm::testing::BuildProgramFolder(dir.path());
  std::filesystem::create_directories(dir.File("Books"));
  qm::testing::WriteFileBytes(dir.File("Bibles/broken.qmb"), "this is not a Bible module");
  qm::testing::WriteFileBytes(dir.File("Books/bad.qmk"), std::string(111, 'x'));
  ASSERT_NE(Start(dir.path()), nullptr);
  EXPECT_EQ(sink_.messages, std::vector<std::string>{});
  EXPECT_EQ(messages_, std::vector<std::string>{});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  auto* notice = window_->findChild<QWidget*>("startupProblemsNotice");
  ASSERT_NE(notice, nullptr);
  auto* label = notice->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().contains("broken.qmb")) << label->text().toStdString();
  EXPECT_TRUE(label->toolTip().contains("bad.qmk: File header invalid")) << label->toolTip().toStdString();
  QToolButton* dismiss = nullptr;
  for (QToolButton* b : notice->findChildren<QToolButton*>()) {
    if (b->text() == "Dismiss") dismiss = b;
  }
  ASSERT_NE(dismiss, nullptr);
  dismiss->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window_->findChild<QWidget*>("startupProblemsNotice"), nullptr);
}

TEST_F(MainWindowTest, MissingRequiredFilesStopStartUpWithTheirMessage) {
  struct Case {
    qm::testing::ProgramFolderOptions options;
    std::string message;  // "" = the folder + suffix
  } cases[3];
  cases[0].options.paragraph_map = false;
  cases[0].message = "pmap.dat file not found. Reinstallation may be necessary.";
  cases[1].options.strongs_data = false;
  cases[2].options.kjv = false;
  cases[2].message = "KJV Bible Module not found.\nQuillmere requires the KJV Module to function.";
  for (auto& c : cases) {
    c.options.lexicons = false;
    TempDir dir;
    qm::testing::BuildProgramFolder(dir.path(), c.options);
    if (c.message.empty()) c.message = dir.path() + "/stgdat.qm4 not found. Can not continue loading.";
    sink_.messages.clear();
    EXPECT_EQ(Start(dir.path()), nullptr);
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0], c.message);
    // Nothing is saved after a start-up that stopped.
    window_->close();
    window_.reset();
    store_.reset();
    EXPECT_FALSE(std::filesystem::exists(settings_file_));
  }
}

TEST_F(MainWindowTest, PaneTogglesKeepOnePaneVisible) {
  // The fixture has books (the two lexicons) and no commentary.
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(window_->VisiblePaneCount(), 3);
  EXPECT_TRUE(window_->PaneVisible(TPane::kBook));
  EXPECT_FALSE(window_->PaneVisible(TPane::kCommentary));
  EXPECT_FALSE(window_->ActionViewComment->isEnabled());
  window_->TogglePane(TPane::kCommentary);  // nothing to show
  EXPECT_FALSE(window_->PaneVisible(TPane::kCommentary));
  window_->TogglePane(TPane::kVerseList);
  window_->TogglePane(TPane::kBook);
  EXPECT_FALSE(window_->PaneVisible(TPane::kVerseList));
  EXPECT_EQ(window_->VisiblePaneCount(), 1);
  // Hiding the Bible pane when it is alone shows the verse list first.
  window_->TogglePane(TPane::kBible);
  EXPECT_TRUE(window_->PaneVisible(TPane::kVerseList));
  EXPECT_FALSE(window_->PaneVisible(TPane::kBible));
  EXPECT_TRUE(window_->ActionViewAll->isEnabled());
  // View All with no commentary loaded: three panes, and then it is disabled.
  window_->ViewAll();
  EXPECT_EQ(window_->VisiblePaneCount(), 3);
  EXPECT_FALSE(window_->ActionViewAll->isEnabled());
  window_->MaximizePane(TPane::kBible);
  EXPECT_EQ(window_->VisiblePaneCount(), 1);
  EXPECT_FALSE(window_->CanMaximizePane(TPane::kBible));
  // Font sizes stop at 20.
  TSettings& s = window_->Settings();
  s.BibleView.MainSize = 20;
  s.VerseListView.MainSize = 12;
  s.DictView.MainSize = 20;
  s.CommentView.MainSize = 19;
  window_->ChangeFontSizes(1);
  EXPECT_EQ(s.BibleView.MainSize, 20);
  EXPECT_EQ(s.VerseListView.MainSize, 13);
  EXPECT_EQ(s.DictView.MainSize, 20);
  EXPECT_EQ(s.CommentView.MainSize, 20);
}

// The verse the user sees at the top of the Bible pane: the first of the
// chapter whose anchor lies at or below the top of the visible area.
int ScreenTopVerse(const TFrameBibleView* pane) {
  THtmlView* view = pane->Frame()->View();
  const int top = view->ScrollPos();
  for (uint16_t v : pane->ChapterVerses()) {
    const int pos = view->AnchorPosition(TTextViewRenderer::VerseAnchor(v));
    if (pos >= 0 && view->PositionY(pos) >= top) return v;
  }
  return -1;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QTest::qWait(20);
}

TEST_F(MainWindowTest, TheCurrentVerseStaysAtTheTopThroughResizesPaneChangesAndFontChanges) {
  ASSERT_NE(Start(), nullptr);
  // Large print, so that the verses wrap when the pane narrows.
  window_->Settings().BibleView.MainSize = 20;
  window_->ApplyDisplaySettings();
  window_->QuickJump("John 6:30");
  Settle();
  const int target = Verse(43, 6, 30);
  ASSERT_EQ(ScreenTopVerse(Bible()), target);

  struct Step {
    const char* what;
    std::function<void(TMainWindow&)> act;
  };
  const Step steps[] = {
      {"narrowed to 520x420", [](TMainWindow& w) { w.resize(520, 420); }},
      {"widened to 1300x900", [](TMainWindow& w) { w.resize(1300, 900); }},
      {"Bible pane maximised", [](TMainWindow& w) { w.MaximizePane(TPane::kBible); }},
      {"View All", [](TMainWindow& w) { w.ViewAll(); }},
      {"window maximised", [](TMainWindow& w) { w.showMaximized(); }},
      {"window restored", [](TMainWindow& w) { w.showNormal(); }},
      {"fonts smaller (a forced redraw)", [](TMainWindow& w) { w.ChangeFontSizes(-1); }},
      {"narrowed again to 480x400", [](TMainWindow& w) { w.resize(480, 400); }},
      {"fonts larger", [](TMainWindow& w) { w.ChangeFontSizes(1); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*window_);
    Settle();
    EXPECT_EQ(ScreenTopVerse(Bible()), target) << Ref(ScreenTopVerse(Bible()));
    EXPECT_EQ(Bible()->TopVerse(), target);
    EXPECT_EQ(window_->QuickJumpBox()->text(), QStringLiteral("John 6:30"));
  }

  // Where the user scrolls to is kept from then on, and a redraw takes it
  // as the current verse.
  THtmlView* view = Bible()->Frame()->View();
  const int scrolled = Verse(43, 6, 12);
  view->SetScrollPos(view->PositionY(view->AnchorPosition(TTextViewRenderer::VerseAnchor(scrolled))));
  Settle();
  window_->resize(900, 650);
  Settle();
  EXPECT_EQ(ScreenTopVerse(Bible()), scrolled) << Ref(ScreenTopVerse(Bible()));
  window_->ChangeFontSizes(-1);
  Settle();
  EXPECT_EQ(Bible()->CurrentVerse(), scrolled);
  EXPECT_EQ(window_->QuickJumpBox()->text(), QStringLiteral("John 6:12"));
}

TEST_F(MainWindowTest, StartUpMaximisedShowsTheLastVerseAtTheTop) {
  ASSERT_NE(Start(), nullptr);
  const int target = Verse(43, 6, 30);
  window_.reset();
  {
    TQtSettingsStore store(QString::fromStdString(settings_file_));
    TSettings saved;
    saved.LastBibleVerse = target;
    saved.ClosedMaximized = true;
    saved.BibleView.MainSize = 20;
    ASSERT_TRUE(SaveSettings(saved, store, nullptr));
  }
  store_ = std::make_unique<TQtSettingsStore>(QString::fromStdString(settings_file_));
  ASSERT_TRUE(StartMainWindow(&window_, folder_->path(), store_.get(), &sink_, &clock_));
  window_->ShowAsLastClosed();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  Settle();
  EXPECT_TRUE(window_->isMaximized());
  EXPECT_EQ(ScreenTopVerse(Bible()), target) << Ref(ScreenTopVerse(Bible()));
  EXPECT_EQ(window_->QuickJumpBox()->text(), QStringLiteral("John 6:30"));
}

// The actions of a module menu, by caption.
QStringList MenuCaptions(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator()) out << a->text();
  }
  return out;
}

QAction* MenuItem(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions()) {
    if (a->text() == caption) return a;
  }
  return nullptr;
}

QStringList TabCaptions(QTabBar* tabs) {
  QStringList out;
  for (int i = 0; i < tabs->count(); ++i) out << tabs->tabText(i);
  return out;
}

TEST_F(MainWindowTest, VerseListComparesOneVersionChosenFromEitherMenu) {
  ASSERT_NE(Start(), nullptr);
  TFrameVerseListView* list = window_->VerseListPane();
  const auto& bibles = window_->Registry().Bibles;
  ASSERT_EQ(bibles.size(), 3u);  // KJV, KJVSL, WEB
  QMenu* verse_list_menu = nullptr;
  for (QAction* a : window_->menuBar()->actions()) {
    if (a->text() == QStringLiteral("&Verse List")) verse_list_menu = a->menu();
  }
  ASSERT_NE(verse_list_menu, nullptr);
  auto submenu = [](QMenu* menu) -> QMenu* {
    QAction* item = MenuItem(menu, QStringLiteral("Compare Version"));
    return item != nullptr ? item->menu() : nullptr;
  };
  auto checked = [](QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
      if (a->isChecked()) out << a->text().section('\t', 0, 0);
    }
    return out;
  };

  // The main menu: "None" and every Bible, nothing compared yet.
  Q_EMIT verse_list_menu->aboutToShow();
  QMenu* compare = submenu(verse_list_menu);
  ASSERT_NE(compare, nullptr);
  EXPECT_TRUE(compare->isEnabled());
  ASSERT_EQ(compare->actions().size(), 4);
  EXPECT_EQ(compare->actions().at(0)->text(), QStringLiteral("None"));
  EXPECT_TRUE(checked(compare).isEmpty());
  compare->actions().at(3)->trigger();
  EXPECT_EQ(list->CompareBible(), bibles[2].get());

  // The right-click menu shows the same choice and can undo it.
  TVerseRightClick click;
  click.verse = 1;
  QMenu* context = submenu(list->BuildContextMenu(click));
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(checked(context), QStringList{QStringLiteral("WEB")});
  context->actions().at(0)->trigger();
  EXPECT_EQ(list->CompareBible(), nullptr);
  Q_EMIT verse_list_menu->aboutToShow();
  EXPECT_TRUE(checked(submenu(verse_list_menu)).isEmpty());
}

TEST_F(MainWindowTest, NewUserModulesOpenAtOnceInTheMenusAndTabs) {
  // A folder of its own (the User folder is written): the two lexicons and
  // no commentary at all.
  TempDir folder;
  qm::testing::BuildProgramFolder(folder.path());
  ASSERT_NE(Start(folder.path()), nullptr);
  window_->QuickJump("John 3:16");
  TUserModuleCommands* commands = window_->UserModules();
  ASSERT_FALSE(window_->CommentaryMenu()->isEnabled());

  ASSERT_TRUE(commands->CreateCommentary("My Notes", "MYN"));
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), TUserModuleCommands::kCommentaryCreatedMessage);
  EXPECT_EQ(std::string(TUserModuleCommands::kCommentaryCreatedMessage).find("RESTART QUILLMERE 4 TO"),
            std::string::npos);
  EXPECT_TRUE(window_->CommentaryMenu()->isEnabled());
  EXPECT_TRUE(MenuCaptions(window_->CommentaryMenu()).contains(QStringLiteral("MYN - My Notes")));
  TFrameCommentView* comments = window_->CommentaryPane();
  EXPECT_EQ(TabCaptions(comments->Tabs()), QStringList{QStringLiteral("MYN")});
  EXPECT_TRUE(window_->PaneVisible(TPane::kCommentary));
  ASSERT_NE(comments->CurrentCommentary(), nullptr);
  EXPECT_EQ(comments->CurrentCommentary()->GetAbbreviation(), "MYN");
  EXPECT_EQ(comments->CommentVerse(), Verse(43, 3, 16) - 1) << "opened on the verse being read";
  ASSERT_EQ(window_->Registry().EditableCommentaries.size(), 1u);
  Bible()->UpdateActions();
  EXPECT_TRUE(Bible()->ActionToggleEditLinks->isEnabled()) << "the new commentary can be edited";
  // It takes comments and shows them, as any user commentary.
  TQMCommentaryModule* mine = window_->Registry().EditableCommentaries[0];
  ASSERT_TRUE(mine->SaveComment(Verse(43, 3, 16) - 1, "A first note.", *window_->Registry().ReferenceBible));
  comments->ShowComment(0, Verse(43, 3, 16) - 1, true);
  EXPECT_NE(comments->Frame()->View()->toPlainText().indexOf(QStringLiteral("A first note.")), -1);
  // While the editor is open the pane offers no edit, and again once it
  // closes, without being asked to look.
  comments->UpdateActions();
  ASSERT_TRUE(comments->ActionEditComment->isEnabled());
  window_->EditResource(mine, Verse(43, 3, 16) - 1);
  ASSERT_TRUE(window_->Editor()->isVisible());
  EXPECT_FALSE(comments->ActionEditComment->isEnabled());
  window_->Editor()->close();
  ASSERT_FALSE(window_->Editor()->isVisible());
  EXPECT_TRUE(comments->ActionEditComment->isEnabled());

  // A book whose abbreviation sorts before the lexicons: it becomes the
  // first tab, and every menu item still opens its own book.
  ASSERT_TRUE(commands->CreateBook("Alpha Studies", "AAA"));
  EXPECT_EQ(messages_.back(), TUserModuleCommands::kBookCreatedMessage);
  TFrameDictView* books = window_->BookPane();
  ASSERT_NE(books->CurrentBook(), nullptr);
  EXPECT_EQ(books->CurrentBook()->GetAbbreviation(), "AAA");
  EXPECT_EQ(books->Tabs()->tabText(0), QStringLiteral("AAA"));
  EXPECT_EQ(books->Tabs()->count(), static_cast<int>(window_->Registry().Books.size()));
  QAction* own = MenuItem(window_->BookMenu(), QStringLiteral("AAA - Alpha Studies"));
  ASSERT_NE(own, nullptr);
  books->UpdateActions();
  EXPECT_TRUE(books->ActionNewEntry->isEnabled()) << "entries can be added at once";
  for (const auto& b : window_->Registry().Books) {
    QAction* item = MenuItem(window_->BookMenu(),
                             QString::fromStdString(b->GetAbbreviation() + " - " + b->GetTitle()));
    ASSERT_NE(item, nullptr) << b->GetAbbreviation();
    item->trigger();
    EXPECT_EQ(books->CurrentBook(), b.get()) << b->GetAbbreviation();
  }

  // An imported note set is opened the same way: a commentary tab at once.
  const std::string imported = folder.path() + "/User/IMP.qmc";
  {
    CommentaryModuleBuilder builder(CommentaryModuleInfo{"Imported Notes", "IMP"}, window_->Registry().ReferenceBible);
    builder.SetComment(Verse(43, 3, 16) - 1, "An imported note.");
    std::ofstream(imported, std::ios::binary) << builder.Build();
  }
  ASSERT_TRUE(window_->ImportCommand()->OnModuleImported);
  EXPECT_EQ(window_->ImportCommand()->OnModuleImported(imported), "");
  EXPECT_TRUE(MenuCaptions(window_->CommentaryMenu()).contains(QStringLiteral("IMP - Imported Notes")));
  EXPECT_EQ(TabCaptions(comments->Tabs()), (QStringList{QStringLiteral("IMP"), QStringLiteral("MYN")}));
  ASSERT_NE(comments->CurrentCommentary(), nullptr);
  EXPECT_EQ(comments->CurrentCommentary()->GetAbbreviation(), "IMP");
  EXPECT_NE(comments->Frame()->View()->toPlainText().indexOf(QStringLiteral("An imported note.")), -1);

  // A file that cannot be opened is reported with its path and reason.
  const std::string bad = folder.path() + "/User/BAD.qmc";
  {
    std::ofstream out(bad, std::ios::binary);
    out << "not a commentary";
  }
  EXPECT_NE(window_->OpenNewModule(bad), "");
  EXPECT_EQ(comments->Tabs()->count(), 2);
}

// Themes and find in page: View > Theme recolours the widgets and every
// pane and is remembered, chosen colours win over the theme, printing keeps
// the light colours; the find bar of the Bible and verse list panes finds,
// counts, highlights, wraps and closes.

// The foreground colours of the fragments of a document that carry text.
std::vector<QColor> TextColors(QTextDocument* doc) {
  std::vector<QColor> colors;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush)) {
        colors.push_back(it.fragment().charFormat().foreground().color());
      }
    }
  }
  return colors;
}

bool HasColor(const std::vector<QColor>& colors, TColor c) {
  return std::find(colors.begin(), colors.end(), PlainColor(c)) != colors.end();
}

// Puts the desktop's look back when a test that changed the theme ends.
struct ScreenThemeReset {
  ~ScreenThemeReset() { ApplyScreenTheme(TSettings{}); }
};

THtmlView* BibleTextOf(TMainWindow* window) { return window->BiblePane()->Frame()->View(); }

TEST_F(MainWindowTest, DarkThemeRecoloursWidgetsAndPanesAndIsRemembered) {
  const ScreenThemeReset reset;
  ASSERT_NE(Start(), nullptr);
  const TThemeColors& dark = ThemeColors(TTheme::kDark);
  EXPECT_TRUE(window_->ActionThemeLight->isChecked());
  EXPECT_FALSE(IsDarkPalette(QApplication::palette()));

  window_->ActionThemeDark->trigger();
  EXPECT_TRUE(window_->ActionThemeDark->isChecked());
  EXPECT_TRUE(IsDarkPalette(QApplication::palette()));
  for (THtmlView* view : {BibleTextOf(window_.get()), window_->VerseListPane()->Frame()->View()}) {
    EXPECT_EQ(view->palette().color(QPalette::Base), PlainColor(dark.Background));
    EXPECT_EQ(view->palette().color(QPalette::Text), PlainColor(dark.Text));
    EXPECT_EQ(view->palette().color(QPalette::Highlight), PlainColor(dark.SelectedBackground));
  }
  // The page colours the renderer writes take the dark colours: the Bible
  // text, and a search word highlighted in the verse list.
  EXPECT_TRUE(HasColor(TextColors(BibleTextOf(window_.get())->document()), dark.Text));
  const auto verse = static_cast<uint16_t>(window_->Registry().ReferenceBible->GetVerseIndex(43, 13, 34));
  window_->VerseListPane()->ShowVerseList({verse}, {"love"}, "love", false);
  const std::vector<QColor> list = TextColors(window_->VerseListPane()->Frame()->View()->document());
  EXPECT_TRUE(HasColor(list, dark.SearchKey));
  EXPECT_FALSE(HasColor(list, TSettings{}.KeyHiLightColor));

  window_->close();
  ASSERT_NE(Start(), nullptr);
  EXPECT_TRUE(window_->ActionThemeDark->isChecked());
  EXPECT_EQ(BibleTextOf(window_.get())->palette().color(QPalette::Base), PlainColor(dark.Background));

  window_->ActionThemeLight->trigger();
  EXPECT_FALSE(IsDarkPalette(QApplication::palette()));
  EXPECT_NE(BibleTextOf(window_.get())->palette().color(QPalette::Base), PlainColor(dark.Background));
}

// The strongest contrast of any pixel of image against background.
double BestContrast(const QImage& image, const QColor& background) {
  double best = 1.0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      best = std::max(best, ContrastRatio(ColorValue(QColor(image.pixel(x, y))), ColorValue(background)));
    }
  }
  return best;
}

// The panes' Maximize buttons and check boxes in lists stand out on both
// themes: the glyph takes the palette's button text (also after a theme
// change), and an unchecked box keeps an outline against the list colour.
TEST_F(MainWindowTest, MaximizeGlyphsAndCheckBoxesStandOutOnBothThemes) {
  const ScreenThemeReset reset;
  ASSERT_NE(Start(), nullptr);
  for (QAction* theme : {window_->ActionThemeDark, window_->ActionThemeLight}) {
    theme->trigger();
    const QPalette palette = QApplication::palette();
    const QColor ink = palette.color(QPalette::ButtonText);
    for (QAction* max : {window_->BiblePane()->ActionMax, window_->VerseListPane()->ActionMax}) {
      const QImage glyph = max->icon().pixmap(16, 16).toImage();
      int opaque = 0;
      for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
          if (qAlpha(glyph.pixel(x, y)) < 255) continue;
          ++opaque;
          EXPECT_EQ(QColor(glyph.pixel(x, y)), ink) << theme->text().toStdString() << " " << x << "," << y;
        }
      }
      EXPECT_GT(opaque, 0) << theme->text().toStdString();
    }

    const QColor list = palette.color(QPalette::Base);
    for (QStyle::PrimitiveElement box : {QStyle::PE_IndicatorItemViewItemCheck, QStyle::PE_IndicatorCheckBox}) {
      QImage image(24, 24, QImage::Format_RGB32);
      image.fill(list);
      QStyleOptionButton option;
      option.palette = palette;
      option.state = QStyle::State_Enabled | QStyle::State_Off;
      option.rect = QRect(4, 4, 14, 14);
      QPainter painter(&image);
      QApplication::style()->drawPrimitive(box, &option, &painter);
      painter.end();
      EXPECT_GE(BestContrast(image, list), 3.0) << theme->text().toStdString() << " " << box;
    }
  }
}

TEST_F(MainWindowTest, ChosenColoursWinAndFollowSystemReadsTheDesktop) {
  const ScreenThemeReset reset;
  ASSERT_NE(Start(), nullptr);
  window_->Settings().BibleView.BackgroundColor = 0x00E0FFFF;  // light yellow, chosen
  window_->ActionThemeDark->trigger();
  EXPECT_EQ(BibleTextOf(window_.get())->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE0));
  EXPECT_EQ(window_->VerseListPane()->Frame()->View()->palette().color(QPalette::Base),
            PlainColor(ThemeColors(TTheme::kDark).Background));

  // The offscreen desktop is light.
  window_->ActionThemeSystem->trigger();
  EXPECT_TRUE(window_->ActionThemeSystem->isChecked());
  EXPECT_EQ(ScreenTheme(), IsDarkPalette(DesktopPalette()) ? TTheme::kDark : TTheme::kLight);
}

TEST_F(MainWindowTest, PagesShowTheThemeColoursButPrintTheirOwn) {
  const ScreenThemeReset reset;
  TSettings settings;
  ApplyScreenTheme(settings);
  settings.Theme = kThemeDark;
  ApplyScreenTheme(settings);
  // The default key highlight (red) in both spellings, a colour no setting
  // holds, and links that carry their colour (and face), which the display
  // reads only as the link's style.
  const std::string page =
      "<font color=\"#FF0000\">a</font> - <font color=FF0000>b</font> - <font color=123456>c</font> - "
      "<a href=\"lc:0,0\" color=\"FF0000\">d</a> - <a href=\"g:1\" face=\"Symbol\" color=\"FF0000\">a</a>";
  const QString shown = PrepareHtmlForDisplay(page, InstalledScriptFonts(), &ScreenColorMap());
  EXPECT_EQ(shown.count(QStringLiteral("#FF8080"), Qt::CaseInsensitive), 4) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("#123456")));
  EXPECT_TRUE(shown.contains(QStringLiteral("<a href=\"lc:0,0\" style=\"color:#")));
  TDisplayDocument on_screen;
  on_screen.setHtml(shown);
  const std::vector<QColor> screen = TextColors(&on_screen);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), QColor(0xFF, 0x80, 0x80)), 4);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(settings_dir_.File("out.pdf")));
  const std::unique_ptr<QTextDocument> doc = LayOutForPrinter(page, printer);
  const std::vector<QColor> printed = TextColors(doc.get());
  EXPECT_EQ(std::count(printed.begin(), printed.end(), QColor(0xFF, 0, 0)), 4);
}

TEST_F(MainWindowTest, FindBarFindsCountsWrapsHighlightsAndCloses) {
  ASSERT_NE(Start(), nullptr);
  TFindBar* bar = window_->BiblePane()->Frame()->FindBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  BibleTextOf(window_.get())->setFocus();
  QTest::keyClick(BibleTextOf(window_.get()), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_TRUE(bar->EditFind->hasFocus());

  // The words as typed, any case; the plain text tells how often it occurs.
  const QString text = BibleTextOf(window_.get())->document()->toPlainText().toLower();
  const int expected = static_cast<int>(text.count(QStringLiteral("text of")));
  ASSERT_GE(expected, 3);
  QTest::keyClicks(bar->EditFind, QStringLiteral("TEXT of"));
  EXPECT_EQ(bar->MatchCount(), expected);
  EXPECT_EQ(bar->CurrentMatch(), 0);
  EXPECT_EQ(BibleTextOf(window_.get())->textCursor().selectedText().toLower(), QStringLiteral("text of"));
  EXPECT_EQ(bar->LabelCount->text(), QStringLiteral("1 of %1").arg(expected));

  QTest::keyClick(bar->EditFind, Qt::Key_Return);
  EXPECT_EQ(bar->CurrentMatch(), 1);
  const int second = BibleTextOf(window_.get())->textCursor().selectionStart();
  QTest::keyClick(bar->EditFind, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(bar->CurrentMatch(), 0);
  bar->ButtonPrevious->click();  // wraps to the last
  EXPECT_EQ(bar->CurrentMatch(), expected - 1);
  bar->ButtonNext->click();      // and back to the first
  bar->ButtonNext->click();
  EXPECT_EQ(BibleTextOf(window_.get())->textCursor().selectionStart(), second);

  EXPECT_TRUE(BibleTextOf(window_.get())->extraSelections().isEmpty());
  bar->CheckHighlightAll->setChecked(true);
  EXPECT_EQ(BibleTextOf(window_.get())->extraSelections().size(), expected);

  // A word that is not there.
  bar->EditFind->clear();
  QTest::keyClicks(bar->EditFind, QStringLiteral("zzyzx"));
  EXPECT_EQ(bar->MatchCount(), 0);
  EXPECT_EQ(bar->LabelCount->text(), QStringLiteral("No matches"));
  EXPECT_FALSE(bar->FindNext());

  QTest::keyClick(bar->EditFind, Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(BibleTextOf(window_.get())->extraSelections().isEmpty());
  EXPECT_TRUE(BibleTextOf(window_.get())->hasFocus());
}

// Psalm 119 loads in parts: the first screenful (through the verse asked
// for) at once, the rest in steps while it is shown.
TEST_F(MainWindowTest, LongChapterEnteredAtALateVerseLandsThereAndStaysWhileTheRestLoads) {
  ASSERT_NE(Start(), nullptr);
  THtmlView* view = BibleTextOf(window_.get());
  Bible()->ShowVerse(Verse(19, 118, 1));
  const int target = Verse(19, 119, 100);
  Bible()->ShowVerse(target);
  ASSERT_TRUE(view->Loading()) << "the rest of the chapter is still to come";
  const int y = view->PositionY(view->AnchorPosition(TTextViewRenderer::VerseAnchor(target)));
  const int landed = view->ScrollPos();
  EXPECT_GT(landed, 0);
  EXPECT_EQ(landed, y);
  Bible()->Frame()->GoToVerse(target);
  EXPECT_EQ(view->SelectedText(), Ref(target));
  EXPECT_EQ(view->ScrollPos(), landed);
  // The verse stays at the top of the view while the parts above and below
  // it arrive.
  auto on_screen = [&] {
    return view->PositionY(view->AnchorPosition(TTextViewRenderer::VerseAnchor(target))) - view->ScrollPos();
  };
  for (int i = 0; i < 500 && view->Loading(); ++i) {
    QTest::qWait(2);
    ASSERT_EQ(on_screen(), 0) << "step " << i;
  }
  for (int i = 0; i < 500 && !view->LaidOutWhole(); ++i) QTest::qWait(2);
  ASSERT_FALSE(view->Loading());
  EXPECT_EQ(on_screen(), 0);
  EXPECT_EQ(view->SelectedText(), Ref(target));
  EXPECT_EQ(Bible()->Frame()->TopVisibleVerse(), target);
  EXPECT_NE(view->PlainText().find("Text of Psalms 119:176."), std::string::npos);
  // The label column holds the widest label: every label on one line, and
  // the verse texts of all rows start at the same x.
  const QString plain = view->document()->toPlainText();
  auto x_of = [&](const QString& text) {
    QTextCursor c(view->document());
    c.setPosition(static_cast<int>(plain.indexOf(text)));
    return view->cursorRect(c).left();
  };
  EXPECT_EQ(x_of(QStringLiteral("Text of Psalms 119:9.")), x_of(QStringLiteral("Text of Psalms 119:176.")));
  EXPECT_EQ(view->PositionY(view->AnchorPosition(TTextViewRenderer::VerseAnchor(Verse(19, 119, 176)))),
            view->PositionY(static_cast<int>(plain.indexOf(QStringLiteral("Text of Psalms 119:176.")))));

  // Entered at the last verse, with the whole chapter there at the end.
  const int end = Verse(19, 119, 176);
  Bible()->ShowVerse(Verse(19, 118, 1));
  Bible()->ShowVerse(end);
  ASSERT_TRUE(view->Loading());
  Bible()->Frame()->GoToVerse(end);
  EXPECT_EQ(view->SelectedText(), Ref(end));
  const int end_y = view->PositionY(view->AnchorPosition(TTextViewRenderer::VerseAnchor(end))) - view->ScrollPos();
  view->FinishLoading();
  EXPECT_EQ(view->PositionY(view->AnchorPosition(TTextViewRenderer::VerseAnchor(end))) - view->ScrollPos(), end_y);
  EXPECT_EQ(view->SelectedText(), Ref(end));
  EXPECT_EQ(Bible()->Frame()->TopVisibleVerse(), end);
  EXPECT_NE(view->PlainText().find("Text of Psalms 119:1."), std::string::npos);
}

// Whatever needs the whole page sees it while the page is still loading;
// a new page drops what was still to come of the old one.
TEST_F(MainWindowTest, FindCopyAndNewPagesWhileAChapterLoads) {
  ASSERT_NE(Start(), nullptr);
  THtmlView* view = BibleTextOf(window_.get());
  TFindBar* bar = window_->BiblePane()->Frame()->FindBar();
  Bible()->ShowVerse(Verse(19, 119, 1));
  ASSERT_TRUE(view->Loading());
  bar->Open();
  QTest::keyClicks(bar->EditFind, QStringLiteral("psalms 119:17"));
  // The labels and texts of 119:17 and 119:170 to 119:176.
  EXPECT_EQ(bar->MatchCount(), 16);
  bar->Close();

  Bible()->ShowVerse(Verse(19, 118, 1));
  Bible()->ShowVerse(Verse(19, 119, 1));
  ASSERT_TRUE(view->Loading());
  view->setFocus();
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  view->CopySelection();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains(QStringLiteral("Text of Psalms 119:1."))) << copied.left(40).toStdString();
  EXPECT_TRUE(copied.contains(QStringLiteral("Text of Psalms 119:176."))) << copied.right(40).toStdString();

  // Psalm 119, then at once Psalm 117 (two verses): only Psalm 117 shows.
  Bible()->ShowVerse(Verse(19, 118, 1));
  Bible()->ShowVerse(Verse(19, 119, 1));
  ASSERT_TRUE(view->Loading());
  Bible()->ShowVerse(Verse(19, 117, 1));
  QTest::qWait(50);
  const std::string text = view->PlainText();
  EXPECT_NE(text.find("Text of Psalms 117:2."), std::string::npos);
  EXPECT_EQ(text.find("119:"), std::string::npos);
  EXPECT_TRUE(view->LaidOutWhole());
}

TEST_F(MainWindowTest, FindBarFollowsTheNewPageAndServesTheVerseList) {
  ASSERT_NE(Start(), nullptr);
  TFindBar* bar = window_->BiblePane()->Frame()->FindBar();
  bar->Open();
  QTest::keyClicks(bar->EditFind, QStringLiteral("text of"));
  window_->BiblePane()->ActionNextChapter->trigger();
  QTest::qWait(20);
  const int expected =
      static_cast<int>(BibleTextOf(window_.get())->document()->toPlainText().toLower().count(QStringLiteral("text of")));
  EXPECT_EQ(bar->MatchCount(), expected);
  EXPECT_EQ(bar->CurrentMatch(), -1);

  // The verse list has its own bar; Ctrl+F there leaves the Bible's alone.
  THtmlView* list = window_->VerseListPane()->Frame()->View();
  TFindBar* list_bar = window_->VerseListPane()->Frame()->FindBar();
  ASSERT_NE(list_bar, bar);
  bar->Close();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(list_bar->isVisible());
  EXPECT_FALSE(bar->isVisible());
}

}  // namespace
}  // namespace qm::gui
