// The libFuzzer entry of one target; QM_FUZZ_ENTRY names the target's
// function (set per program by CMakeLists.txt).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qm::fuzz::QM_FUZZ_ENTRY(data, size);
}
