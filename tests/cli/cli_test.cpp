// quillmere-cli end to end: each command on a program folder built at test
// time, each error with its message and exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "core/shell_fixture.h"
#include "core/util/coding.h"

namespace qm {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// status stays -1 when the process did not exit normally. out and err hold the whole captured
// standard output and standard error.
struct Result {
  int status = -1;
  std::string out, err;
};

// Wraps s in single quotes for the POSIX shell that std::system runs. Each embedded quote becomes
// '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q.push_back(c);
  }
  return q + "'";
}

// Runs the binary with args (and an optional environment assignment) and
// collects its output.
Result RunCliBinary(const std::vector<std::string>& args, const std::string& env = "") {
  // One scratch folder serves the whole test binary. Each run overwrites its out and err files, so
  // every Result is read back before the next call starts.
  static TempDir scratch;
  // env -u drops any inherited QUILLMERE_HOME, so only --home or the env argument chooses the
  // folder. env is pasted in unquoted, which means callers quote its value themselves, as the
  // environment case does with Quote.
  std::string cmd = "env -u QUILLMERE_HOME " + env + " " + Quote(QM_CLI_PATH);
  for (const auto& a : args) cmd += " " + Quote(a);
  // Standard input comes from /dev/null, so the binary can never wait on input. Both output
  // streams go to files so they can be compared byte for byte.
  cmd += " >" + Quote(scratch.File("out")) + " 2>" + Quote(scratch.File("err")) + " </dev/null";
  const int raw = std::system(cmd.c_str());
  Result r;
  // A process ended by a signal gives -1, which no test expects, so a crash fails every status
  // check.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFileBytes(scratch.File("out"));
  r.err = ReadFileBytes(scratch.File("err"));
  return r;
}

class CliTest : public ::testing::Test {
 protected:
  // The program folder is built once and shared by every test in the suite. Tests that change
  // files work on a copy of it instead.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    testing::BuildProgramFolder(dir_->path());
  }
  // Frees the folder object and resets the pointer, so a later SetUpTestSuite starts from nothing.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Prepends --home and the shared folder. args is taken by value, so the caller's list is left
  // unchanged.
  static Result Home(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir_->path()});
    return RunCliBinary(args);
  }
  static TempDir* dir_;
};
TempDir* CliTest::dir_ = nullptr;

struct Case {
  std::vector<std::string> args;
  std::string out;
};

// Each case must exit with 0, write nothing to standard error and print exactly c.out.
// SCOPED_TRACE labels any failure with the arguments joined by spaces.
void ExpectOutputs(const std::vector<Case>& cases, Result (*run)(std::vector<std::string>)) {
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
  }
}

