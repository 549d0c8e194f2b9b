// Crash safety of user data. Every rewrite of a user module (SaveComment,
// SaveEntry, AddEntry, DeleteEntry, RebuildVerseLinks) and the note-set
// import is stopped at every step that changes the disk (creating the new
// file, each write call of at most one page, the flush, the close, the
// backup, the rename, the folder flush), once by making that system call
// fail (disk full, I/O error, refused) and once by killing the process
// there. Afterwards the module must open with exactly its old or its new
// content, a ".bak" must be present at every stop (the previous version, or
// the one before it when the rotation had not happened yet), the work files
// a kill left must go when the module is next opened for writing, and the
// operation must succeed when tried again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_module.h"
#include "core/modules/commentary_writer.h"
#include "core/shell/note_set_import.h"
#include "core/util/safe_file.h"
#include "support/quiet_import_feedback.h"
#include "support/test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::QuietImportFeedback;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// ---- The step hook ----------------------------------------------------------

// What the hook does at the step it stops at.
enum class Stop { kFail, kKill };

struct HookState {
  int steps = 0;              // steps seen since the last Reset
  int stop_at = -1;           // 1-based step that fails or kills; -1 = none
  Stop stop = Stop::kFail;
  int injected = 0;           // the errno given to the stopped step
  bool no_hard_links = false; // every "link-backup" fails as on a file system without hard links
};
HookState g_hook;

// The errno a real failure of that step would carry.
int ErrnoFor(const char* step) {
  if (std::strcmp(step, "write") == 0) return ENOSPC;
  if (std::strcmp(step, "fsync") == 0 || std::strcmp(step, "close") == 0) return EIO;
  return EACCES;
}

int Hook(const char* step) {
  ++g_hook.steps;
  if (g_hook.steps == g_hook.stop_at) {
    if (g_hook.stop == Stop::kKill) ::raise(SIGKILL);
    g_hook.injected = ErrnoFor(step);
    return g_hook.injected;
  }
  if (g_hook.no_hard_links && std::strcmp(step, "link-backup") == 0) return EXDEV;
  return 0;
}

// Installs the hook, with writes cut into pages, for its lifetime.
class HookedWrites {
 public:
  HookedWrites(int stop_at, Stop stop, bool no_hard_links)
      : faults_(FileWriteFaults{.write_chunk_bytes = 4096, .on_step = Hook}) {
    g_hook = HookState{0, stop_at, stop, 0, no_hard_links};
  }

 private:
  ScopedFileWriteFaults faults_;
};

// ---- Describing a module's content -------------------------------------------

constexpr const char* kAbsent = "<absent>";

// Everything a user sees of a commentary, as one comparable text. Throws
// when the file does not open.
std::string DescribeCommentary(const TQMCommentaryModule& c) {
  std::string d = c.GetTitle() + "|" + c.GetAbbreviation() + "|" + std::to_string(c.VerseCount()) + "\n";
  for (int p = 0; p < c.VerseCount(); ++p) {
    if (c.HasComment(p)) d += std::to_string(p) + ": " + c.GetComment(p) + "\n";
  }
  for (const std::string& v : c.CommentedVerses()) d += "list " + v + "\n";
  return d;
}

// Everything a user sees of a book: titles, texts and the verse links.
std::string DescribeBook(const TQMDictionaryModule& b) {
  std::string d = b.GetTitle() + "|" + b.GetAbbreviation() + "|" + std::to_string(b.EntryCount()) + "\n";
  for (int i = 0; i < b.EntryCount(); ++i) d += b.Titles()[static_cast<size_t>(i)] + ": " + b.GetEntryText(i) + "\n";
  d += b.LinksPresent() ? "links\n" : "no links\n";
  for (int p = 0; p < TQMDictionaryModule::kLinkSlots; ++p) {
    for (uint16_t e : b.GetVerseLinks(p)) d += std::to_string(p) + ">" + std::to_string(e) + " ";
  }
  return d;
}

// What the desktop program does with a user module at start-up: open it for
// writing, which clears the work files of a save cut short.
void OpenForWriting(const std::string& path) {
  if (path.find(".qmc") != std::string::npos) TQMCommentaryModule(path).RemoveStaleWorkFiles();
  else TQMDictionaryModule(path).RemoveStaleWorkFiles();
}

std::string DescribeFile(const std::string& path) {
  if (!fs::exists(path)) return kAbsent;
  if (path.find(".qmc") != std::string::npos) return DescribeCommentary(TQMCommentaryModule(path));
  return DescribeBook(TQMDictionaryModule(path));
}

// ---- Operations ----------------------------------------------------------------

