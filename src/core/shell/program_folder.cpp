/*
 * Works out the folders a run reads support files and modules from and the folder it writes user
 * data to. ExecutableFolder finds the running program's folder. ResolveProgramFolders then takes
 * one of two paths: it uses a single folder for both roles, taken from the --home value or the
 * environment variable, or it pairs the installed library beside the executable with a per-user
 * data folder taken from XDG_DATA_HOME or HOME. PrepareDataFolder then creates the data folder's
 * subfolders, but only when the two folders differ. Every non-empty folder string it builds ends
 * with '/'.
 */
#include "core/shell/program_folder.h"
#include "core/util/ansi.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qm {

std::string WithTrailingSeparator(std::string s) {
  // An empty string stays empty, so it never turns into the root folder "/"; "/usr/bin" becomes
  // "/usr/bin/".
  if (!s.empty() && s.back() != '/') s.push_back('/');
  return s;
}

std::string ExecutableFolder(const char* argv0) {
  std::error_code ec;
  // The error_code overload reports failure instead of throwing, so a system without this link
  // falls through to argv0.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return WithTrailingSeparator(exe.parent_path().string());
  if (argv0 != nullptr) {
    const std::filesystem::path p(argv0);
    if (p.has_parent_path()) {
      std::filesystem::path abs = std::filesystem::absolute(p.parent_path(), ec);
      // For argv0 "bin/qm" this gives the absolute form of "bin" plus "/". If that conversion
      // fails, the relative "bin/" is kept. A bare "qm" has no parent path and ends at "./".
      return WithTrailingSeparator(ec ? p.parent_path().string() : abs.string());
    }
  }
  return "./";
}

std::string ResolveProgramFolder(const std::optional<std::string>& home_option, const char* env_home,
                                 const std::string& executable_folder) {
  if (home_option && !home_option->empty()) return WithTrailingSeparator(*home_option);
  if (env_home != nullptr && *env_home != '\0') return WithTrailingSeparator(env_home);
  return WithTrailingSeparator(executable_folder);
}

TProgramFolders ResolveProgramFolders(const std::optional<std::string>& home_option, const char* env_home,
                                      const std::string& executable_folder, const char* xdg_data_home,
                                      const char* user_home) {
  // This is the same test as the first two branches of ResolveProgramFolder, so folder never comes
  // from executable_folder here. Equal library and data make Separate() false.
  if ((home_option && !home_option->empty()) || (env_home != nullptr && *env_home != '\0')) {
    const std::string folder = ResolveProgramFolder(home_option, env_home, executable_folder);
    return {folder, folder};
  }
  TProgramFolders f;
  const std::filesystem::path library =
      std::filesystem::path(WithTrailingSeparator(executable_folder) + kInstalledLibraryPath).lexically_normal();
  f.library = WithTrailingSeparator(library.string());
  // Only an absolute XDG_DATA_HOME counts. When it is relative and HOME is unset, data stays empty
  // and PrepareDataFolder reports the error.
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
    f.data = WithTrailingSeparator(xdg_data_home) + kDataFolderName + "/";
  } else if (user_home != nullptr && *user_home != '\0') {
    f.data = WithTrailingSeparator(user_home) + ".local/share/" + kDataFolderName + "/";
  }
  return f;
}

TProgramFolders ResolveProgramFolders(const std::optional<std::string>& home_option, const char* env_home,
                                      const std::string& executable_folder) {
  return ResolveProgramFolders(home_option, env_home, executable_folder, std::getenv("XDG_DATA_HOME"),
                               std::getenv("HOME"));
}

bool PrepareDataFolder(const TProgramFolders& folders, std::string* error) {
  // With one folder for everything, nothing is created and nothing can fail here.
  if (!folders.Separate()) return true;
  if (folders.data.empty()) {
    *error = "Can not find a folder for your own modules and notes: neither XDG_DATA_HOME nor HOME is set.";
    return false;
  }
  for (const char* sub : {"User", "Bibles", "Books", "Commentaries"}) {
    const std::string path = folders.data + sub;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    std::error_code ignored;
    // The is_directory check catches a plain file at the path. In that case the error code may be
    // clear, so the reason falls back to the fixed text below.
    if (ec || !std::filesystem::is_directory(path, ignored)) {
      const std::string reason = ec ? ec.message() : "a file of that name is in the way";
      *error = "Can not create the folder for your own modules and notes " + PathForMessage(path) + ": " + reason + ".";
      return false;
    }
  }
  return true;
}

}  // namespace qm
