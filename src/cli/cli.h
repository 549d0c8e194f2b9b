// quillmere-cli: read, search and look things up in the modules of a
// Quillmere program folder from a terminal.
//
// RunCli takes the arguments after the program name and writes UTF-8 to
// out and err. Returns the exit status: 0 on success, 2 for every error
// (unknown module or command, unrecognized reference, a program folder that
// start-up refuses).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qm {

// env_home: the value of QUILLMERE_HOME or null; exe_folder: the folder of
// the executable, used when neither --home nor the variable names a folder.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const char* env_home,
           const std::string& exe_folder);

// The --help text.
std::string CliUsage();

}  // namespace qm
