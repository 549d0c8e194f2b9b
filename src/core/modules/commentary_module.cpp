/*
 * Opens a commentary file and reads it lazily. Load maps the file, validates a copy of the header
 * and checks that the verse table and the list length field lie in the file, then returns a State
 * that Adopt moves into the object. Because Load can throw before Adopt runs, the constructor and
 * a later reload leave the object as it was when opening fails. Comment lookups go from position
 * to TableValue, StoredRecord, StoredComment and GetComment, and each step checks offsets against
 * the mapping before slicing. The commented-verse list sits in a shared VerseList that the first
 * CommentedVerses fills, unless AdoptListLines hands it the lines of the previous list.
 */
#include "core/modules/commentary_module.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/modules/book_module.h"
#include "core/util/ansi.h"
#include "core/util/coding.h"
#include "core/util/zlib_codec.h"

namespace qm {

struct TQMCommentaryModule::VerseList {
  uint64_t offset = 0;  // of the length field
  // Stays 0 until the stream has been checked or adopted; StoredList reads 4 + size bytes.
  uint32_t size = 0;    // of the stream, once checked
  std::once_flag once;
  std::vector<std::string> lines;
};

TQMCommentaryModule::TQMCommentaryModule(const std::string& file_name) : file_name_(file_name) {
  Adopt(Load(file_name));
}

TQMCommentaryModule::~TQMCommentaryModule() = default;

TQMCommentaryModule::State TQMCommentaryModule::Load(const std::string& path) {
  State s;
  auto damaged = [&](const std::string& why) {
    throw ECreateError("File damaged: " + PathForMessage(path) + " (" + why + ")");
  };
  if (!s.file.OpenLazy(path, MappedFile::kMaxSize, s.header)) {
    throw ECreateError("File mapping failed on " + PathForMessage(path) + " (" + s.file.error() + ")");
  }

  // A file shorter than its header has no magic to find.
  if (s.file.size() < kHeaderSize) s.header.fill('\0');
  // A file shorter than the header has a zero-filled copy, so it always fails this comparison.
  const char* magic = s.header.data() + kMagicField;
  if (std::memcmp(magic, kMagic, kMagicWidth) != 0) {
    throw ECreateError("File header invalid: " + DecodeShortString(magic, kMagicWidth));
  }
  // The read-only flag lives in the header copy; a set byte in the file
  // keeps it set.
  if (!ModulePathEditable(path)) s.header[kReadOnlyField] = 1;

  // The fields are read as signed 32-bit, so a value with the top bit set shows up as negative and
  // is rejected instead of being used as a huge offset.
  const auto count = static_cast<int32_t>(DecodeFixed32(s.header.data() + kVerseCountField));
  const auto table = static_cast<int32_t>(DecodeFixed32(s.header.data() + kVerseTableField));
  if (count < 0) damaged("negative verse count");
  // The 64-bit product cannot overflow because count is at most 2^31-1. With count 31102 and table
  // 105, bytes 105 through 124512 must exist.
  if (table < 0 || !s.file.Contains(static_cast<uint64_t>(table), uint64_t{4} * static_cast<uint64_t>(count))) {
    damaged("verse table outside the file");
  }
  s.verse_count = count;
  s.verse_table = static_cast<uint64_t>(table);
  // The comment offsets are checked one by one as they are read (StoredComment).

  const auto list = static_cast<int32_t>(DecodeFixed32(s.header.data() + kListOffsetField));
  // Only the 4-byte length field is checked here.
  if (list < 0 || !s.file.Contains(static_cast<uint64_t>(list), 4)) damaged("verse list outside the file");
  // Its length and stream are read and checked on first use.
  s.list = std::make_shared<VerseList>();
  s.list->offset = static_cast<uint64_t>(list);
  return s;
}

void TQMCommentaryModule::Adopt(State&& s) {
  file_ = std::move(s.file);
  header_ = s.header;
  list_ = std::move(s.list);
  verse_count_ = s.verse_count;
  verse_table_ = s.verse_table;
}

std::string TQMCommentaryModule::GetTitle() const {
  return DecodeShortString(header_.data() + kTitleField, kTitleWidth);
}

std::string TQMCommentaryModule::GetAbbreviation() const {
  return DecodeShortString(header_.data() + kAbbrevField, kAbbrevWidth);
}

std::string TQMCommentaryModule::GetIdentifier() const {
  return DecodeShortString(header_.data() + kIdentifierField, kIdentifierWidth);
}

// Positions outside the table give -1, the same as a stored "no comment", and any negative stored
// value also counts as absent.
int32_t TQMCommentaryModule::TableValue(int position) const {
  if (position < 0 || position >= verse_count_) return -1;
  return static_cast<int32_t>(DecodeFixed32(file_.Load(verse_table_ + 4 * static_cast<uint64_t>(position), 4)));
}

bool TQMCommentaryModule::HasComment(int position) const { return TableValue(position) >= 0; }

void TQMCommentaryModule::ReadAhead(int first, int end) const {
  // Clamps the range to 0..verse_count_, so out-of-range arguments are trimmed rather than
  // rejected.
  ReadRecordsAhead(file_, verse_table_, std::max(first, 0), std::min(end, verse_count_));
}

std::string_view TQMCommentaryModule::StoredRecord(int position) const {
  const int32_t offset = TableValue(position);
  if (offset < 0) return {};
  const auto at = static_cast<uint64_t>(offset);
  // With offset 500 and length 12, the record is the 14 bytes 500..513. The first check guards the
  // length field and the second guards the body.
  if (!file_.Contains(at, 2)) {
    throw EDamagedRecord("File damaged: " + PathForMessage(file_name_) + " (comment of verse " +
                         std::to_string(position + 1) + " outside the file)");
  }
  const uint16_t n = file_.U16(at);
  if (!file_.Contains(at + 2, n)) {
    throw EDamagedRecord("File damaged: " + PathForMessage(file_name_) + " (comment of verse " +
                         std::to_string(position + 1) + " runs past the end of the file)");
  }
  return file_.Slice(at, 2 + uint64_t{n});
}

std::string_view TQMCommentaryModule::StoredComment(int position) const {
  const std::string_view record = StoredRecord(position);
  // Drops the length field. A stored length of 0 gives an empty view, the same as a verse without
  // a comment.
  return record.empty() ? record : record.substr(2);
}

std::string TQMCommentaryModule::GetComment(int position) const {
  if (!HasComment(position)) return "No " + GetAbbreviation() + " text on this verse.";
  try {
    return Inflate(StoredComment(position));
  } catch (const ZlibError& e) {
    throw EDamagedRecord("File damaged: " + PathForMessage(file_name_) + " (" + GetAbbreviation() +
                         " comment of verse " + std::to_string(position + 1) + ": its text does not decompress: " + e.what() + ")");
  }
}

const std::vector<std::string>& TQMCommentaryModule::CommentedVerses() const {
  VerseList& list = *list_;
  // When the lambda throws, std::call_once leaves the flag unset, so a later call tries again. A
  // length of 0 leaves an empty list with size 0.
  std::call_once(list.once, [&] {
    const uint32_t n = file_.U32(list.offset);
    if (n == 0) return;
    if (!file_.Contains(list.offset + 4, n)) {
      throw ECreateError("File damaged: " + PathForMessage(file_name_) + " (verse list outside the file)");
    }
    try {
      list.lines = TextToLines(Inflate(file_.Slice(list.offset + 4, n)));
    } catch (const ZlibError& e) {
      throw ECreateError("File damaged: " + PathForMessage(file_name_) + " (verse list: " + e.what() + ")");
    }
    list.size = n;
  });
  return list.lines;
}

void TQMCommentaryModule::AdoptListLines(VerseList& old, std::string_view block) {
  // Lines are taken over only when the new file holds exactly these bytes at the list offset. If
  // the list was already inflated, call_once skips the lambda.
  if (block.size() < 4 || !file_.Contains(list_->offset, block.size()) ||
      file_.Slice(list_->offset, block.size()) != block) {
    return;
  }
  VerseList& list = *list_;
  std::call_once(list.once, [&] {
    list.size = static_cast<uint32_t>(block.size() - 4);
    list.lines = std::move(old.lines);
  });
}

std::string_view TQMCommentaryModule::StoredList() const {
  // Sets list_->size, or throws for a damaged list, before the slice is taken.
  CommentedVerses();  // checks the block
  return file_.Slice(list_->offset, 4 + list_->size);
}

int TQMCommentaryModule::IndexOfCommentedVerse(std::string_view reference) const {
  const std::vector<std::string>& commented = CommentedVerses();
  // Linear scan that returns the first case-insensitive match.
  for (size_t i = 0; i < commented.size(); ++i) {
    if (AnsiSameText(commented[i], reference)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace qm
