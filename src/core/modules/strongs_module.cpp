#include "core/modules/strongs_module.h"
#include "core/util/ansi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qm {
namespace {

[[noreturn]] void Fail(const char* what, const std::string& file_name, const std::string& why) {
  throw ESCreateError(what + PathForMessage(file_name) + "\n" + why);
}

}  // namespace

TQMStrongsDataModule::TQMStrongsDataModule(const std::string& file_name) : file_name_(file_name) {
  // Open first on our own so that "cannot open" and "cannot map" are told
  // apart; the image itself is read by MappedFile below. Opening read-only
  // shares the file with every other reader, and without blocking, so that a
  // named pipe in its place is refused rather than waited on.
  int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) Fail(" File open failed on ", file_name, std::strerror(errno));
  struct stat st;
  const int stat_rc = ::fstat(fd, &st);
  const int stat_errno = errno;
  ::close(fd);
  if (stat_rc != 0) Fail(" Create map failed on ", file_name, std::strerror(stat_errno));
  if (!S_ISREG(st.st_mode)) {
    Fail(" Create map failed on ", file_name, NotRegularFileReason(st.st_mode));
  }
  if (!file_.Open(file_name)) Fail(" File mapping failed on ", file_name, file_.error());

  // The magic is a length byte and up to 8 characters. Bytes a short file
  // lacks count as zero, so such a file fails here with whatever it has.
  char magic[9] = {0};
  for (uint64_t i = 0; i < sizeof(magic); ++i) {
    if (file_.Contains(kMagicOffset + i, 1)) magic[i] = file_.data()[kMagicOffset + i];
  }
  if (std::memcmp(magic, kMagic, sizeof(magic)) != 0) {
    // The found string as far as its length byte and the field reach; a zero
    // byte (a short file) ends it.
    size_t len = static_cast<unsigned char>(magic[0]);
    if (len > 8) len = 8;
    len = strnlen(magic + 1, len);
    std::string message = "File header invalid: " + std::string(magic + 1, len);
    message.resize(std::min<size_t>(message.size(), 29));
    file_.Close();
    throw ESCreateError(message);
  }
}

std::string TQMStrongsDataModule::Lookup(uint64_t table, int count, int n, uint64_t field) const {
  std::string out;
  if (n < 1 || n > count) return out;
  // The tables lie inside the header, which the constructor found complete.
  const uint32_t offset = file_.U32(table + static_cast<uint64_t>(n - 1) * kEntrySize + field);
  file_.CString(offset, &out);
  return out;
}

}  // namespace qm
