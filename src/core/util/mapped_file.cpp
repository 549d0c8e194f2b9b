#include "core/util/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/util/coding.h"
#include "core/util/ansi.h"

namespace qm {

struct MappedFile::LazyState {
  ~LazyState() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  Identity identity;
  std::mutex fill_mu;                            // one block read at a time
  std::unique_ptr<std::atomic<bool>[]> filled;  // per block: read and protected
};

MappedFile::MappedFile() = default;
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
    lazy_ = std::move(other.lazy_);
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

namespace {

// OpenRegularFile, with the file's status in *st.
int OpenChecked(const std::string& path, uint64_t max_size, struct stat* st, std::string* error) {
  // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a
  // writer forever. It changes nothing for a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *error = std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, st) != 0) {
    *error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st->st_mode)) {
    *error = NotRegularFileReason(st->st_mode);
    ::close(fd);
    errno = 0;
    return -1;
  }
  const auto size = static_cast<uint64_t>(st->st_size);
  if (size > max_size) {
    *error = "File too large (" + std::to_string(size) + " bytes; at most " + std::to_string(max_size) + ")";
    ::close(fd);
    errno = 0;
    return -1;
  }
  return fd;
}

}  // namespace

int OpenRegularFile(const std::string& path, uint64_t max_size, uint64_t* size, std::string* error) {
  struct stat st;
  const int fd = OpenChecked(path, max_size, &st, error);
  if (fd >= 0) *size = static_cast<uint64_t>(st.st_size);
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

void* MappedFile::Reserve(uint64_t size, bool populate) {
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : MAP_NORESERVE);
  // A page of a lazy image never filled reads as zeros (the module's checks
  // then find it damaged) and costs no memory.
  void* m = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
  return m == MAP_FAILED ? nullptr : m;
}

bool MappedFile::Open(const std::string& path, uint64_t max_size) { return Start(path, max_size, false, {}); }

bool MappedFile::OpenLazy(const std::string& path, uint64_t max_size, std::span<char> head) {
  return Start(path, max_size, true, head);
}

bool MappedFile::Start(const std::string& path, uint64_t max_size, bool lazy, std::span<char> head) {
  Close();
  path_ = path;
  error_.clear();
  struct stat st;
  const int fd = OpenChecked(path, max_size, &st, &error_);
  if (fd < 0) return false;
  const auto size = static_cast<uint64_t>(st.st_size);
  auto fail = [&](int err) {
    error_ = std::strerror(err);
    ::close(fd);
    Close();
    return false;
  };
  if (!head.empty()) {
    std::fill(head.begin(), head.end(), '\0');
    const uint64_t want = std::min<uint64_t>(size, head.size());
    // The status above was taken before this read: a file changed from now
    // on differs from it, and the first block read refuses it.
    if (want > 0 && ReadFully(fd, head.data(), want) < 0) return fail(errno);
  }
  if (size == 0) {
    ::close(fd);
    static const char kEmpty[1] = {0};
    data_ = kEmpty;
  } else if (lazy) {
    RaiseDescriptorLimit();
    auto state = std::make_unique<LazyState>();
    state->fd = fd;
    state->identity = IdentityOf(&st);
    state->filled = std::make_unique<std::atomic<bool>[]>((size + kBlockSize - 1) / kBlockSize);
    lazy_ = std::move(state);
  } else {
    map_ = Reserve(size, true);
    if (map_ == nullptr) return fail(errno);
    map_size_ = size;
    data_ = static_cast<const char*>(map_);
    const int64_t n = ReadFully(fd, static_cast<char*>(map_), size);
    if (n < 0) return fail(errno);
    ::close(fd);
    // A file cut short while it was read keeps what was there; the module's
    // own checks then find it damaged.
    ::mprotect(map_, size, PROT_READ);
    size_ = static_cast<uint64_t>(n);
    open_ = true;
    return true;
  }
  size_ = size;
  open_ = true;
  return true;
}

void MappedFile::RaiseDescriptorLimit() {
  // Each lazily read file keeps its descriptor; a library of hundreds of
  // modules needs more than the usual soft limit of 1024. The hard limit is
  // the system's to set.
  static std::once_flag once;
  std::call_once(once, [] {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
      limit.rlim_cur = limit.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
  });
}

MappedFile::Identity MappedFile::IdentityOf(const void* stat_buf) {
  const auto* st = static_cast<const struct stat*>(stat_buf);
  return {static_cast<uint64_t>(st->st_dev), static_cast<uint64_t>(st->st_ino), static_cast<uint64_t>(st->st_size),
          static_cast<int64_t>(st->st_mtim.tv_sec), static_cast<int64_t>(st->st_mtim.tv_nsec)};
}


