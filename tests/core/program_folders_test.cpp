// Where modules come from: one --home folder, or the installed library read
// only with the per-user data folder beside it; what the user adds or writes
// goes to the data folder and never to the library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/shell/note_set_import.h"
#include "core/shell/program_folder.h"
#include "shell_fixture.h"
#include "support/quiet_import_feedback.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::BibleInfo;
using testing::BuildProgramFolder;
using testing::BuildStandardBible;
using testing::KjvText;
using testing::QuietImportFeedback;
using testing::kJohn3v16;
using testing::TempDir;

// The arguments are the --home option, the home variable, the executable's folder, XDG_DATA_HOME
// and HOME. The option wins, then the home variable, both giving one folder for library and data.
// Otherwise the library is found from the executable's folder, and data goes under an absolute
// XDG_DATA_HOME, else under HOME/.local/share. Empty strings count as unset, and with no home at
// all data is "".
TEST(ProgramFoldersTest, HomeFolderElseInstalledLibraryWithPerUserFolder) {
  struct Case {
    std::optional<std::string> option;
    const char* env_home;
    const char* xdg;
    const char* home;
    std::string library, data;
  };
  const Case cases[] = {
      {"/opt/q", "/env", "/xdg", "/home/u", "/opt/q/", "/opt/q/"},
      {std::nullopt, "/env", "/xdg", "/home/u", "/env/", "/env/"},
      {std::nullopt, nullptr, "/xdg", "/home/u", "/usr/share/quillmere/library/", "/xdg/quillmere/"},
      {std::nullopt, "", "", "/home/u", "/usr/share/quillmere/library/", "/home/u/.local/share/quillmere/"},
      // A relative XDG_DATA_HOME is not a valid setting and is ignored.
      {std::nullopt, nullptr, "rel/data", "/home/u/", "/usr/share/quillmere/library/",
       "/home/u/.local/share/quillmere/"},
      {std::nullopt, nullptr, nullptr, nullptr, "/usr/share/quillmere/library/", ""},
  };
  for (const Case& c : cases) {
    const TProgramFolders f = ResolveProgramFolders(c.option, c.env_home, "/usr/bin/", c.xdg, c.home);
    EXPECT_EQ(f.library, c.library) << c.library;
    EXPECT_EQ(f.data, c.data) << c.library;
    // Separate() holds exactly when the library and data folders differ.
    EXPECT_EQ(f.Separate(), c.library != c.data);
  }
  // The library is the share/quillmere/library folder beside the executable's folder:
  // "/opt/app/bin" gives "/opt/app/share/…", and a trailing "/" is not needed.
  EXPECT_EQ(ResolveProgramFolders(std::nullopt, nullptr, "/opt/app/bin", nullptr, "/h").library,
            "/opt/app/share/quillmere/library/");
}

// Every file under dir with its size and modification time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const std::string& dir) {
  // Folders are recorded with size 0. A file added, removed, resized or rewritten makes two
  // snapshots differ, but a permission change does not.
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    out[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
  }
  return out;
}

std::vector<std::string> ProblemFiles(const TModuleRegistry& r) {
  std::vector<std::string> out;
  // Only the file name is kept, so problems can be matched by a "name:" prefix whatever the
  // folder.
  for (const auto& p : r.Problems()) out.push_back(fs::path(p.file).filename().string() + ": " + p.reason);
  return out;
}

class SeparateFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildProgramFolder(library());
    // The data folder is not created here; Load must make it and its subfolders (checked below).
    folders_ = {library() + "/", dir_.path() + "/data/quillmere/"};
  }
  std::string library() const { return dir_.path() + "/library"; }

  TempDir dir_;
  TProgramFolders folders_;
  TMessageList messages_;
};

