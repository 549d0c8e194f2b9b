// The program folder: where the support files ("pmap.dat", "devotion.dys",
// "stgdat.qm4") and the module folders ("Bibles", "Books", "Commentaries",
// "User") are found.
//
// Chosen in this order: the --home option of the command line, the
// environment variable QUILLMERE_HOME, the folder of the running executable.
// Always returned with a trailing "/".
#pragma once

#include <optional>
#include <string>

namespace qm {

inline constexpr const char* kHomeEnvVar = "QUILLMERE_HOME";

// Adds a trailing "/" unless s is empty or already ends with one.
std::string WithTrailingSeparator(std::string s);

// The folder that holds the running executable ("/proc/self/exe"), falling
// back to the folder part of argv0, then to "./". With a trailing "/".
std::string ExecutableFolder(const char* argv0);

// home_option: the --home value when given; env_home: the environment
// variable's value or null (an empty value counts as unset).
std::string ResolveProgramFolder(const std::optional<std::string>& home_option, const char* env_home,
                                 const std::string& executable_folder);

}  // namespace qm
