#include "core/util/zlib_codec.h"

#include <zlib.h>

#include <climits>

namespace qm {

std::string Inflate(std::string_view compressed) {
  if (compressed.size() > UINT_MAX) throw ZlibError("input too large");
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
    rc = inflate(&zs, Z_NO_FLUSH);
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
