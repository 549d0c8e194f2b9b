/*
 * Tests that importing an old note set gives a user commentary. A note set is an index file of one
 * 32-bit start offset per verse plus a data file of notes stored back to back. RecordingHost
 * stands in for the desktop side: it records passes, progress labels, errors and the running flag,
 * and it answers the name dialog or asks for an abort at a chosen step. The fixture points an
 * import environment at a temporary program folder, the shared standard Bible and a name list.
 * Each import test writes a note set, runs ImportNoteSet, then checks the result code, the host
 * record, the report and the .qmc and .tmp files under User.
 */
#include "core/shell/note_set_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "core/modules/bible_module.h"
#include "core/modules/commentary_module.h"
#include "core/refs/verse_sets.h"
#include "core/shell/new_module_names.h"
#include "core/shell/string_list.h"
#include "core/util/coding.h"
#include "core/util/safe_file.h"
#include "core/util/zlib_codec.h"
#include "support/test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A note set as the previous version wrote it: the index of 31102 offsets
// and the notes back to back. notes maps verse index -> note text.
void WriteNoteSet(const std::string& base, const std::map<int, std::string>& notes,
                  const std::string& index_ext = ".nmi", const std::string& data_ext = ".nmd") {
  // Entry v holds the data size before note v is appended, so it is where note v starts, and a
  // verse with no note repeats the next start. Example: notes {1:"a", 3:"c"} give offsets 0, 1, 1,
  // 2, 2, … over data "ac". The index always has 4 * kNoteSetVerses bytes.
  std::string index, data;
  for (int v = 1; v <= kNoteSetVerses; ++v) {
    PutFixed32(&index, static_cast<uint32_t>(data.size()));
    auto it = notes.find(v);
    if (it != notes.end()) data += it->second;
  }
  WriteFileBytes(base + index_ext, index);
  WriteFileBytes(base + data_ext, data);
}

// The lines the loader keeps of one note: trimmed, split at CR LF.
std::vector<std::string> SplitFor(std::string_view note) {
  while (!note.empty() && static_cast<unsigned char>(note.front()) <= ' ') note.remove_prefix(1);
  while (!note.empty() && static_cast<unsigned char>(note.back()) <= ' ') note.remove_suffix(1);
  // Bytes up to and including the blank are trimmed, which covers tabs and control bytes. An
  // all-blank note yields one empty line. "a\r\n\r\nb" yields "a", "", "b".
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t crlf = note.find("\r\n", start);
    lines.emplace_back(note.substr(start, crlf == std::string_view::npos ? std::string_view::npos : crlf - start));
    if (crlf == std::string_view::npos) return lines;
    start = crlf + 2;
  }
}

// Overwrites entry k, at byte 4*k, in place. The cast stores a negative value as its
// two's-complement bit pattern, which lets tests forge corrupt indexes.
void SetIndexValue(const std::string& index_path, int k, int32_t value) {
  std::string bytes = ReadFileBytes(index_path);
  EncodeFixed32(bytes.data() + 4 * k, static_cast<uint32_t>(value));
  WriteFileBytes(index_path, bytes);
}

// The desktop side of the import, recorded: passes, progress labels,
// messages; answers the name dialog and presses Abort when told.
class RecordingHost : public TNoteSetImportHost {
 public:
  // Resetting steps_in_pass here makes abort_after count Progress calls within the current pass
  // only.
  void BeginPass(const std::string& text, int max) override {
    passes.push_back(text);
    pass_max[text] = max;
    steps_in_pass = 0;
  }
  // Labels are filed under the pass begun last, or under the empty key if none has begun.
  void Progress(int, const std::string& label) override {
    labels[passes.empty() ? std::string() : passes.back()].push_back(label);
    ++steps_in_pass;
  }
  // With abort_after 0 this is true at the first check in the named pass, even before any Progress
  // call in it.
  bool AbortRequested() override {
    return !passes.empty() && passes.back() == abort_in_pass && steps_in_pass >= abort_after;
  }
  void ShowError(const std::string& message) override { errors.push_back(message); }
  // The proposal is recorded before a cancel, so tests can inspect what was offered even when the
  // dialog is refused. Non-empty title or abbreviation settings replace the proposed ones.
  bool AskNames(const TImportNames& proposal, TImportNames* chosen) override {
    proposed = proposal;
    if (cancel_names) return false;
    *chosen = proposal;
    if (!title.empty()) chosen->title = title;
    if (!abbreviation.empty()) chosen->abbreviation = abbreviation;
    return true;
  }
  // Successful and aborted imports are expected to log {true, false}, and imports that fail before
  // starting an empty list.
  void SetImportRunning(bool r) override { running.push_back(r); }

