// "Add Modules..." and "Remove Module..." over SWORD modules made at test
// time (osis2mod, imp2ld of libsword-utils; the personal commentary with
// libsword's writer): the dialog lists them by kind and filters, converts
// the checked ones through the converter program with progress, leaves no
// file when cancelled, the modules open at once, the personal notes open in
// the editor and save, and only added modules can be removed.
#include "gui/dialogs/sword_modules_dialog.h"

#include <rawfiles.h>
#include <swmgr.h>
#include <swmodule.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/modules/commentary_module.h"
#include "core/shell/added_modules.h"
#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "gui/dialogs/editor_window.h"
#include "resource_panes_fixture.h"

namespace qm::gui {
namespace {

namespace fs = std::filesystem;
using testing::ResourceFolder;

// Creates the parent folders first, then replaces the file's whole content.
void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Output is discarded; true only when the shell exits with status 0, which also makes "command -v"
// a check that a tool is installed.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A SWORD folder with a Bible, a dictionary and a personal commentary.
struct SwordFolder {
  // Holds the SWORD layout: mods.d with one .conf per module and the module data under modules/.
  qm::testing::TempDir dir;
  // Empty when all three modules were made; otherwise the reason every test skips.
  std::string skip;

  SwordFolder() {
    // Without either tool nothing is written and the whole suite is skipped.
    if (!Run("command -v osis2mod") || !Run("command -v imp2ld")) {
      skip = "osis2mod / imp2ld not installed (Debian package libsword-utils)";
      return;
    }
    WriteText(dir.File("bible.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<osis xmlns=\"http://www.bibletechnologies.net/2003/OSIS/namespace\">"
              "<osisText osisIDWork=\"AddBib\" osisRefWork=\"Bible\" xml:lang=\"en\">"
              "<header><work osisWork=\"AddBib\"/></header>"
              "<div type=\"book\" osisID=\"John\"><chapter osisID=\"John.3\">"
              "<verse osisID=\"John.3.16\">For God so loved the world.</verse>"
              "</chapter></div></osisText></osis>\n");
    fs::create_directories(dir.File("modules/texts/rawtext/addbib"));
    // One OSIS verse, John 3:16, is converted into the rawtext folder that the AddBib conf points
    // at.
    bool ok = Run("osis2mod " + dir.File("modules/texts/rawtext/addbib/") + " " + dir.File("bible.xml"));
    WriteText(dir.File("mods.d/addbib.conf"),
              "[AddBib]\nDataPath=./modules/texts/rawtext/addbib/\nModDrv=RawText\nSourceType=OSIS\n"
              "Encoding=UTF-8\nLang=en\nDescription=Added Bible\n");
    // Two dictionary entries in imp form, each key on a $$$ line followed by its text.
    WriteText(dir.File("dict.imp"), "$$$Grace\nUnmerited favour.\n$$$Faith\nTrust.\n");
    fs::create_directories(dir.File("modules/lexdict/rawld/adddict"));
    // Each later step runs only if every earlier one succeeded, because && stops at the first
    // false.
    ok = ok && Run("imp2ld " + dir.File("dict.imp") + " -o " + dir.File("modules/lexdict/rawld/adddict/adddict"));
    WriteText(dir.File("mods.d/adddict.conf"),
              "[AddDict]\nDataPath=./modules/lexdict/rawld/adddict/adddict\nModDrv=RawLD\nEncoding=UTF-8\n"
              "Lang=en\nDescription=Added Dictionary\n");
    const std::string notes = dir.File("modules/comments/rawfiles/mynotes/");
    fs::create_directories(notes);
    // createModule returns 0 on success; the personal commentary stays empty until the entry
    // written below.
    ok = ok && sword::RawFiles::createModule(notes.c_str()) == 0;
    WriteText(dir.File("mods.d/mynotes.conf"),
              "[MyNotes]\nDataPath=./modules/comments/rawfiles/mynotes/\nModDrv=RawFiles\nEncoding=UTF-8\n"
              "Lang=en\nDescription=My notes\n");
    if (ok) {
      // SWMgr is pointed at the folder holding mods.d, so it finds the three confs written above.
      sword::SWMgr mgr((dir.path() + "/").c_str(), true, nullptr, false, false);
      if (sword::SWModule* m = mgr.getModule("MyNotes")) {
        // Writes the one note that the editor check later reads back as "Learned by heart.".
        m->setKey("John 3:16");
        m->setEntry("Learned by heart.");
      } else {
        ok = false;
      }
    }
    if (!ok) skip = "the SWORD tools failed to make the test modules";
  }
};

class SwordModulesTest : public ::testing::Test {
 protected:
  // Skips before any other set-up when the SWORD modules or the converter program are missing;
  // otherwise each test gets its own copy of the resource folder and a registry loaded from it,
  // with data/ as the per-user folder.
  void SetUp() override {
    if (!sword_.skip.empty()) GTEST_SKIP() << sword_.skip;
    converter_ = FindConverterProgram();
    if (converter_.empty()) GTEST_SKIP() << "quillmere-convert not built";
    ResourceFolder::Get().CopyTo(folder_.path());
    TMessageList sink;
    ASSERT_TRUE(registry_.Load(TProgramFolders{folder_.path() + "/", folder_.path() + "/data/"}, sink));
  }