// The listing is compared whole, so any change in order, tabs or names fails. Bibles are not in
// alphabetical order, while books and commentaries are.
TEST_F(CliTest, ListsModulesAndSkippedFiles) {
  const Result r = Home({"modules"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "bible\tKJV\tKing James Version\n"
            "bible\tKJVSL\tKing James Version with Strong's Links\n"
            "bible\tASV\tAmerican Standard Version\n"
            "book\tBDB\tBrown-Driver-Briggs\n"
            "book\tEaston\tEaston's Bible Dictionary\n"
            "book\tKJBC\tKJV Bible Companion\n"
            "book\tMine\tMy Book\n"
            "book\tThayer\tThayer's Lexicon\n"
            "commentary\tMHC\tMatthew Henry's Commentary\n"
            "commentary\tNotes\tMy Notes\n"
            "commentary\tSME\tMorning and Evening\n");
  // problems prints a path, a tab and a reason on each line. find is used because other lines may
  // appear, and only the start of broken.qmb's reason is checked.
  const Result p = Home({"problems"});
  EXPECT_EQ(p.status, 0);
  EXPECT_NE(p.out.find(dir_->path() + "/Bibles/broken.qmb\t"), std::string::npos) << p.out;
  EXPECT_NE(p.out.find(dir_->path() + "/Books/bad.qmk\tFile header invalid: "), std::string::npos) << p.out;
}

// Each line of output is the printed reference, a tab and the verse text. The cases cover book
// names in any case, split arguments, several references joined by ';', and a chapter-less verse
// of a one-chapter book read as chapter 1.
TEST_F(CliTest, ReadsPassagesAsPlainText) {
  ExpectOutputs(
      {
          {{"read", "KJV", "John", "3:16-17"},
           "John 3:16\tFor God so loved the world, that he gave his only begotten Son, that whosoever believeth in "
           "him should not perish, but have everlasting life.\n"
           "John 3:17\tFor God sent not his Son into the world to condemn the world; but that the world through "
           "him might be saved.\n"},
          // Strong's markers never show; footnotes and brackets go.
          {{"read", "kjvsl", "Genesis 1:1-2"},
           "Genesis 1:1\tIn the beginning God created the heaven and the earth.\n"
           "Genesis 1:2\tAnd the earth was without form and was void.\n"},
          {{"read", "ASV", "Joh", "3:16;", "ge", "1:1"},
           "John 3:16\tFor God so loved the world, that he gave his only begotten Son.\n"
           "Genesis 1:1\tIn the beginning God created the heavens and the earth.\n"},
          {{"read", "KJV", "Jude 25"}, "Jude 1:25\tText of Jude 1:25.\n"},
          // Everyday abbreviations, a verse of a one-chapter book, and a
          // UTF-8 en dash as the range mark.
          {{"read", "KJV", "Mt 5:3\u2013" "4"},
           "Matthew 5:3\tText of Matthew 5:3.\nMatthew 5:4\tText of Matthew 5:4.\n"},
          {{"read", "KJV", "Phlm 4"}, "Philemon 1:4\tText of Philemon 1:4.\n"},
          // A printed book name reads back.
          {{"read", "KJV", "Song of Solomon 2:1"}, "Song of Solomon 2:1\tText of Song of Solomon 2:1.\n"},
          // A stanza heading's Hebrew letter prints as the letter itself.
          {{"read", "KJV", "Ps 119:1"}, "Psalms 119:1\t\u05D0 ALEPH. Blessed are the undefiled in the way.\n"},
      },
      &Home);
  // The program folder may come from the environment.
  const Result env = RunCliBinary({"read", "ASV", "Ge 1:1"}, "QUILLMERE_HOME=" + Quote(dir_->path()));
  // << env.err shows the binary's error text when the status check fails.
  EXPECT_EQ(env.status, 0) << env.err;
  EXPECT_EQ(env.out, "Genesis 1:1\tIn the beginning God created the heavens and the earth.\n");
}

// Output is one reference per line, then a count line; "1 verses" is the exact text expected.
// Options may come before or after the words. The final case uses "--" to end option parsing, so
// "--case" is searched as a word and matches nothing.
TEST_F(CliTest, SearchesWithEveryMode) {
  ExpectOutputs(
      {
          {{"search", "KJV", "God", "world"}, "John 3:16\nJohn 3:17\n2 verses\n"},
          {{"search", "KJV", "--mode", "all", "god", "world"}, "John 3:16\nJohn 3:17\n2 verses\n"},
          {{"search", "KJV", "--mode", "any", "beginning", "loved"}, "Genesis 1:1\nJohn 1:1\nJohn 3:16\n3 verses\n"},
          {{"search", "KJV", "--mode", "one", "God", "world"}, "Genesis 1:1\nJohn 1:1\n2 verses\n"},
          {{"search", "KJV", "--mode", "phrase", "in the beginning"}, "Genesis 1:1\nJohn 1:1\n2 verses\n"},
          {{"search", "KJV", "in", "the", "beginning", "--mode", "phrase", "--range", "nt"}, "John 1:1\n1 verses\n"},
          {{"search", "KJV", "--range", "ot", "--mode", "phrase", "in the beginning"}, "Genesis 1:1\n1 verses\n"},
          {{"search", "KJV", "h430"}, "Genesis 1:1\n1 verses\n"},
          {{"search", "KJV", "--case", "GOD"}, "0 verses\n"},
          {{"search", "KJV", "--case", "God", "sent"}, "John 3:17\n1 verses\n"},
          {{"search", "KJV", "waste"}, "0 verses\n"},
          {{"search", "KJV", "--footnotes", "waste"}, "Genesis 1:2\n1 verses\n"},
          {{"search", "ASV", "heaven*"}, "Genesis 1:1\n1 verses\n"},
          {{"search", "KJV", "--", "--case"}, "0 verses\n"},
      },
      &Home);
}

// A number with no lexicon article, G1, still prints the heading, with empty first two lines, and
// "(no lexicon article)". A verse with no comment gives a one-line message, and still exits with
// 0.
TEST_F(CliTest, LooksUpStrongsNumbersCommentsAndEntries) {
  ExpectOutputs(
      {
          {{"strongs", "H430"},
           "אלהים\n'elohiym (el-o-heem')\nStrong's Hebrew Definition #430\n\nאלהים God, gods. See Hebrew 433\n"},
          {{"strongs", "g3056"}, "λογος\nlogos (log'-os)\nStrong's Greek Definition #3056\n\nλογος a word, speech.\n"},
          {{"strongs", "G1"}, "\n\nStrong's Greek Definition #1\n\n(no lexicon article)\n"},
          {{"comment", "MHC", "John 3:16"}, "John 3:16\n\nGod so loved the world, see Genesis 1:1.\n"},
          {{"comment", "sme", "Ge 1:1-3"},
           "Genesis 1:1\n\n01/01/AM\n\nMorning text.\n\n"
           "Genesis 1:2\n\n01/01/PM\n\nEvening text on Cmt. on John 3:16.\n"},
          {{"comment", "MHC", "Genesis 1:1"}, "No MHC text on this verse.\n"},
          {{"entry", "Easton", "aaron"},
           "Aaron\n\nThe brother of Moses. See John 3:16-17 and Abba.\n\nHebrew אלהים & Greek λογος; number 430.\n"},
          {{"entry", "easton", "Abba"}, "Abba\n\nFather.\nSecond line <quoted>\n"},
          {{"entry", "KJBC", "beginning"}, "beginning\n\nThe start.\n"},
      },
      &Home);
}

// Every error must exit with status 2, print nothing on standard output and write exactly one
// message line to standard error.
TEST_F(CliTest, ErrorsGoToStandardErrorWithStatusTwo) {
  struct ErrorCase {
    std::vector<std::string> args;
    std::string err;
  };
  const ErrorCase cases[] = {
      {{"read", "NIV", "John 3:16"}, "no module named NIV\n"},
      {{"read", "Easton", "John 3:16"}, "Easton is a book, not a Bible\n"},
      {{"comment", "KJV", "John 3:16"}, "KJV is a Bible, not a commentary\n"},
      {{"entry", "Nope", "Aaron"}, "no module named Nope\n"},
      {{"read", "KJV", "xyz"}, "Unrecognized reference.\n"},
      {{"comment", "SME", "nothing here"}, "Unrecognized reference.\n"},
      {{"entry", "Easton", "Nothing"}, "no entry titled \"Nothing\" in Easton\n"},
      {{"search", "KJV"}, "You did not enter any search words.\n"},
      {{"search", "KJV", "--mode", "fuzzy", "x"}, "unknown search mode fuzzy (all, any, one or phrase)\n"},
      {{"search", "KJV", "--range", "apocrypha", "x"}, "unknown search range apocrypha (all, ot or nt)\n"},
      {{"search", "KJV", "--fast", "x"}, "unknown option --fast\n"},
      {{"strongs", "H9000"}, "not a Strong's number: H9000 (H1..H8674 or G1..G5624)\n"},
      {{"strongs", "430"}, "not a Strong's number: 430 (H1..H8674 or G1..G5624)\n"},
      {{"frobnicate"}, "unknown command frobnicate (see quillmere-cli --help)\n"},
      {{"read", "KJV"}, "usage: quillmere-cli [--home DIR] read BIBLE REFERENCE...\n"},
  };
  // The trace names only the command and its first argument, which is enough to tell the cases
  // apart.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Result r = Home(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(CliTest, ProgramFolderThatStartUpRefuses) {
  struct FolderCase {
    const char* remove;  // file removed from a copy of the folder
    std::string err;     // "%s" stands for the folder
  };
  const FolderCase cases[] = {
      {"pmap.dat", "pmap.dat file not found. Reinstallation may be necessary.\n"},
      {"stgdat.qm4", "%sstgdat.qm4 not found. Can not continue loading.\n"},
      {"Bibles/kjv.qmb", "KJV Bible Module not found.\nQuillmere requires the KJV Module to function.\n"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.remove);
    TempDir copy;
    // copy.path() already exists as a folder, so the tree is copied into it. overwrite_existing
    // lets files replace any that are already there.
    std::filesystem::copy(dir_->path(), copy.path(), std::filesystem::copy_options::recursive |
                                                         std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(copy.File(c.remove));
    const Result r = RunCliBinary({"--home", copy.path(), "modules"});
    EXPECT_EQ(r.status, 2);
    std::string expected = c.err;
    // "%s" is replaced only at the very start, checked with rfind at position 0. For example,
    // "%sstgdat.qm4 not found..." becomes the copy's path, "/", then "stgdat.qm4 not found...".
    if (expected.rfind("%s", 0) == 0) expected = copy.path() + "/" + expected.substr(2);
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(r.out, "");
  }
  // A folder that is not there is named, with the reason.
  const Result none = RunCliBinary({"--home", dir_->File("no-such-folder"), "modules"});
  // A missing folder also exits with 2. The message carries the system's reason text and names the
  // three things the folder must hold.
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "The program folder " + dir_->File("no-such-folder") +
                          " can not be used: No such file or directory.\n"
                          "Quillmere needs its modules, pmap.dat and stgdat.qm4 there.\n");
}

// Damaged files: every message names the file and the reason, and every
// command does what it still can.
class CliDamageTest : public CliTest {
 protected:
  // Each test gets a fresh copy of the shared folder, so its damage never reaches other tests or
  // the shared original.
  void SetUp() override {
    std::filesystem::copy(dir_->path(), copy_.path(), std::filesystem::copy_options::recursive |
                                                          std::filesystem::copy_options::overwrite_existing);
  }
  // Works like Home, but on this test's private copy.
  Result Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", copy_.path()});
    return RunCliBinary(args);
  }
  // Breaks the zlib stream of one verse of the KJV.
  void DamageKjvVerse(int index) {
    // Reads a 32-bit value at byte 102 as the offset of the verse table. The record of verse index
    // sits at table + kVerseRecordSize * (index - 1), and its first 32-bit value is the verse
    // text's offset. Overwriting the first two bytes there gives the zlib "incorrect header check"
    // named in the expected message.
    const std::string path = copy_.File("Bibles/kjv.qmb");
    std::string bytes = ReadFileBytes(path);
    const uint32_t table = DecodeFixed32(bytes.data() + 102);
    const uint32_t offset = DecodeFixed32(bytes.data() + table + TQMBibleModule::kVerseRecordSize * (index - 1));
    bytes[offset] = 'x';
    bytes[offset + 1] = 'y';
    testing::WriteFileBytes(path, bytes);
  }
  TempDir copy_;
};

