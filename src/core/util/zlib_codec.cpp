#include "core/util/zlib_codec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

#include "core/util/coding.h"

namespace qm {

std::string Inflate(std::string_view compressed) {
  if (compressed.size() > UINT_MAX) throw ZlibError("input too large");
  // The buffer starts at the input size rounded up to 256 bytes and grows by
  // that much while inflate needs room. With Z_FINISH a stream that fits the
  // first buffer inflates in one call, without zlib's sliding window.
  const size_t step = (compressed.size() + 255) / 256 * 256 + (compressed.empty() ? 256 : 0);
  std::string out(step, '\0');

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw ZlibError("inflateInit failed");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());
  size_t produced = 0;
  int rc = Z_OK;
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    zs.avail_out = static_cast<uInt>(out.size() - produced);
    rc = inflate(&zs, Z_FINISH);
    produced = out.size() - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) rc = Z_OK;  // just out of room
    if (rc != Z_OK) break;
    if (zs.avail_out == 0) {
      out.resize(out.size() + step);
    } else if (zs.avail_in == 0) {
      rc = Z_DATA_ERROR;  // input ended inside the stream
      break;
    }
  }
  std::string msg = zs.msg != nullptr ? zs.msg : "";
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    if (msg.empty()) msg = rc == Z_DATA_ERROR || rc == Z_BUF_ERROR ? "incomplete or truncated stream"
                                                                   : zError(rc);
    throw ZlibError(msg);
  }
  out.resize(produced);
  return out;
}

RecordInflater::RecordInflater() : decompressor_(libdeflate_alloc_decompressor()) {
  if (decompressor_ == nullptr) throw std::bad_alloc();
}

RecordInflater::~RecordInflater() { libdeflate_free_decompressor(decompressor_); }

std::string_view RecordInflater::Inflate(std::string_view compressed) {
  // Deflate expands at most 1032 times; a buffer beyond that size that is
  // still too small means the stream is not what it claims, and zlib gives
  // the verdict.
  const size_t most = compressed.size() * 1032 + 1024;
  size_t wanted = std::max(capacity_, 4 * compressed.size() + 256);
  for (;;) {
    if (wanted > capacity_) {
      buffer_ = std::make_unique_for_overwrite<char[]>(wanted);
      capacity_ = wanted;
    }
    size_t produced = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress(decompressor_, compressed.data(), compressed.size(),
                                                            buffer_.get(), capacity_, &produced);
    if (rc == LIBDEFLATE_SUCCESS) return std::string_view(buffer_.get(), produced);
    if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || capacity_ >= most) break;
    wanted = std::min(2 * capacity_, most);
  }
  fallback_ = qm::Inflate(compressed);
  return fallback_;
}

namespace {

// Reads a deflate stream's bits, least significant first, through a 64-bit
// buffer; every read past the end sets failed.
class BitReader {
 public:
  explicit BitReader(std::string_view data) : data_(data) {}
  bool failed() const { return failed_; }

  // The next count (at most 32) bits without taking them; past the end of
  // the data they read as zeros.
  unsigned Peek(int count) {
    if (available_ < count) Refill();
    return static_cast<unsigned>(buffer_ & ((uint64_t{1} << count) - 1));
  }
  void Skip(int count) {
    if (count > available_) {
      failed_ = true;
      available_ = 0;
      buffer_ = 0;
      return;
    }
    buffer_ >>= count;
    available_ -= count;
  }
  unsigned Bits(int count) {
    const unsigned value = Peek(count);
    Skip(count);
    return failed_ ? 0 : value;
  }

 private:
  // Tops the buffer up to at least 56 bits while the data lasts: eight
  // bytes at once away from its end.
  void Refill() {
    if (data_.size() - next_ >= 8) {
      const char* p = data_.data() + next_;
      buffer_ |= (uint64_t{DecodeFixed32(p)} | uint64_t{DecodeFixed32(p + 4)} << 32) << available_;
      next_ += static_cast<size_t>(63 - available_) / 8;
      available_ |= 56;
      return;
    }
    while (available_ <= 56 && next_ < data_.size()) {
      buffer_ |= uint64_t{static_cast<unsigned char>(data_[next_++])} << available_;
      available_ += 8;
    }
  }

  std::string_view data_;
  size_t next_ = 0;
  uint64_t buffer_ = 0;
  int available_ = 0;
  bool failed_ = false;
};

// The code-length alphabet's canonical Huffman code, decoded through a table
// indexed by the next kMaxLength bits (codes are stored from their most
// significant bit on, so the table holds them bit-reversed).
class CodeLengthCode {
 public:
  static constexpr int kSymbols = 19, kMaxLength = 7;