// What an operation reported, and what its module object shows afterwards.
struct Outcome {
  bool completed = false;
  std::string message;       // the error shown when it did not complete
  std::string object_state;  // the object's content afterwards; empty when there is none
};

// The user module an operation starts from.
enum class Start { kCommentary, kBookWithIndex, kBookWithoutIndex, kNothing };

// One rewrite of the module file `module` in User/.
struct Operation {
  const char* name;
  const char* module;   // file name in User/
  Start start;
  bool rotates_backup;  // the previous file becomes the ".bak"
  std::function<Outcome(const std::string& folder, const TQMBibleModule& bible)> run;
};

// Test names show the operation's name.
void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

class CrashSafetyTest : public ::testing::TestWithParam<Operation> {
 protected:
  static void SetUpTestSuite() { bible_ = &testing::StandardBible(); }

  void SetUp() override {
    user_ = dir_.File("User");
    fs::create_directories(user_);
  }

  void MakeStart(Start start) {
    switch (start) {
      case Start::kCommentary: MakeCommentary(); break;
      case Start::kBookWithIndex: MakeBook(true); break;
      case Start::kBookWithoutIndex: MakeBook(false); break;
      case Start::kNothing: break;
    }
  }

  // Stops op at each of its steps in turn (see the top of the file) and
  // checks what it leaves. Returns the number of steps.
  int StopAtEveryStep(const Operation& op, Stop stop, bool no_hard_links);

  // A user commentary with two comments, saved twice so that a ".bak"
  // (the state before the second save) exists.
  void MakeCommentary() {
    ASSERT_TRUE(CreateUserCommentary("My Comments", "MYC", user_));
    TQMCommentaryModule c(user_ + "/MYC.qmc");
    ASSERT_TRUE(c.SaveComment(0, "On the first verse, see \x05" "2\x08.", *bible_));
    ASSERT_TRUE(c.SaveComment(26045, "On John 1:1.", *bible_));
  }

  // A user book of three entries linking to verses, with its index and a
  // ".bak"; links=false writes it without index, as older files are.
  void MakeBook(bool links) {
    ASSERT_TRUE(CreateUserBook("My Notes", "NOTES", user_));
    BookModuleBuilder b(BookModuleInfo{"My Notes", "NOTES", "USER", links});
    b.AddEntry("Alpha", "<p>First, see \x05" "1,3\x08.");
    b.AddEntry("Gamma", "");
    b.AddEntry("Omega", "<p>Last, see \x05" "1+5\x08.");
    const std::string path = user_ + "/NOTES.qmk";
    fs::copy_file(path, path + ".bak", fs::copy_options::overwrite_existing);
    b.WriteFile(path);
  }

  // The files of User/ by name.
  std::map<std::string, std::string> SaveUserFolder() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(user_)) {
      files[e.path().filename().string()] = ReadFileBytes(e.path().string());
    }
    return files;
  }

  void RestoreUserFolder(const std::map<std::string, std::string>& files) const {
    fs::remove_all(user_);
    fs::create_directories(user_);
    for (const auto& [name, bytes] : files) WriteFileBytes(user_ + "/" + name, bytes);
  }

  // The work files in User/: ".new" (a module's or its backup's) and, with
  // temp, the ".tmp" of a module being created.
  std::vector<std::string> LeftoverWorkFiles(bool temp = true) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(user_)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".new" || (temp && ext == ".tmp")) out.push_back(e.path().filename().string());
    }
    return out;
  }

  static const TQMBibleModule* bible_;
  TempDir dir_;
  std::string user_;
};

const TQMBibleModule* CrashSafetyTest::bible_ = nullptr;

// Runs a module method, turning its file-system error into the outcome.
template <class Module, class Describe, class Act>
Outcome RunOn(const std::string& path, Describe describe, Act act) {
  Module m(path);
  Outcome o;
  try {
    o.completed = act(m);
  } catch (const EWriteError& e) {
    o.message = e.what();
  }
  o.object_state = describe(m);
  return o;
}

Outcome RunImport(const std::string& folder, const TQMBibleModule& bible) {
  TNoteSet notes;
  notes.lines[0] = {"In the beginning, see #Joh 1:1.", "", "  A new paragraph."};
  notes.lines[26045] = {"The Word; compare #Ge 1:1-3."};
  notes.count = 2;
  TImportEnvironment env;
  env.program_folder = fs::path(folder).parent_path().string() + "/";
  env.reference_bible = &bible;
  QuietImportFeedback feedback;
  Outcome o;
  o.completed = ConvertNoteSet(notes, "Imported Notes", "IMP", env, feedback, "notes") == TImportResult::kImported;
  o.message = feedback.errors;
  return o;
}

