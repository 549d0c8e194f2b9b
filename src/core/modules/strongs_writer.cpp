/*
 * Builds the Strong's data file in memory and writes it to disk. StrongsDataWriter holds one entry
 * per Hebrew and Greek number. Build zero-fills the header and stamps the magic, then PutTable
 * fills each table's 12-byte entries. While it does, a StringPool appends every distinct string
 * after the header and returns its offset. The pool is shared by both tables, so a Greek entry may
 * point at a string first added for a Hebrew one.
 */
#include "core/modules/strongs_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "core/modules/strongs_module.h"
#include "core/modules/module_error.h"
#include "core/util/coding.h"
#include "core/util/ansi.h"

namespace qm {
namespace {

using Module = TQMStrongsDataModule;

// Appends zero-terminated strings after the header, each distinct string once.
class StringPool {
 public:
  explicit StringPool(std::string* file) : file_(file) {}

  // Looks the cut text up first, so a repeated string is never stored twice; a new one goes at the
  // current end, so the very first string lands at offset 171585, the header size.
  uint32_t Offset(const std::string& s) {
    const std::string text = s.substr(0, s.find('\0'));
    auto it = offsets_.find(text);
    if (it != offsets_.end()) return it->second;
    // Checked before appending, so the file never grows past what a 32-bit offset can address; the
    // terminator counts too.
    if (file_->size() + text.size() + 1 > UINT32_MAX) {
      throw EModuleError("Strong's data too large for 32-bit offsets");
    }
    const uint32_t offset = static_cast<uint32_t>(file_->size());
    file_->append(text);
    file_->push_back('\0');
    offsets_.emplace(text, offset);
    return offset;
  }

 private:
  std::string* file_;
  std::unordered_map<std::string, uint32_t> offsets_;
};

void PutTable(std::string* file, uint64_t table, const std::vector<StrongsEntry>& entries,
              StringPool* pool) {
  for (size_t i = 0; i < entries.size(); ++i) {
    // Offsets first: Offset() grows the file and may move its buffer.
    const uint32_t word = pool->Offset(entries[i].word);
    const uint32_t translit = pool->Offset(entries[i].translit);
    const uint32_t form2 = pool->Offset(entries[i].form2);
    // Entry i starts 12 * i bytes into its table: Greek number 3 (i = 2) lies at 104088 + 24 =
    // 104112.
    char* entry = file->data() + table + i * Module::kEntrySize;
    EncodeFixed32(entry, word);
    EncodeFixed32(entry + 4, translit);
    EncodeFixed32(entry + 8, form2);
  }
}

}  // namespace

StrongsDataWriter::StrongsDataWriter() : hebrew_(Module::kHebrewCount), greek_(Module::kGreekCount) {}

void StrongsDataWriter::SetHebrew(int n, StrongsEntry entry) {
  if (n < 1 || n > Module::kHebrewCount) {
    throw std::out_of_range("Hebrew Strong's number out of range: " + std::to_string(n));
  }
  hebrew_[n - 1] = std::move(entry);
}

void StrongsDataWriter::SetGreek(int n, StrongsEntry entry) {
  if (n < 1 || n > Module::kGreekCount) {
    throw std::out_of_range("Greek Strong's number out of range: " + std::to_string(n));
  }
  greek_[n - 1] = std::move(entry);
}

std::string StrongsDataWriter::Build() const {
  std::string file(Module::kHeaderSize, '\0');
  std::memcpy(file.data() + Module::kMagicOffset, Module::kMagic, 9);
  StringPool pool(&file);
  // Hebrew goes first, so its strings take the lower offsets and Greek entries reuse any that
  // match.
  PutTable(&file, Module::kHebrewTable, hebrew_, &pool);
  PutTable(&file, Module::kGreekTable, greek_, &pool);
  return file;
}

void StrongsDataWriter::WriteFile(const std::string& path) const {
  const std::string bytes = Build();
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw EWriteError("Cannot create " + PathForMessage(tmp) + ": " + std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close so that a failed flush is caught as well; the partial temporary file is
    // removed.
    if (!out) {
      const int err = errno;
      std::remove(tmp.c_str());
      throw EWriteError("Cannot write " + PathForMessage(tmp) + ": " + std::strerror(err));
    }
  }
  // The target path is touched only here, so any earlier failure leaves an existing file as it
  // was.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    std::remove(tmp.c_str());
    throw EWriteError("Cannot rename " + PathForMessage(tmp) + " to " + PathForMessage(path) + ": " +
                      std::strerror(err));
  }
}

}  // namespace qm
