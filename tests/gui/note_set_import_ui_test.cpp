// "Import Quillmere 3.x Note Set" through its dialogs and progress window,
// over note sets written at test time into a copy of the fixture folder:
// the commentary it makes, the proposals of the name dialog, Abort pressed
// in each pass, the cancel paths and the error messages.
#include "gui/dialogs/note_set_import_ui.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "core/modules/commentary_module.h"
#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/util/coding.h"
#include "gui/dialogs/new_module_dialog.h"
#include "gui/html/html_text.h"
#include "gui/widgets/messages.h"
#include "resource_panes_fixture.h"

namespace qm::gui {
namespace {

namespace fs = std::filesystem;
using testing::ResourceFolder;
using qm::testing::WriteFileBytes;

// A note set as Quillmere 3.x wrote it: 31102 offsets, the notes back to
// back. notes maps verse index -> note text.
void WriteNoteSet(const std::string& base, const std::map<int, std::string>& notes) {
  std::string index, data;
  for (int v = 1; v <= kNoteSetVerses; ++v) {
    PutFixed32(&index, static_cast<uint32_t>(data.size()));
    auto it = notes.find(v);
    if (it != notes.end()) data += it->second;
  }
  WriteFileBytes(base + ".nmi", index);
  WriteFileBytes(base + ".nmd", data);
}

class NoteSetImportUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new qm::testing::TempDir;
    ResourceFolder::Get().CopyTo(folder_->path());
    registry_ = new TModuleRegistry;
    TMessageList sink;
    // An installed library with the per-user folder beside it: imports go to
    // the per-user folder.
    ASSERT_TRUE(registry_->Load(TProgramFolders{folder_->path() + "/", folder_->path() + "/data/"}, sink));
  }
  static void TearDownTestSuite() {
    delete registry_;
    delete folder_;
  }

  void SetUp() override {
    SetMessageHook([this](const std::string& text) { messages.push_back(text); });
    command = std::make_unique<TNoteSetImportCommand>(*registry_, &window,
                                                      [this](const std::string& s) { statuses.push_back(s); });
    QObject::connect(command->ProgressWindow(), &TFormImportProgress::PassStarted, command->ProgressWindow(),
                     [this](const QString& pass) {
                       passes.push_back(DisplayToAnsi(pass));
                       running_while_passing.push_back(!command->ActionImport3x->isEnabled() &&
                                                       command->ProgressWindow()->isVisible());
                     });
    fs::create_directories(notes_dir.File("old"));
  }
  void TearDown() override { SetMessageHook(nullptr); }

  std::string UserFile(const std::string& name) const { return registry_->DataFolder + "User/" + name; }

  // Answers the name dialog once it is up: records what it proposes, then
  // types the abbreviation (unless empty) and presses OK, or Cancel.
  void AnswerNames(const std::string& abbreviation, bool ok = true) {
    TImportNameDlg* dlg = command->NameDialog();
    QTimer::singleShot(0, dlg, [this, dlg, abbreviation, ok] {
      if (!dlg->isVisible()) return;
      caption = DisplayToAnsi(dlg->windowTitle());
      old_name = DisplayToAnsi(dlg->LabelOldName->text());
      title = dlg->Title();
      proposed_abbreviation = dlg->Abbreviation();
      if (!abbreviation.empty()) dlg->EditNewAbbreviation->setText(AnsiToDisplay(abbreviation));
      if (ok) {
        dlg->OKBtn->click();
      } else {
        dlg->CancelBtn->click();
      }
    });
  }

  static qm::testing::TempDir* folder_;
  static TModuleRegistry* registry_;

  qm::testing::TempDir notes_dir;
  QWidget window;
  std::unique_ptr<TNoteSetImportCommand> command;
  std::vector<std::string> messages, statuses, passes;
  std::vector<bool> running_while_passing;
  std::string caption, old_name, title, proposed_abbreviation;
};

qm::testing::TempDir* NoteSetImportUiTest::folder_ = nullptr;
TModuleRegistry* NoteSetImportUiTest::registry_ = nullptr;

