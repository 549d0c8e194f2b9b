// The conversion step of installing a module from a remote repository: the
// general SWORD converter (sword_import.h) run on the downloaded module.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qm::convert {

// Converts module `name` of the SWORD folder `sword_dir` into out_dir
// (Bibles/, Commentaries/, Books/ or User/, as the converter places each
// kind) and returns the files written relative to out_dir. An existing file
// is replaced only when `replace` (an update of a module installed before).
// cancelled is polled between entries. Throws std::runtime_error with the
// converter's reason (naming the module), or "Cancelled."; nothing is left
// behind then.
std::vector<std::string> ConvertDownloadedModule(const std::string& sword_dir, const std::string& name,
                                                 const std::string& out_dir, bool replace,
                                                 const std::function<bool()>& cancelled);

}  // namespace qm::convert
