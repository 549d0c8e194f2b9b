// A whole session of the desktop program on the default library (the one
// scripts/build-library makes from the SWORD modules), driven through the
// keyboard, the mouse and the real dialogs the way a user works: QuickJump,
// a Bible search into the verse list, a comment and a lexicon entry opened
// from the Bible text, verses exported to a file and printed to PDF, Exit;
// then a second start that must find the settings of the first.
//
// The library folder comes from QM_SESSION_LIBRARY (CTest builds it once as
// a fixture); without it, or without the SWORD modules it is made from, the
// test is skipped. CTest runs the program under Xvfb on the X11 platform
// when xvfb-run is installed, so the windows are real X windows.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "core/modules/bible_module.h"
#include "core/modules/commentary_module.h"
#include "core/shell/message_sink.h"
#include "gui/app/main_window.h"
#include "gui/app/qt_settings_store.h"
#include "gui/dialogs/export_dialogs.h"
#include "gui/dialogs/search_dialogs.h"
#include "gui/html/html_view.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/book_pane.h"
#include "gui/panes/commentary_pane.h"
#include "gui/panes/frame_resource_view.h"
#include "gui/panes/frame_text_view.h"
#include "gui/panes/verse_list_pane.h"
#include "gui/widgets/messages.h"
#include "support/gui_fixture.h"
#include "support/main_window_start.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

namespace qm::gui {
namespace {

using qm::testing::ClickLink;
using qm::testing::StartMainWindow;
using qm::testing::TempDir;
using qm::testing::WithModalSteps;

std::string LibraryFolder() {
  const char* dir = std::getenv("QM_SESSION_LIBRARY");
  if (dir == nullptr || !std::filesystem::exists(std::filesystem::path(dir) / "stgdat.qm4")) return "";
  return dir;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LibraryFolder();
    if (library_.empty()) GTEST_SKIP() << "no default library (QM_SESSION_LIBRARY; needs the SWORD modules)";
    SetMessageHook([this](const std::string& text) { messages_.push_back(text); });
    settings_file_ = out_.File("Quillmere 4.conf");
  }
  void TearDown() override {
    window_.reset();
    SetMessageHook(nullptr);
  }

  TMainWindow* Start() {
    window_.reset();
    store_ = std::make_unique<TQtSettingsStore>(QString::fromStdString(settings_file_));
    if (!StartMainWindow(&window_, library_, store_.get(), &sink_)) return nullptr;
    window_->ShowAsLastClosed();
    window_->resize(1200, 900);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return window_.get();
  }

  int Verse(int book, int chapter, int verse) const {
    return window_->Registry().ReferenceBible->GetVerseIndex(book, chapter, verse);
  }
  TFrameBibleView* Bible() const { return window_->BiblePane(); }
  THtmlView* BibleView() const { return Bible()->Frame()->View(); }

  std::string library_;
  TempDir out_;
  std::string settings_file_;
  std::unique_ptr<TQtSettingsStore> store_;
  TMessageList sink_;
  std::vector<std::string> messages_;
  std::unique_ptr<TMainWindow> window_;
};

TEST_F(SessionTest, ReadSearchStudyExportPrintAndQuit) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(sink_.messages.empty()) << sink_.messages.front();
  const TModuleRegistry& registry = window_->Registry();
  EXPECT_EQ(Bible()->CurrentVerse(), Verse(43, 1, 1));  // first run: John 1:1

  // QuickJump from the keyboard: Alt+G, the reference, Enter.
  QTest::keyClick(window_.get(), Qt::Key_G, Qt::AltModifier);
  ASSERT_TRUE(window_->QuickJumpBox()->hasFocus());
  window_->QuickJumpBox()->selectAll();
  QTest::keyClicks(window_->QuickJumpBox(), "Romans 8:28");
  QTest::keyClick(window_->QuickJumpBox(), Qt::Key_Return);
  EXPECT_EQ(Bible()->CurrentVerse(), Verse(45, 8, 28));
  EXPECT_EQ(BibleView()->SelectedText(), "Romans 8:28");

  // F2: the search dialog, an exact phrase, OK: the verse list shows the
  // verses that hold it.
  TSearchBibleDlg* search = window_->SearchDialog();
  int steps = WithModalSteps([&] { QTest::keyClick(window_.get(), Qt::Key_F2); },
                             {[&](QWidget* modal) {
                               if (modal != search) return false;
                               search->SetSearchText("love one another");
                               search->SetSearchMode(3);
                               search->accept();
                               return true;
                             }});
  ASSERT_EQ(steps, 1);
  const TVerseList& found = window_->VerseListPane()->Verses();
  ASSERT_GE(found.size(), 10u);
  EXPECT_EQ(found.front(), Verse(43, 13, 34));
  for (int v : {Verse(43, 15, 12), Verse(45, 13, 8), Verse(62, 3, 11)}) {
    EXPECT_NE(std::find(found.begin(), found.end(), v), found.end()) << v;
  }
  EXPECT_EQ(window_->VerseListPane()->StatusText(2), QStringLiteral("KJV search: love one another"));
  EXPECT_TRUE(window_->PaneVisible(TPane::kVerseList));

