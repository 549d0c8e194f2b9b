// The copy, export, print and display commands driven through a scripted
// host: what each command takes, the text it delivers, the bytes of an
// export file, the prompts and messages of the range commands, and the
// print procedure's page range.
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/export/export_commands.h"
#include "core/refs/reference_parser.h"
#include "core/util/safe_file.h"
#include "render_fixture.h"

namespace qm {
namespace {

using testing::RenderModules;
namespace t = qm::testing;

// Answers the commands' questions from scripts and records what they did.
class ScriptedHost : public TExportHost {
 public:
  // The reference Bible parses chooser_text and must outlive the host.
  explicit ScriptedHost(const TQMBibleModule& reference) : reference_(reference) {}

  // ChooseVerses parses chooser_text like the real chooser; an empty text
  // stands for Cancel.
  std::string chooser_text;
  // When set, this Bible's text and abbreviation are used, as ExportUsesTheChosenFilterAndBible
  // expects.
  const TQMBibleModule* chooser_bible = nullptr;
  // false acts as Cancel in the save dialog.
  bool save_ok = true;
  std::string save_path;
  bool save_html = false;
  std::deque<std::string> answers;  // AskText; running out means Cancel
  // Records what the command had put in the field before each answer. CopyCommentRangeAsksAgain
  // shows a rejected entry being offered again.
  std::vector<std::string> asked_with;  // the field's text each time it was shown
  bool range_ok = true;
  int range_first = 0, range_last = 0;
  // Returned by LoadPrintJob and shown in the "print dialog:N" log entry.
  int pages = 3;
  bool print_ok = true;
  TPrintChoice print_choice;

  std::vector<std::string> log;  // every call, in order
  std::string clipboard;
  TVerseList verse_list;

  // A status of "" appears as "status:". The commands clear the status when they finish.
  void SetStatus(const std::string& text) override { log.push_back("status:" + text); }
  void CopyToClipboard(const std::string& text) override {
    log.push_back("clipboard");
    clipboard = text;
  }
  void ShowMessage(const std::string& text) override { log.push_back("message:" + text); }
  TChosenVerses ChooseVerses(const std::string& caption, bool display_only) override {
    log.push_back("chooser:" + caption + (display_only ? " (display)" : ""));
    TChosenVerses c;
    // An empty text yields no ranges, which the commands treat as Cancel. The parser's stop
    // position is ignored.
    if (!chooser_text.empty()) {
      int stop = 0;
      ParseVerseRefs(chooser_text, reference_, stop, c.ranges);
    }
    c.bible = chooser_bible;
    return c;
  }
  bool ChooseExportFile(std::string* path, bool* html) override {
    log.push_back("save dialog");
    *path = save_path;
    *html = save_html;
    return save_ok;
  }
  bool AskText(const std::string& caption, const std::string& prompt, std::string* text) override {
    log.push_back("ask:" + caption + "|" + prompt);
    asked_with.push_back(*text);
    // Returns before *text is touched, so the field keeps its last value.
    if (answers.empty()) return false;
    *text = answers.front();
    answers.pop_front();
    return true;
  }
  bool ChooseEntryRange(const std::string& caption, const TQMDictionaryModule&, int* first, int* last) override {
    log.push_back("range dialog:" + caption);
    *first = range_first;
    *last = range_last;
    return range_ok;
  }
  int LoadPrintJob(const std::string& title, const std::string& html) override {
    log.push_back("load print job");
    printed_title = title;
    printed_html = html;
    return pages;
  }
  bool ConfirmPrint(int page_count, TPrintChoice* choice) override {
    log.push_back("print dialog:" + std::to_string(page_count));
    *choice = print_choice;
    return print_ok;
  }
  void PrintPages(int from, int to) override {
    log.push_back("print " + std::to_string(from) + "-" + std::to_string(to));
  }
  void ClearPrintJob() override { log.push_back("clear print job"); }
  void ShowVerseList(const TVerseList& verses, const std::string& description) override {
    log.push_back("verse list:" + description);
    verse_list = verses;
  }

  std::string printed_title, printed_html;

