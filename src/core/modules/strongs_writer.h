// StrongsDataWriter: builds a complete "stgdat.qm4" (layout in
// strongs_module.h) from per-number triples. Used by the module converter
// and by tests.
//
// Every number starts with three empty strings. Identical strings are stored
// once and shared by all entries that use them. A string is cut at its first
// zero byte (the file stores zero-terminated strings).
#pragma once

#include <string>
#include <vector>

namespace qm {

struct StrongsEntry {
  std::string word;      // in Hebrew or Greek script (8-bit font encoding)
  std::string translit;  // Latin-script transliteration
  std::string form2;     // second Latin-script form
};

class StrongsDataWriter {
 public:
  StrongsDataWriter();

  // Throw std::out_of_range unless 1 <= n <= 8674 (Hebrew) / 5624 (Greek).
  void SetHebrew(int n, StrongsEntry entry);
  void SetGreek(int n, StrongsEntry entry);

  // The complete file.
  std::string Build() const;

  // Build() written to path through path + ".tmp", renamed into place.
  // Throws EWriteError with the system's message on failure.
  void WriteFile(const std::string& path) const;

 private:
  std::vector<StrongsEntry> hebrew_, greek_;
};

}  // namespace qm
