// Base-205 numbers: digits are the characters with codes 48..252 (digit value
// = code - 48), most significant first; 0 is the single character "0". Used
// inside Bible verse text (word references, Strong's numbers), in compact
// verse-range texts and in stored book and commentary text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

std::string IntToBase205(uint32_t n);

// Reads every character of s (at most the first 255) as a digit. Characters
// outside 48..252 are not rejected; arithmetic wraps in 32 bits, so damaged
// input yields some number, never undefined behaviour.
uint32_t Base205ToInt(std::string_view s);

// A number of exactly `width` digits, zero-padded ("0" digits) on the left.
// REQUIRES: n < 205^width.
std::string IntToBase205Fixed(uint32_t n, int width);

}  // namespace qm
