// Adding any SWORD module a reader has to the program folder: the general
// converter behind "quillmere-convert list" and "add" and the desktop
// program's Add Modules dialog. This header includes no libsword header, so
// code outside src/convert can use it; the library behind it
// (qm_sword_import) links libsword.
//
// Module kinds and what they become (file names are the module name with
// characters other than letters, digits, "-" and "_" left out):
//   Bible                 Bibles/NAME.qmb, Strong's numbers kept when the
//                         module has them
//   Commentary            Commentaries/NAME.qmc
//   Dictionary            Books/NAME.qmk, entries in key order
//   General book          Books/NAME.qmk, one entry per node with text in
//                         document order, titled with its path
//                         ("Chapter 3 / Section 2")
//   Personal commentary   User/NAME.qmc, an editable user commentary
//
// Verses are placed by their OSIS book, chapter and verse in the standard
// versification (66 books, 31102 verses). A verse that has no slot there
// (a longer chapter, a chapter the standard lacks) is appended to the text
// of the nearest slot before it, with its own number in small text; books
// outside the 66 (deuterocanonical books) are left out and counted.
//
// Refused before anything is written: a module whose letters are in a
// script the Windows-1252 text of the module formats cannot hold (Greek
// and Hebrew are kept as font runs, or transliterated in Bible text); a
// module locked with a cipher key that is not set; a module whose files
// are missing or damaged. Each refusal names the module and the reason
// (a few of the characters, the file).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qm::convert {

// Kind names as listed.
inline constexpr const char* kSwordKindBible = "Bible";
inline constexpr const char* kSwordKindCommentary = "Commentary";
inline constexpr const char* kSwordKindPersonal = "Personal commentary";
inline constexpr const char* kSwordKindDictionary = "Dictionary";
inline constexpr const char* kSwordKindBook = "General book";

struct TSwordModuleInfo {
  std::string name;         // the module's name ("KJV", "engKJV2006eb")
  std::string kind;         // one of the kind names above, or the driver for others
  std::string language;     // the configuration's Lang ("en"), may be empty
  std::string description;  // the configuration's Description
  std::string folder;       // the SWORD folder (holding "mods.d") it was found in
  std::string target;       // the file it becomes, relative to the program folder
  bool ready = false;       // can be converted
  std::string status;       // "ready", or why it cannot be converted
};

// The standard SWORD folders, in the order they are searched: $SWORD_PATH,
// "~/.sword", the DataPath of /etc/sword.conf, else /usr/share/sword. Only
// folders that hold a "mods.d" are returned.
std::vector<std::string> StandardSwordFolders();

// The SWORD modules in sword_dir (a folder holding "mods.d"), or in the
// standard folders when it is empty (a name found in two folders is listed
// once, from the first), sorted by kind, then name ignoring case. Whether a
// module is ready is decided from its configuration, its index files and
// the script of its first entries (the whole text is checked again when it
// is converted). Throws
// std::runtime_error when sword_dir is given and has no "mods.d".
std::vector<TSwordModuleInfo> ListSwordModules(const std::string& sword_dir);

struct TSwordImportProgress {
  std::string module;  // the module being converted
  int index = 0;       // 0-based position among the modules asked for
  int count = 0;       // the number of modules asked for
  int percent = 0;     // 0..100 within this module
};

struct TSwordImportOptions {
  bool replace = false;  // overwrite module files that exist already
  // A Hebrew or Greek Strong's dictionary becomes the program's Hebrew or
  // Greek lexicon (identifier "StrHeb" / "StrGrk") instead of a plain book.
  bool lexicon_roles = false;
  // Called as the work goes on (a few hundred times per module at most).
  std::function<void(const TSwordImportProgress&)> progress;
  // Polled between entries; returning true stops the conversion, removes
  // what the module being converted had written and skips the rest.
  std::function<bool()> cancelled;
};

struct TSwordImportItem {
  std::string name;
  bool ok = false;
  std::string file;     // the file written, full path (when ok)
  std::string message;  // a one-line summary (ok) or the reason it failed
  std::vector<std::string> remarks;  // what was moved, dropped or substituted
};

struct TSwordImportResult {
  std::vector<TSwordImportItem> modules;  // one per name asked for, in order
  bool cancelled = false;                 // stopped by options.cancelled
  int Failed() const {
    int n = 0;
    for (const auto& m : modules) n += m.ok ? 0 : 1;
    return n;
  }
};

// Converts the named modules (names as ListSwordModules gives them, case
// ignored) from sword_dir (empty: the standard folders) into
// program_folder's "Bibles/", "Commentaries/", "Books/" and "User/"
// (created when missing). Each file is written under a temporary name and
// renamed; an existing file is left alone and the module fails unless
// options.replace. Each file written is recorded in program_folder's
// record of added modules (core/shell/added_modules.h). A module that fails or is cancelled leaves no file. One
// failing module does not stop the others. Never throws for a module's
// fault; throws std::runtime_error only when sword_dir is given and has
// no "mods.d".
TSwordImportResult ImportSwordModules(const std::string& sword_dir, const std::vector<std::string>& names,
                                      const std::string& program_folder, const TSwordImportOptions& options);

}  // namespace qm::convert
