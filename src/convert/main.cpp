// quillmere-convert: builds Quillmere module files from the SWORD modules
// installed on the system.
//
//   quillmere-convert [--sword DIR] OUTDIR [JOB...]
//
// OUTDIR receives the program-folder layout: Bibles/, Books/,
// Commentaries/, User/, "stgdat.qm4", "pmap.dat", "devotion.dys". JOB
// names select parts (default: all of them); several processes may build
// different parts into the same folder at once.
//
//   quillmere-convert sources|refresh|available|install|update|remove ...
//
// installs modules from remote SWORD repositories (install_command.h).
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "convert/install_command.h"
#include "convert/library_jobs.h"

int main(int argc, char** argv) {
  if (argc > 1 && qm::convert::IsInstallCommand(argv[1])) return qm::convert::RunInstallCommand(argc, argv);
  std::string sword_dir, out_dir;
  std::vector<std::string> jobs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--sword" && i + 1 < argc) {
      sword_dir = argv[++i];
    } else if (a == "-h" || a == "--help") {
      std::printf("usage: quillmere-convert [--sword DIR] OUTDIR [JOB...]\njobs:");
      for (const auto& j : qm::convert::JobNames()) std::printf(" %s", j.c_str());
      std::printf("\n       quillmere-convert sources [--update] | add-source NAME URL | remove-source NAME\n"
                  "       quillmere-convert refresh [SOURCE...] | available [SOURCE] [--filter TEXT]"
                  " [--kind KIND] [--language LANG]\n"
                  "       quillmere-convert install SOURCE MODULE... | update [MODULE...] | installed |"
                  " remove MODULE...\n"
                  "       (with --home DIR, --yes to allow downloading without asking, --machine)\n");
      return 0;
    } else if (out_dir.empty()) {
      out_dir = a;
    } else {
      jobs.push_back(a);
    }
  }
  if (out_dir.empty()) {
    std::fprintf(stderr, "usage: quillmere-convert [--sword DIR] OUTDIR [JOB...]\n");
    return 2;
  }
  try {
    return qm::convert::RunJobs(sword_dir, out_dir, jobs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmere-convert: %s\n", e.what());
    return 1;
  }
}
