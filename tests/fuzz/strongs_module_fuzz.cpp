// Strong's data reader: open, then the six look-ups at the edges of both
// tables and spread over them.
#include <cstdint>
#include <string>

#include "core/modules/strongs_module.h"
#include "fuzz/fuzz_support.h"

namespace qm::fuzz {

int FuzzStrongsModule(const uint8_t* data, size_t size) {
  const std::string path = WriteScratchFile("stgdat.qm4", {reinterpret_cast<const char*>(data), size});
  try {
    TQMStrongsDataModule m(path);
    volatile size_t sink = 0;
    // Every look-up may scan to the end of the file for its terminating
    // zero, so a spread of numbers rather than all of them keeps each run
    // short; the edges are where out-of-range reads would be.
    auto look = [&](int n) {
      sink = sink + m.GetHebrewWord(n).size() + m.GetHebrewTranslit(n).size() + m.GetHebrewForm2(n).size() +
             m.GetGreekWord(n).size() + m.GetGreekTranslit(n).size() + m.GetGreekForm2(n).size();
    };
    for (int n : {-1, 0, 1, 2, 5623, 5624, 5625, 8673, 8674, 8675}) look(n);
    for (int n = 3; n < TQMStrongsDataModule::kHebrewCount; n += 251) look(n);
  } catch (const ESCreateError&) {
  }
  return 0;
}

}  // namespace qm::fuzz
