// quillmere-convert: builds Quillmere module files from the SWORD modules
// installed on the system.
//
//   quillmere-convert [--sword DIR] OUTDIR [JOB...]
//
// OUTDIR receives the program-folder layout: Bibles/, Books/,
// Commentaries/, User/, "stgdat.qm4", "pmap.dat", "devotion.dys". JOB
// names select parts (default: all of them); several processes may build
// different parts into the same folder at once.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "convert/library_jobs.h"

int main(int argc, char** argv) {
  std::string sword_dir, out_dir;
  std::vector<std::string> jobs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--sword" && i + 1 < argc) {
      sword_dir = argv[++i];
    } else if (a == "-h" || a == "--help") {
      std::printf("usage: quillmere-convert [--sword DIR] OUTDIR [JOB...]\njobs:");
      for (const auto& j : qm::convert::JobNames()) std::printf(" %s", j.c_str());
      std::printf("\n");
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