TEST_F(SeparateFoldersTest, UserModulesJoinTheLibraryWithoutHidingIt) {
  // The user's own modules, laid out before the first start.
  const std::string data = folders_.data;
  for (const char* sub : {"Bibles", "Books", "User"}) fs::create_directories(data + sub);
  BuildStandardBible(data + "Bibles/mykjv.qmb", BibleInfo("My King James", "KJV"), KjvText);
  BuildStandardBible(data + "Bibles/extra.qmb", BibleInfo("Extra Version", "EXT"), KjvText);
  ASSERT_TRUE(CreateUserBook("Own Book", "Own", data + "Books/"));
  // "Notes" and notes.qmc are the library's.
  ASSERT_TRUE(CreateUserCommentary("Other Notes", "Notes", data + "User/", nullptr));
  ASSERT_TRUE(CreateUserCommentary("Study", "Study", data + "User/", nullptr));

  TModuleRegistry r;
  ASSERT_TRUE(r.Load(folders_, messages_)) << (messages_.messages.empty() ? "" : messages_.messages[0]);
  EXPECT_TRUE(messages_.messages.empty());
  EXPECT_EQ(r.ProgramFolder, folders_.library);
  EXPECT_EQ(r.DataFolder, folders_.data);
  for (const char* sub : {"User", "Bibles", "Books", "Commentaries"}) EXPECT_TRUE(fs::is_directory(data + sub)) << sub;

  EXPECT_TRUE(r.FindBible("EXT"));
  EXPECT_TRUE(r.FindBook("Own"));
  EXPECT_TRUE(r.FindCommentary("Study"));
  EXPECT_EQ(r.ReferenceBible->GetBibleTitle(), "King James Version");
  EXPECT_EQ(r.FindCommentary("Notes")->GetTitle(), "My Notes");  // the library's, not the user's

  const std::vector<std::string> problems = ProblemFiles(r);
  // Finds the first problem for the file and checks that its reason contains the phrase.
  auto listed = [&](const std::string& file, const char* why) {
    for (const auto& p : problems) {
      if (p.rfind(file + ":", 0) == 0) return p.find(why) != std::string::npos;
    }
    return false;
  };
  EXPECT_TRUE(listed("mykjv.qmb", "abbreviation KJV is already used")) << ::testing::PrintToString(problems);
  EXPECT_TRUE(listed("Notes.qmc", "same name is loaded already")) << ::testing::PrintToString(problems);
}

