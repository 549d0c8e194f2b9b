// A read-only memory-mapped file whose every read is checked against the file
// size.
//
// Module readers never dereference the mapping directly: they ask for a Slice
// (offset, length) and get either a view that lies wholly inside the file or a
// FileRangeError. A damaged file therefore produces an error the module turns
// into its own message, never a read outside the mapping.
//
// The view stays valid until Close() or destruction. Not copyable; movable.
#pragma once

#include <cstdint>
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
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  // Maps the whole file read-only. Returns false (and leaves the object
  // closed) when the file cannot be opened or mapped; error() then holds the
  // system's message. An empty file maps to an empty view.
  bool Open(const std::string& path);
  void Close();

  bool is_open() const { return open_; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  uint64_t size() const { return size_; }
  const char* data() const { return data_; }

  // True when [offset, offset + length) lies inside the file.
  bool Contains(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  // The bytes [offset, offset + length). Throws FileRangeError otherwise.
  std::string_view Slice(uint64_t offset, uint64_t length) const;

  // Checked little-endian reads.
  uint8_t U8(uint64_t offset) const;
  uint16_t U16(uint64_t offset) const;
  uint32_t U32(uint64_t offset) const;

  // Copies the zero-terminated string starting at offset into *out. Returns
  // false (and an empty *out) when the offset is outside the file or no zero
  // byte follows before the end of the file.
  bool CString(uint64_t offset, std::string* out) const;

 private:
  [[noreturn]] void ThrowRange(uint64_t offset, uint64_t length) const;

  std::string path_;
  std::string error_;
  const char* data_ = nullptr;
  uint64_t size_ = 0;
  void* map_ = nullptr;  // what munmap needs; null for an empty file
  bool open_ = false;
};

}  // namespace qm
