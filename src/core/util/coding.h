// Little-endian fixed-width integers, as every module file stores them.
//
// Decode* read from a pointer the caller has already checked (see
// MappedFile::Slice); Put* append to a std::string being built by a writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace qm {

inline uint16_t DecodeFixed16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t DecodeFixed32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

inline void EncodeFixed16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xff);
  p[1] = static_cast<char>(v >> 8);
}

inline void EncodeFixed32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

inline void PutFixed16(std::string* dst, uint16_t v) {
  char buf[2];
  EncodeFixed16(buf, v);
  dst->append(buf, 2);
}

inline void PutFixed32(std::string* dst, uint32_t v) {
  char buf[4];
  EncodeFixed32(buf, v);
  dst->append(buf, 4);
}

// A length-prefixed string field of `width` bytes: one length byte, then the
// characters, then zero padding. REQUIRES: width >= 1. Longer text is cut to
// width - 1 characters.
inline void PutShortString(std::string* dst, const std::string& s, size_t width) {
  size_t n = s.size() < width - 1 ? s.size() : width - 1;
  if (n > 255) n = 255;
  dst->push_back(static_cast<char>(n));
  dst->append(s, 0, n);
  dst->append(width - 1 - n, '\0');
}

// Reads a length-prefixed string from a field of `width` bytes at p. The
// length byte is trusted only as far as the field reaches.
inline std::string DecodeShortString(const char* p, size_t width) {
  size_t n = static_cast<unsigned char>(p[0]);
  if (n > width - 1) n = width - 1;
  return std::string(p + 1, n);
}

// A read-only view of n little-endian uint16 values at p (any alignment).
// The caller has checked that the 2 * n bytes lie inside the file.
class U16ArrayView {
 public:
  U16ArrayView() = default;
  U16ArrayView(const char* p, size_t n) : p_(p), n_(n) {}
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  uint16_t operator[](size_t i) const { return DecodeFixed16(p_ + 2 * i); }

  class iterator {
   public:
    iterator(const char* p) : p_(p) {}
    uint16_t operator*() const { return DecodeFixed16(p_); }
    iterator& operator++() { p_ += 2; return *this; }
    bool operator!=(const iterator& o) const { return p_ != o.p_; }
   private:
    const char* p_;
  };
  iterator begin() const { return iterator(p_); }
  iterator end() const { return iterator(p_ + 2 * n_); }

 private:
  const char* p_ = nullptr;
  size_t n_ = 0;
};

}  // namespace qm
