// TModuleRegistry: every module of a run and the program folder's support
// files, found, opened and ordered at start-up; the shell owns it and the
// panes hold references into it.
//
// Program folder layout (folder names as written, file patterns matched
// ignoring case):
//   pmap.dat            31102 bytes, non-zero where a paragraph begins (required)
//   devotion.dys        devotional index (optional)
//   stgdat.qm4          Strong's data (required)
//   Bibles/*.qmb        Bible modules; one with abbreviation "KJV" required
//   Books/*.qmk, User/*.qmk                 book modules
//   Commentaries/*.qmc, User/*.qmc          commentary modules
//
// With separate folders (TProgramFolders), the support files and shipped
// modules come from the library, read only; the per-user data folder is
// created when missing and its "Bibles/", "Books/", "Commentaries/" and
// "User/" are scanned after the library's. A user module whose abbreviation
// or file name is taken by a library module is skipped and listed in
// Problems(), so it never hides a shipped one.
//
// Load() stops at the first missing required file with the message the user
// is shown (through the sink) and returns false; the registry then holds
// what was loaded so far and must not be used further, except for
// Problems(). A module file that fails to open is skipped; its reason is
// kept in Problems(), as is a devotion.dys that cannot be read. Only
// regular files are read, never waiting on a named pipe or device.
//
// Order after Load: Bibles ascending by abbreviation comparing bytes (upper
// case before lower case, equal abbreviations in discovery order), then
// "KJV" moved to the front and, with more than two Bibles, "KJVSL" to the
// second place. Books and commentaries ascending by abbreviation the same
// way. Within one folder, files are discovered in byte order of their names.
//
// The KJV, when its header marks Strong's numbers, is registered twice: as
// opened, and as a second object sharing the first's file and parsed
// sections with Strong's numbers shown, titled "<title> with Strong's Links"
// and abbreviated "KJVSL". Any other Bible with Strong's numbers is
// registered once, showing them.
//
// Module objects live at fixed addresses (unique_ptr) until the registry is
// destroyed. Not copyable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/modules/strongs_module.h"
#include "core/shell/change_notices.h"
#include "core/shell/clock.h"
#include "core/shell/program_folder.h"
#include "core/shell/string_list.h"

namespace qm {

class TMessageSink;
struct TSettings;

inline constexpr const char* kParagraphMapFile = "pmap.dat";
inline constexpr const char* kDevotionFile = "devotion.dys";
inline constexpr const char* kStrongsDataFile = "stgdat.qm4";
inline constexpr const char* kReferenceBibleAbbrev = "KJV";
inline constexpr const char* kStrongsLinksTitleSuffix = " with Strong's Links";
inline constexpr const char* kStrongsLinksAbbrevSuffix = "SL";
inline constexpr const char* kHebrewLexiconId = "StrHeb";
inline constexpr const char* kGreekLexiconId = "StrGrk";
inline constexpr const char* kPopupBookId = "KJBC";

// The messages that end start-up.
// An installed library that is missing or unreadable: the folder and the
// reason follow the prefix, then kLibraryMissingHint.
inline constexpr const char* kLibraryMissingPrefix = "The Quillmere module library can not be read: ";
inline constexpr const char* kLibraryMissingHint =
    "Reinstall Quillmere, or choose the folder that holds the modules with --home DIR or the QUILLMERE_HOME "
    "environment variable.";
inline constexpr const char* kParagraphMapMissingMessage =
    "pmap.dat file not found. Reinstallation may be necessary.";
inline constexpr const char* kStrongsDataMissingSuffix = "stgdat.qm4 not found. Can not continue loading.";
inline constexpr const char* kReferenceBibleMissingMessage =
    "KJV Bible Module not found.\nQuillmere requires the KJV Module to function.";

// A module file skipped at start-up, or a support file that was not usable
// in full, and why.
struct TModuleProblem {
  std::string file;    // full path
  std::string reason;  // the error's message
};

// The messages that end start-up when a file is there but not usable:
// "The program folder <folder> can not be used: <reason>.\n...";
// "pmap.dat can not be read: <path>: <reason>. Reinstallation may be
// necessary." (kParagraphMapMissingMessage stays for a missing file);
// "KJV Bible Module found but damaged: <path>\n<reason>\nQuillmere requires
// the KJV Module to function.".
std::string ProgramFolderUnusableMessage(const std::string& folder, const std::string& reason);
std::string ParagraphMapUnreadableMessage(const std::string& path, const std::string& reason);
std::string ReferenceBibleDamagedMessage(const TModuleProblem& problem);

// "<name> was skipped: <reason>": what a look-up of a module that did not
// open says instead of "no module named <name>".
std::string SkippedModuleMessage(const std::string& name, const TModuleProblem& problem);

// The start-up notice of the desktop program: a first line counting the
// files, then one line per problem, "<file name>: <reason>". Empty when
// there are none.
std::string StartupProblemsNotice(const std::vector<TModuleProblem>& problems);

class TModuleRegistry {
 public:
  static constexpr size_t kParagraphMapSize = 31102;

