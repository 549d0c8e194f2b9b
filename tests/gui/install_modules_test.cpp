// "Install Modules..." against a SWORD repository built and served on
// 127.0.0.1 by the test, with quillmere-convert from the build as the child
// process: the warning before going online, refresh, filter, install and
// read, remove, Cancel during a slow download, an unreachable source.
#include "gui/dialogs/install_modules_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "gui/widgets/messages.h"
#include "resource_panes_fixture.h"
#include "support/local_repository.h"

namespace qm::gui {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each test gets its own served repository, empty data folder, scripted prompts and dialog. The
// dialog's install and remove hooks record module paths into opened_ and closed_, so the tests can
// check what the program was told.
class InstallModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialog runs the converter as its child process, so without the built binary beside the
    // test executable there is nothing to test.
    if (!QFileInfo(Converter()).isExecutable()) GTEST_SKIP() << "quillmere-convert is not built";
    // A non-empty missing() text names an absent prerequisite and becomes the skip reason.
    if (!repo_.missing().empty()) GTEST_SKIP() << repo_.missing();
    ASSERT_TRUE(repo_.Start());
    // Prompts go to prompts_ from here on. With no queued answer, the online question counts as
    // declined, which the first test relies on.
    SetPrompts(&prompts_);
    SetMessageHook([this](const std::string& text) { messages_.push_back(text); });
    dialog_ = std::make_unique<TInstallModulesDlg>(data_.path() + "/", nullptr);
    dialog_->SetConverterProgram(Converter());
    dialog_->OnModuleInstalled = [this](const std::string& path) {
      opened_.push_back(path);
      return std::string();
    };
    // A non-empty refuse_close_ makes removal fail with that text in LastError, and the file
    // stays.
    dialog_->OnModuleRemoving = [this](const std::string& path) {
      closed_.push_back(path);
      return refuse_close_;
    };
    // The repository's URL registers as source "Local"; an empty LastError shows the dialog
    // accepted it.
    dialog_->AddSource("Local", QString::fromStdString(repo_.Url()));
    ASSERT_EQ(dialog_->LastError(), "");
  }
  void TearDown() override {
    // The dialog goes first, while the global prompt and message hooks still point at this
    // fixture's members.
    dialog_.reset();
    SetPrompts(nullptr);
    SetMessageHook(nullptr);
  }

  static QString Converter() { return QCoreApplication::applicationDirPath() + "/quillmere-convert"; }

  // Runs a command of the dialog and waits for its child process.
  bool Run(void (TInstallModulesDlg::*command)()) {
    // The spy is made before the command starts, so a RunFinished sent early is still caught.
    QSignalSpy finished(dialog_.get(), &TInstallModulesDlg::RunFinished);
    (dialog_.get()->*command)();
    // A command that starts no child, such as one the user declined, returns false at once instead
    // of waiting 60 seconds.
    if (!dialog_->Busy()) return false;
    EXPECT_TRUE(finished.wait(60000));
    // Success needs exactly one RunFinished whose first argument is true.
    return finished.size() == 1 && finished.at(0).at(0).toBool();
  }

  QTreeWidgetItem* Row(const QString& name) {
    auto found = dialog_->ModuleTree->findItems(name, Qt::MatchExactly, TInstallModulesDlg::kName);
    return found.isEmpty() ? nullptr : found.first();
  }

  // Files in the data folder apart from the source list, the catalogues and
  // empty records.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(data_.path())) {
      std::string rel = fs::relative(e.path(), data_.path()).string();
      // These two records count only when they hold something, so a removal that leaves them empty
      // still leaves nothing behind.
      const bool empty_record = (rel == "SWORD/installed.txt" || rel == "added-modules.lst") && e.file_size() == 0;
      // rfind with position 0 is a prefix test: the downloaded catalogues under SWORD/InstallMgr/
      // are ignored, and so are directories.
      if (e.is_regular_file() && rel.rfind("SWORD/InstallMgr/", 0) != 0 && !empty_record) {
        out.push_back(rel);
      }
    }
    return out;
  }

  qm::testing::LocalRepository repo_;
  qm::testing::TempDir data_;
  testing::ScriptedPrompts prompts_;
  std::vector<std::string> messages_;
  std::vector<std::string> opened_;
  std::vector<std::string> closed_;
  std::string refuse_close_;
  std::unique_ptr<TInstallModulesDlg> dialog_;
};