TEST_F(CliDamageTest, ADamagedVerseIsNamedAndTheRestIsShown) {
  // Index 26137 is John 3:16, as the expected message also states.
  DamageKjvVerse(testing::kJohn3v16);
  const std::string why = "File damaged: " + copy_.File("Bibles/kjv.qmb") +
                          " (KJV John 3:16, verse 26137: its text does not decompress: incorrect header check)";
  // read: no half line; the next verse still shows.
  const Result read = Run({"read", "KJV", "John 3:16-17"});
  // read exits with 2 but still prints the verse it could decode. The damaged verse leaves no
  // partial line.
  EXPECT_EQ(read.status, 2);
  EXPECT_EQ(read.out,
            "John 3:17\tFor God sent not his Son into the world to condemn the world; but that the world through "
            "him might be saved.\n");
  EXPECT_EQ(read.err, why + "\n");
  // search: the damaged verse is skipped with a notice; the others match.
  const Result search = Run({"search", "KJV", "--case", "God", "world"});
  // search still exits with 0. The skipped verse is only reported on standard error.
  EXPECT_EQ(search.status, 0);
  EXPECT_EQ(search.out, "John 3:17\n1 verses\n");
  EXPECT_EQ(search.err, "A damaged verse was skipped: " + why + "\n");
  // A verse without every term ("condemn" is not in John 3:16) is never
  // read for the text checks of the others, so nothing is skipped.
  const Result narrowed = Run({"search", "KJV", "--case", "God", "condemn"});
  // The search narrows by terms first, so the damaged verse is never decompressed and standard
  // error stays empty.
  EXPECT_EQ(narrowed.status, 0);
  EXPECT_EQ(narrowed.out, "John 3:17\n1 verses\n");
  EXPECT_EQ(narrowed.err, "");
}

