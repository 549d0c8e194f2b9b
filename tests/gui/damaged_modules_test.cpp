// Modules whose header opens but whose sections are damaged: the damage
// shows up only when the section is first used, long after start-up. Every
// command that meets it (showing a chapter, an entry or a comment, search,
// copy) gives the module's message naming the file, and the window lives
// on for the undamaged modules.
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "core/modules/book_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_module.h"
#include "core/modules/commentary_writer.h"
#include "core/shell/clock.h"
#include "core/shell/message_sink.h"
#include "core/util/coding.h"
#include "gui/app/main_window.h"
#include "gui/app/qt_settings_store.h"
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
#include "support/test_support.h"

// Read by LeakSanitizer only. These tests let a module's error escape an
// event handler on purpose, to check the application's last-chance catch;
// Qt's event dispatch is not exception-safe and abandons the 16-byte guard
// record it had taken for that event.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}

namespace qm::gui {
namespace {

using qm::testing::ReadFileBytes;
using qm::testing::TempDir;
using qm::testing::WriteFileBytes;

// Runs fn the way a command runs in the program: from the event loop, so
// that whatever it lets escape meets the application's dispatch.
void FromEventLoop(const std::function<void()>& fn) {
  bool done = false;
  QTimer::singleShot(0, qApp, [&] {
    done = true;
    fn();
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
}

class DamagedModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageHook([this](const std::string& text) { messages_.push_back(text); });
    const std::string dir = folder_.path();
    qm::testing::BuildProgramFolder(dir);
    // The second Bible: its header says 65 books, its title lists hold 66.
    web_ = dir + "/Bibles/WEB.qmb";
    std::string bible = ReadFileBytes(web_);
    bible[48] = 65;
    WriteFileBytes(web_, bible);
    // A book whose title stream is corrupt.
    book_ = dir + "/Books/DMG.qmk";
    {
      BookModuleInfo info;
      info.title = "Damaged Book";
      info.abbreviation = "DMG";
      BookModuleBuilder b(info);
      b.AddEntry("first", "first text");
      b.AddEntry("second", "second text");
      b.WriteFile(book_);
    }
    std::string book = ReadFileBytes(book_);
    book[DecodeFixed32(book.data() + TQMDictionaryModule::kTitlesOffsetField) + 4] ^= 0x55;
    WriteFileBytes(book_, book);
    // A commentary whose verse list stream is corrupt.
    std::filesystem::create_directories(dir + "/Commentaries");
    commentary_ = dir + "/Commentaries/DMC.qmc";
    {
      CommentaryModuleBuilder b(CommentaryModuleInfo{"Damaged Comments", "DMC", "USER"},
                                &qm::testing::StandardBible());
      b.SetComment(2, "a comment");
      b.WriteFile(commentary_);
    }
    std::string comments = ReadFileBytes(commentary_);
    comments[DecodeFixed32(comments.data() + TQMCommentaryModule::kListOffsetField) + 4] ^= 0x55;
    WriteFileBytes(commentary_, comments);
  }
  void TearDown() override {
    window_.reset();
    SetMessageHook(nullptr);
  }

  TMainWindow* Start() {
    store_ = std::make_unique<TQtSettingsStore>(QString::fromStdString(settings_dir_.File("settings.conf")));
    TMainWindowOptions o;
    o.program_folder = folder_.path();
    o.store = store_.get();
    o.sink = &sink_;
    o.clock = &clock_;
    o.splash = false;
    window_ = std::make_unique<TMainWindow>(o);
    if (!window_->Startup()) return nullptr;
    window_->resize(1000, 700);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return window_.get();
  }

  // Whether the message naming path was given: in a message box, or in
  // place of the text of the pane.
  bool Reported(const std::string& path, const std::string& shown) {
    const std::string what = "File damaged: " + path;
    bool found = shown.find(what) != std::string::npos;
    for (const std::string& m : messages_) found = found || m.find(what) != std::string::npos;
    messages_.clear();
    return found;
  }

  TempDir folder_, settings_dir_;
  std::string web_, book_, commentary_;
  std::unique_ptr<TQtSettingsStore> store_;
  TMessageList sink_;
  TFixedClock clock_{TLocalDate{2024, 5, 31}};
  std::vector<std::string> messages_;
  std::unique_ptr<TMainWindow> window_;
};

TEST_F(DamagedModulesTest, EachCommandGivesTheMessageAndTheWindowLivesOn) {
  ASSERT_NE(Start(), nullptr);
  const TModuleRegistry& registry = window_->Registry();
  const TQMBibleModule *kjv = nullptr, *web = nullptr;
  for (const auto& b : registry.Bibles) {
    if (b->GetBibleAbbrev() == "KJV") kjv = b.get();
    if (b->GetBibleAbbrev() == "WEB") web = b.get();
  }
  ASSERT_NE(kjv, nullptr);
  ASSERT_NE(web, nullptr) << "the damaged Bible opens: its header is sound";
  TFrameBibleView* bible = window_->BiblePane();

  // Reading the damaged Bible.
  FromEventLoop([&] { bible->SelectBible(web); });
  FromEventLoop([&] { window_->QuickJump("John 3:16"); });
  EXPECT_TRUE(Reported(web_, bible->Frame()->View()->PlainText()));
  FromEventLoop([&] { bible->ActionCopyAllVerses->trigger(); });
  EXPECT_TRUE(Reported(web_, ""));
  // Searching it.
  TSearchBibleDlg* dlg = window_->SearchDialog();
  dlg->PresetBible = web;
  FromEventLoop([&] {
    dlg->PrepareShow();
    dlg->SetSearchText("love");
    window_->RunSearchFromDialog();
  });
  EXPECT_EQ(dlg->SelectedBible(), web);
  EXPECT_TRUE(Reported(web_, window_->VerseListPane()->Frame()->View()->PlainText()));

  // The damaged book and commentary.
  const TQMDictionaryModule* book = nullptr;
  for (const auto& b : registry.Books) {
    if (b->GetAbbreviation() == "DMG") book = b.get();
  }
  ASSERT_NE(book, nullptr);
  FromEventLoop([&] { window_->BookPane()->ShowBook(book); });
  EXPECT_TRUE(Reported(book_, window_->BookPane()->Frame()->View()->PlainText()));
  ASSERT_EQ(registry.Commentaries.size(), 1u);
  FromEventLoop([&] { window_->CommentaryPane()->ShowComment(0, 2, true); });
  EXPECT_TRUE(Reported(commentary_, window_->CommentaryPane()->Frame()->View()->PlainText()));

  // The window and the sound Bible still work.
  EXPECT_TRUE(window_->isVisible());
  FromEventLoop([&] { bible->SelectBible(kjv); });
  FromEventLoop([&] { window_->QuickJump("John 3:16"); });
  EXPECT_NE(bible->Frame()->View()->PlainText().find("John"), std::string::npos);
}

// The damaged Bible was the one on screen at the last close: start-up
// reports it and comes up, and the sound Bible can be read.
TEST_F(DamagedModulesTest, StartUpOnTheDamagedBibleReportsItAndComesUp) {
  ASSERT_NE(Start(), nullptr);
  const auto& bibles = window_->Registry().Bibles;
  const auto web = std::find_if(bibles.begin(), bibles.end(), [](const auto& b) { return b->GetBibleAbbrev() == "WEB"; });
  ASSERT_NE(web, bibles.end());
  FromEventLoop([&] { window_->BiblePane()->SelectBible(web->get()); });
  FromEventLoop([&] { window_->close(); });
  window_.reset();
  messages_.clear();

  ASSERT_NE(Start(), nullptr);
  TFrameBibleView* bible = window_->BiblePane();
  ASSERT_NE(bible->CurrentBible(), nullptr);
  EXPECT_EQ(bible->CurrentBible()->GetBibleAbbrev(), "WEB");
  EXPECT_TRUE(Reported(web_, bible->Frame()->View()->PlainText()));
  FromEventLoop([&] { bible->SelectBible(window_->Registry().ReferenceBible); });
  FromEventLoop([&] { window_->QuickJump("John 3:16"); });
  EXPECT_NE(bible->Frame()->View()->PlainText().find("John"), std::string::npos);
}

}  // namespace
}  // namespace qm::gui
