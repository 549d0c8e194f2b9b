// The program folder: where the support files ("pmap.dat", "devotion.dys",
// "stgdat.qm4") and the module folders ("Bibles", "Books", "Commentaries",
// "User") are found, and the per-user data folder the program writes to.
//
// Chosen in this order: the --home option of the command line, the
// environment variable QUILLMERE_HOME (one folder for everything, read and
// written: portable use and tests); otherwise the installed library
// "../share/quillmere/library/" beside the executable's folder, read only,
// together with the per-user data folder "$XDG_DATA_HOME/quillmere/"
// (default "~/.local/share/quillmere/"), which holds "User/" (personal
// commentaries and books, imported note sets) and "Bibles/", "Books/",
// "Commentaries/" for modules the user adds. Folders end with "/".
#pragma once

#include <optional>
#include <string>

namespace qm {

inline constexpr const char* kHomeEnvVar = "QUILLMERE_HOME";
inline constexpr const char* kInstalledLibraryPath = "../share/quillmere/library/";
inline constexpr const char* kDataFolderName = "quillmere";

// Where modules are read from and where the program writes.
struct TProgramFolders {
  std::string library;  // support files and shipped modules
  std::string data;     // the user's modules and "User/"; equal to library for one folder
  bool Separate() const { return data != library; }
  // The folder new user modules and imported note sets are written to.
  std::string UserModuleFolder() const { return data + "User/"; }
};

// Adds a trailing "/" unless s is empty or already ends with one.
std::string WithTrailingSeparator(std::string s);

// The folder that holds the running executable ("/proc/self/exe"), falling
// back to the folder part of argv0, then to "./". With a trailing "/".
std::string ExecutableFolder(const char* argv0);

// home_option: the --home value when given; env_home: the environment
// variable's value or null (an empty value counts as unset).
std::string ResolveProgramFolder(const std::optional<std::string>& home_option, const char* env_home,
                                 const std::string& executable_folder);

// The folders of a run. xdg_data_home and user_home are the environment's
// XDG_DATA_HOME and HOME or null; a relative XDG_DATA_HOME is ignored (as
// the XDG rules say). Without --home and QUILLMERE_HOME: library is the
// installed library beside executable_folder, data the per-user folder (empty
// when neither variable gives one).
TProgramFolders ResolveProgramFolders(const std::optional<std::string>& home_option, const char* env_home,
                                      const std::string& executable_folder, const char* xdg_data_home,
                                      const char* user_home);

// The same reading XDG_DATA_HOME and HOME from the environment.
TProgramFolders ResolveProgramFolders(const std::optional<std::string>& home_option, const char* env_home,
                                      const std::string& executable_folder);

// Creates the per-user data folder with "User/", "Bibles/", "Books/" and
// "Commentaries/" when they are missing (nothing for one folder). On failure
// returns false with *error naming the path and the system's reason.
bool PrepareDataFolder(const TProgramFolders& folders, std::string* error);

}  // namespace qm