  TModuleRegistry();
  ~TModuleRegistry();
  TModuleRegistry(const TModuleRegistry&) = delete;
  TModuleRegistry& operator=(const TModuleRegistry&) = delete;

  // What Load opens besides the support files and the Bibles (always
  // opened: the KJV is required). A program that reads only some kinds (the
  // command-line program) skips the others; Books, Commentaries, their name
  // registries and Problems() then hold nothing of a kind not opened (the
  // devotional index counts with the commentaries).
  enum TKinds : unsigned { kBooks = 1, kCommentaries = 2, kAllKinds = kBooks | kCommentaries };

  // Runs the loading part of start-up over program_folder (with or without a
  // trailing "/"). REQUIRES: called once, on a fresh registry.
  bool Load(const std::string& program_folder, TMessageSink& sink);
  // The same over an installed library and a per-user data folder.
  bool Load(const TProgramFolders& folders, TMessageSink& sink, unsigned kinds = kAllKinds);
  // The kinds the last Load opened.
  unsigned LoadedKinds() const { return kinds_; }

  std::string ProgramFolder;  // the library; with a trailing "/"
  std::string DataFolder;     // where the program writes; with a trailing "/"

  std::vector<std::unique_ptr<TQMBibleModule>> Bibles;
  TQMDictionaryModuleArray Books;
  TQMCommentaryModuleArray Commentaries;
  std::vector<TQMCommentaryModule*> EditableCommentaries;  // not read-only, in Commentaries order

  // Roles; null when no module has them.
  TQMBibleModule* ReferenceBible = nullptr;  // first "KJV" in discovery order
  TQMBibleModule* StrongsBible = nullptr;    // last " with Strong's Links" entry
  TQMDictionaryModule* HebrewLexicon = nullptr;  // Identifier "StrHeb" (last in order)
  TQMDictionaryModule* GreekLexicon = nullptr;   // Identifier "StrGrk"
  TQMDictionaryModule* PopupBook = nullptr;      // Identifier "KJBC"

  std::unique_ptr<TQMStrongsDataModule> StrongsData;
  std::string ParagraphMap;          // kParagraphMapSize bytes; byte v - 1 for verse v
  TSortedStringList DevotionList{true};

  // Name registries, case-insensitive.
  TSortedStringList LoadedFileNames;    // file names without folder
  TSortedStringList AllModuleNames;     // titles and abbreviations of all kinds
  TSortedStringList BibleAbbrevs;
  TSortedStringList BookTitles;
  TSortedStringList BookAbbrevs;
  TSortedStringList CommentaryTitles;
  TSortedStringList CommentaryAbbrevs;

  // Change notices of the modules and the display. Subscribing and
  // announcing change no module, so a const registry offers them too.
  mutable TChangeNotices Notices;

  // Opens a book (".qmk") or commentary (".qmc") file made while the program
  // runs, such as a new user module, and puts it where Load would have: in
  // abbreviation order among Books / Commentaries, in the name registries,
  // EditableCommentaries and the roles, its links shown unless the last
  // ApplyLinkExclusions excluded its abbreviation. Positions of the other
  // modules in the arrays may change; their addresses do not. Then
  // announces kModuleAdded. Returns the module, or null with *error set to
  // the reason (nothing changed, nothing announced) when the file cannot be
  // opened or a file of that name is open already.
  TQMDictionaryModule* AddBook(const std::string& path, std::string* error);
  TQMCommentaryModule* AddCommentary(const std::string& path, std::string* error);

  // Opens a module file added while the program runs, of the kind its
  // extension names (".qmb", ".qmk", ".qmc", any case), as AddBook and
  // AddCommentary do; a Bible is put in Bibles in start-up order, with its
  // "with Strong's Links" entry when it has Strong's numbers. Returns false
  // with *error set (nothing changed) when the file cannot be opened, is
  // no module file, or a file of that name is open already.
  bool AddModule(const std::string& path, std::string* error);

  // Takes every module object opened from path (a Bible's "with Strong's
  // Links" entry too) out of the arrays, name registries and roles, and
  // frees it. Returns false when none was, or when path is the
  // ReferenceBible's file (never removed). REQUIRES: nothing else holds a
  // reference to those objects.
  bool RemoveModule(const std::string& path);

  // Module files skipped at start-up, in discovery order, with the reason
  // each was skipped, so the program can tell the user why a module is
  // missing.
  const std::vector<TModuleProblem>& Problems() const { return problems_; }

  // The skipped module file whose name without extension is `name`
  // (ignoring case), e.g. "MHCC" for ".../MHCC.qmc"; null when none.
  const TModuleProblem* FindProblem(const std::string& name) const;