  std::unique_ptr<TAddModulesDlg> Dialog() {
    auto dlg = std::make_unique<TAddModulesDlg>(converter_, registry_.DataFolder);
    // Records every converted module path in added_ and opens it in the registry at once; an empty
    // return tells the dialog it succeeded, otherwise it gets the registry's error text.
    dlg->OnModuleAdded = [this](const std::string& path) {
      added_.push_back(path);
      std::string error;
      return registry_.AddModule(path, &error) ? std::string() : error;
    };
    return dlg;
  }

  // Module files in the per-user folder's module folders.
  std::vector<std::string> DataFiles() {
    std::vector<std::string> out;
    for (const char* sub : {"Bibles", "Books", "Commentaries", "User"}) {
      std::error_code ec;
      // The error_code form makes a missing subfolder yield no files instead of throwing.
      for (const auto& e : fs::directory_iterator(registry_.DataFolder + sub, ec)) {
        out.push_back(std::string(sub) + "/" + e.path().filename().string());
      }
    }
    return out;
  }

  // Built once during static initialisation and shared by every test in the suite; its skip reason
  // decides each SetUp.
  static SwordFolder sword_;
  std::string converter_;
  qm::testing::TempDir folder_;
  TModuleRegistry registry_;
  std::vector<std::string> added_;
};
SwordFolder SwordModulesTest::sword_;

TEST_F(SwordModulesTest, ListsByKindFiltersAndConvertsWithProgress) {
  auto dlg = Dialog();
  ASSERT_TRUE(dlg->LoadList(QString::fromStdString(sword_.dir.path()))) << dlg->Log->toPlainText().toStdString();
  QTreeWidget* tree = dlg->Tree;
  // Three kind groups: Bible first, Personal commentary third, and the dictionary between them, as
  // the filter check below shows.
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Bible");
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "AddBib");
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(2), "ready");
  EXPECT_EQ(tree->topLevelItem(2)->text(0), "Personal commentary");

  dlg->Filter->setText("dictionary");
  EXPECT_TRUE(tree->topLevelItem(0)->isHidden());
  EXPECT_FALSE(tree->topLevelItem(1)->isHidden());
  dlg->Filter->clear();
  EXPECT_FALSE(tree->topLevelItem(0)->isHidden());

  // Add is disabled with nothing checked and enabled once modules are.
  EXPECT_FALSE(dlg->ButtonAdd->isEnabled());
  for (const char* name : {"AddBib", "AddDict", "MyNotes"}) dlg->SetChecked(name, true);
  EXPECT_TRUE(dlg->ButtonAdd->isEnabled());
  // ConversionFinished carries the number of modules converted and whether the run was cancelled;
  // the spy keeps the first emission for the checks below.
  QSignalSpy finished(dlg.get(), &TAddModulesDlg::ConversionFinished);
  ASSERT_TRUE(dlg->StartConversion());
  EXPECT_EQ(dlg->ButtonClose->text(), "Cancel");
  // Conversion runs the external converter program, so the wait allows up to two minutes.
  ASSERT_TRUE(finished.wait(120000));
  EXPECT_EQ(finished.at(0).at(0).toInt(), 3) << dlg->Log->toPlainText().toStdString();
  EXPECT_FALSE(finished.at(0).at(1).toBool());
  EXPECT_EQ(dlg->Progress->value(), 100);
  EXPECT_EQ(dlg->ButtonClose->text(), "Close");