 private:
  const TQMBibleModule& reference_;
};

class ExportCommandsTest : public ::testing::Test {
 protected:
  RenderModules& m = RenderModules::Get();
  TSettings settings;
  // host and settings are declared before commands, so they are built before commands takes
  // references to them.
  ScriptedHost host{m.Plain()};
  TExportCommands commands{settings, m.Plain(), &m.StrongsData(), host};
  t::TempDir dir;

  void SetStyle(int style, bool tag = false) {
    settings.VerseExportStyle = style;
    settings.IncludeVersionTag = tag;
  }
};

// Golden export files of one small range across a chapter boundary, in every
// style, as plain text and as HTML.
TEST_F(ExportCommandsTest, ExportFileInEveryStyle) {
  struct {
    int style;
    bool html;
    std::string file;
  } cases[] = {
      {0, false, "Ge 1:31-2:1  Text of Genesis 1:31. Text of Genesis 2:1.\r\n"},
      {1, false, "Genesis 1:31-2:1  Text of Genesis 1:31. Text of Genesis 2:1.\r\n"},
      {2, false, "Text of Genesis 1:31. Text of Genesis 2:1. (Ge 1:31-2:1)\r\n"},
      {3, false, "Text of Genesis 1:31. Text of Genesis 2:1. (Genesis 1:31-2:1)\r\n"},
      {4, false, "Ge 1:31 Text of Genesis 1:31.\r\n\r\nGe 2:1 Text of Genesis 2:1.\r\n"},
      {5, false, "Genesis 1:31 Text of Genesis 1:31.\r\n\r\nGenesis 2:1 Text of Genesis 2:1.\r\n"},
      {0, true, "<b>Ge 1:31-2:1  </b>Text of Genesis 1:31. Text of Genesis 2:1.\r\n"},
      {1, true, "<b>Genesis 1:31-2:1  </b>Text of Genesis 1:31. Text of Genesis 2:1.\r\n"},
      {2, true, "Text of Genesis 1:31. Text of Genesis 2:1. <b>(Ge 1:31-2:1)</b>\r\n"},
      {3, true, "Text of Genesis 1:31. Text of Genesis 2:1. <b>(Genesis 1:31-2:1)</b>\r\n"},
      {4, true, "<br><b>Ge 1:31</b> Text of Genesis 1:31.<br><b>Ge 2:1</b> Text of Genesis 2:1.\r\n"},
      {5, true, "<br><b>Genesis 1:31</b> Text of Genesis 1:31.<br><b>Genesis 2:1</b> Text of Genesis 2:1.\r\n"},
  };
  host.chooser_text = "Ge 1:31-2:1";
  // HTML files are complete UTF-8 documents titled with the passage.
  const std::string head =
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>Genesis 1:31-2:1 (" +
      m.Plain().GetBibleAbbrev() + ")</title>\r\n</head>\r\n<body>\r\n";
  const std::string tail = "</body>\r\n</html>\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + (c.html ? " html" : " text"));
    SetStyle(c.style);
    host.save_path = dir.File(c.html ? "out.html" : "out.txt");
    host.save_html = c.html;
    // The log is cleared so that each style's four entries are checked alone.
    host.log.clear();
    ASSERT_TRUE(commands.ExportVerses());
    // Only HTML output gets the document head and tail around the body.
    EXPECT_EQ(t::ReadFileBytes(host.save_path), c.html ? head + c.file + tail : c.file);
    EXPECT_EQ(host.log, (std::vector<std::string>{"chooser:Export Verse(s) to File", "save dialog",
                                                  "status:Exporting verses...", "status:"}));
  }
}

TEST_F(ExportCommandsTest, ExportUsesTheChosenFilterAndBible) {
  // The Text Files filter writes plain text even into a ".html" file, with
  // the chosen Bible's abbreviation as version tag.
  SetStyle(2, true);
  host.chooser_text = "Joh 3:16-17";
  host.chooser_bible = &m.Compare();
  host.save_path = dir.File("verses.html");
  host.save_html = false;
  ASSERT_TRUE(commands.ExportVerses());
  // Style 2 with the version tag puts the abbreviation inside the parentheses, after the
  // reference.
  EXPECT_EQ(t::ReadFileBytes(host.save_path), "Text of John 3:16. Text of John 3:17. (Joh 3:16-17 CMP)\r\n");
}

TEST_F(ExportCommandsTest, ExportFileBytes) {
  struct {
    const char* name;
    std::string text, bytes;
  } cases[] = {
      {"lone_lf_and_cr", "a\nb\rc", "a\r\nb\r\nc\r\n"},
      {"crlf_kept_blank_lines_kept", "a\r\n\r\nb", "a\r\n\r\nb\r\n"},
      {"final_break_adds_no_line", "a\r\n", "a\r\n"},
      {"lf_cr_is_two_breaks", "a\n\rb", "a\r\n\r\nb\r\n"},
      {"windows_1252_bytes_unchanged", "caf\xE9 \x93q\x94 \x80", "caf\xE9 \x93q\x94 \x80\r\n"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    // Each lone LF, lone CR or CR LF becomes CR LF, and CR LF is added after the last line unless
    // the text already ends with a break. Empty text stays empty, and "\n\r" counts as two breaks.
    EXPECT_EQ(ExportFileContent(c.text), c.bytes) << c.name;
    const std::string path = dir.File(std::string(c.name) + ".txt");
    WriteExportFile(path, c.text);
    EXPECT_EQ(t::ReadFileBytes(path), c.bytes) << c.name;
  }
}

TEST_F(ExportCommandsTest, ExportedDocumentsAreUtf8WithRealGreekAndHebrew) {
  // HTML: the legacy faces (fixed and the Strong's faces) turn into letters
  // and the title is escaped.
  EXPECT_EQ(ExportDocumentUtf8("caf\xE9 <font face=\"Symbol\" size=+1>logoV</font> <font face=\"MyHeb\">\xE0</font>",
                               true, "A & B", "MyHeb", "MyGreek"),
            "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>A &amp; B</title>\r\n"
            "</head>\r\n<body>\r\ncaf\xC3\xA9 <font face=\"Symbol\" size=+1>\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xBF\xCF\x82"
            "</font> <font face=\"MyHeb\">\xD7\x90</font>\r\n</body>\r\n</html>\r\n");
  // Plain text: font runs become letters, Windows-1252 becomes UTF-8.
  EXPECT_EQ(ExportDocumentUtf8("caf\xE9 \x02logoV\x08", false, "ignored", "", ""),
            "caf\xC3\xA9 \xCE\xBB\xCE\xBF\xCE\xB3\xCE\xBF\xCF\x82");
}

TEST_F(ExportCommandsTest, FailedExportIsReportedAndKeepsTheOldFile) {
  host.chooser_text = "Joh 3:16";
  host.save_path = dir.File("missing-folder/out.txt");
  EXPECT_FALSE(commands.ExportVerses());
  // The five entries are chooser, save dialog, status, cleared status, then the message. The
  // status is cleared before the message is shown.
  ASSERT_EQ(host.log.size(), 5u);
  EXPECT_EQ(host.log[3], "status:");
  const std::string expected = "message:The verses could not be exported to " + host.save_path + ".\nCannot create ";
  EXPECT_EQ(host.log[4].substr(0, expected.size()), expected);
  // The message ends with the system's error text.
  EXPECT_NE(host.log[4].find("No such file or directory"), std::string::npos) << host.log[4];

  host.save_path = dir.File("old.txt");
  t::WriteFileBytes(host.save_path, "previous");
  {
    // The fault lasts only until the closing brace, so the next export writes normally.
    ScopedFileWriteFaults faults(FileWriteFaults{.fail_write_after_bytes = 5});
    EXPECT_FALSE(commands.ExportVerses());
  }
  // The failed write left the old contents in place and no ".tmp" file beside it.
  EXPECT_EQ(t::ReadFileBytes(host.save_path), "previous");
  EXPECT_FALSE(PathExists(host.save_path + ".tmp"));

  // A successful export replaces the file.
  EXPECT_TRUE(commands.ExportVerses());
  EXPECT_EQ(t::ReadFileBytes(host.save_path), "Joh 3:16  Text of John 3:16.\r\n");
}

TEST_F(ExportCommandsTest, CancelledChoicesDoNothing) {
  host.chooser_text = "";  // Cancel
  for (TVerseCommand c : {TVerseCommand::kCopy, TVerseCommand::kExport, TVerseCommand::kPrint, TVerseCommand::kDisplay}) {
    host.log.clear();
    EXPECT_FALSE(commands.RunVerseCommand(c));
    // With Cancel, each command logs only its chooser call.
    EXPECT_EQ(host.log.size(), 1u) << host.log.back();
  }
  host.chooser_text = "nonsense";  // parses to nothing
  host.log.clear();
  EXPECT_FALSE(commands.CopyVerses());
  EXPECT_EQ(host.log, std::vector<std::string>{"chooser:Copy Verse(s)"});

  host.chooser_text = "Joh 3:16";
  host.save_ok = false;
  host.log.clear();
  EXPECT_FALSE(commands.ExportVerses());
  // A cancelled save dialog stops the export before any status is set.
  EXPECT_EQ(host.log, (std::vector<std::string>{"chooser:Export Verse(s) to File", "save dialog"}));
}

TEST_F(ExportCommandsTest, CopyTwoReferencesGivesTwoPassages) {
  SetStyle(0, true);
  host.chooser_text = "Joh 3:16 Ge 1:31";
  ASSERT_TRUE(commands.CopyVerses());
  // The passages are separated by a blank line, and the tag follows each reference. The clipboard
  // text has no final CR LF, unlike an export file.
  EXPECT_EQ(host.clipboard, "Joh 3:16 (TST)  Text of John 3:16.\r\n\r\nGe 1:31 (TST)  Text of Genesis 1:31.");
  EXPECT_EQ(host.log, (std::vector<std::string>{"chooser:Copy Verse(s)", "status:Copying verses...", "clipboard",
                                                "status:"}));
}

TEST_F(ExportCommandsTest, DisplayListsEveryVerseOfEveryRange) {
  struct {
    const char* typed;
    TVerseList verses;
  } cases[] = {
      {"Ge 1:1-3", {1, 2, 3}},
      {"Ge 1:5-6; Ge 1:1; Ge 1:5", {5, 6, 1, 5}},  // parser order, duplicates kept
      {"Ge 1:3-1", {1, 2, 3}},                     // typed backwards
  };
  for (const auto& c : cases) {
    host.chooser_text = c.typed;
    host.log.clear();
    ASSERT_TRUE(commands.DisplayVerses()) << c.typed;
    EXPECT_EQ(host.verse_list, c.verses) << c.typed;
    EXPECT_EQ(host.log, (std::vector<std::string>{"chooser:Display Verse(s) (display)", "verse list:User verse list"}));
  }
  // From the expectation, the first range gives only 31101 and 31102, and the second gives only 1.
  EXPECT_EQ(RangesToVerseList({{31101, 31105}, {-2, 1}}), (TVerseList{31101, 31102, 1}));
}

TEST_F(ExportCommandsTest, PrintProcedure) {
  struct {
    const char* name;
    bool confirm;
    TPrintChoice choice;
    const char* printed;  // nullptr: nothing printed
  } cases[] = {
      {"all_pages", true, {}, "print 1-9999"},
      {"page_range", true, {true, 2, 3}, "print 2-3"},
      {"cancelled", false, {}, nullptr},
  };
  SetStyle(0);
  host.chooser_text = "Joh 3:16";
  for (const auto& c : cases) {
    host.print_ok = c.confirm;
    host.print_choice = c.choice;
    host.log.clear();
    EXPECT_EQ(commands.PrintVerses(), c.confirm) << c.name;
    std::vector<std::string> expected{"chooser:Print Verse(s)", "status:Preparing Print Job...", "load print job",
                                      "status:Printing...", "print dialog:3"};
    if (c.printed) expected.push_back(c.printed);
    // Whether confirmed or not, the job is cleared and the status is reset twice.
    expected.insert(expected.end(), {"clear print job", "status:", "status:"});
    EXPECT_EQ(host.log, expected) << c.name;
    EXPECT_EQ(host.printed_html, "<b>Joh 3:16  </b>Text of John 3:16.");
    EXPECT_EQ(host.printed_title, "John 3:16 (TST)");
  }
}

TEST_F(ExportCommandsTest, CopyCommentRangeAsksAgain) {
  const TQMCommentaryModule& cmt = *m.Commentaries()[0];  // comments on Genesis 1:1 and 1:3
  host.answers = {"xyz", "Ge 1:2", "Ge 1:1-3"};
  ASSERT_TRUE(commands.CopyCommentRange(cmt));
  // After "Unrecognized reference" the field is shown again with "xyz". After "No commentary text"
  // it is shown empty.
  EXPECT_EQ(host.asked_with, (std::vector<std::string>{"", "xyz", ""}));
  EXPECT_EQ(host.log, (std::vector<std::string>{
                          "ask:Copy range of CMT|Enter verse references to copy:", "message:Unrecognized reference.",
                          "ask:Copy range of CMT|Enter verse references to copy:",
                          "message:No commentary text in that range.",
                          "ask:Copy range of CMT|Enter verse references to copy:", "clipboard"}));
  // Each comment gets an upper-case header. Verse 1:2 has no comment, so it is skipped.
  EXPECT_EQ(host.clipboard,
            "[[ CMT GENESIS 1:1 ]]\r\n\r\nOn the beginning.\r\n\r\n[[ CMT GENESIS 1:3 ]]\r\n\r\nOn light.\r\n\r\n");

  host.answers = {};  // Cancel at once
  host.log.clear();
  EXPECT_FALSE(commands.CopyCommentRange(cmt));
  EXPECT_EQ(host.log.size(), 1u);
}

TEST_F(ExportCommandsTest, PrintCommentRange) {
  const TQMCommentaryModule& cmt = *m.Commentaries()[0];
  host.answers = {"Ge 1:2", "Ge 1:3"};
  ASSERT_TRUE(commands.PrintCommentRange(cmt));
  EXPECT_EQ(host.log[0], "ask:Print range of CMT|Enter verse references to print:");
  // The message differs from the copy command's wording. log[2] is the second question.
  EXPECT_EQ(host.log[1], "message:No commentary text on specified verse(s).");
  EXPECT_EQ(host.log[3], "status:Preparing Print Job...");
  EXPECT_EQ(host.printed_html, "<p><font size=+1><b>CMT Genesis 1:3</b></font><p>On light.");
  EXPECT_EQ(host.printed_title, "CMT - Genesis 1:3");
}

TEST_F(ExportCommandsTest, BookRangeInEitherOrder) {
  const TQMDictionaryModule& book = *m.Books()[0];  // Creation, God, Light
  host.range_first = 2;
  host.range_last = 1;
  // First 2 and last 1 select the same entries as 1 to 2.
  ASSERT_TRUE(commands.CopyBookRange(book));
  const std::string reversed = host.clipboard;
  host.range_first = 1;
  host.range_last = 2;
  ASSERT_TRUE(commands.CopyBookRange(book));
  EXPECT_EQ(host.clipboard, reversed);
  // Entries 1 and 2 are "God" and "Light", so Creation, entry 0, is left out.
  EXPECT_EQ(host.clipboard,
            "[[ BK - God ]]\r\n\r\nAlso Genesis 1:1 and Creation.\r\n\r\n[[ BK - Light ]]\r\n\r\nLight Genesis "
            "1:3.\r\n\r\n");
  EXPECT_EQ(host.log[0], "range dialog:Copy range of entries: BK");

  host.log.clear();
  host.range_first = host.range_last = 0;
  ASSERT_TRUE(commands.PrintBookRange(book));
  EXPECT_EQ(host.log[0], "range dialog:Print range of entries: BK");
  EXPECT_EQ(host.printed_html, "<p><font size=+1><b>BK - Creation</b></font><p>See Genesis 1:1-3.");
  // A range of one entry is titled with that entry. Range 0 to 2 joins the first and last names
  // with "to".
  EXPECT_EQ(host.printed_title, "BK - Creation");
  host.range_last = 2;
  ASSERT_TRUE(commands.PrintBookRange(book));
  EXPECT_EQ(host.printed_title, "BK - Creation to Light");

  host.range_ok = false;
  host.log.clear();
  EXPECT_FALSE(commands.CopyBookRange(book));
  // When the range dialog is cancelled, only the dialog call is logged.
  EXPECT_EQ(host.log.size(), 1u);
}

}  // namespace
}  // namespace qm