  // A commentary link of John 3:16 opens that comment.
  window_->QuickJump("John 3:16");
  const int position = Verse(43, 3, 16) - 1;
  int commentary = -1;
  for (size_t j = 0; j < registry.Commentaries.size() && commentary < 0; ++j) {
    if (registry.Commentaries[j]->HasComment(position)) commentary = static_cast<int>(j);
  }
  ASSERT_GE(commentary, 0) << "no commentary of the library comments on John 3:16";
  ASSERT_TRUE(ClickLink(BibleView(), QStringLiteral("lc:%1,%2").arg(commentary).arg(position)));
  EXPECT_TRUE(window_->PaneVisible(TPane::kCommentary));
  EXPECT_EQ(window_->CommentaryPane()->ShownCommentary(), registry.Commentaries[commentary].get());
  EXPECT_EQ(window_->CommentaryPane()->CommentVerse(), position);
  EXPECT_GT(window_->CommentaryPane()->Frame()->Page().size(), 100u);

  // A Strong's number of the Strong's Bible opens its lexicon entry.
  Bible()->SelectBible(registry.StrongsBible);
  window_->QuickJump("Genesis 1:1");
  ASSERT_TRUE(ClickLink(BibleView(), QStringLiteral("h:430")));
  EXPECT_TRUE(window_->PaneVisible(TPane::kBook));
  EXPECT_EQ(window_->BookPane()->CurrentBook(), registry.HebrewLexicon);
  EXPECT_EQ(window_->BookPane()->CurrentEntry(), 429);
  EXPECT_NE(window_->BookPane()->Frame()->Page().find("elohiym"), std::string::npos);

  // Export: the verse chooser, then the save dialog with a text file.
  TDLGExportVerses* chooser = window_->ExportUi()->VerseDialog();
  const std::string exported = out_.File("john3.txt");
  auto choose = [chooser](const char* verses) {
    return [chooser, verses](QWidget* modal) {
      if (modal != chooser) return false;
      chooser->EditVerseList->setText(QString::fromLatin1(verses));
      chooser->accept();
      return true;
    };
  };
  steps = WithModalSteps([&] { window_->ActionExportVerses->trigger(); },
                         {choose("John 3:16-18"), [&](QWidget* modal) {
                            auto* dialog = qobject_cast<QFileDialog*>(modal);
                            if (dialog == nullptr) return false;
                            dialog->selectNameFilter(QStringLiteral("Text Files (*.txt)"));
                            // The path goes into the name box (pasted: typing it opens the
                            // completer's list, which would take the Enter), then Enter.
                            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            EXPECT_NE(name, nullptr);
                            if (name == nullptr) return false;
                            name->setText(QString::fromStdString(exported));
                            QTest::keyClick(name, Qt::Key_Return);
                            return true;
                          }});
  ASSERT_EQ(steps, 2);
  ASSERT_TRUE(std::filesystem::exists(exported)) << (messages_.empty() ? "no message" : messages_.front());
  const std::string text = qm::testing::ReadFileBytes(exported);
  // The chooser took the Bible of the pane, the Strong's Bible: its words
  // follow the text in brackets.
  EXPECT_EQ(text.rfind("John 3:16-18  For <g", 0), 0u) << text;
  EXPECT_NE(text.find("loved <agap"), std::string::npos);
  EXPECT_EQ(text.find("<br"), std::string::npos);  // plain text, not HTML

  // Print to PDF: the printer writes a PDF file; the real print dialog
  // offers the pages and is accepted as it stands.
  QPrinter* printer = window_->ExportUi()->Printer();
  const std::string pdf = out_.File("psalm119.pdf");
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(pdf));
  steps = WithModalSteps([&] { window_->ActionPrintVerses->trigger(); },
                         {choose("Psalm 119"), [&](QWidget* modal) {
                            auto* dialog = qobject_cast<QPrintDialog*>(modal);
                            if (dialog == nullptr) return false;
                            QMetaObject::invokeMethod(dialog, "accept");  // the OK button's slot
                            return true;
                          }});
  ASSERT_EQ(steps, 2);
  const std::string pdf_bytes = qm::testing::ReadFileBytes(pdf);
  EXPECT_EQ(pdf_bytes.rfind("%PDF", 0), 0u);
  EXPECT_GE(qm::testing::PdfPageCount(pdf), 2);  // 176 verses
  EXPECT_EQ(window_->ExportUi()->PrintDocument(), nullptr);

  EXPECT_TRUE(messages_.empty()) << messages_.front();

  // Exit saves the settings; the next start comes back to the same place.
  window_->ActionExit->trigger();
  EXPECT_FALSE(window_->isVisible());
  ASSERT_TRUE(QFile::exists(QString::fromStdString(settings_file_)));
  window_.reset();

  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(Bible()->CurrentBible(), window_->Registry().StrongsBible);
  EXPECT_EQ(Bible()->CurrentVerse(), Verse(1, 1, 1));
  ASSERT_FALSE(window_->Settings().SearchKeyHistory.empty());
  EXPECT_EQ(window_->Settings().SearchKeyHistory.front(), "love one another");
  EXPECT_EQ(window_->CommentaryPane()->CommentVerse(), position);
  EXPECT_EQ(window_->BookPane()->CurrentBook(), window_->Registry().HebrewLexicon);
  EXPECT_TRUE(sink_.messages.empty());
}

}  // namespace
}  // namespace qm::gui