void MappedFile::Fill(uint64_t offset, uint64_t length) const {
  if (!lazy_ || length == 0) return;
  LazyState& lazy = *lazy_;
  const uint64_t first = offset / kBlockSize, last = (offset + length - 1) / kBlockSize;
  for (uint64_t b = first; b <= last; ++b) {
    if (lazy.filled[b].load(std::memory_order_acquire)) continue;
    std::lock_guard<std::mutex> lock(lazy.fill_mu);
    if (lazy.filled[b].load(std::memory_order_relaxed)) continue;
    if (map_ == nullptr) {
      void* m = Reserve(size_, false);
      if (m == nullptr) {
        throw FileRangeError("Not enough memory to read " + PathForMessage(path_) + " (" + std::strerror(errno) + ")");
      }
      map_ = m;
      map_size_ = size_;
      data_ = static_cast<const char*>(m);
    }
    // The run of blocks not read yet from b on, read with one call.
    uint64_t end_block = b + 1;
    while (end_block <= last && !lazy.filled[end_block].load(std::memory_order_relaxed)) ++end_block;
    const uint64_t start = b * kBlockSize, n = std::min(end_block * kBlockSize, size_) - start;
    std::string why;
    char* dest = static_cast<char*>(map_) + start;
    uint64_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(lazy.fd, dest + done, n - done, static_cast<off_t>(start + done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      done += static_cast<uint64_t>(r);
    }
    // Checked after the read: a file written before or during it has another
    // size or modification time by now.
    struct stat after;
    if (::fstat(lazy.fd, &after) != 0) {
      why = std::strerror(errno);
    } else if (done != n || !(IdentityOf(&after) == lazy.identity)) {
      why = "its size or time differs";
    }
    if (!why.empty()) std::memset(dest, 0, n);
    if (!why.empty()) {
      throw FileRangeError("File changed since it was opened: " + PathForMessage(path_) + " (" + why + ")");
    }
    for (; b < end_block; ++b) lazy.filled[b].store(true, std::memory_order_release);
    --b;
  }
}

bool MappedFile::TakeImage(MappedFile& from, std::span<const std::string_view> pieces) {
  if (!lazy_ || map_ != nullptr || !from.lazy_ || from.map_ == nullptr || from.size_ == 0) return false;
  const uint64_t blocks = (from.size_ + kBlockSize - 1) / kBlockSize;
  for (uint64_t b = 0; b < blocks; ++b) {
    if (!from.lazy_->filled[b].load(std::memory_order_acquire)) return false;
  }
  uint64_t total = 0;
  for (std::string_view p : pieces) total += p.size();
  if (total != size_) return false;

  char* base = static_cast<char*>(from.map_);
  const uint64_t old_size = from.map_size_;
  struct Move {
    uint64_t from, to, size;
  };
  std::vector<Move> moves;
  uint64_t at = 0;
  for (std::string_view p : pieces) {
    const auto address = reinterpret_cast<uintptr_t>(p.data());
    const auto start = reinterpret_cast<uintptr_t>(base);
    if (!p.empty() && address >= start && address - start < old_size) {
      // Sources out of order or overlapping (a damaged file's table may
      // point two records at the same bytes) cannot be moved in place.
      const uint64_t source = address - start;
      if (source + p.size() > old_size || (!moves.empty() && source < moves.back().from + moves.back().size)) {
        return false;
      }
      moves.push_back({source, at, p.size()});
    }
    at += p.size();
  }
  // The memory must hold the new size; growing it may move it.
  uint64_t map_size = old_size;
  if (size_ > old_size) {
    void* m = ::mremap(from.map_, old_size, size_, MREMAP_MAYMOVE);
    if (m == MAP_FAILED) return false;
    map_size = size_;
    from.map_ = m;
    from.map_size_ = map_size;
    from.data_ = static_cast<const char*>(m);
  }
  char* const image = static_cast<char*>(from.map_);
  // Pieces moving towards the end first, from the last; then those moving
  // towards the start, from the first: sources and targets both ascend, so
  // no move overwrites bytes a later move still reads.
  for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
    if (m->to > m->from) std::memmove(image + m->to, image + m->from, m->size);
  }
  for (const Move& m : moves) {
    if (m.to < m.from) std::memmove(image + m.to, image + m.from, m.size);
  }
  // The new bytes last: their places may have held sources of the moves.
  at = 0;
  for (std::string_view p : pieces) {
    const auto address = reinterpret_cast<uintptr_t>(p.data());
    const auto start = reinterpret_cast<uintptr_t>(base);
    if (!p.empty() && !(address >= start && address - start < old_size)) std::memcpy(image + at, p.data(), p.size());
    at += p.size();
  }

  map_ = from.map_;
  map_size_ = map_size;
  data_ = image;
  const uint64_t own_blocks = (size_ + kBlockSize - 1) / kBlockSize;
  for (uint64_t b = 0; b < own_blocks; ++b) lazy_->filled[b].store(true, std::memory_order_release);
  from.map_ = nullptr;
  from.map_size_ = 0;
  from.Close();
  return true;
}

const char* MappedFile::data() const {
  Fill(0, size_);
  return data_;
}

void MappedFile::Close() {
  if (map_ != nullptr) ::munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
  data_ = nullptr;
  size_ = 0;
  open_ = false;
  lazy_.reset();
}

void MappedFile::ThrowRange(uint64_t offset, uint64_t length) const {
  throw FileRangeError("File damaged: " + PathForMessage(path_) + " (a read of " + std::to_string(length) +
                       " bytes at offset " + std::to_string(offset) +
                       " lies outside the file of " + std::to_string(size_) + " bytes)");
}

std::string_view MappedFile::Slice(uint64_t offset, uint64_t length) const {
  if (!open_ || !Contains(offset, length)) ThrowRange(offset, length);
  // An empty range reads nothing: a lazy image may not be reserved yet.
  if (length == 0) return std::string_view();
  Fill(offset, length);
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
  // Block by block, so that a lazily read file reads no further than the
  // string's end.
  for (uint64_t from = offset; from < size_;) {
    const uint64_t to = std::min(size_, (from / kBlockSize + 1) * kBlockSize);
    Fill(from, to - from);
    const void* end = std::memchr(data_ + from, 0, to - from);
    if (end != nullptr) {
      out->assign(data_ + offset, static_cast<const char*>(end) - (data_ + offset));
      return true;
    }
    from = to;
  }
  return false;
}

}  // namespace qm
