/*
 * Splits the owned text into per-line offsets and lengths.
 */
#include "core/util/line_table.h"

namespace qm {

LineTable LineTable::Split(std::string text, size_t expected_lines) {
  LineTable t;
  t.text_ = std::move(text);
  t.starts_.reserve(expected_lines);
  t.lengths_.reserve(expected_lines);
  const std::string& s = t.text_;
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t nl = s.find('\n', pos);
    const size_t end = nl == std::string::npos ? s.size() : nl;
    size_t len = end - pos;
    // A CR before the LF is dropped: "a\r\nb\n" gives lines starting at 0 and 3, each one byte
    // long. The final LF ends the loop without adding an empty line.
    if (len > 0 && s[pos + len - 1] == '\r') --len;
    t.starts_.push_back(static_cast<uint32_t>(pos));
    t.lengths_.push_back(static_cast<uint32_t>(len));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return t;
}

}  // namespace qm