  // Settings.
  std::string title, abbreviation;
  bool cancel_names = false;
  // Name of the pass in which AbortRequested turns true; left empty, no pass matches.
  std::string abort_in_pass;
  int abort_after = 0;
  // Record.
  std::vector<std::string> passes, errors;
  std::map<std::string, int> pass_max;
  std::map<std::string, std::vector<std::string>> labels;
  std::vector<bool> running;
  TImportNames proposed;
  int steps_in_pass = 0;
};

// Public so that the lambdas in the failure table can reassign base_, program_ and call Qmc.
class NoteSetImportTest : public ::testing::Test {
 public:  // the failure table's set-up functions reach into the fixture
  // The standard Bible is loaded once for the suite and shared, so cases must not change it.
  static void SetUpTestSuite() { bible_ = &testing::StandardBible(); }

  // program_ ends in "/" because Qmc and Tmp append "User/" directly. "My Study Notes" gives the
  // default title, and "MSN" as abbreviation in the tests below.
  void SetUp() override {
    program_ = dir_.path() + "/";
    fs::create_directories(dir_.File("old"));
    base_ = dir_.File("old/My Study Notes");
    env_.program_folder = program_;
    env_.reference_bible = bible_;
    env_.module_names = &names_;
  }

  static int V(int book, int chapter, int verse) { return bible_->GetVerseIndex(book, chapter, verse); }
  // The stored verse-link list of single verses or ranges.
  static std::string List(const TVerseRangeList& ranges) { return "\x05" + VerseRangesToText(ranges) + "\x08"; }
  static std::string One(int book, int chapter, int verse) {
    const int v = V(book, chapter, verse);
    return List({{v, v}});
  }

  // The finished commentary and its temporary file both live in the User subfolder of the program
  // folder.
  std::string Qmc(const std::string& abbrev) const { return program_ + "User/" + abbrev + ".qmc"; }
  std::string Tmp(const std::string& abbrev) const { return program_ + "User/" + abbrev + ".tmp"; }

  TImportResult Import(RecordingHost& host, const std::string& chosen) {
    return ImportNoteSet(chosen, env_, host, &report_);
  }

  static const TQMBibleModule* bible_;
  TempDir dir_;
  std::string program_, base_;
  TSortedStringList names_;
  TImportEnvironment env_;
  TConvertReport report_;
};

const TQMBibleModule* NoteSetImportTest::bible_ = nullptr;

TEST_F(NoteSetImportTest, LinesBecomeStoredText) {
  const int john = 43, genesis = 1, exodus = 2, romans = 45, first_john = 62;
  struct Case {
    std::string line;
    std::string stored;
  } cases[] = {
      {"", "<p>"},
      {"   \t ", "<p>"},
      {"  indented start", "<p>  indented start"},
      {"plain text, no links", "plain text, no links"},
      {"See #John 3:16 and more", "See " + One(john, 3, 16) + " and more"},
      // Prose after a reference ends it, as in the editor: "is" is no book.
      {"#John 3:16 is love", One(john, 3, 16) + " is love"},
      {"See #John 3:16, also", "See " + One(john, 3, 16) + ", also"},
      {"See #John 3:16; also", "See " + One(john, 3, 16) + "; also"},
      // The "." and the blank stay text, and the verse stays 16.
      {"See #John 3:16. And more", "See " + One(john, 3, 16) + ". And more"},
      {"#1 John 2:1. Next", One(first_john, 2, 1) + ". Next"},
      {"End #John 3:16.", "End " + One(john, 3, 16) + "."},
      {"#John 3:16", One(john, 3, 16)},
      {"Read #Ge 1:1; Ex 2:3 today", "Read " + List({{1, 1}, {V(exodus, 2, 3), V(exodus, 2, 3)}}) + " today"},
      {"#Ro 8:28,29 again", List({{V(romans, 8, 28), V(romans, 8, 29)}}) + " again"},
      {"#Joh 3:16-18 three", List({{V(john, 3, 16), V(john, 3, 18)}}) + " three"},
      {"#Ge 1 chapter", List({{V(genesis, 1, 1), V(genesis, 1, 31)}}) + " chapter"},
      {"Two #Ge 1:1 and #Ex 2:3 refs", "Two " + One(genesis, 1, 1) + " and " + One(exodus, 2, 3) + " refs"},
      {"# not a reference", "# not a reference"},
      {"#hashtag here", "#hashtag here"},
      {"ends with #", "ends with #"},
      {"##John 3:16 x y", "#" + One(john, 3, 16) + " x y"},
      // Control bytes of old text would be display codes in a comment.
      {std::string("a\x05" "b\x08" "c#\x02"), "abc#"},
  };
  // Each case is a single line. A blank line and a line starting with blanks get "<p>", references
  // after "#" become link lists, and stray 0x05, 0x08 and 0x02 bytes are dropped.
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertNoteLine(c.line, *bible_), c.stored) << "line: " << c.line;
  }
}

