/*
 * Runs the general SWORD import on one downloaded module. Cancellation, a failed result or an
 * empty result becomes a std::runtime_error. On success it returns the one written file, relative
 * to out_dir.
 */
#include "convert/install_convert.h"

#include <filesystem>
#include <stdexcept>

#include "convert/sword_import.h"

namespace fs = std::filesystem;

namespace qm::convert {

std::vector<std::string> ConvertDownloadedModule(const std::string& sword_dir, const std::string& name,
                                                 const std::string& out_dir, bool replace,
                                                 const std::function<bool()>& cancelled) {
  TSwordImportOptions options;
  options.replace = replace;
  options.cancelled = cancelled;
  TSwordImportResult result = ImportSwordModules(sword_dir, {name}, out_dir, options);
  if (result.cancelled) throw std::runtime_error("Cancelled.");
  if (result.modules.size() != 1 || !result.modules[0].ok) {
    throw std::runtime_error(result.modules.empty() ? "The module " + name + " was not converted."
                                                    : result.modules[0].message);
  }
  // generic_string uses forward slashes, so the path reads like Bibles/X.qmb on every platform.
  return {fs::relative(result.modules[0].file, out_dir).generic_string()};
}

}  // namespace qm::convert
