// The commands that take verses, a range of comments or a range of book
// entries out of the program: to the clipboard, to a file, to the printer or
// (verses) into the verse list pane.
//
// TExportCommands runs each command from the user's choice to the delivered
// text, with the exact prompts, status texts and messages; the texts come
// from the formatter (verse_format.h) and the entry export (entry_export.h).
// Everything the command needs from windows - the verse chooser, the save
// dialog, the input box, the entry range dialog, the clipboard, the printer,
// the status bar, the verse list - is reached through TExportHost, which the
// desktop program implements with its dialogs and tests with a script.
//
// Verse ranges come from the reference parser against the reference Bible
// and are verse indexes of the standard versification; a range typed
// backwards ("Joh 3:17-16") is taken forwards. Text is Windows-1252
// throughout, with Hebrew and Greek in their font runs; copied text keeps
// them (the clipboard edge converts it with ScriptRunsToUtf8). Export files
// are UTF-8: plain text with real Hebrew and Greek letters, HTML as a
// complete document with <meta charset="utf-8"> and the passage as title.
// Every line ends with CR LF, and an existing file is replaced only once
// the new one is completely on disk.
//
// The object holds references to the settings (the current verse format
// options are read at every command), the reference Bible, the Strong's data
// (may be null) and the host; all must outlive it. Not copyable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/export/verse_format.h"
#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/modules/strongs_module.h"
#include "core/refs/verse_sets.h"
#include "core/shell/settings.h"

namespace qm {

enum class TVerseCommand { kCopy, kExport, kPrint, kDisplay };

// Captions of the verse chooser, one per command.
const char* VerseChooserCaption(TVerseCommand command);

inline constexpr const char* kUserVerseListDescription = "User verse list";

// Status texts.
inline constexpr const char* kCopyingVersesStatus = "Copying verses...";
inline constexpr const char* kExportingVersesStatus = "Exporting verses...";
inline constexpr const char* kPreparingPrintStatus = "Preparing Print Job...";
inline constexpr const char* kPrintingStatus = "Printing...";

// Messages of the comment range commands.
inline constexpr const char* kUnrecognizedReferenceMessage = "Unrecognized reference.";
inline constexpr const char* kNoCommentCopyMessage = "No commentary text in that range.";
inline constexpr const char* kNoCommentPrintMessage = "No commentary text on specified verse(s).";
inline constexpr const char* kCopyCommentPrompt = "Enter verse references to copy:";
inline constexpr const char* kPrintCommentPrompt = "Enter verse references to print:";

// Shown when an export file cannot be written: "The verses could not be
// exported to <path>." and, on the next line, the system's reason.
std::string ExportFailedMessage(const std::string& path, const std::string& reason);

// Pages 1..kPrintAllLastPage stand for "every page" when no range is chosen.
inline constexpr int kPrintAllLastPage = 9999;

// The save dialog of the export command.
inline constexpr const char* kExportSaveTitle = "Export Verse(s) to Text File";
inline constexpr const char* kExportSaveDefaultExtension = "html";

// The verse chooser's answer: ranges of reference-Bible verse indexes (empty
// when cancelled or when the text parsed to nothing) and the Bible whose text
// is to be used (null: the reference Bible). With two or more parallel
// versions the verses are taken in all of them side by side
// (TVerseFormatter::FormatParallelRanges) and `bible` names the first.
struct TChosenVerses {
  TVerseRangeList ranges;
  const TQMBibleModule* bible = nullptr;
  std::vector<const TQMBibleModule*> parallel;
};

// A page range chosen in the print dialog.
struct TPrintChoice {
  bool range = false;  // false: every page
  int from = 1;
  int to = 1;
};

class TExportHost {
 public:
  virtual ~TExportHost() = default;

  // The status bar's text, painted before returning ("" clears it).
  virtual void SetStatus(const std::string& text) = 0;
  virtual void CopyToClipboard(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text) = 0;

  // The verse chooser with this caption; display_only hides its Bible choice,
  // the formatting button and Help. It parses the typed text with
  // ParseVerseRefs against the reference Bible.
  virtual TChosenVerses ChooseVerses(const std::string& caption, bool display_only) = 0;
  // The save dialog. html: the HTML filter was chosen. False when cancelled.
  virtual bool ChooseExportFile(std::string* path, bool* html) = 0;
  // A one-line input box starting with *text. False when cancelled.
  virtual bool AskText(const std::string& caption, const std::string& prompt, std::string* text) = 0;
  // The entry range dialog over the book's titles, both lists on the first
  // entry. False when not confirmed with OK.
  virtual bool ChooseEntryRange(const std::string& caption, const TQMDictionaryModule& book, int* first,
                                int* last) = 0;

