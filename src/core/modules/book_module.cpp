/*
 * Reads a dictionary module from a lazily mapped file, with free helpers for line splitting,
 * editability and read-ahead. Load checks the magic and that the entry table, title-list length
 * field and verse-links table lie inside the file, building a local State that Adopt moves into
 * the object. The title list is decompressed on first use under a once flag. Entry records (16-bit
 * length plus zlib stream) are found through the entry table and checked on each read. The links
 * table maps verse slots to runs of entry numbers, which IndexedVerses inverts.
 */
#include "core/modules/book_module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/util/ansi.h"
#include "core/util/coding.h"
#include "core/util/zlib_codec.h"

namespace qm {

namespace {

// Read as signed, so a count or offset with the top bit set comes out negative and fails Load's
// checks.
int32_t HeaderI32(const std::array<char, TQMDictionaryModule::kHeaderSize>& h, size_t field) {
  return static_cast<int32_t>(DecodeFixed32(h.data() + field));
}

}  // namespace

// CR, LF and CR LF each end one line; a trailing break adds no empty line, and empty text gives
// none. "a\r\nb\n" gives {"a", "b"}; "a\n\nb" gives {"a", "", "b"}.
std::vector<std::string> TextToLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

// True only if the path contains "user" in any case, the file exists, its mode has some write bit
// and access() grants this process write permission. Only the path's bytes are lowercased, since
// the pattern already is.
bool ModulePathEditable(const std::string& path) {
  static constexpr std::string_view kUser = "user";  // in any letter case
  if (std::search(path.begin(), path.end(), kUser.begin(), kUser.end(),
                  [](char a, char b) { return AnsiLowerChar(a) == b; }) == path.end()) {
    return false;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(path.c_str(), W_OK) == 0;
}

// Reads the offsets of entries [first, end) and spans from the lowest to the highest non-negative
// one. If none is valid, low stays above high and nothing more is read.
void ReadRecordsAhead(const MappedFile& file, uint64_t table, int first, int end) {
  constexpr uint64_t kMaxSpan = uint64_t{1} << 20;
  if (first >= end) return;
  try {
    const auto n = static_cast<size_t>(end - first);
    const char* offsets = file.Load(table + uint64_t{4} * static_cast<uint64_t>(first), uint64_t{4} * n);
    uint64_t low = UINT64_MAX, high = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t v = DecodeFixed32(offsets + 4 * i);
      if (static_cast<int32_t>(v) < 0) continue;
      low = std::min<uint64_t>(low, v);
      high = std::max<uint64_t>(high, v);
    }
    // Up to the length field of the last record; its body mostly shares
    // the blocks read.
    if (low > high || high - low > kMaxSpan || !file.Contains(low, high + 2 - low)) return;
    // The span reaches the last record's length field and is requested only for its read; spans
    // over 1 MiB or outside the file are skipped.
    file.Slice(low, high + 2 - low);
  } catch (const std::exception&) {
    // The records' own reads report it.
  }
}

struct TQMDictionaryModule::TitleList {
  uint64_t offset = 0;  // of the length field
  std::string error_prefix;
  std::once_flag once;
  std::vector<std::string> lines;
};

TQMDictionaryModule::TQMDictionaryModule(const std::string& file_name) : file_name_(file_name) {
  Adopt(Load(file_name, ""));
}

TQMDictionaryModule::~TQMDictionaryModule() = default;

// A throw leaves no object half set, since fields change only in Adopt. Each section is checked
// here only for its place in the file; its contents are checked when first read.
TQMDictionaryModule::State TQMDictionaryModule::Load(const std::string& path, const std::string& prefix) {
  State s;
  auto damaged = [&](const std::string& why) {
    throw ECreateError(prefix + "File damaged: " + PathForMessage(path) + " (" + why + ")");
  };
  if (!s.file.OpenLazy(path, MappedFile::kMaxSize, s.header)) {
    throw ECreateError(prefix + "File mapping failed on " + PathForMessage(path) + " (" + s.file.error() + ")");
  }

  // A file shorter than its header has no magic to find.
  if (s.file.size() < kHeaderSize) s.header.fill('\0');
  // A file shorter than its header had its header buffer cleared, so no partly read bytes are
  // compared.
  const char* magic = s.header.data() + kMagicField;
  if (std::memcmp(magic, kMagic, kMagicWidth) != 0) {
    throw ECreateError(prefix + "File header invalid: " + DecodeShortString(magic, kMagicWidth));
  }

  s.read_only = s.header[kReadOnlyField] != 0 || !ModulePathEditable(path);

  const int32_t count = HeaderI32(s.header, kEntryCountField);
  if (count < 0) damaged("negative entry count");
  s.entry_count = count;
  // Created even for zero entries, so titles_ can always be dereferenced.
  s.titles = std::make_shared<TitleList>();
  s.titles->error_prefix = prefix;
  if (count > 0) {
    const int32_t table = HeaderI32(s.header, kEntryTableField);
    if (table < 0 || !s.file.Contains(static_cast<uint64_t>(table), uint64_t{4} * count)) {
      damaged("entry table outside the file");
    }
    s.entry_table = static_cast<uint64_t>(table);

    const int32_t titles = HeaderI32(s.header, kTitlesOffsetField);
    if (titles < 0 || !s.file.Contains(static_cast<uint64_t>(titles), 4)) damaged("title list outside the file");
    // Its length and stream are read and checked on first use.
    s.titles->offset = static_cast<uint64_t>(titles);
  }

  s.links_present = s.header[kLinksPresentField] != 0;
  if (s.links_present) {
    const int32_t table = HeaderI32(s.header, kLinksTableField);
    if (table < 0 || !s.file.Contains(static_cast<uint64_t>(table), uint64_t{kLinkRecordSize} * kLinkSlots)) {
      damaged("verse-links table outside the file");
    }
    s.links_table = static_cast<uint64_t>(table);
    // The records are checked one by one as they are read (LinkRun).
  }
  return s;
}

void TQMDictionaryModule::Adopt(State&& s) {
  file_ = std::move(s.file);
  header_ = s.header;
  titles_ = std::move(s.titles);
  entry_count_ = s.entry_count;
  entry_table_ = s.entry_table;
  links_present_ = s.links_present;
  links_table_ = s.links_table;
  read_only_ = s.read_only;
}

std::string TQMDictionaryModule::GetTitle() const {
  return DecodeShortString(header_.data() + kTitleField, kTitleWidth);
}

std::string TQMDictionaryModule::GetAbbreviation() const {
  return DecodeShortString(header_.data() + kAbbrevField, kAbbrevWidth);
}

std::string TQMDictionaryModule::GetIdentifier() const {
  return DecodeShortString(header_.data() + kIdentifierField, kIdentifierWidth);
}

// If the lambda throws, std::call_once lets the next call run it again, so every later use rereads
// the list and throws the same error. With zero entries nothing is read.
const std::vector<std::string>& TQMDictionaryModule::Titles() const {
  TitleList& list = *titles_;
  std::call_once(list.once, [&] {
    if (entry_count_ == 0) return;
    const uint32_t n = file_.U32(list.offset);
    if (n > INT32_MAX || !file_.Contains(list.offset + 4, n)) {
      throw ECreateError(list.error_prefix + "File damaged: " + PathForMessage(file_name_) +
                         " (title list outside the file)");
    }
    std::string text;
    try {
      text = Inflate(file_.Slice(list.offset + 4, n));
    } catch (const ZlibError& e) {
      throw ECreateError(list.error_prefix + "File damaged: " + PathForMessage(file_name_) + " (title list: " +
                         e.what() + ")");
    }
    std::vector<std::string> lines = TextToLines(text);
    // The header's entry count must equal the number of lines.
    if (lines.size() != static_cast<size_t>(entry_count_)) {
      throw ECreateError(list.error_prefix + "EntryTitle count mismatch.");
    }
    list.lines = std::move(lines);
  });
  return list.lines;
}

std::string_view TQMDictionaryModule::StoredTitles() const {
  Titles();  // checks the block
  if (entry_count_ == 0) return {};
  return file_.Slice(titles_->offset + 4, file_.U32(titles_->offset));
}

// Reuses lines parsed from another list when this file stores a byte-identical title stream,
// skipping decompression. It does nothing unless old holds a full set of lines and every check
// passes. call_once makes it a no-op once this list is parsed, and the lines are moved out of old.
void TQMDictionaryModule::AdoptTitleLines(TitleList& old, std::string_view stream) {
  if (entry_count_ == 0 || old.lines.size() != static_cast<size_t>(entry_count_)) return;
  const uint64_t at = titles_->offset;
  if (!file_.Contains(at, 4) || file_.U32(at) != stream.size() || !file_.Contains(at + 4, stream.size()) ||
      file_.Slice(at + 4, stream.size()) != stream) {
    return;
  }
  TitleList& list = *titles_;
  std::call_once(list.once, [&] { list.lines = std::move(old.lines); });
}

int TQMDictionaryModule::IndexOfTitle(std::string_view title) const {
  const std::vector<std::string>& titles = Titles();
  for (size_t i = 0; i < titles.size(); ++i) {
    if (AnsiSameText(titles[i], title)) return static_cast<int>(i);
  }
  return -1;
}

// Returns the record with its 2-byte length field. An out-of-range entry or offset -1 gives an
// empty view. Any other negative offset, or a length or body past the file's end, raises
// EDamagedRecord.
std::string_view TQMDictionaryModule::StoredRecord(int entry) const {
  if (entry < 0 || entry >= entry_count_) return {};
  const auto offset = static_cast<int32_t>(file_.U32(entry_table_ + uint64_t{4} * static_cast<uint64_t>(entry)));
  if (offset == -1) return {};
  const auto at = static_cast<uint64_t>(offset);
  if (offset < 0 || !file_.Contains(at, 2) || !file_.Contains(at + 2, file_.U16(at))) {
    throw EDamagedRecord("File damaged: " + PathForMessage(file_name_) + " (entry " + std::to_string(entry) +
                         " lies outside the file)");
  }
  return file_.Slice(at, 2 + uint64_t{file_.U16(at)});
}

std::string_view TQMDictionaryModule::StoredBody(int entry) const {
  const std::string_view record = StoredRecord(entry);
  return record.empty() ? record : record.substr(2);
}

void TQMDictionaryModule::ReadAhead(int first, int end) const {
  ReadRecordsAhead(file_, entry_table_, std::max(first, 0), std::min(end, entry_count_));
}

// Naming the entry reads the title list, which can itself throw ECreateError.
std::string TQMDictionaryModule::GetEntryText(int entry) const {
  std::string_view body = StoredBody(entry);
  if (body.empty()) return {};
  try {
    return Inflate(body);
  } catch (const ZlibError& e) {
    throw EDamagedRecord("File damaged: " + PathForMessage(file_name_) + " (" + GetAbbreviation() + " entry \"" +
                         Titles()[entry] + "\": its text does not decompress: " + e.what() + ")");
  }
}

// A record holds a signed 32-bit offset and, at byte 4, a 16-bit count. Returns false when there
// is no table, the slot is out of range, the offset is negative, or the run of count entry numbers
// is not inside the file.
bool TQMDictionaryModule::LinkRun(int position, uint64_t* at, uint16_t* count) const {
  if (!links_present_ || position < 0 || position >= kLinkSlots) return false;
  const char* rec = file_.Load(links_table_ + kLinkRecordSize * static_cast<uint64_t>(position), kLinkRecordSize);
  const auto offset = static_cast<int32_t>(DecodeFixed32(rec));
  if (offset < 0) return false;
  *at = static_cast<uint64_t>(offset);
  *count = DecodeFixed16(rec + 4);
  return file_.Contains(*at, uint64_t{2} * *count);
}

TEntryIndex TQMDictionaryModule::GetVerseLinks(int position) const {
  TEntryIndex out;
  uint64_t at = 0;
  uint16_t count = 0;
  if (!LinkRun(position, &at, &count)) return out;
  U16ArrayView run(file_.Load(at, uint64_t{2} * count), count);
  out.reserve(run.size());
  for (uint16_t e : run) out.push_back(e);
  return out;
}

bool TQMDictionaryModule::HasVerseLinks(int position) const {
  uint64_t at = 0;
  uint16_t count = 0;
  return LinkRun(position, &at, &count);
}

// For each entry e, verses[start[e] .. start[e+1]) lists the slots linking to it, each plus one,
// in ascending order. A counting pass sizes the lists, then a second pass fills them.
TQMDictionaryModule::IndexedVerseLists TQMDictionaryModule::IndexedVerses() const {
  IndexedVerseLists lists;
  if (!links_present_) return lists;
  const char* const table = file_.Load(links_table_, kLinkRecordSize * kLinkSlots);
  // Counting pass, which checks every record, then the verses filled in by
  // entry; verse order makes each entry's list ascending.
  std::vector<uint32_t> start(static_cast<size_t>(entry_count_) + 1, 0);
  // Only -1 is skipped; another negative offset, a bad run or an entry number not below
  // entry_count_ empties the whole result.
  for (int k = 0; k < kLinkSlots; ++k) {
    const char* rec = table + kLinkRecordSize * k;
    if (static_cast<int32_t>(DecodeFixed32(rec)) == -1) continue;
    uint64_t at = 0;
    uint16_t count = 0;
    if (!LinkRun(k, &at, &count)) return {};
    for (uint16_t e : U16ArrayView(file_.Load(at, uint64_t{2} * count), count)) {
      if (e >= entry_count_) return {};
      ++start[e + 1];
    }
  }
  // Example with 3 entries, slot 0 linking entry 2 and slot 1 linking entries 0 and 2: counts
  // [0,1,0,2] become starts [0,1,1,3], and the fill gives verses [2,1,2].
  for (size_t e = 0; e < static_cast<size_t>(entry_count_); ++e) start[e + 1] += start[e];
  lists.verses.resize(start.back());
  std::vector<uint32_t> cursor(start.begin(), start.end() - 1);
  // Every record was checked in the first pass.
  for (int k = 0; k < kLinkSlots; ++k) {
    const char* rec = table + kLinkRecordSize * k;
    const auto offset = static_cast<int32_t>(DecodeFixed32(rec));
    if (offset == -1) continue;
    const uint16_t count = DecodeFixed16(rec + 4);
    for (uint16_t e : U16ArrayView(file_.Load(static_cast<uint64_t>(offset), uint64_t{2} * count), count)) {
      lists.verses[cursor[e]++] = static_cast<uint16_t>(k + 1);
    }
  }
  lists.start = std::move(start);
  return lists;
}

}  // namespace qm