// A second Bible whose header opens but whose section is damaged is found
// damaged only when used: read and search give the message naming the file
// and fail; they never crash.
TEST_F(CliDamageTest, ASectionDamagedOnFirstUseGivesTheMessageAndAFailure) {
  // Each case starts from the untouched bytes in original, so the two kinds of damage never add
  // up.
  const std::string path = copy_.File("Bibles/ASV.QMB");
  const std::string original = ReadFileBytes(path);
  const struct {
    const char* what;
    size_t field;  // a count in the header that no longer matches its list
    char value;
    std::string reason;
  } cases[] = {
      {"book count", 48, 65, "verse table out of order"},
      {"word list", 51, 1, "word list holds "},
  };
  for (const auto& c : cases) {
    std::string bytes = original;
    // The word-list case writes 1 at byte 51 and also zeroes byte 52.
    bytes[c.field] = c.value;
    if (c.field == 51) bytes[c.field + 1] = 0;
    testing::WriteFileBytes(path, bytes);
    // why is only a prefix with no closing parenthesis, because each reason continues with details
    // the test does not fix.
    const std::string why = "File damaged: " + path + " (" + c.reason;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read", "ASV", "John 3:16"}, std::vector<std::string>{"search", "ASV", "God"}}) {
      const Result r = Run(args);
      // Only a non-zero status and the prefix in standard error are required for both read and
      // search.
      EXPECT_NE(r.status, 0) << c.what << " " << args[0];
      EXPECT_NE(r.err.find(why), std::string::npos) << c.what << " " << args[0] << ": " << r.err;
    }
  }
}