  // The print viewer: loads HTML under a title (the header of every page)
  // and returns the number of printer pages it fills; the print dialog for
  // pages 1..pages (false: cancelled); printing of pages from..to; clearing
  // the loaded text.
  virtual int LoadPrintJob(const std::string& title, const std::string& html) = 0;
  virtual bool ConfirmPrint(int pages, TPrintChoice* choice) = 0;
  virtual void PrintPages(int from, int to) = 0;
  virtual void ClearPrintJob() = 0;

  // The verse list pane shows a list with no keys, not case-sensitive.
  virtual void ShowVerseList(const TVerseList& verses, const std::string& description) = 0;
};

class TExportCommands {
 public:
  TExportCommands(TSettings& settings, const TQMBibleModule& reference_bible, const TQMStrongsDataModule* strongs,
                  TExportHost& host);
  TExportCommands(const TExportCommands&) = delete;
  TExportCommands& operator=(const TExportCommands&) = delete;

  // Copy, Export, Print or Display Verse(s). True when something was
  // delivered (false: cancelled, nothing chosen, or the file failed, which
  // was reported).
  bool RunVerseCommand(TVerseCommand command);
  bool CopyVerses() { return RunVerseCommand(TVerseCommand::kCopy); }
  bool ExportVerses() { return RunVerseCommand(TVerseCommand::kExport); }
  bool PrintVerses() { return RunVerseCommand(TVerseCommand::kPrint); }
  bool DisplayVerses() { return RunVerseCommand(TVerseCommand::kDisplay); }

  // Copy and Print Range of Comments of the active commentary; the prompt
  // comes back after an unparsable answer or one without comments.
  bool CopyCommentRange(const TQMCommentaryModule& commentary) { return CommentRange(commentary, false); }
  bool PrintCommentRange(const TQMCommentaryModule& commentary) { return CommentRange(commentary, true); }

  // Copy and Print a Range of Book Entries of the active book.
  bool CopyBookRange(const TQMDictionaryModule& book) { return BookRange(book, false); }
  bool PrintBookRange(const TQMDictionaryModule& book) { return BookRange(book, true); }

  // The print procedure: load, page count, "Printing...", the dialog, the
  // chosen pages or 1..9999, then the viewer and the status cleared whether
  // or not anything was printed. True when printed. title heads each page.
  bool PrintHtml(const std::string& title, const std::string& html);

  // The passages of the ranges in the current format options.
  std::string VersesText(const TVerseRangeList& ranges, const TQMBibleModule& bible, bool html) const;
  // The same in the chosen versions side by side when there are two or more.
  std::string ChosenText(const TVerseRangeList& ranges, const TChosenVerses& chosen, const TQMBibleModule& bible,
                         bool html) const;

  const TVerseFormatter& Formatter() const { return formatter_; }

 private:
  bool CommentRange(const TQMCommentaryModule& commentary, bool print);
  bool BookRange(const TQMDictionaryModule& book, bool print);

  TSettings& settings_;
  const TQMBibleModule& reference_bible_;
  TVerseFormatter formatter_;
  TExportHost& host_;
};

// The ranges with every backwards range turned forwards, order kept.
TVerseRangeList ForwardRanges(TVerseRangeList ranges);

// Every verse index of every range, range after range, duplicates and order
// kept (the Display command's list). Indexes outside 1..31102 are left out.
TVerseList RangesToVerseList(const TVerseRangeList& ranges);

// The text parsed as verse references against the reference Bible, ranges
// turned forwards; empty when nothing was recognised.
TVerseRangeList ParseChosenVerses(std::string_view text, const TQMBibleModule& reference_bible);

// The UTF-8 content of an exported passage (before line ends are set):
// HTML becomes a complete document titled `title` whose Hebrew and Greek
// font runs (the faces of legacy_fonts.h, and the Strong's faces given) are
// real letters; plain text has its font runs (0x01 / 0x02 ... 0x08)
// converted the same way.
std::string ExportDocumentUtf8(std::string_view text, bool html, const std::string& title,
                               std::string_view hebrew_face, std::string_view greek_face);

// The bytes of an export file: the text split into lines (CR LF, a lone CR
// or a lone LF ends a line; a line break at the very end adds no empty line)
// and every line written with CR LF. Empty text gives an empty file.
std::string ExportFileContent(std::string_view text);

// Writes ExportFileContent(text) to path, replacing an existing file only
// after the new content was written and flushed completely (a symbolic link
// is followed). Throws FileWriteError (safe_file.h) naming the file and the
// system's reason; the previous file is then untouched.
void WriteExportFile(const std::string& path, std::string_view text);

}  // namespace qm
