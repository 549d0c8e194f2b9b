// The module-installation commands of quillmere-convert:
//
//   sources [--update]          the remote sources; --update merges the
//                               master repository list into them
//   add-source NAME URL         adds a source (http://, https://, ftp://)
//   remove-source NAME
//   refresh [SOURCE...]         fetches the catalogues (all sources when none)
//   available [SOURCE] [--filter TEXT] [--kind KIND] [--language LANG]
//   install SOURCE MODULE...    downloads, converts and installs modules
//   update [MODULE...]          installs the newer versions the sources offer
//   installed                   the modules installed from sources (with
//                               --machine also the files they became)
//   remove MODULE...
//
// Common options: --home DIR (the program folder, as for the program),
// --yes (accept the warning about going online without asking), --machine
// (tab-separated lines for the program's dialog: "progress" lines with
// modules done, module count, bytes done, byte total and a message, and one
// line per listed item). SIGINT and SIGTERM cancel a running download and
// clean up. Exit status 0, 1 on failure, 2 for a usage error.
#pragma once

#include <string>

namespace qm::convert {

bool IsInstallCommand(const std::string& word);

// REQUIRES: IsInstallCommand(argv[1]).
int RunInstallCommand(int argc, char** argv);

}  // namespace qm::convert