// A file name with letters beyond ASCII shows as the terminal's UTF-8 in the
// message, and so does the rest of the message.
TEST_F(CliDamageTest, AFileNameWithAccentedLettersShowsAsWritten) {
  // The name holds the UTF-8 bytes of 'Ü'. The module is still asked for as ASV after the rename,
  // so it is found by its contents rather than its file name.
  const std::string path = copy_.File("Bibles/Psalmen-\xC3\x9C" "bersetzung.qmb");
  std::filesystem::rename(copy_.File("Bibles/ASV.QMB"), path);
  std::string bytes = ReadFileBytes(path);
  // The same damage as the word-list case above, so the message starts the same way.
  bytes[51] = 1;
  bytes[52] = 0;
  testing::WriteFileBytes(path, bytes);
  const Result r = Run({"read", "ASV", "John 3:16"});
  EXPECT_EQ(r.status, 2);
  // rfind at position 0 checks that standard error starts with the message and the path exactly as
  // written.
  EXPECT_EQ(r.err.rfind("File damaged: " + path + " (word list holds ", 0), 0u) << r.err;
}

TEST_F(CliDamageTest, SkippedModulesAndSpecialFilesAreNamedWithTheirReason) {
  // Three problems are set up: mhc.qmc becomes junk, pipe.qmk is a named pipe, and devotion.dys is
  // replaced by a named pipe that is made under a .tmp name and renamed over it.
  testing::WriteFileBytes(copy_.File("Commentaries/mhc.qmc"), "junk");
  ASSERT_EQ(::mkfifo(copy_.File("Books/pipe.qmk").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(copy_.File("devotion.dys.tmp").c_str(), 0600), 0);
  std::filesystem::remove(copy_.File("devotion.dys"));
  std::filesystem::rename(copy_.File("devotion.dys.tmp"), copy_.File("devotion.dys"));

  const Result comment = Run({"comment", "mhc", "John 3:16"});
  EXPECT_EQ(comment.status, 2);
  EXPECT_EQ(comment.err, "mhc was skipped: File header invalid: \n");
  // The skipped message repeats the module name as it was typed, PIPE for pipe.qmk.
  const Result entry = Run({"entry", "PIPE", "x"});
  EXPECT_EQ(entry.err, "PIPE was skipped: File mapping failed on " + copy_.File("Books/pipe.qmk") +
                           " (Not a regular file (a named pipe))\n");
  // A command that opens only Bibles still names a skipped module of
  // another kind.
  const Result read = Run({"read", "mhc", "John 3:16"});
  // Even read, which opens only Bibles, reports mhc as skipped instead of saying it is not a
  // Bible.
  EXPECT_EQ(read.status, 2);
  EXPECT_EQ(read.err, "mhc was skipped: File header invalid: \n");
  const Result problems = Run({"problems"});
  EXPECT_EQ(problems.status, 0);
  // problems also lists devotion.dys, which is not a module, with the same reason as the pipe
  // module.
  EXPECT_NE(problems.out.find(copy_.File("devotion.dys") + "\tNot a regular file (a named pipe)\n"), std::string::npos)
      << problems.out;
  EXPECT_NE(problems.out.find(copy_.File("Commentaries/mhc.qmc") + "\tFile header invalid: \n"), std::string::npos)
      << problems.out;
}

TEST_F(CliDamageTest, ADamagedKjvIsFoundButDamagedAndProblemsStillRun) {
  // With the KJV file replaced by junk, both commands exit with 2 and the same start-up message.
  // problems still prints its list on standard output.
  testing::WriteFileBytes(copy_.File("Bibles/kjv.qmb"), "junk");
  const std::string message = "KJV Bible Module found but damaged: " + copy_.File("Bibles/kjv.qmb") +
                              "\nFile header invalid: \nQuillmere requires the KJV Module to function.\n";
  const Result modules = Run({"modules"});
  EXPECT_EQ(modules.status, 2);
  EXPECT_EQ(modules.err, message);
  const Result problems = Run({"problems"});
  EXPECT_EQ(problems.status, 2);
  EXPECT_EQ(problems.err, message);
  EXPECT_NE(problems.out.find(copy_.File("Bibles/kjv.qmb") + "\tFile header invalid: \n"), std::string::npos)
      << problems.out;
}

TEST_F(CliTest, HelpAndUsage) {
  // --help exits with 0 and prints the usage to standard output. A run with no arguments writes
  // the same text to standard error and exits with 2.
  const Result help = RunCliBinary({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: quillmere-cli [--home DIR] COMMAND", 0), 0u);
  for (const char* cmd : {"modules", "read BIBLE", "search BIBLE", "--mode all|any|one|phrase", "strongs H430|G3056",
                          "comment COMMENTARY", "entry BOOK", "QUILLMERE_HOME"}) {
    EXPECT_NE(help.out.find(cmd), std::string::npos) << cmd;
  }
  const Result bare = RunCliBinary({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err, help.out);
  // Only the message is checked for an unknown top-level option.
  EXPECT_EQ(RunCliBinary({"--bogus"}).err, "unknown option --bogus\n");
}

}  // namespace
}  // namespace qm
