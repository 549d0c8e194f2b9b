// quillmere-cli entry: see cli.h.
#include <cstdlib>
#include <iostream>

#include "cli/cli.h"
#include "core/shell/program_folder.h"

int main(int argc, char** argv) {
  // Skips the program name; getenv gives null when the variable is unset, and argc may be zero.
  std::vector<std::string> args(argv + 1, argv + argc);
  return qm::RunCli(args, std::cout, std::cerr, std::getenv(qm::kHomeEnvVar),
                    qm::ExecutableFolder(argc > 0 ? argv[0] : nullptr));
}
