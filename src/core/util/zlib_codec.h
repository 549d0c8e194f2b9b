// zlib streams (RFC 1950) as the module formats store them: texts and lists
// are deflated at level 9 and inflated in one call.
#pragma once

#include <bitset>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct libdeflate_decompressor;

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

// Inflates complete zlib streams one after another into one buffer that it
// keeps: for scans that inflate many records (the texts of a book or a
// commentary). It decompresses the whole stream in one call with
// libdeflate, several times faster than zlib on records of a few hundred
// bytes; a stream libdeflate rejects is inflated again by zlib, so the text
// and the ZlibError message are exactly Inflate's. Not thread-safe: one
// object per scanning thread.
class RecordInflater {
 public:
  RecordInflater();
  ~RecordInflater();
  RecordInflater(const RecordInflater&) = delete;
  RecordInflater& operator=(const RecordInflater&) = delete;

  // The inflated stream, valid until the next call or destruction. Throws
  // ZlibError like Inflate on a corrupt or truncated stream.
  std::string_view Inflate(std::string_view compressed);

 private:
  libdeflate_decompressor* decompressor_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  std::string fallback_;  // zlib's result for a stream libdeflate rejects
};

// The byte values the text of a zlib stream can hold, read from the header
// of its block without inflating it. Every byte of a deflated text is coded
// as a literal or copied from earlier text, so a text holds only bytes its
// blocks can code as literals; a stream of one final block with its own
// Huffman codes (what level 9 makes of a text of up to some kilobytes)
// names them in the block's header. Returns false when the stream is
// anything else (stored or fixed-code blocks, more than one block, a preset
// dictionary) or the header does not parse. When true, *bytes holds every
// byte of the text the stream inflates to, if it inflates.
// Only the codes of the bytes below `limit` are read (the header lists them
// in byte order); the bytes from limit on are all named, so a caller that
// asks only about lower bytes spares reading the rest.
// REQUIRES: 0 <= limit <= 256.
bool PossibleBytes(std::string_view compressed, std::bitset<256>* bytes, int limit = 256);

// Deflates at level 9 into one zlib stream.
std::string Deflate(std::string_view data);

}  // namespace qm
