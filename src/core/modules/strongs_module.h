// TQMStrongsDataModule: the program-wide Strong's data file "stgdat.qm4",
// which gives per Strong's number the word in Hebrew or Greek script, a
// Latin-script transliteration and a second Latin-script form.
//
// File layout (little-endian):
//   0       8674 x 12  Hebrew table, entry n - 1 for Hebrew number n
//   104088  5624 x 12  Greek table, entry n - 1 for Greek number n
//   171576  9          magic: length byte 8 followed by "QMSTGDTA"
//   171585  ...        string data, zero-terminated 8-bit strings
// A table entry is three uint32 file offsets: word, transliteration, second
// form. Strings may be shared between entries.
//
// The file is memory-mapped read-only for the object's whole life and never
// written. Every offset read from the file is checked: an offset outside the
// file, or a string with no terminating zero before the end of the file,
// reads as an empty string. Numbers outside 1..8674 (Hebrew) and 1..5624
// (Greek) read as empty strings too.
#pragma once

#include <cstdint>
#include <string>

#include "core/modules/module_error.h"
#include "core/util/mapped_file.h"

namespace qm {

class TQMStrongsDataModule {
 public:
  static constexpr int kHebrewCount = 8674;
  static constexpr int kGreekCount = 5624;
  static constexpr uint64_t kEntrySize = 12;
  static constexpr uint64_t kHebrewTable = 0;
  static constexpr uint64_t kGreekTable = kHebrewTable + kHebrewCount * kEntrySize;  // 104088
  static constexpr uint64_t kMagicOffset = kGreekTable + kGreekCount * kEntrySize;   // 171576
  static constexpr uint64_t kHeaderSize = kMagicOffset + 9;                          // 171585
  static constexpr char kMagic[] = "\x08QMSTGDTA";  // length byte included

  // Opens, maps and validates the file. Throws ESCreateError with
  //   " File open failed on " + file name + "\n" + system message,
  //   " Create map failed on " + ... (the path is not a regular file),
  //   " File mapping failed on " + ... (the file cannot be mapped), or
  //   "File header invalid: " + the magic found, cut to 29 characters in all
  //   (a file shorter than the header fails this check).
  explicit TQMStrongsDataModule(const std::string& file_name);
  TQMStrongsDataModule(const TQMStrongsDataModule&) = delete;
  TQMStrongsDataModule& operator=(const TQMStrongsDataModule&) = delete;

  const std::string& FileName() const { return file_name_; }

  std::string GetHebrewWord(int n) const { return Lookup(kHebrewTable, kHebrewCount, n, 0); }
  std::string GetHebrewTranslit(int n) const { return Lookup(kHebrewTable, kHebrewCount, n, 4); }
  std::string GetHebrewForm2(int n) const { return Lookup(kHebrewTable, kHebrewCount, n, 8); }
  std::string GetGreekWord(int n) const { return Lookup(kGreekTable, kGreekCount, n, 0); }
  std::string GetGreekTranslit(int n) const { return Lookup(kGreekTable, kGreekCount, n, 4); }
  std::string GetGreekForm2(int n) const { return Lookup(kGreekTable, kGreekCount, n, 8); }

 private:
  std::string Lookup(uint64_t table, int count, int n, uint64_t field) const;

  std::string file_name_;
  MappedFile file_;
};

}  // namespace qm
