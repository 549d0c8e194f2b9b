// zlib streams (RFC 1950) as the module formats store them: texts and lists
// are deflated at level 9 and inflated in one call.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qm {

// Raised when a stream does not inflate; what() is zlib's own message.
class ZlibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Inflates one complete zlib stream. The output buffer starts at the input
// size rounded up to a multiple of 256 and grows by that amount while inflate
// needs room; the result is trimmed to the inflated length. Throws ZlibError
// on a corrupt or truncated stream.
std::string Inflate(std::string_view compressed);

// Inflates like Inflate into *out, reusing its storage: for scans that
// inflate many records one after another. On ZlibError *out holds no
// meaningful text.
void InflateInto(std::string_view compressed, std::string* out);

// Deflates at level 9 into one zlib stream.
std::string Deflate(std::string_view data);

}  // namespace qm