  // Removes the work files a save cut short by a crash left next to the
  // editable modules. Only for the program that edits the modules (the
  // desktop program, one per program folder): another process could be
  // saving. REQUIRES: Load succeeded.
  void RemoveStaleWorkFiles() const;

  // Paragraph starts at verse index v (1..31102); false outside.
  bool ParagraphStartsAt(int verse_index) const;

  // Look-ups by abbreviation, exact and case-sensitive; null when absent.
  TQMBibleModule* FindBible(const std::string& abbrev) const;
  TQMDictionaryModule* FindBook(const std::string& abbrev) const;
  TQMCommentaryModule* FindCommentary(const std::string& abbrev) const;
  // The same ignoring case (the command-line program's look-up): an exact
  // match wins, else the first equal ignoring case.
  TQMBibleModule* FindBibleAnyCase(const std::string& abbrev) const;
  TQMDictionaryModule* FindBookAnyCase(const std::string& abbrev) const;
  TQMCommentaryModule* FindCommentaryAnyCase(const std::string& abbrev) const;

  // Abbreviations in list order (bookmark enabling and following).
  std::vector<std::string> BookAbbrevList() const;
  std::vector<std::string> CommentaryAbbrevList() const;

  // The first commentary whose abbreviation is exactly "SME"; -1 when none.
  int DevotionalCommentaryIndex() const;
  // The Devotional menu is enabled when the index is not empty and a
  // commentary "SME" (any case) is loaded.
  bool DevotionalMenuEnabled() const;

 private:
  enum class Kind { kBible, kBook, kCommentary };
  // user_folder: a folder of the per-user data folder, whose modules may not
  // take a name already loaded.
  void Discover(const std::string& folder, const char* extension, Kind kind, bool user_folder = false);
  // Opens a module and puts it in its array; its names wait in
  // pending_names_ for FlushNames.
  bool OpenModule(const std::string& path, const std::string& file_name, Kind kind, bool user_folder = false);
  void AddName(TSortedStringList& list, std::string name);
  // Adds the waiting names to the name registries, each list sorted once.
  void FlushNames();
  bool OpenAdded(const std::string& path, Kind kind, std::string* error);
  void SortBibles();
  void OrderBooks();          // sorts Books and finds the lexicons and the popup book
  void OrderCommentaries();   // sorts Commentaries and lists the editable ones

  std::vector<TModuleProblem> problems_;
  struct PendingName {
    TSortedStringList* list;
    std::string name;
  };
  std::vector<PendingName> pending_names_;
  unsigned kinds_ = kAllKinds;
  TSortedStringList link_exclusions_;  // as ApplyLinkExclusions last applied them

  friend void ApplyLinkExclusions(const TSettings& settings, TModuleRegistry& registry);
};

// Start-up's link inclusion: every book's and commentary's ShowLinks is set
// unless its abbreviation is in settings.ExcludeFromLinking; modules added
// later follow the same list.
void ApplyLinkExclusions(const TSettings& settings, TModuleRegistry& registry);

// The close handler's update of ExcludeFromLinking: for every open
// commentary, then book, the abbreviation is removed when its ShowLinks is
// set and added when it is not. Abbreviations of modules not open stay.
void CaptureLinkExclusions(TSettings& settings, const TModuleRegistry& registry);

// What start-up restores from the settings of the last run.
struct TRestoredState {
  int bible = 0;                 // position in Bibles of the Bible pane's Bible
  int starting_verse = 0;        // verse index the Bible pane opens on
  int book = -1;                 // position in Books (-1: no book loaded)
  int book_entry = 0;
  int commentary = -1;           // position in Commentaries (-1: none loaded)
  int commentary_position = 0;   // verse position
};

// Restores from settings.ActiveResources (used only when it has exactly five
// items) and StartupVerse (1: today's proverb in the restored Bible, by
// clock) / LastBibleVerse. A module is found searching from the last entry
// down to the second by exact abbreviation, else the first entry is used;
// the book and commentary are looked for only when their abbreviation is in
// BookAbbrevs / CommentaryAbbrevs. An entry number or verse position that is
// not a decimal number in range falls back as if absent: entry 0, or the
// starting verse - 1. A LastBibleVerse outside the Bible gives John 1:1.
// REQUIRES: registry loaded (at least one Bible).
TRestoredState RestoreState(const TSettings& settings, const TModuleRegistry& registry, const TClock& clock);

// The close handler's ActiveResources: Bible abbreviation; commentary
// abbreviation and verse position (two empty items without commentaries);
// book abbreviation and entry number (two empty items without books).
std::vector<std::string> CaptureActiveResources(const std::string& bible_abbrev, const TQMCommentaryModule* commentary,
                                                int commentary_position, const TQMDictionaryModule* book,
                                                int book_entry);

}  // namespace qm