// The library made read-only: start-up, a new personal commentary and book,
// a comment written into it and an imported note set all go to the data
// folder. As root the
// permissions do not stop writes, so the work runs in a child that becomes
// "nobody"; in every case nothing under the library may change.
TEST_F(SeparateFoldersTest, ReadOnlyLibraryStaysUntouched) {
  // Taken before the permissions change; since only sizes and times are compared, the chmod calls
  // themselves do not count as changes.
  const auto before = Snapshot(library());
  auto work = [&]() -> std::string {
    TModuleRegistry r;
    TMessageList messages;
    if (!r.Load(folders_, messages)) return "load failed: " + messages.messages.at(0);
    const std::string user = r.DataFolder + "User/";
    std::string error;
    if (!CreateUserCommentary("My Notes", "MyNotes", user, &error)) return "commentary: " + error;
    TQMCommentaryModule* mine = r.AddCommentary(user + "MyNotes.qmc", &error);
    if (mine == nullptr) return "add commentary: " + error;
    if (!mine->SaveComment(kJohn3v16 - 1, "For God so loved", *r.ReferenceBible)) return "comment not saved";
    if (!CreateUserBook("My Book", "MyBook", user, &error)) return "book: " + error;
    if (r.AddBook(user + "MyBook.qmk", &error) == nullptr) return "add book: " + error;
    // The note set is built in memory and handed to ConvertNoteSet, so no old files are read. With
    // program_folder set to the data folder, the commentary goes to its User folder.
    TNoteSet notes;
    notes.lines[kJohn3v16 - 1] = {"Compare #Ge 1:1."};
    notes.count = 1;
    TImportEnvironment env;
    env.program_folder = r.DataFolder;
    env.reference_bible = r.ReferenceBible;
    env.module_names = &r.AllModuleNames;
    QuietImportFeedback feedback;
    if (ConvertNoteSet(notes, "Old Notes", "OLD", env, feedback, "Old Notes") != TImportResult::kImported) {
      return "import: " + feedback.errors;
    }

    // A fresh registry proves that the new modules and the saved comment were written to disk and
    // not just kept in memory.
    TModuleRegistry again;
    if (!again.Load(folders_, messages)) return "reload failed";
    TQMCommentaryModule* reread = again.FindCommentary("MyNotes");
    if (reread == nullptr || again.FindBook("MyBook") == nullptr || again.FindCommentary("OLD") == nullptr) {
      return "user modules not found again";
    }
    if (reread->GetComment(kJohn3v16 - 1) != "For God so loved") return "comment lost";
    return "";
  };

  // Removing write permission from every library folder makes creating, renaming or deleting
  // entries there fail; the files keep their modes.
  for (const auto& e : fs::recursive_directory_iterator(library())) {
    if (e.is_directory()) ::chmod(e.path().c_str(), 0555);
  }
  ::chmod(library().c_str(), 0555);
  std::string report;
  if (::geteuid() != 0) {
    report = work();
  } else {
    // The child running as "nobody" must create the data folder below dir_, so dir_ is opened to
    // all users.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);  // the data folder is made below it
    report = testing::RunAsNobody(work);
  }
  // Write permission is restored so that TempDir can remove the tree afterwards.
  for (const auto& e : fs::recursive_directory_iterator(library())) {
    if (e.is_directory()) ::chmod(e.path().c_str(), 0755);
  }
  ::chmod(library().c_str(), 0755);

  EXPECT_EQ(report, "");
  EXPECT_TRUE(Snapshot(library()) == before) << "the library changed";
  EXPECT_TRUE(fs::exists(folders_.data + "User/MyNotes.qmc"));
}

TEST_F(SeparateFoldersTest, MissingLibraryAndUncreatableDataFolderSayWhereAndWhy) {
  {
    TModuleRegistry r;
    // The message for a missing library must name the path and the system's reason, and tell how
    // to choose another folder (the --home option or the QUILLMERE_HOME variable).
    const TProgramFolders missing{dir_.path() + "/nowhere/library/", folders_.data};
    EXPECT_FALSE(r.Load(missing, messages_));
    ASSERT_EQ(messages_.messages.size(), 1u);
    const std::string& m = messages_.messages[0];
    EXPECT_NE(m.find(missing.library), std::string::npos) << m;
    EXPECT_NE(m.find("No such file or directory"), std::string::npos) << m;
    EXPECT_NE(m.find("--home"), std::string::npos) << m;
    EXPECT_NE(m.find("QUILLMERE_HOME"), std::string::npos) << m;
  }
  {
    // A file where the data folder should be.
    testing::WriteFileBytes(dir_.path() + "/blocked", "x");
    TModuleRegistry r;
    TMessageList messages;
    // A file named "blocked" makes creating the data folder fail, and the message names the User
    // folder it tried to make.
    EXPECT_FALSE(r.Load(TProgramFolders{folders_.library, dir_.path() + "/blocked/quillmere/"}, messages));
    ASSERT_EQ(messages.messages.size(), 1u);
    const std::string& m = messages.messages[0];
    EXPECT_NE(m.find(dir_.path() + "/blocked/quillmere/User"), std::string::npos) << m;
    EXPECT_NE(m.find("Not a directory"), std::string::npos) << m;
  }
  {
    TModuleRegistry r;
    TMessageList messages;
    // An empty data folder means no home could be found, and the message must mention HOME.
    EXPECT_FALSE(r.Load(TProgramFolders{folders_.library, ""}, messages));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("HOME"), std::string::npos);
  }
}

}  // namespace
}  // namespace qm