  // Opened at once, where start-up would have put them.
  ASSERT_EQ(added_.size(), 3u);
  ASSERT_NE(registry_.FindBible("AddBib"), nullptr);
  EXPECT_NE(registry_.FindBible("AddBib")->GetVerseText(ResourceFolder::kJohn3v16, false, false).find("so loved"),
            std::string::npos);
  EXPECT_NE(registry_.FindBook("AddDict"), nullptr);
  TQMCommentaryModule* notes = registry_.FindCommentary("MyNotes");
  ASSERT_NE(notes, nullptr);
  // A personal commentary lands in the per-user User folder as a .qmc file named after the module.
  EXPECT_EQ(notes->FileName(), registry_.DataFolder + "User/MyNotes.qmc");

  // The personal notes open in the editor and save.
  TSettings settings;
  TEditorForm editor(settings, registry_);
  // The editor and GetComment both take kJohn3v16 - 1 to reach the John 3:16 entry written by
  // SwordFolder.
  editor.EditResource(notes, ResourceFolder::kJohn3v16 - 1);
  EXPECT_EQ(editor.Memo()->toPlainText(), "Learned by heart.");
  editor.Memo()->setPlainText("Learned by heart, and kept.");
  // setPlainText is not an edit by the user, so the document is marked modified, as typing would
  // have done.
  editor.Memo()->document()->setModified(true);
  ASSERT_TRUE(editor.Save());
  EXPECT_NE(notes->GetComment(ResourceFolder::kJohn3v16 - 1).find("and kept"), std::string::npos);
}

TEST_F(SwordModulesTest, CancelLeavesNoFile) {
  auto dlg = Dialog();
  ASSERT_TRUE(dlg->LoadList(QString::fromStdString(sword_.dir.path())));
  dlg->SetChecked("AddBib", true);
  dlg->SetChecked("AddDict", true);
  QSignalSpy finished(dlg.get(), &TAddModulesDlg::ConversionFinished);
  ASSERT_TRUE(dlg->StartConversion());
  // While converting, the Close button reads "Cancel", so clicking it cancels.
  dlg->ButtonClose->click();  // "Cancel"
  ASSERT_TRUE(finished.wait(120000));
  EXPECT_TRUE(finished.at(0).at(1).toBool());
  // Whatever was written before the cancel was opened; nothing unfinished stays.
  std::vector<std::string> expected;
  // A module finished before the cancel took effect is kept and opened, so the expected files are
  // exactly those reported as added, relative to the data folder.
  for (const auto& path : added_) expected.push_back(fs::relative(path, registry_.DataFolder).string());
  EXPECT_EQ(DataFiles(), expected);
}

TEST_F(SwordModulesTest, RemoveOffersOnlyAddedModules) {
  auto dlg = Dialog();
  ASSERT_TRUE(dlg->LoadList(QString::fromStdString(sword_.dir.path())));
  dlg->SetChecked("AddDict", true);
  QSignalSpy finished(dlg.get(), &TAddModulesDlg::ConversionFinished);
  ASSERT_TRUE(dlg->StartConversion());
  ASSERT_TRUE(finished.wait(120000));
  ASSERT_EQ(added_.size(), 1u);

  // No parent window is passed; OnModuleRemoving lets the test close the module in the registry
  // before its file goes, returning an error text if it was not open.
  TSwordModuleCommands commands(registry_, nullptr);
  std::vector<std::string> removing;
  commands.OnModuleRemoving = [&](const std::string& path) {
    removing.push_back(path);
    return registry_.RemoveModule(path) ? std::string() : std::string("not open");
  };
  auto removable = commands.RemovableModules();
  // Only the module added through the dialog is offered, not those of the copied resource folder.
  ASSERT_EQ(removable.size(), 1u);  // none of the library's own modules
  EXPECT_EQ(removable[0].first, added_[0]);
  // An empty string means success; afterwards the file, the open module and the record of added
  // modules are all gone.
  EXPECT_EQ(commands.RemoveModule(added_[0]), "");
  EXPECT_EQ(removing, added_);
  EXPECT_FALSE(fs::exists(added_[0]));
  EXPECT_EQ(registry_.FindBook("AddDict"), nullptr);
  EXPECT_TRUE(ReadAddedModules(registry_.DataFolder).empty());
  EXPECT_TRUE(commands.RemovableModules().empty());
}

}  // namespace
}  // namespace qm::gui
