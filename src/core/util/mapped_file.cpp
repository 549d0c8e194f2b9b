#include "core/util/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/util/coding.h"

namespace qm {

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    map_ = std::exchange(other.map_, nullptr);
    map_size_ = std::exchange(other.map_size_, 0);
    open_ = std::exchange(other.open_, false);
  }
  return *this;
}

std::string NotRegularFileReason(unsigned mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "Not a regular file (a named pipe)";
  if (S_ISCHR(mode)) return "Not a regular file (a character device)";
  if (S_ISBLK(mode)) return "Not a regular file (a block device)";
  if (S_ISSOCK(mode)) return "Not a regular file (a socket)";
  return "Not a regular file";
}

namespace {

// Reads size bytes from the start of fd into dest. Returns the bytes read:
// fewer when the file was cut short meanwhile. -1 with errno on failure.
int64_t ReadFully(int fd, char* dest, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    const uint64_t want = std::min<uint64_t>(size - done, uint64_t{1} << 30);
    const ssize_t n = ::pread(fd, dest + done, want, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
  }
  return static_cast<int64_t>(done);
}

}  // namespace

int OpenRegularFile(const std::string& path, uint64_t max_size, uint64_t* size, std::string* error) {
  // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a
  // writer forever. It changes nothing for a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *error = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = NotRegularFileReason(st.st_mode);
    ::close(fd);
    errno = 0;
    return -1;
  }
  *size = static_cast<uint64_t>(st.st_size);
  if (*size > max_size) {
    *error = "File too large (" + std::to_string(*size) + " bytes; at most " + std::to_string(max_size) + ")";
    ::close(fd);
    errno = 0;
    return -1;
  }
  return fd;
}

bool ReadRegularFile(const std::string& path, uint64_t max_size, std::string* data, std::string* error,
                     int* errno_out) {
  data->clear();
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, max_size, &size, error);
  if (fd < 0) {
    if (errno_out != nullptr) *errno_out = errno;
    return false;
  }
  data->resize(size);
  const int64_t n = ReadFully(fd, data->data(), size);
  const int err = errno;
  ::close(fd);
  if (n < 0) {
    *error = std::strerror(err);
    if (errno_out != nullptr) *errno_out = err;
    data->clear();
    return false;
  }
  data->resize(static_cast<size_t>(n));
  return true;
}

bool MappedFile::Open(const std::string& path, uint64_t max_size) {
  Close();
  path_ = path;
  error_.clear();
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, max_size, &size, &error_);
  if (fd < 0) return false;
  if (size > 0) {
    void* m = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (m == MAP_FAILED) {
      error_ = std::strerror(errno);
      ::close(fd);
      return false;
    }
    const int64_t n = ReadFully(fd, static_cast<char*>(m), size);
    const int err = errno;
    ::close(fd);
    if (n < 0) {
      error_ = std::strerror(err);
      ::munmap(m, size);
      return false;
    }
    // A file cut short while it was read keeps what was there; the module's
    // own checks then find it damaged.
    ::mprotect(m, size, PROT_READ);
    map_ = m;
    map_size_ = size;
    size_ = static_cast<uint64_t>(n);
    data_ = static_cast<const char*>(m);
  } else {
    ::close(fd);
    static const char kEmpty[1] = {0};
    data_ = kEmpty;
    size_ = 0;
  }
  open_ = true;
  return true;
}

void MappedFile::Close() {
  if (map_ != nullptr) ::munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
  data_ = nullptr;
  size_ = 0;
  open_ = false;
}

void MappedFile::ThrowRange(uint64_t offset, uint64_t length) const {
  throw FileRangeError("File damaged: " + path_ + " (a read of " + std::to_string(length) +
                       " bytes at offset " + std::to_string(offset) +
                       " lies outside the file of " + std::to_string(size_) + " bytes)");
}

std::string_view MappedFile::Slice(uint64_t offset, uint64_t length) const {
  if (!open_ || !Contains(offset, length)) ThrowRange(offset, length);
  return std::string_view(data_ + offset, length);
}

uint8_t MappedFile::U8(uint64_t offset) const {
  return static_cast<uint8_t>(Slice(offset, 1)[0]);
}

uint16_t MappedFile::U16(uint64_t offset) const { return DecodeFixed16(Slice(offset, 2).data()); }

uint32_t MappedFile::U32(uint64_t offset) const { return DecodeFixed32(Slice(offset, 4).data()); }

bool MappedFile::CString(uint64_t offset, std::string* out) const {
  out->clear();
  if (!open_ || offset >= size_) return false;
  const char* start = data_ + offset;
  const void* end = std::memchr(start, 0, size_ - offset);
  if (end == nullptr) return false;
  out->assign(start, static_cast<const char*>(end) - start);
  return true;
}

}  // namespace qm
