/*
 * Keeps the added-modules list as a text file with one path per line, read in full and rewritten
 * in full on each change. Readers skip blank lines and duplicates and accept CRLF line endings.
 * Writers replace the file by writing a temporary sibling and renaming it over the record.
 */
#include "core/shell/added_modules.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/shell/program_folder.h"
#include "core/util/ansi.h"

namespace qm {
namespace {

bool WriteRecord(const std::string& folder, const std::vector<std::string>& paths, std::string* error) {
  const std::string file = WithTrailingSeparator(folder) + kAddedModulesFile;
  const std::string tmp = file + ".tmp";
  {
    // trunc clears any temporary file left by an earlier failed write.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const auto& p : paths) out << p << "\n";
    out.flush();
    if (!out) {
      if (error != nullptr) *error = "can not write " + PathForMessage(tmp) + ": " + std::strerror(errno);
      std::remove(tmp.c_str());
      return false;
    }
  }
  // If the rename fails, the old record stays in place and the temporary is removed.
  if (std::rename(tmp.c_str(), file.c_str()) != 0) {
    if (error != nullptr) {
      *error = "can not rename " + PathForMessage(tmp) + " to " + PathForMessage(file) + ": " + std::strerror(errno);
    }
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> ReadAddedModules(const std::string& folder) {
  std::vector<std::string> paths;
  // A missing file fails to open, so the loop reads nothing and the list comes back empty.
  std::ifstream in(WithTrailingSeparator(folder) + kAddedModulesFile, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && std::find(paths.begin(), paths.end(), line) == paths.end()) paths.push_back(line);
  }
  return paths;
}

bool RecordAddedModule(const std::string& folder, const std::string& relative_path, std::string* error) {
  std::vector<std::string> paths = ReadAddedModules(folder);
  if (std::find(paths.begin(), paths.end(), relative_path) != paths.end()) return true;
  paths.push_back(relative_path);
  return WriteRecord(folder, paths, error);
}

bool ForgetAddedModule(const std::string& folder, const std::string& relative_path) {
  std::vector<std::string> paths = ReadAddedModules(folder);
  auto it = std::find(paths.begin(), paths.end(), relative_path);
  if (it == paths.end()) return false;
  paths.erase(it);
  // false here can also mean the rewrite failed.
  return WriteRecord(folder, paths, nullptr);
}

}  // namespace qm