TEST_F(NoteSetImportTest, NoteSetConvertsIntoAUserCommentary) {
  const int john = 43;
  // Verse 3 is blank once trimmed and gives no comment, so five stored notes yield four comments.
  WriteNoteSet(base_, {
                          {1, "  In the beginning.\r\n"},              // trimmed at both ends
                          {2, "First line\r\n\r\n  second paragraph see #John 3:16. Yes"},
                          {3, "   \r\n  \t "},                          // blank: no comment
                          {V(john, 3, 16), "Loved #Ge 1:1 first\r\nlast line #"},
                          {31102, "The very end"},
                      });
  RecordingHost host;
  host.abbreviation = "NOTES";
  ASSERT_EQ(Import(host, base_ + ".nmi"), TImportResult::kImported);
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(host.running, (std::vector<bool>{true, false}));
  EXPECT_EQ(host.passes, (std::vector<std::string>{kPassLoadingIndex, kPassLoadingEntries, kPassFormatting,
                                                   kPassWritingEntries, kPassWritingData}));
  // Only the four kept notes report a label, each as "verse / 31102"; the blank verse 3 does not.
  EXPECT_EQ(host.labels[kPassLoadingEntries],
            (std::vector<std::string>{"1 / 31102", "2 / 31102", std::to_string(V(john, 3, 16)) + " / 31102",
                                      "31102 / 31102"}));
  // The formatting pass is begun with a maximum of 5, yet its last label counts the 4 notes
  // written.
  EXPECT_EQ(host.pass_max[kPassFormatting], 5);
  EXPECT_EQ(host.labels[kPassFormatting].back(), "4 / 4");
  EXPECT_EQ(report_.notes_written, 4);
  EXPECT_TRUE(report_.shortened_verses.empty());
  // After success the temporary file has been renamed away.
  EXPECT_FALSE(fs::exists(Tmp("NOTES")));

  TQMCommentaryModule c(Qmc("NOTES"));
  EXPECT_EQ(c.GetTitle(), "My Study Notes");
  EXPECT_EQ(c.GetAbbreviation(), "NOTES");
  EXPECT_EQ(c.GetIdentifier(), "USER");
  EXPECT_FALSE(c.IsReadOnly());
  EXPECT_EQ(c.CommentedVerses(),
            (std::vector<std::string>{"Genesis 1:1", "Genesis 1:2", "John 3:16", "Revelation 22:21"}));
  // Comments are addressed by verse index minus 1. Each kept line ends in CR LF, and an empty
  // inner line becomes "<p>".
  EXPECT_EQ(c.GetComment(0), "In the beginning.\r\n");
  EXPECT_EQ(c.GetComment(1), "First line\r\n<p>\r\n<p>  second paragraph see " + One(john, 3, 16) + ". Yes\r\n");
  EXPECT_FALSE(c.HasComment(2));
  EXPECT_EQ(c.GetComment(V(john, 3, 16) - 1), "Loved " + One(1, 1, 1) + " first\r\nlast line #\r\n");
  EXPECT_EQ(c.GetComment(31101), "The very end\r\n");
  int with_comment = 0;
  // Scanning all 31102 positions proves that no comment was made beyond the four expected.
  for (int p = 0; p < 31102; ++p) with_comment += c.HasComment(p) ? 1 : 0;
  EXPECT_EQ(with_comment, 4);
}

TEST_F(NoteSetImportTest, EmptyNoteSetGivesAnEmptyCommentary) {
  // With no names changed in the dialog, the abbreviation proposed from "My Study Notes" is used,
  // hence MSN.qmc.
  WriteNoteSet(base_, {});
  RecordingHost host;
  ASSERT_EQ(Import(host, base_ + ".nmi"), TImportResult::kImported);
  TQMCommentaryModule c(Qmc("MSN"));
  EXPECT_TRUE(c.CommentedVerses().empty());
  for (int p : {0, 15000, 31101}) EXPECT_FALSE(c.HasComment(p));
}

