// The record of the modules a user added to the program folder from other
// programs' module collections: "added-modules.lst" in the folder the
// program writes to, one path a line relative to that folder
// ("Bibles/NASB.qmb"). The converter records what it writes; the desktop
// program offers only these for removal, never the library's own modules.
#pragma once

#include <string>
#include <vector>

namespace qm {

inline constexpr const char* kAddedModulesFile = "added-modules.lst";

// The recorded paths in the order they were added; empty when there is no
// record. folder ends with "/" or not.
std::vector<std::string> ReadAddedModules(const std::string& folder);

// Adds relative_path to the record (once), written to a temporary name and
// renamed. Returns false with *error naming the file and the reason.
bool RecordAddedModule(const std::string& folder, const std::string& relative_path, std::string* error);

// Takes relative_path out of the record; true when it was there and the
// record was rewritten.
bool ForgetAddedModule(const std::string& folder, const std::string& relative_path);

}  // namespace qm
