/*
 * Linear string helpers: replacement of every match with or without ASCII case folding, erasing a
 * set of bytes, trimming blanks, upper-case hex output, and reading numbers written as decimal or
 * "$" plus hex. The replace functions build a new string and swap it in, and they leave the input
 * untouched when nothing matches.
 */
#include "core/render/text_ops.h"

namespace qm {

size_t ReplaceAll(std::string* s, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without moving forward, so it replaces nothing.
  if (from.empty()) return 0;
  size_t pos = s->find(from);
  if (pos == std::string::npos) return 0;
  std::string out;
  // Extra room for about 16 replacements when the replacement is longer than the pattern. More
  // matches than that just let the string grow.
  out.reserve(s->size() + (to.size() > from.size() ? 16 * (to.size() - from.size()) : 0));
  size_t start = 0, count = 0;
  while (pos != std::string::npos) {
    out.append(*s, start, pos - start);
    out.append(to);
    start = pos + from.size();
    ++count;
    // Searching resumes after the whole match, so matches never overlap: replacing "aa" in "aaa"
    // gives one replacement.
    pos = s->find(from, start);
  }
  out.append(*s, start, std::string::npos);
  s->swap(out);
  return count;
}

namespace {

// Only A to Z fold, so letters of Windows-1252 above 0x7F must match in their exact case.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

size_t FindIgnoreCase(const std::string& s, std::string_view what, size_t from) {
  // Requires a non-empty what. Both callers return early on an empty pattern before they get here.
  if (what.size() > s.size()) return std::string::npos;
  const char first = AsciiLower(what[0]);
  for (size_t i = from; i + what.size() <= s.size(); ++i) {
    if (AsciiLower(s[i]) != first) continue;
    size_t k = 1;
    while (k < what.size() && AsciiLower(s[i + k]) == AsciiLower(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::string::npos;
}

}  // namespace

size_t ReplaceAllIgnoreCase(std::string* s, std::string_view from, std::string_view to) {
  if (from.empty()) return 0;
  size_t pos = FindIgnoreCase(*s, from, 0);
  if (pos == std::string::npos) return 0;
  std::string out;
  out.reserve(s->size());
  size_t start = 0, count = 0;
  while (pos != std::string::npos) {
    out.append(*s, start, pos - start);
    out.append(to);
    start = pos + from.size();
    ++count;
    pos = FindIgnoreCase(*s, from, start);
  }
  out.append(*s, start, std::string::npos);
  s->swap(out);
  return count;
}

void EraseChars(std::string* s, std::string_view chars) {
  // A table of the bytes to erase: one look-up per byte of a long text
  // instead of a search of chars.
  bool erase[256] = {};
  for (char c : chars) erase[static_cast<unsigned char>(c)] = true;
  size_t w = 0;
  for (char c : *s) {
    // w never passes the read position, so the string is compacted in place. resize then drops the
    // leftover tail.
    if (!erase[static_cast<unsigned char>(c)]) (*s)[w++] = c;
  }
  s->resize(w);
}

void TrimRight(std::string* s) {
  size_t n = s->size();
  while (n > 0 && IsBlank((*s)[n - 1])) --n;
  s->resize(n);
}

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string HexText(uint32_t n) {
  // Eight hex digits hold any uint32_t, and one more byte is spare. For example, 255 gives "ff",
  // which the loop turns into "FF".
  char buf[9];
  auto r = std::to_chars(buf, buf + sizeof buf, n, 16);
  std::string s(buf, r.ptr);
  for (char& c : s) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
  }
  return s;
}

bool ParseLinkInt(std::string_view s, int32_t* value) {
  if (s.empty()) return false;
  int64_t v = 0;
  if (s[0] == '$') {
    s.remove_prefix(1);
    // More than 8 digits cannot fit 32 bits, so such input is refused before parsing.
    if (s.empty() || s.size() > 8) return false;
    uint32_t u = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), u, 16);
    // The whole field must be digits, so "$1G" and "$" followed by a sign are rejected.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    *value = static_cast<int32_t>(u);  // "$FFFFFFFF" reads as -1, like a 32-bit hex literal
    return true;
  }
  std::string_view digits = s;
  if (digits[0] == '+') {  // from_chars takes no plus sign
    digits.remove_prefix(1);
    // from_chars would accept the minus in "+-5", so a sign after the plus is refused here.
    if (digits.empty() || digits[0] == '-') return false;
  }
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
  // Parsing into int64_t first lets a decimal value such as 3000000000 be refused instead of
  // wrapping around.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

}  // namespace qm