TEST_F(NoteSetImportTest, EveryFailureIsReportedAndLeavesNoFiles) {
  struct Case {
    const char* name;
    std::function<void(NoteSetImportTest&)> setup;
    std::string message;
  } cases[] = {
      {"data file missing", [](NoteSetImportTest& t) { fs::remove(t.base_ + ".nmd"); }, kImportMissingFilesMessage},
      {"index missing", [](NoteSetImportTest& t) { fs::remove(t.base_ + ".nmi"); }, kImportMissingFilesMessage},
      {"index short",
       [](NoteSetImportTest& t) { fs::resize_file(t.base_ + ".nmi", kNoteSetIndexSize - 4); },
       kImportIndexSizeMessage},
      {"index long",
       [](NoteSetImportTest& t) { fs::resize_file(t.base_ + ".nmi", kNoteSetIndexSize + 1); },
       kImportIndexSizeMessage},
      {"last offset past the data",
       [](NoteSetImportTest& t) { SetIndexValue(t.base_ + ".nmi", kNoteSetVerses - 1, 1000); },
       kImportDataCorruptMessage},
      {"offset going back",
       [](NoteSetImportTest& t) { SetIndexValue(t.base_ + ".nmi", 5000, 1); }, kImportDataCorruptMessage},
      {"negative offset",
       [](NoteSetImportTest& t) { SetIndexValue(t.base_ + ".nmi", 0, -4); }, kImportDataCorruptMessage},
      {"target exists",
       [](NoteSetImportTest& t) {
         // The existing MSN.qmc must survive with its bytes unchanged (checked at the end of the
         // loop).
         fs::create_directories(t.program_ + "User");
         WriteFileBytes(t.Qmc("MSN"), "keep");
       },
       kImportTargetExistsMessage},
      {"abbreviation not a file name",
       [](NoteSetImportTest&) {}, ImportBadAbbreviationMessage("a/b")},
      {"User folder cannot be made",
       [](NoteSetImportTest& t) { WriteFileBytes(t.program_ + "User", "a file, not a folder"); },
       kImportUserFolderMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own TempDir, and program_, env_ and base_ are rebound to it. The folder
    // is removed when the iteration ends.
    TempDir dir;
    program_ = dir.path() + "/";
    env_.program_folder = program_;
    fs::create_directories(dir.File("old"));
    base_ = dir.File("old/My Study Notes");
    // Three one-byte notes give 3 data bytes, so offset 1000 at the last entry points past the
    // data, 1 at entry 5000 lies below the earlier offset 3, and -4 at entry 0 is negative.
    WriteNoteSet(base_, {{1, "a"}, {2, "b"}, {3, "c"}});
    c.setup(*this);
    RecordingHost host;
    // A bad abbreviation can only arrive through the name dialog, so this case sets it on the host
    // instead of in its setup function.
    if (std::string(c.name) == "abbreviation not a file name") host.abbreviation = "a/b";
    EXPECT_EQ(Import(host, base_ + ".nmi"), TImportResult::kFailed);
    EXPECT_EQ(host.errors, std::vector<std::string>{c.message});
    // Either the import never signalled that it was running, or its last signal was false.
    EXPECT_TRUE(host.running.empty() || host.running.back() == false);
    EXPECT_FALSE(fs::exists(Tmp("MSN")));
    if (std::string(c.name) == "target exists") {
      EXPECT_EQ(ReadFileBytes(Qmc("MSN")), "keep");
    } else {
      EXPECT_FALSE(fs::exists(Qmc("MSN")));
    }
  }
}

TEST_F(NoteSetImportTest, AbortStopsEveryPass) {
  struct Case {
    const char* pass;
    bool tmp_left;  // only the writing pass has made the ".tmp" file
  } cases[] = {
      {kPassLoadingIndex, false},
      {kPassLoadingEntries, false},
      {kPassFormatting, false},
      {kPassWritingEntries, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pass);
    TempDir dir;
    program_ = dir.path() + "/";
    env_.program_folder = program_;
    // base_ still lies in the fixture's folder and is rewritten for each case; only the output
    // folder changes.
    WriteNoteSet(base_, {{1, "a"}, {100, "b"}, {200, "c"}});
    RecordingHost host;
    host.abort_in_pass = c.pass;
    host.abort_after = 1;
    // The index pass is aborted at its first check (abort_after 0); the others after one progress
    // step.
    if (std::string(c.pass) == kPassLoadingIndex) host.abort_after = 0;
    EXPECT_EQ(Import(host, base_ + ".nmi"), TImportResult::kAborted);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.passes.back(), c.pass);
    EXPECT_EQ(host.running, (std::vector<bool>{true, false}));
    // Only an abort in the writing pass is expected to leave the .tmp file behind.
    EXPECT_EQ(fs::exists(Tmp("MSN")), c.tmp_left);
    EXPECT_FALSE(fs::exists(Qmc("MSN")));
  }
}