using Cmt = TQMCommentaryModule;
using Book = TQMDictionaryModule;

const Operation kOperations[] = {
    {"SaveComment", "MYC.qmc", Start::kCommentary, true,
     [](const std::string& folder, const TQMBibleModule& bible) {
       return RunOn<Cmt>(folder + "/MYC.qmc", DescribeCommentary,
                         [&](Cmt& c) { return c.SaveComment(0, "A changed comment.", bible); });
     }},
    {"SaveCommentRemoving", "MYC.qmc", Start::kCommentary, true,
     [](const std::string& folder, const TQMBibleModule& bible) {
       return RunOn<Cmt>(folder + "/MYC.qmc", DescribeCommentary,
                         [&](Cmt& c) { return c.SaveComment(26045, "", bible); });
     }},
    {"SaveEntry", "NOTES.qmk", Start::kBookWithIndex, true,
     [](const std::string& folder, const TQMBibleModule&) {
       return RunOn<Book>(folder + "/NOTES.qmk", DescribeBook,
                          [](Book& b) { return b.SaveEntry(1, "<p>Now with text, see \x05" "9\x08."); });
     }},
    {"AddEntry", "NOTES.qmk", Start::kBookWithIndex, true,
     [](const std::string& folder, const TQMBibleModule&) {
       return RunOn<Book>(folder + "/NOTES.qmk", DescribeBook, [](Book& b) { return b.AddEntry("Beta"); });
     }},
    {"DeleteEntry", "NOTES.qmk", Start::kBookWithIndex, true,
     [](const std::string& folder, const TQMBibleModule&) {
       return RunOn<Book>(folder + "/NOTES.qmk", DescribeBook, [](Book& b) { return b.DeleteEntry(0); });
     }},
    {"RebuildVerseLinks", "NOTES.qmk", Start::kBookWithoutIndex, false,
     [](const std::string& folder, const TQMBibleModule&) {
       return RunOn<Book>(folder + "/NOTES.qmk", DescribeBook, [](Book& b) { return b.RebuildVerseLinks(); });
     }},
    {"NoteSetImport", "IMP.qmc", Start::kNothing, false, RunImport},
};

// The child's side of a kill: run until the hook kills the process.
[[noreturn]] void RunUntilKilled(const Operation& op, const std::string& folder, const TQMBibleModule& bible,
                                 int stop_at, bool no_hard_links) {
  int code = 0;
  try {
    HookedWrites hook(stop_at, Stop::kKill, no_hard_links);
    op.run(folder, bible);
  } catch (...) {
    code = 3;
  }
  ::_exit(code);
}

int CrashSafetyTest::StopAtEveryStep(const Operation& op, Stop stop, bool no_hard_links) {
  RestoreUserFolder({});
  MakeStart(op.start);
  const std::map<std::string, std::string> pristine = SaveUserFolder();
  const std::string path = user_ + "/" + op.module;
  const std::string backup_name = std::string(op.module) + ".bak";
  const std::string old_state = DescribeFile(path);
  const std::string old_backup = DescribeFile(path + ".bak");

  // A run without a stop counts the steps and gives the new content.
  int total = 0;
  {
    HookedWrites hook(-1, Stop::kFail, no_hard_links);
    const Outcome o = op.run(user_, *bible_);
    EXPECT_TRUE(o.completed) << o.message;
    total = g_hook.steps;
  }
  const std::string new_state = DescribeFile(path);
  EXPECT_NE(new_state, old_state);
  EXPECT_GT(total, 10);

  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("stopped at step " + std::to_string(k) + " of " + std::to_string(total));
    RestoreUserFolder(pristine);
    Outcome o;
    if (stop == Stop::kFail) {
      HookedWrites hook(k, Stop::kFail, no_hard_links);
      o = op.run(user_, *bible_);
    } else {
      const pid_t pid = ::fork();
      if (pid == 0) RunUntilKilled(op, user_, *bible_, k, no_hard_links);
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    }

    // The module opens, with exactly its old or its new content.
    std::string now;
    try {
      now = DescribeFile(path);
    } catch (const std::exception& e) {
      ADD_FAILURE() << op.module << " does not open: " << e.what();
      return total;
    }
    EXPECT_TRUE(now == old_state || now == new_state) << now;

    // The backup holds the version before the change; a backup is there at
    // every stop, also one made by copying that a kill cut short.
    if (op.rotates_backup) {
      const std::string backup = DescribeFile(path + ".bak");
      if (now == new_state) {
        EXPECT_EQ(backup, old_state);
      } else {
        // Stopped before the rotation (the old backup) or after it (the
        // module as it still is).
        EXPECT_TRUE(backup == old_backup || backup == old_state) << backup;
      }
    } else if (pristine.count(backup_name) != 0) {
      EXPECT_EQ(ReadFileBytes(path + ".bak"), pristine.at(backup_name));
    }

    if (stop == Stop::kFail) {
      if (o.completed) {
        EXPECT_EQ(now, new_state);  // only the folder flush may fail after the rename
      } else {
        // A clear message: the file and the system's reason; the object
        // still shows the old content; no half-written work file is left.
        EXPECT_EQ(now, old_state);
        EXPECT_NE(o.message.find(std::strerror(g_hook.injected)), std::string::npos) << o.message;
        EXPECT_NE(o.message.find(user_), std::string::npos) << o.message;
        if (!o.object_state.empty()) {
          EXPECT_EQ(o.object_state, old_state);
        }
        EXPECT_EQ(LeftoverWorkFiles(), std::vector<std::string>{});
      }
    }

    // Opening the module for writing clears what a kill left behind.
    if (stop == Stop::kKill && now != kAbsent) {
      OpenForWriting(path);
      EXPECT_EQ(LeftoverWorkFiles(/*temp=*/false), std::vector<std::string>{});
    }

    // Whatever was left behind, the change can be made again.
    if (now == old_state) {
      const Outcome again = op.run(user_, *bible_);
      EXPECT_TRUE(again.completed) << again.message;
      EXPECT_EQ(DescribeFile(path), new_state);
      if (op.rotates_backup) {
        EXPECT_EQ(DescribeFile(path + ".bak"), old_state);
      }
    }
  }
  return total;
}

