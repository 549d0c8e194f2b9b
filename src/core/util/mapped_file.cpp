#include "core/util/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
    open_ = std::exchange(other.open_, false);
  }
  return *this;
}

bool MappedFile::Open(const std::string& path) {
  Close();
  path_ = path;
  error_.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? "Is a directory" : std::strerror(errno);
    ::close(fd);
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  if (size_ > 0) {
    void* m = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (m == MAP_FAILED) {
      error_ = std::strerror(errno);
      ::close(fd);
      size_ = 0;
      return false;
    }
    map_ = m;
    data_ = static_cast<const char*>(m);
  } else {
    static const char kEmpty[1] = {0};
    data_ = kEmpty;
  }
  ::close(fd);  // the mapping keeps the file's pages alive
  open_ = true;
  return true;
}

void MappedFile::Close() {
  if (map_ != nullptr) ::munmap(map_, size_);
  map_ = nullptr;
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
