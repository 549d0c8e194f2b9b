// A read-only in-memory image of a file whose every read is checked against
// the file size.
//
// Module readers never dereference the image directly: they ask for a Slice
// (offset, length) and get either a view that lies wholly inside the file or a
// FileRangeError. A damaged file therefore produces an error the module turns
// into its own message, never a read outside the image.
//
// Open copies the whole file into private read-only memory instead of mapping
// the file itself: a file rewritten or truncated in place while the program
// runs (a copy over a module) then leaves the open object with the content it
// had, where a mapping of the file would kill the process with SIGBUS on the
// first page the truncation removed. The file is reopened to see new content.
//
// OpenLazy reads nothing but an optional head (a module's fixed header, into
// the caller's buffer) and reserves the image on the first read: each read
// first copies the blocks (kBlockSize bytes) it touches from the file into
// private memory, so a module costs memory and time only for the parts the
// program uses, and a library of hundreds of modules opens at the cost of
// one small read each. The object keeps the
// file's descriptor (the first OpenLazy raises the process's soft limit on
// open files to its hard limit), so a file replaced by rename or removed
// still reads as opened, and permissions changed later do not matter. A
// block is kept only when the file is still as opened (same size and
// modification time, checked after the read); a file rewritten
// in place makes the read throw FileRangeError "File changed since it was
// opened: <path> (<reason>)", never read half old and half new, and blocks
// already read keep the content they had.
//
// Only regular files are opened, without blocking: a named pipe, device or
// socket named like a module is refused with a reason, never waited on.
//
// The view stays valid until Close() or destruction. Not copyable; movable.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qm {

// Thrown when a read would leave the file. what() names the file.
class FileRangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MappedFile {
 public:
  MappedFile();
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  // The largest file Open takes: module offsets are 32-bit, and a larger
  // file is not a module whatever its name.
  static constexpr uint64_t kMaxSize = uint64_t{1} << 32;

  // Reads the whole file into the image. Returns false (and leaves the object
  // closed) when the file cannot be opened or read, is not a regular file or
  // is larger than max_size; error() then holds the reason (the system's
  // message, "Not a regular file (a named pipe)", "File too large (...)").
  // An empty file gives an empty view.
  bool Open(const std::string& path, uint64_t max_size = kMaxSize);
  // The same checks as Open, but the content is read block by block on first
  // use (see above). Thread-safe: any number of threads may read at once.
  // head, when not empty, receives the file's first head.size() bytes, read
  // at open (zeros past the end of a shorter file); a later change of the
  // file is found by the first block read, as for any block.
  bool OpenLazy(const std::string& path, uint64_t max_size = kMaxSize, std::span<char> head = {});
  void Close();

  // After a writer replaced the file that `from` holds by a new one, written
  // as pieces (in order) of which some are views into from's image, and this
  // object opened the new file with OpenLazy: moves those pieces within
  // from's memory to where the new file holds them, copies the other pieces
  // in, and makes that memory this object's whole image, so that the new
  // file is not read again. from is left closed. Returns false, changing
  // nothing, when from was not opened lazily or not wholly read, this object
  // read a block already, the pieces do not add up to this file's size, or
  // the views into from's image do not lie in it in ascending order without
  // overlap (they could not be moved in place).
  // REQUIRES: the pieces are the new file's content.
  bool TakeImage(MappedFile& from, std::span<const std::string_view> pieces);

  // One page: the unit a lazily opened file is read in.
  static constexpr uint64_t kBlockSize = 4096;

  bool is_open() const { return open_; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  uint64_t size() const { return size_; }
  // The whole image; after OpenLazy this reads every block not read yet
  // (throws FileRangeError when the file changed).
  const char* data() const;

  // True when [offset, offset + length) lies inside the file.
  bool Contains(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  // The bytes [offset, offset + length). Throws FileRangeError otherwise,
  // or when a lazily opened file changed before the bytes were read.
  std::string_view Slice(uint64_t offset, uint64_t length) const;

  // Slice(offset, length).data(): the start of a range that is then read
  // directly (record tables, occurrence runs).
  const char* Load(uint64_t offset, uint64_t length) const { return Slice(offset, length).data(); }

  // Checked little-endian reads.
  uint8_t U8(uint64_t offset) const;
  uint16_t U16(uint64_t offset) const;
  uint32_t U32(uint64_t offset) const;

  // Copies the zero-terminated string starting at offset into *out. Returns
  // false (and an empty *out) when the offset is outside the file or no zero
  // byte follows before the end of the file.
  bool CString(uint64_t offset, std::string* out) const;

 private:
  // Open and OpenLazy: the checks, then the whole file read (lazy false) or
  // only head.
  bool Start(const std::string& path, uint64_t max_size, bool lazy, std::span<char> head);
  [[noreturn]] void ThrowRange(uint64_t offset, uint64_t length) const;
  // Reads the blocks of [offset, offset + length) not read yet, reserving
  // the image on the first read.
  void Fill(uint64_t offset, uint64_t length) const;
  // Private memory for an image of size bytes; null (errno set) on failure.
  static void* Reserve(uint64_t size, bool populate);
  static void RaiseDescriptorLimit();

  // What identifies the file opened by OpenLazy.
  struct Identity {
    uint64_t dev = 0, ino = 0, size = 0;
    int64_t mtime_sec = 0, mtime_nsec = 0;
    bool operator==(const Identity&) const = default;
  };
  static Identity IdentityOf(const void* stat_buf);
  struct LazyState;  // block flags and the lock that fills them

  std::string path_;
  std::string error_;
  // The image. A lazily opened file reserves it on its first read (Fill,
  // under the lock; a reader sees it after finding its blocks read).
  mutable const char* data_ = nullptr;
  uint64_t size_ = 0;
  mutable void* map_ = nullptr;  // the private memory (munmap); null for an empty file
  mutable uint64_t map_size_ = 0;
  bool open_ = false;
  std::unique_ptr<LazyState> lazy_;  // null when the whole file was read at open
};

// Why a file of this st_mode (not a regular file) cannot be read: the
// system's message for a directory, else "Not a regular file (a named
// pipe)", "(a character device)", "(a block device)" or "(a socket)".
std::string NotRegularFileReason(unsigned mode);

// Opens path read-only for reading its content: without blocking (a named
// pipe never waits for a writer), and only when it is a regular file of at
// most max_size bytes. Returns the descriptor (its size in *size) or -1 with
// the reason in *error: the system's message, "Not a regular file (a named
// pipe)" and the like, or "File too large (N bytes; at most M)"; errno then
// holds the system's error number, 0 for the last two.
int OpenRegularFile(const std::string& path, uint64_t max_size, uint64_t* size, std::string* error);

// Reads the whole of a regular file of at most max_size bytes (see
// OpenRegularFile) into *data. Returns false with the reason in *error;
// *errno_out (when not null) then holds the system's error number, or 0
// when the file exists but is not usable (not regular, too large).
bool ReadRegularFile(const std::string& path, uint64_t max_size, std::string* data, std::string* error,
                     int* errno_out = nullptr);

}  // namespace qm
