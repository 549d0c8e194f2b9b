#include "core/util/zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace qm {

namespace {

// Inflates one complete stream into *out, which starts at first bytes and
// grows by step while inflate needs room; *out is trimmed to the inflated
// length. With Z_FINISH a stream that fits the first buffer inflates in one
// call, without zlib's sliding window.
void InflateWith(std::string_view compressed, std::string* out, size_t first, size_t step, int flush) {
  if (compressed.size() > UINT_MAX) throw ZlibError("input too large");
  out->resize(first);

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw ZlibError("inflateInit failed");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());
  size_t produced = 0;
  int rc = Z_OK;
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(out->data() + produced);
    zs.avail_out = static_cast<uInt>(out->size() - produced);
    rc = inflate(&zs, flush);
    produced = out->size() - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) rc = Z_OK;  // just out of room
    if (rc != Z_OK) break;
    if (zs.avail_out == 0) {
      out->resize(out->size() + step);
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
  out->resize(produced);
}

}  // namespace

std::string Inflate(std::string_view compressed) {
  const size_t step = (compressed.size() + 255) / 256 * 256 + (compressed.empty() ? 256 : 0);
  std::string out;
  InflateWith(compressed, &out, step, step, Z_FINISH);
  return out;
}

void InflateInto(std::string_view compressed, std::string* out) {
  const size_t step = (compressed.size() + 255) / 256 * 256 + (compressed.empty() ? 256 : 0);
  const size_t first = std::max(out->capacity(), 4 * step);
  InflateWith(compressed, out, first, std::max(first, step), Z_FINISH);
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