TEST_F(InstallModulesTest, AsksBeforeGoingOnlineThenInstallsReadsAndRemoves) {
  ASSERT_EQ(dialog_->CurrentSource(), "Local");
  EXPECT_EQ(dialog_->ModuleTree->topLevelItemCount(), 0);

  // Declined: nothing runs, and the question comes again next time.
  EXPECT_FALSE(Run(&TInstallModulesDlg::RefreshSource));
  ASSERT_EQ(prompts_.questions.size(), 1u);
  EXPECT_THAT(prompts_.questions[0], HasSubstr("download from the internet"));

  prompts_.answers.push_back(TUserPrompts::TAnswer::kYes);
  ASSERT_TRUE(Run(&TInstallModulesDlg::RefreshSource)) << dialog_->LastError().toStdString();
  EXPECT_EQ(prompts_.questions.size(), 2u);
  QTreeWidgetItem* tst = Row("TST");
  ASSERT_NE(tst, nullptr);
  EXPECT_EQ(tst->text(TInstallModulesDlg::kKind), "Bible");
  EXPECT_EQ(tst->text(TInstallModulesDlg::kLanguage), "en");
  EXPECT_EQ(tst->text(TInstallModulesDlg::kDescription), "Test Bible");
  // Install stays disabled until a row is checked.
  EXPECT_FALSE(dialog_->InstallBtn->isEnabled());

  // Filter by text, kind and language.
  struct Case {
    QString text, kind, language;
    bool shown;
  };
  for (const Case& c : std::vector<Case>{{"test bib", "", "", true},
                                         {"nothing like it", "", "", false},
                                         {"", "Commentary", "", false},
                                         {"", "Bible", "en", true}}) {
    dialog_->FilterEdit->setText(c.text);
    // An empty kind or language picks index 0, the entry that filters nothing, as the first case
    // shows with "test bib" matching "Test Bible".
    dialog_->KindCombo->setCurrentIndex(c.kind.isEmpty() ? 0 : dialog_->KindCombo->findText(c.kind));
    dialog_->LanguageCombo->setCurrentIndex(c.language.isEmpty() ? 0 : dialog_->LanguageCombo->findText(c.language));
    EXPECT_EQ(!tst->isHidden(), c.shown) << c.text.toStdString() << c.kind.toStdString();
  }

  tst->setCheckState(TInstallModulesDlg::kName, Qt::Checked);
  EXPECT_TRUE(dialog_->InstallBtn->isEnabled());
  ASSERT_TRUE(Run(&TInstallModulesDlg::InstallChecked)) << dialog_->LastError().toStdString();
  // Still two questions: the earlier yes covers later commands too.
  EXPECT_EQ(prompts_.questions.size(), 2u);  // the yes was remembered
  // A finished install leaves the progress bar full.
  EXPECT_EQ(dialog_->Progress->value(), dialog_->Progress->maximum());
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_THAT(opened_[0], ::testing::EndsWith("Bibles/TST.qmb"));
  TQMBibleModule bible(opened_[0]);
  EXPECT_EQ(bible.GetVerseText(1, false, false), qm::testing::LocalRepository::kTestVerse);
  tst = Row("TST");
  EXPECT_EQ(tst->text(TInstallModulesDlg::kInstalled), "1.1");

  // Not while the program cannot let go of the file.
  tst->setCheckState(TInstallModulesDlg::kName, Qt::Checked);
  refuse_close_ = "the editor has it open";
  // The hook refuses, so RemoveChecked fails and the installed file must still exist.
  EXPECT_FALSE(Run(&TInstallModulesDlg::RemoveChecked));
  EXPECT_THAT(dialog_->LastError().toStdString(), HasSubstr("the editor has it open"));
  EXPECT_TRUE(fs::exists(opened_[0]));
  // Cleared so the final check sees only messages from the successful removal.
  messages_.clear();

  refuse_close_.clear();
  // Cleared so closed_ holds just this removal's path, which must equal the installed one.
  closed_.clear();
  ASSERT_TRUE(Run(&TInstallModulesDlg::RemoveChecked)) << dialog_->LastError().toStdString();
  EXPECT_EQ(closed_, opened_);
  EXPECT_EQ(Row("TST")->text(TInstallModulesDlg::kInstalled), "");
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(InstallModulesTest, CancelDuringASlowDownloadLeavesNothingBehind) {
  prompts_.answers.push_back(TUserPrompts::TAnswer::kYes);
  ASSERT_TRUE(Run(&TInstallModulesDlg::RefreshSource));
  // The server is restarted, so the source is added again with its new URL and refreshed before
  // installing.
  ASSERT_TRUE(repo_.Start(0, 30));
  dialog_->AddSource("Local", QString::fromStdString(repo_.Url()));  // the new port
  ASSERT_TRUE(Run(&TInstallModulesDlg::RefreshSource));
  Row("TST")->setCheckState(TInstallModulesDlg::kName, Qt::Checked);

  QSignalSpy finished(dialog_.get(), &TInstallModulesDlg::RunFinished);
  dialog_->InstallChecked();
  ASSERT_TRUE(dialog_->Busy());
  EXPECT_FALSE(dialog_->InstallBtn->isEnabled());
  // The first kilobyte of a data file has arrived: the window is live and
  // shows it.
  for (int i = 0; i < 600 && !dialog_->StatusLabel->text().contains("KB"); ++i) QTest::qWait(50);
  ASSERT_THAT(dialog_->StatusLabel->text().toStdString(), HasSubstr("KB"));
  EXPECT_TRUE(dialog_->CancelBtn->isEnabled());
  QTest::mouseClick(dialog_->CancelBtn, Qt::LeftButton);
  ASSERT_TRUE(finished.wait(60000));
  // A cancelled run reports false and sets LastError to "Cancelled.", leaving no files and no
  // installed version.
  EXPECT_FALSE(finished.at(0).at(0).toBool());
  EXPECT_EQ(dialog_->LastError(), "Cancelled.");
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_EQ(Row("TST")->text(TInstallModulesDlg::kInstalled), "");
}

TEST_F(InstallModulesTest, UnreachableSourceIsReported) {
  // Stopping the server first makes the refresh fail to connect.
  repo_.Stop();
  prompts_.answers.push_back(TUserPrompts::TAnswer::kYes);
  EXPECT_FALSE(Run(&TInstallModulesDlg::RefreshSource));
  EXPECT_THAT(dialog_->LastError().toStdString(), HasSubstr("cannot be reached"));
  // Exactly one message, and it names the source URL.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_THAT(messages_[0], HasSubstr(repo_.Url()));
  EXPECT_EQ(dialog_->ModuleTree->topLevelItemCount(), 0);
  // After the failure the dialog is idle again, so Refresh can be retried.
  EXPECT_TRUE(dialog_->RefreshBtn->isEnabled());
}

}  // namespace
}  // namespace qm::gui
