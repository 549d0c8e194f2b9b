#include "core/shell/program_folder.h"

#include <filesystem>
#include <system_error>

namespace qm {

std::string WithTrailingSeparator(std::string s) {
  if (!s.empty() && s.back() != '/') s.push_back('/');
  return s;
}

std::string ExecutableFolder(const char* argv0) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return WithTrailingSeparator(exe.parent_path().string());
  if (argv0 != nullptr) {
    const std::filesystem::path p(argv0);
    if (p.has_parent_path()) {
      std::filesystem::path abs = std::filesystem::absolute(p.parent_path(), ec);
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

}  // namespace qm
