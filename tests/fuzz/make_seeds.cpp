// fuzz_seeds OUTDIR: writes the seed corpus of every fuzz target, made with
// the module writers, as OUTDIR/<target>/seed-<n>, and prints how many.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_support.h"

// Each target gets a folder under OUTDIR named after it, so the seed layout matches the
// target-named corpus folders read elsewhere.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
    // Exit status 2 means wrong usage, 1 means a write failed, and 0 means success.
    return 2;
  }
  try {
    for (const qm::fuzz::FuzzTarget& t : qm::fuzz::AllTargets()) {
      const std::filesystem::path dir = std::filesystem::path(argv[1]) / t.name;
      std::filesystem::create_directories(dir);
      const auto seeds = qm::fuzz::SeedInputs(t.name);
      for (size_t i = 0; i < seeds.size(); ++i) {
        // With trunc, a seed left from an earlier run is replaced. The stream is checked after the
        // write, so a failed open or a short write becomes the error caught below.
        std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
        out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
        if (!out) throw std::runtime_error("cannot write " + (dir / ("seed-" + std::to_string(i))).string());
      }
      std::printf("%-18s %zu seeds\n", t.name, seeds.size());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
