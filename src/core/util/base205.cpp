/*
 * Converts between integers and base-205 digit strings, each digit stored as its value plus 48.
 */
#include "core/util/base205.h"

#include <algorithm>

namespace qm {

std::string IntToBase205(uint32_t n) {
  std::string s;
  do {
    // Digits come out least significant first, hence the reverse. The do-while makes 0 give "0",
    // and 205 gives "10".
    s.push_back(static_cast<char>(n % 205 + 48));
    n /= 205;
  } while (n != 0);
  std::reverse(s.begin(), s.end());
  return s;
}

uint32_t Base205ToInt(std::string_view s) {
  uint32_t v = 0;
  const size_t n = std::min<size_t>(s.size(), 255);
  for (size_t i = 0; i < n; ++i) {
    v = v * 205u + static_cast<uint32_t>(static_cast<unsigned char>(s[i])) - 48u;
  }
  return v;
}

std::string IntToBase205Fixed(uint32_t n, int width) {
  std::string s = IntToBase205(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

}  // namespace qm