void Report(const std::string& what, int steps) {
  std::printf("[ figures  ] %s: stopped at each of %d steps, %d states checked\n", what.c_str(), steps, steps);
  ::testing::Test::RecordProperty("steps", steps);
}

TEST_P(CrashSafetyTest, FailureAtEveryStepLosesNothing) {
  Report(std::string(GetParam().name) + ", failing call", StopAtEveryStep(GetParam(), Stop::kFail, false));
}

TEST_P(CrashSafetyTest, KillAtEveryStepLosesNothing) {
  Report(std::string(GetParam().name) + ", killed process", StopAtEveryStep(GetParam(), Stop::kKill, false));
}

// On a file system without hard links the backup is a copy; the module file
// must still never be missing.
TEST_P(CrashSafetyTest, WithoutHardLinksEveryStepLosesNothing) {
  if (!GetParam().rotates_backup) GTEST_SKIP() << "no backup is made";
  Report(std::string(GetParam().name) + ", no hard links, failing call",
         StopAtEveryStep(GetParam(), Stop::kFail, true));
  Report(std::string(GetParam().name) + ", no hard links, killed process",
         StopAtEveryStep(GetParam(), Stop::kKill, true));
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashSafetyTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& p) { return std::string(p.param.name); });

// A User folder the program may not write to. The superuser writes into
// any folder, so under root the operations run in a child process that has
// given up its rights for those of "nobody", over files "nobody" owns in a
// folder it may only read.
TEST_F(CrashSafetyTest, ReadOnlyUserFolderGivesAClearMessageAndLosesNothing) {
  MakeCommentary();
  MakeBook(true);
  const auto before = SaveUserFolder();

  // Runs every operation; returns what went wrong, "" when nothing did.
  auto try_all = [this] {
    std::string problems;
    for (const Operation& op : kOperations) {
      if (op.start == Start::kBookWithoutIndex) continue;  // the book here has its index
      const Outcome o = op.run(user_, *bible_);
      if (o.completed) problems += std::string(op.name) + ": completed in a read-only folder\n";
      if (o.message.find("Permission denied") == std::string::npos) {
        problems += std::string(op.name) + ": unclear message \"" + o.message + "\"\n";
      }
    }
    return problems;
  };

  std::string problems;
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(user_.c_str(), 0555), 0);
    problems = try_all();
    ::chmod(user_.c_str(), 0755);
  } else {
    constexpr uid_t kNobody = testing::kNobodyId;
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    for (const auto& e : fs::directory_iterator(user_)) ASSERT_EQ(::chown(e.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(user_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(user_.c_str(), 0555), 0);
    problems = testing::RunAsNobody(try_all);
    ::chmod(user_.c_str(), 0755);
  }
  EXPECT_EQ(problems, "");
  const auto after = SaveUserFolder();
  std::string names;
  for (const auto& entry : after) names += " " + entry.first;
  EXPECT_TRUE(after == before) << "the User folder changed; it holds:" << names;
}

}  // namespace
}  // namespace qm