TEST_F(NoteSetImportUiTest, CommandTurnsTheNoteSetIntoACommentary) {
  const int kJohn3v16 = ResourceFolder::kJohn3v16;
  const std::string base = notes_dir.File("old/My Study Notes");
  WriteNoteSet(base, {{1, "In the beginning.\r\n\r\n   Indented #Joh 3:16, and more."},
                      {kJohn3v16, "  See #Ro 5:8 and #nothing here.  "},
                      {2, "   \r\n  "}});

  bool asked = false;
  QString start;
  command->intro_override = [&] { return asked = true; };
  command->file_dialog_override = [&](const QString& folder, QString* file) {
    start = folder;
    *file = QString::fromStdString(base + ".NMI");  // the extension's case does not matter
    return true;
  };
  std::vector<std::string> opened;
  command->OnModuleImported = [&opened](const std::string& path) {
    opened.push_back(path);
    return std::string();
  };
  AnswerNames("");
  command->ActionImport3x->trigger();

  EXPECT_TRUE(asked);
  // The new commentary is opened at once; the message asks for no restart.
  EXPECT_EQ(opened, std::vector<std::string>{UserFile("MSN.qmc")});
  EXPECT_NE(ImportSuccessMessage("/q/").find("THIS MODULE IS NOW AVAILABLE IN QUILLMERE 4."), std::string::npos);
  EXPECT_EQ(ImportSuccessMessage("/q/").find("RESTART QUILLMERE 4 TO"), std::string::npos);
  // No folder of Quillmere 3.x here: the dialog starts in the home folder.
  EXPECT_EQ(start, QDir::homePath());
  EXPECT_EQ(caption, kImportNameDialogCaption);
  EXPECT_EQ(old_name, "Old Title: My Study Notes");
  EXPECT_EQ(title, "My Study Notes");
  EXPECT_EQ(proposed_abbreviation, "MSN");
  EXPECT_EQ(passes, (std::vector<std::string>{kPassLoadingIndex, kPassLoadingEntries, kPassFormatting,
                                              kPassWritingEntries, kPassWritingData}));
  EXPECT_EQ(running_while_passing, std::vector<bool>(5, true));
  EXPECT_EQ(messages, std::vector<std::string>{ImportSuccessMessage(registry_->DataFolder)});
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), kImportRunningStatus);
  EXPECT_EQ(statuses.back(), "");
  EXPECT_TRUE(command->ActionImport3x->isEnabled());
  EXPECT_FALSE(command->ProgressWindow()->isVisible());

  EXPECT_FALSE(fs::exists(UserFile("MSN.tmp")));
  TQMCommentaryModule cmt(UserFile("MSN.qmc"));
  EXPECT_EQ(cmt.GetTitle(), "My Study Notes");
  EXPECT_EQ(cmt.GetAbbreviation(), "MSN");
  TVerseRangeList john{{kJohn3v16, kJohn3v16}};
  EXPECT_EQ(cmt.GetComment(0), "In the beginning.\r\n<p>\r\n<p>   Indented \x05" + VerseRangesToText(john) +
                                   "\x08, and more.\r\n");
  TVerseRangeList romans{{ResourceFolder::kRom5v8, ResourceFolder::kRom5v8}};
  EXPECT_EQ(cmt.GetComment(kJohn3v16 - 1), "See \x05" + VerseRangesToText(romans) + "\x08 and #nothing here.\r\n");
  EXPECT_FALSE(cmt.HasComment(1));  // only blanks
}

// A written commentary that cannot be opened is named with the reason, in
// place of the success message.
TEST_F(NoteSetImportUiTest, ImportedCommentaryThatCannotBeOpenedIsReported) {
  const std::string base = notes_dir.File("old/Unopened Notes");
  WriteNoteSet(base, {{3, "A note."}});
  command->intro_override = [] { return true; };
  command->file_dialog_override = [&](const QString&, QString* file) {
    *file = QString::fromStdString(base + ".nmi");
    return true;
  };
  command->OnModuleImported = [](const std::string&) { return std::string("no room for it"); };
  AnswerNames("UNO");
  command->ActionImport3x->trigger();
  EXPECT_EQ(messages, std::vector<std::string>{TUserModuleCommands::kNotOpenedMessage + UserFile("UNO.qmc") +
                                               "\n\nno room for it"});
  EXPECT_TRUE(fs::exists(UserFile("UNO.qmc")));
}

// Abort pressed while a pass runs (or the window closed, or Escape): the
// import stops; only the writing pass leaves its ".tmp" file behind.
struct AbortCase {
  const char* pass;
  const char* abbreviation;
  std::function<void(TFormImportProgress*)> press;
  bool tmp_left;
};

TEST_F(NoteSetImportUiTest, AbortStopsTheImportInEveryPass) {
  const std::string base = notes_dir.File("old/Abort Notes");
  WriteNoteSet(base, {{5, "One #Ge 1:1"}, {500, "Two"}, {30000, "Three"}});
  const auto click = [](TFormImportProgress* p) { p->ButtonAbort->click(); };
  const AbortCase cases[] = {
      {kPassLoadingEntries, "AB1", click, false},
      {kPassFormatting, "AB2", [](TFormImportProgress* p) { p->close(); }, false},
      {kPassWritingEntries, "AB3", click, true},
      {kPassWritingData, "AB4", [](TFormImportProgress* p) { p->reject(); }, false},  // too late: imported
  };
  for (const AbortCase& c : cases) {
    SCOPED_TRACE(c.pass);
    TFormImportProgress* progress = command->ProgressWindow();
    // Pressed through the window's own event processing, as a user would.
    const auto connection = QObject::connect(progress, &TFormImportProgress::PassStarted, progress,
                                             [&c, progress](const QString& pass) {
                                               if (DisplayToAnsi(pass) != c.pass) return;
                                               QTimer::singleShot(0, progress, [&c, progress] { c.press(progress); });
                                             });
    messages.clear();
    AnswerNames(c.abbreviation);
    const TImportResult result = command->ImportFile(QString::fromStdString(base + ".nmi"));
    QObject::disconnect(connection);
    const std::string abbreviation = c.abbreviation;
    if (std::string(c.pass) == kPassWritingData) {
      EXPECT_EQ(result, TImportResult::kImported);
      EXPECT_TRUE(fs::exists(UserFile(abbreviation + ".qmc")));
    } else {
      EXPECT_EQ(result, TImportResult::kAborted);
      EXPECT_FALSE(fs::exists(UserFile(abbreviation + ".qmc")));
    }
    EXPECT_EQ(fs::exists(UserFile(abbreviation + ".tmp")), c.tmp_left);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(command->ActionImport3x->isEnabled());
    EXPECT_FALSE(progress->isVisible());
  }
}

