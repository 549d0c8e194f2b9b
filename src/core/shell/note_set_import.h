// Importing a note set of Quillmere 3.x into a new user commentary.
//
// A note set is a pair of files with one base name B in one folder:
//   B.nmi  index: exactly 31102 signed 32-bit little-endian byte offsets;
//          value k is where the note of verse index k + 1 starts in B.nmd.
//   B.nmd  data: the notes back to back in verse order; the note of verse
//          index k + 1 runs from offset k to offset k + 1 (the last one to
//          the end of the file). A note is single-byte text in lines
//          separated by CR LF; "#" followed by a reference marks a verse
//          link; a line that starts with blanks begins a new paragraph.
//
// The import runs in four steps, each usable on its own:
//   OpenNoteSet     finds both files (the extension's letter case does not
//                   matter) and checks the index size;
//   ProposeImportNames  the title and abbreviation the name dialog offers;
//   LoadNoteSet     reads every note, checking every offset against the
//                   data file, and keeps the notes that are not blank;
//   ConvertNoteSet  turns "#" references into verse-link lists and "<p>"
//                   paragraph marks, and writes User/<abbreviation>.qmc
//                   through User/<abbreviation>.tmp.
// ImportNoteSet runs the four in order with a host that supplies the name
// dialog, the progress window and the message boxes.
//
// Failures are shown through TImportFeedback::ShowError with the messages
// below and end the import with kFailed; nothing is left behind except what
// an abort leaves (see ConvertNoteSet). Abort is polled after every step of
// every pass. Everything runs on the caller's thread; the progress window
// lets window messages run from Progress().
//
// Text is Windows-1252 throughout, like the modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/mapped_file.h"