TEST_F(NoteSetImportTest, OverlongNoteIsCutWithANoticeAndTheFileStaysValid) {
  // Random words compress poorly: about 200 KB of them is far beyond one
  // 65535-byte record.
  std::mt19937 rng(7);
  std::string note;
  // The seed 7 makes the note the same on every run. Words are 2 to 10 letters; about one
  // separator in 12 is CR LF, and about one in 15 of the rest is a reference.
  while (note.size() < 200000) {
    const size_t len = 2 + rng() % 9;
    for (size_t i = 0; i < len; ++i) note += static_cast<char>('a' + rng() % 26);
    note += (rng() % 12 == 0) ? "\r\n" : (rng() % 15 == 0 ? " #John 3:16 " : " ");
  }
  WriteNoteSet(base_, {{10, note}, {11, "short one"}});
  RecordingHost host;
  ASSERT_EQ(Import(host, base_ + ".nmi"), TImportResult::kImported);
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(report_.shortened_verses, std::vector<int>{10});

  TQMCommentaryModule c(Qmc("MSN"));
  // StoredComment is the record as stored, limited to 65535 bytes. Requiring more than 60000 shows
  // that the cut uses most of the room.
  EXPECT_LE(c.StoredComment(9).size(), 65535u);
  EXPECT_GT(c.StoredComment(9).size(), 60000u);  // cut close to the limit, not far below
  const std::string stored = c.GetComment(9);
  // full is the whole note converted in the same way as the loader, so the stored text before the
  // notice must equal full's prefix of that length.
  const std::string full = ConvertNoteLines(SplitFor(note), *bible_);
  const size_t notice = stored.find("\r\n<p>[Note shortened on import:");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_EQ(stored.substr(0, notice), full.substr(0, notice));  // a true prefix of the note
  // The notice is given the kept length, the full converted length and the note set's title.
  EXPECT_EQ(stored.substr(notice + 2), "<p>" + ShortenedNoteNotice(notice, full.size(), "My Study Notes") + "\r\n");
  // Never inside a verse-link list.
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\x05'), std::count(stored.begin(), stored.end(), '\x08'));
  EXPECT_EQ(c.GetComment(10), "short one\r\n");
}