  // False when the lengths do not make a prefix code.
  bool Build(const uint8_t (&lengths)[kSymbols]) {
    int counts[kMaxLength + 1] = {};
    for (uint8_t len : lengths) ++counts[len];
    counts[0] = 0;
    int left = 1, next_code[kMaxLength + 1] = {};
    for (int len = 1, code = 0; len <= kMaxLength; ++len) {
      left = left * 2 - counts[len];
      if (left < 0) return false;  // over-subscribed
      code = (code + counts[len - 1]) << 1;
      next_code[len] = code;
    }
    for (int sym = 0; sym < kSymbols; ++sym) {
      const int len = lengths[sym];
      if (len == 0) continue;
      const int code = next_code[len]++;
      int reversed = 0;
      for (int i = 0; i < len; ++i) reversed |= ((code >> i) & 1) << (len - 1 - i);
      for (int fill = reversed; fill < (1 << kMaxLength); fill += 1 << len) {
        table_[fill] = static_cast<uint8_t>(sym << 3 | len);
      }
    }
    return true;
  }

  // The next symbol, or -1 when no code matches or the data ends.
  int Decode(BitReader& in) const {
    const uint8_t entry = table_[in.Peek(kMaxLength)];
    if (entry == 0) return -1;
    in.Skip(entry & 7);
    return in.failed() ? -1 : entry >> 3;
  }

 private:
  uint8_t table_[1 << kMaxLength] = {};  // symbol << 3 | length; 0: no code
};

}  // namespace

bool PossibleBytes(std::string_view compressed, std::bitset<256>* bytes, int limit) {
  // The zlib header: deflate, a valid window and check, no preset dictionary.
  if (compressed.size() < 2) return false;
  const auto cmf = static_cast<unsigned char>(compressed[0]), flg = static_cast<unsigned char>(compressed[1]);
  if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) return false;

  BitReader in(compressed.substr(2));
  const unsigned final_block = in.Bits(1), type = in.Bits(2);
  if (in.failed() || final_block != 1 || type != 2) return false;
  const int literal_codes = static_cast<int>(in.Bits(5)) + 257;
  const int distance_codes = static_cast<int>(in.Bits(5)) + 1;
  const int length_codes = static_cast<int>(in.Bits(4)) + 4;
  static constexpr int kOrder[CodeLengthCode::kSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
  uint8_t code_lengths[CodeLengthCode::kSymbols] = {};
  for (int i = 0; i < length_codes; ++i) code_lengths[kOrder[i]] = static_cast<uint8_t>(in.Bits(3));
  CodeLengthCode code;
  if (in.failed() || literal_codes > 286 || distance_codes > 30 || !code.Build(code_lengths)) return false;

  // The lengths of the literal/length codes then the distance codes, in
  // one sequence; only the literals' (the first 256) are needed.
  uint64_t words[4] = {};  // bit b of word w: byte 64 * w + b has a code
  const int lengths = literal_codes + distance_codes;
  int previous = -1;
  for (int i = 0; i < limit;) {
    const int symbol = code.Decode(in);
    int length = 0, repeat = 1;
    if (symbol < 0) {
      return false;
    } else if (symbol < 16) {
      length = symbol;
    } else if (symbol == 16) {
      if (previous < 0) return false;
      length = previous;
      repeat = 3 + static_cast<int>(in.Bits(2));
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int>(in.Bits(3));
    } else {
      repeat = 11 + static_cast<int>(in.Bits(7));
    }
    if (in.failed() || i + repeat > lengths) return false;
    if (length != 0) {
      for (int k = i; k < i + repeat && k < 256; ++k) words[k / 64] |= uint64_t{1} << (k % 64);
    }
    i += repeat;
    previous = length;
  }
  for (int w = 0; w < 4; ++w) {
    const int from = limit - 64 * w;  // the first byte of word w past the limit
    if (from < 64) words[w] |= from <= 0 ? ~uint64_t{0} : ~uint64_t{0} << from;
  }
  bytes->reset();
  for (int w = 3; w >= 0; --w) *bytes = (*bytes << 64) | std::bitset<256>(words[w]);
  return true;
}

std::string Deflate(std::string_view data) {
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  std::string out(bound, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &bound,
                     reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
  if (rc != Z_OK) throw ZlibError(zError(rc));
  out.resize(bound);
  return out;
}

}  // namespace qm