namespace qm {

class TQMBibleModule;
class TSortedStringList;

// ---- Captions and messages -------------------------------------------------

inline constexpr const char* kImportCommandCaption = "Import Quillmere 3.x Note Set";
inline constexpr const char* kImportIntroMessage =
    "This function allows you to convert an old Quillmere 3.x Note Set\n"
    "into a Quillmere 4 Commentary Module. This function is intended for\n"
    "use with user-created note sets and should not be used for converting\n"
    "note sets which are included with Quillmere.";
inline constexpr const char* kImportRunningStatus = "Running Import process...";

// The file dialog.
inline constexpr const char* kImportFileDialogTitle = "Import Quillmere 3.x Note Set";
inline constexpr const char* kImportFileDialogFilter = "Quillmere 3.x Note Sets|*.NMI";

// The name dialog.
inline constexpr const char* kImportNameDialogCaption = "Import 3.x Note Set";
inline constexpr const char* kImportOldNamePrefix = "Old Title: ";

// The progress window.
inline constexpr const char* kImportProgressCaption = "Importing Note Set...";
inline constexpr const char* kImportPleaseWait = "Please Wait...";
inline constexpr const char* kImportAbortCaption = "Abort";
inline constexpr const char* kPassLoadingIndex = "Loading Note Set index...";
inline constexpr const char* kPassLoadingEntries = "Loading Note Set entries...";
inline constexpr const char* kPassFormatting = "Formatting and parsing...";
inline constexpr const char* kPassWritingEntries = "Writing converted module entries...";
inline constexpr const char* kPassWritingData = "Writing module data...";

// Error messages.
inline constexpr const char* kImportMissingFilesMessage = "Unable to import: Missing note set files.";
inline constexpr const char* kImportIndexSizeMessage = "Unable to import: NMI file size incorrect.";
inline constexpr const char* kImportDataCorruptMessage = "Unable to import: NMD file is corrupt.";
inline constexpr const char* kImportUserFolderMessage = "Unable to create User folder.";
inline constexpr const char* kImportTargetExistsMessage =
    "File already exists. Please try a different abbreviation.";

// "Unable to import: cannot read <file>." + the system's reason on a second
// line: a note set file that exists but cannot be opened.
std::string ImportReadErrorMessage(const std::string& file, const std::string& reason);
// "Unable to write the imported commentary." + the reason on a second line
// (the reason names the file): disk full, folder not writable, rename refused.
std::string ImportWriteErrorMessage(const std::string& reason);
// "<abbreviation> cannot be used as a file name. Please try a different
// abbreviation.": an abbreviation holding a path separator, "." or "..".
std::string ImportBadAbbreviationMessage(const std::string& abbreviation);

// The information shown after a successful import; program_folder ends
// with a separator.
std::string ImportSuccessMessage(const std::string& program_folder);

// The notice that ends a note cut short because it does not fit one comment
// record: how many of its characters were kept, and where the whole note
// still is (the note set's base name).
std::string ShortenedNoteNotice(size_t kept, size_t total, const std::string& note_set_name);

// ---- Host interfaces -------------------------------------------------------

// The progress window with its Abort button, and the error message box.
class TImportFeedback {
 public:
  virtual ~TImportFeedback() = default;
  // A new pass: LabelPass shows text; the bar runs from 1 to max (0: the
  // pass has no bar).
  virtual void BeginPass(const std::string& text, int max) = 0;
  // The bar position and LabelProg; the window lets pending window messages
  // run here so that Abort can be pressed.
  virtual void Progress(int position, const std::string& label) = 0;
  // True once Abort was pressed.
  virtual bool AbortRequested() = 0;
  // An error message box.
  virtual void ShowError(const std::string& message) = 0;
};

// Title and abbreviation of the new commentary, and the label that shows the
// note set's own name in the name dialog.
struct TImportNames {
  std::string old_name_label;  // "Old Title: " + the note set's name
  std::string title;
  std::string abbreviation;
};

// What ImportNoteSet needs from the desktop beyond the progress window.
class TNoteSetImportHost : public TImportFeedback {
 public:
  // The name dialog (caption kImportNameDialogCaption), preset with the
  // proposal; validates on OK (CheckNewModuleNames). False on Cancel.
  virtual bool AskNames(const TImportNames& proposal, TImportNames* chosen) = 0;
  // true: show the progress window (abort flag cleared) and disable the
  // import command. false: the reverse, and clear the status bar.
  virtual void SetImportRunning(bool running) = 0;
};

enum class TImportResult {
  kImported,   // the commentary was written
  kCancelled,  // the name dialog was cancelled
  kAborted,    // Abort was pressed
  kFailed,     // an error was shown
};

// Where the new commentary goes and what names and scans its references.
struct TImportEnvironment {
  std::string program_folder;                       // the commentary goes to <folder>User/
  const TQMBibleModule* reference_bible = nullptr;  // book names; REQUIRED
  const TSortedStringList* module_names = nullptr;  // titles and abbreviations in use; may be null
};

// ---- The note set ----------------------------------------------------------

inline constexpr int kNoteSetVerses = 31102;
inline constexpr uint64_t kNoteSetIndexSize = 4ull * kNoteSetVerses;  // 124408

// The two files of an open note set, mapped read-only.
struct TNoteSetFiles {
  std::string base;  // folder and base name: B
  std::string name;  // B's name part, trimmed (what the name dialog shows)
  MappedFile index;
  MappedFile data;
};

// The notes that are not blank: lines[k] holds the lines of verse index
// k + 1 (empty when that verse has no note).
struct TNoteSet {
  std::vector<std::vector<std::string>> lines = std::vector<std::vector<std::string>>(kNoteSetVerses);
  int count = 0;  // verses with a note
};

// What ConvertNoteSet did beyond writing the file.
struct TConvertReport {
  int notes_written = 0;
  std::vector<int> shortened_verses;  // verse indexes whose note was cut short
  std::string module_path;            // the commentary written (when imported)
};

// The folder the file dialog opens in: the first of candidates that exists
// as a folder, else home.
std::string NoteSetStartFolder(const std::vector<std::string>& candidates, const std::string& home);
// The folders Quillmere 3.x was installed in on Windows.
const std::vector<std::string>& DefaultNoteSetFolders();

// Steps 2 and 3 of the import: B = chosen_file without its last extension;
// B.nmi and B.nmd must both exist (found ignoring the letter case of the
// extension) and the index must be exactly 31102 values. On failure shows
// the message and returns false.
bool OpenNoteSet(const std::string& chosen_file, TNoteSetFiles* files, TImportFeedback& feedback);

// The name dialog's proposals for a note set named name: the name trimmed
// and cut to 45 characters as title, unless a module already uses it as
// title or abbreviation; the first character followed by every non-blank
// character that follows a blank, cut to 7, as abbreviation, unless in use.
// A name in use is proposed empty.
TImportNames ProposeImportNames(const std::string& name, const TSortedStringList* module_names);

// Passes "Loading Note Set index..." and "Loading Note Set entries...":
// every offset must lie in the data file and none may be smaller than the
// one before (else kImportDataCorruptMessage); each note is trimmed of
// blanks and control characters at both ends and, when not empty, kept as
// lines. Returns kImported (loaded), kAborted or kFailed.
TImportResult LoadNoteSet(const TNoteSetFiles& files, TNoteSet* notes, TImportFeedback& feedback);

// The stored form of one note line: "<p>" for a blank line; otherwise "<p>"
// before a line that starts with blanks, and every "#" that starts a
// reference replaced by a verse-link list (0x05 list 0x08, the list written
// by VerseRangesToText). The reference runs up to the next "#" at most and
// ends where the editor ends it (ScanReference): punctuation after it and a
// following word that is prose stay text. A "#" that starts no
// reference stays "#". Control bytes in the line are dropped first, since
// the stored text gives them meaning.
std::string ConvertNoteLine(std::string_view line, const TQMBibleModule& bible);

// A whole note: every line converted, each followed by CR LF.
std::string ConvertNoteLines(const std::vector<std::string>& lines, const TQMBibleModule& bible);

// The comment as stored: text itself when it compresses into one comment
// record (at most 65535 bytes), else the longest prefix that fits together
// with the notice, cut at a blank or line break where one is near and never
// inside a verse-link list, followed by a new paragraph holding notice(kept,
// total). *shortened tells which happened.
std::string FitNoteToRecord(const std::string& text, const std::string& note_set_name, bool* shortened,
                            size_t record_limit = 65535);

// Writes the commentary: pass "Formatting and parsing...", the User folder,
// the target check, User/<abbreviation>.tmp, pass "Writing converted module
// entries...", pass "Writing module data...", and the rename to
// User/<abbreviation>.qmc. The title is cut to 50 characters and the
// abbreviation to 10 in the header. note_set_name goes into the notice of a
// shortened note.
//
// Abort during the formatting pass returns kAborted before any file is
// made; abort during the writing pass leaves the ".tmp" file and no ".qmc".
// A write or rename error removes the ".tmp" file and shows
// ImportWriteErrorMessage.
TImportResult ConvertNoteSet(const TNoteSet& notes, const std::string& title, const std::string& abbreviation,
                             const TImportEnvironment& env, TImportFeedback& feedback,
                             const std::string& note_set_name = std::string(), TConvertReport* report = nullptr);

// The whole import after the file dialog: open, ask for names, show the
// progress window, load, convert; the progress window is hidden and the
// command enabled again in every case.
TImportResult ImportNoteSet(const std::string& chosen_file, const TImportEnvironment& env,
                            TNoteSetImportHost& host, TConvertReport* report = nullptr);

}  // namespace qm