TEST_F(NoteSetImportTest, WriteErrorsAreReportedAndTheTmpFileRemoved) {
  struct Case {
    const char* name;
    FileWriteFaults faults;
  } cases[] = {
      {"disk full", {.fail_write_after_bytes = 1000}},
      {"sync fails", {.fail_sync = true}},
      {"rename refused", {.fail_rename = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    program_ = dir.path() + "/";
    env_.program_folder = program_;
    WriteNoteSet(base_, {{1, "a"}, {2, "b"}});
    RecordingHost host;
    TImportResult result;
    {
      // The faults apply only inside this block, so the checks below run with normal file writes.
      ScopedFileWriteFaults faults(c.faults);
      result = Import(host, base_ + ".nmi");
    }
    EXPECT_EQ(result, TImportResult::kFailed);
    ASSERT_EQ(host.errors.size(), 1u);
    // The message must start with the fixed write-error text and go on with the failure's own
    // reason.
    EXPECT_EQ(host.errors[0].rfind(ImportWriteErrorMessage(""), 0), 0u) << host.errors[0];
    EXPECT_GT(host.errors[0].size(), ImportWriteErrorMessage("").size());  // carries the reason
    EXPECT_EQ(host.running, (std::vector<bool>{true, false}));
    EXPECT_FALSE(fs::exists(Tmp("MSN")));
    EXPECT_FALSE(fs::exists(Qmc("MSN")));
  }
}

TEST_F(NoteSetImportTest, NameDialogCancelAndExtensionCase) {
  // Upper- and mixed-case extensions must still be found.
  WriteNoteSet(base_, {{1, "note"}}, ".NMI", ".Nmd");
  RecordingHost cancel;
  cancel.cancel_names = true;
  EXPECT_EQ(Import(cancel, base_ + ".NMI"), TImportResult::kCancelled);
  EXPECT_EQ(cancel.proposed.old_name_label, "Old Title: My Study Notes");
  // Cancelling the names comes before the import starts and before the User folder is made.
  EXPECT_TRUE(cancel.running.empty());
  EXPECT_TRUE(cancel.errors.empty());
  EXPECT_FALSE(fs::exists(program_ + "User"));

  RecordingHost host;
  host.title = "Renamed";
  ASSERT_EQ(Import(host, base_ + ".NMI"), TImportResult::kImported);
  EXPECT_EQ(TQMCommentaryModule(Qmc("MSN")).GetTitle(), "Renamed");
}

TEST_F(NoteSetImportTest, NameProposals) {
  // These names count as in use both as titles and as abbreviations, compared ignoring case.
  names_.Add("King James");
  names_.Add("KJV");
  names_.Add("TSK");
  struct Case {
    std::string name;
    const char* title;
    const char* abbreviation;
  } cases[] = {
      {"My Study Notes", "My Study Notes", "MSN"},
      {"  padded name  ", "padded name", "pn"},
      {"notes", "notes", "n"},
      {"king james", "", "kj"},          // title in use, ignoring case
      {"The Sunday Kit", "The Sunday Kit", ""},  // "TSK" in use
      {"KJV", "", "K"},
      {"a b c d e f g h i", "a b c d e f g h i", "abcdefg"},  // cut to 7
      {"two  blanks", "two  blanks", "tb"},
      {std::string(60, 'x'), "", "x"},
      {"", "", ""},
  };
  cases[8].title = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A title already in use is proposed as "". Abbreviations take the first letter of each word,
    // skip empty words, are cut to 7 letters, and become "" when in use.
    const TImportNames n = ProposeImportNames(c.name, &names_);
    EXPECT_EQ(n.title, c.title != nullptr ? std::string(c.title) : std::string(45, 'x'));
    EXPECT_EQ(n.abbreviation, c.abbreviation);
  }
  // A null name list is accepted, and the label shows the trimmed old name.
  EXPECT_EQ(ProposeImportNames(" Notes ", nullptr).old_name_label, "Old Title: Notes");
}

TEST_F(NoteSetImportTest, NameDialogValidation) {
  names_.Add("King James");
  names_.Add("KJV");
  struct Case {
    std::string title, abbreviation, message, trimmed_title;
  } cases[] = {
      {" My Notes ", " MN ", "", "My Notes"},
      {"   ", "MN", "Please specify a title.", ""},
      {"X", "", "Please specify an abbreviation.", "X"},
      {"kjv", "King James",
       "A module with the title or abbreviation kjv already exists. Please specify a different title.\n\n"
       "A module with the title or abbreviation King James already exists. Please specify a different abbreviation.",
       "kjv"},
      {"", "", "Please specify a title.\n\nPlease specify an abbreviation.", ""},
      {"Fine", "a/b",
       "The abbreviation a/b cannot be used as a file name. Please specify a different abbreviation.", "Fine"},
      {"Fine", "..",
       "The abbreviation .. cannot be used as a file name. Please specify a different abbreviation.", "Fine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + "|" + c.abbreviation);
    std::string title = c.title, abbreviation = c.abbreviation;
    // The title is trimmed in place. The result is "" when both names are fine; otherwise messages
    // are joined by a blank line, title first.
    EXPECT_EQ(CheckNewModuleNames(&title, &abbreviation, &names_), c.message);
    EXPECT_EQ(title, c.trimmed_title);
  }
}

TEST_F(NoteSetImportTest, FileDialogStartsInTheFirstExistingFolderElseHome) {
  fs::create_directories(dir_.File("q97"));
  // The first candidate that exists as a folder wins; q95 was never made.
  EXPECT_EQ(NoteSetStartFolder({dir_.File("q95"), dir_.File("q97"), dir_.path()}, "/home/u"), dir_.File("q97"));
  // The test expects none of the default folders to exist on the machine running it.
  EXPECT_EQ(NoteSetStartFolder(DefaultNoteSetFolders(), "/home/u"), "/home/u");
  WriteFileBytes(dir_.File("file"), "x");
  // A regular file does not count as a folder, so home is returned.
  EXPECT_EQ(NoteSetStartFolder({dir_.File("file")}, "/home/u"), "/home/u");
}

}  // namespace
}  // namespace qm
