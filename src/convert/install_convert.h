// The conversion step of module installation: turns one module of a
// downloaded SWORD folder into Quillmere module files.
#pragma once

#include <string>
#include <vector>

namespace qm::convert {

// Converts module `name` of the SWORD folder `sword_dir` into out_dir
// ("Bibles/<name>.qmb"), written under a temporary name and renamed, and
// returns the files written relative to out_dir. Bibles in the standard
// versification only; other kinds are refused. Throws std::runtime_error
// naming the module and the reason; nothing is left behind then.
std::vector<std::string> ConvertDownloadedModule(const std::string& sword_dir, const std::string& name,
                                                 const std::string& out_dir);

}  // namespace qm::convert