TEST_F(NoteSetImportUiTest, CancelAtEachQuestionEndsQuietly) {
  const std::string base = notes_dir.File("old/Cancel Notes");
  WriteNoteSet(base, {{7, "Kept nowhere."}});
  bool file_dialog_shown = false;
  bool intro_answer = false;
  command->intro_override = [&] { return intro_answer; };
  command->file_dialog_override = [&](const QString&, QString* file) {
    file_dialog_shown = true;
    *file = QString::fromStdString(base + ".nmi");
    return false;
  };

  command->ActionImport3xExecute();  // the introduction cancelled
  EXPECT_FALSE(file_dialog_shown);
  EXPECT_TRUE(statuses.empty());

  intro_answer = true;
  command->ActionImport3xExecute();  // the file dialog cancelled
  EXPECT_TRUE(file_dialog_shown);
  EXPECT_EQ(statuses, (std::vector<std::string>{kImportRunningStatus, ""}));

  AnswerNames("", false);  // the name dialog cancelled
  EXPECT_EQ(command->ImportFile(QString::fromStdString(base + ".nmi")), TImportResult::kCancelled);
  EXPECT_EQ(proposed_abbreviation, "CN");
  EXPECT_TRUE(passes.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(fs::exists(UserFile("CN.qmc")));
  EXPECT_FALSE(fs::exists(UserFile("CN.tmp")));
}

// Each failure shows its message through the message hook (never a blocking
// box in tests) and leaves no file behind.
struct FailureCase {
  const char* name;
  std::function<void(const std::string& base)> spoil;
  const char* abbreviation;  // null: the name dialog is never shown
  std::string message;
};

TEST_F(NoteSetImportUiTest, FailuresShowTheirMessage) {
  const FailureCase cases[] = {
      {"data file missing", [](const std::string& b) { fs::remove(b + ".nmd"); }, nullptr,
       kImportMissingFilesMessage},
      {"index too short", [](const std::string& b) { WriteFileBytes(b + ".nmi", std::string(400, '\0')); }, nullptr,
       kImportIndexSizeMessage},
      {"offset past the data",
       [](const std::string& b) {
         std::string index = qm::testing::ReadFileBytes(b + ".nmi");
         EncodeFixed32(index.data() + 4 * 100, 1000000);
         WriteFileBytes(b + ".nmi", index);
       },
       "FX3", kImportDataCorruptMessage},
      {"target exists", [this](const std::string&) { WriteFileBytes(UserFile("FX4.qmc"), "x"); }, "FX4",
       kImportTargetExistsMessage},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = notes_dir.File(std::string("old/") + c.name);
    WriteNoteSet(base, {{3, "A note."}});
    c.spoil(base);
    messages.clear();
    if (c.abbreviation != nullptr) AnswerNames(c.abbreviation);
    EXPECT_EQ(command->ImportFile(QString::fromStdString(base + ".nmi")), TImportResult::kFailed);
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    if (c.abbreviation != nullptr) {
      EXPECT_FALSE(fs::exists(UserFile(std::string(c.abbreviation) + ".tmp")));
    }
    EXPECT_TRUE(command->ActionImport3x->isEnabled());
    EXPECT_FALSE(command->ProgressWindow()->isVisible());
  }
}

TEST_F(NoteSetImportUiTest, ProposalsComeFromTheNameAsTheUserSeesIt) {
  // The file system keeps the name in UTF-8; the dialog shows it, and
  // proposes from it, in the modules' own encoding.
  const std::string base = notes_dir.File("old/\xC3\x89tudes Bibliques");
  WriteNoteSet(base, {{9, "Une note."}});
  AnswerNames("", false);
  EXPECT_EQ(command->ImportFile(QString::fromUtf8(base + ".nmi")), TImportResult::kCancelled);
  EXPECT_EQ(old_name, "Old Title: \xC9tudes Bibliques");
  EXPECT_EQ(title, "\xC9tudes Bibliques");
  EXPECT_EQ(proposed_abbreviation, "\xC9" "B");

  // A name in use is proposed empty: "Test Commentary" is loaded.
  const std::string taken = notes_dir.File("old/Test Commentary");
  WriteNoteSet(taken, {{9, "Une note."}});
  AnswerNames("", false);
  command->ImportFile(QString::fromStdString(taken + ".nmi"));
  EXPECT_EQ(title, "");
  EXPECT_EQ(proposed_abbreviation, "TC");
}

}  // namespace
}  // namespace qm::gui
