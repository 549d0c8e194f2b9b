#include "core/modules/commentary_writer.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "core/modules/bible_module.h"
#include "core/modules/book_writer.h"
#include "core/util/coding.h"
#include "core/util/safe_file.h"
#include "core/util/zlib_codec.h"

namespace qm {

namespace {

using Commentary = TQMCommentaryModule;

constexpr size_t kMaxRecordLength = 65535;

void SetI32(std::string* s, size_t at, int32_t v) { EncodeFixed32(s->data() + at, static_cast<uint32_t>(v)); }

std::string NewHeader(const CommentaryModuleInfo& info) {
  std::string h;
  h.reserve(Commentary::kHeaderSize);
  PutShortString(&h, info.title, Commentary::kTitleWidth);
  PutShortString(&h, info.abbreviation, Commentary::kAbbrevWidth);
  h.append(Commentary::kIdentifierField - h.size(), '\0');  // counts and offsets, set by Build
  PutShortString(&h, info.identifier, Commentary::kIdentifierWidth);
  h.append(Commentary::kMagicField - h.size(), '\0');  // ReadOnly and reserved: 0
  h.append(Commentary::kMagic, Commentary::kMagicWidth);
  SetI32(&h, Commentary::kVerseCountField, Commentary::kVerseSlots);
  return h;
}

int SlotsOf(std::string_view header) {
  const auto n = static_cast<int32_t>(DecodeFixed32(header.data() + Commentary::kVerseCountField));
  return n < 0 ? 0 : n;
}

}  // namespace

std::string CommentaryReference(const TQMBibleModule& bible, int verse_index) {
  int book = 0, chapter = 0, verse = 0;
  bible.GetVerseRef(verse_index, book, chapter, verse);
  return bible.GetLongBookTitle(book) + " " + std::to_string(chapter) + ":" + std::to_string(verse);
}

CommentaryModuleBuilder::CommentaryModuleBuilder(const CommentaryModuleInfo& info,
                                                 const TQMBibleModule* reference_bible)
    : header_(NewHeader(info)), bible_(reference_bible), comments_(Commentary::kVerseSlots) {}

CommentaryModuleBuilder::CommentaryModuleBuilder(std::string_view header, const TQMBibleModule* reference_bible)
    : header_(header), bible_(reference_bible) {
  header_.resize(Commentary::kHeaderSize, '\0');
  comments_.resize(static_cast<size_t>(SlotsOf(header_)));
}

std::string CommentaryModuleBuilder::Reference(int position) const {
  if (bible_ == nullptr) return "verse " + std::to_string(position + 1);
  return CommentaryReference(*bible_, position + 1);
}

void CommentaryModuleBuilder::CheckPosition(int position) const {
  if (position < 0 || position >= slots()) {
    throw std::out_of_range("verse position " + std::to_string(position) + " outside the commentary");
  }
}

void CommentaryModuleBuilder::SetOwned(int position, std::string_view compressed) {
  Slot& slot = comments_[static_cast<size_t>(position)];
  slot = Slot{};
  if (compressed.empty()) return;
  slot.owned.reserve(2 + compressed.size());
  PutFixed16(&slot.owned, static_cast<uint16_t>(compressed.size()));
  slot.owned += compressed;
}

void CommentaryModuleBuilder::SetComment(int position, std::string_view text) {
  CheckPosition(position);
  const std::string packed = text.empty() ? std::string() : Deflate(text);
  if (packed.size() > kMaxRecordLength) {
    throw ETextTooLong("The comment on " + Reference(position) + " is too long to store (" +
                       std::to_string(packed.size()) + " bytes compressed; at most 65535).");
  }
  SetOwned(position, packed);
}

void CommentaryModuleBuilder::CheckStoredSize(int position, size_t size) const {
  CheckPosition(position);
  if (size > kMaxRecordLength) {
    throw ETextTooLong("The comment on " + Reference(position) + " is too long to store (" +
                       std::to_string(size) + " bytes compressed; at most 65535).");
  }
}

void CommentaryModuleBuilder::SetStoredComment(int position, std::string compressed) {
  CheckStoredSize(position, compressed.size());
  SetOwned(position, compressed);
}

void CommentaryModuleBuilder::SetBorrowedRecord(int position, std::string_view record) {
  CheckPosition(position);
  if (record.size() < 2 || DecodeFixed16(record.data()) != record.size() - 2) {
    throw EModuleError("The comment record of verse " + std::to_string(position + 1) +
                       " does not match its length field.");
  }
  // An empty comment has no record: the verse then has none.
  comments_[static_cast<size_t>(position)] =
      record.size() == 2 ? Slot{} : Slot{{}, record, true};
}

void CommentaryModuleBuilder::Lay(FilePieces* file) const {
  FilePieces& l = *file;
  const size_t n = comments_.size();
  std::string list;

  // Header and verse table, then the records.
  l.head = header_;
  const size_t table = l.head.size();
  l.head.resize(table + 4 * n);
  for (size_t j = 0; j < n; ++j) {
    const std::string_view record = comments_[j].record();
    if (record.empty()) {
      SetI32(&l.head, table + 4 * j, -1);
      continue;
    }
    if (!stored_list_) {
      if (bible_ == nullptr) throw std::logic_error("a commentary with comments needs a reference Bible");
      list += CommentaryReference(*bible_, static_cast<int>(j) + 1);
      list += "\r\n";
    }
    SetI32(&l.head, table + 4 * j, static_cast<int32_t>(std::min<size_t>(l.RecordOffset(), INT32_MAX)));
    l.AppendRecord(record);
  }

  const size_t list_at = l.RecordOffset();
  if (stored_list_) {
    l.tail = *stored_list_;
  } else if (list.empty()) {
    PutFixed32(&l.tail, 0);
  } else {
    const std::string packed = Deflate(list);
    PutFixed32(&l.tail, static_cast<uint32_t>(packed.size()));
    l.tail += packed;
  }
  const size_t size = list_at + l.tail.size();
  if (size > INT32_MAX) {
    throw EModuleError("The commentary is too large to store (" + std::to_string(size) +
                       " bytes; offsets reach at most 2 GiB).");
  }
  SetI32(&l.head, Commentary::kVerseCountField, static_cast<int32_t>(n));
  SetI32(&l.head, Commentary::kListOffsetField, static_cast<int32_t>(list_at));
  SetI32(&l.head, Commentary::kVerseTableField, static_cast<int32_t>(table));
  l.Finish();
}

std::string CommentaryModuleBuilder::Build() const {
  FilePieces l;
  Lay(&l);
  return l.Join();
}

void CommentaryModuleBuilder::WriteFile(const std::string& path) const {
  FilePieces l;
  Lay(&l);
  WriteModuleFile(l, path, path + ".tmp", "");
}

bool CreateUserCommentary(const std::string& title, const std::string& abbreviation, const std::string& folder,
                          std::string* error) {
  const CommentaryModuleBuilder b(CommentaryModuleInfo{title, abbreviation, "USER"}, nullptr);
  return CreateUserModuleFile(folder, abbreviation, ".qmc", b.Build(), error);
}

void TQMCommentaryModule::RemoveStaleWorkFiles() const {
  if (!IsReadOnly()) qm::RemoveStaleWorkFiles(file_name_ + ".new", file_name_ + ".bak");
}

bool TQMCommentaryModule::SaveComment(int position, std::string_view text, const TQMBibleModule& bible) {
  if (IsReadOnly() || position < 0 || position >= verse_count_) return false;
  CommentaryModuleBuilder b(RawHeader(), &bible);
  // Every block is read before the file is replaced, so that this object
  // keeps its full content whatever happens to the file.
  file_.data();
  size_t comments = 0;
  for (int j = 0; j < verse_count_; ++j) {
    if (j == position) {
      b.SetComment(j, text);
      comments += text.empty() ? 0 : 1;
    } else if (HasComment(j)) {
      // The record (length field, then the comment) is written from this
      // object's memory, where it stays until the file is replaced. A
      // record of an empty comment is dropped: the verse then has none.
      const std::string_view record = StoredRecord(j);
      b.SetBorrowedRecord(j, record);
      comments += record.size() > 2 ? 1 : 0;
    }
  }
  // The same set of commented verses: the stored list is still right, and
  // deflating it again would be most of the work of a save. A list that does
  // not match the comments (or does not inflate) is built afresh.
  std::string kept_list;  // the stored list block when it is reused
  if (HasComment(position) == !text.empty()) {
    bool list_matches = false;
    try {
      list_matches = CommentedVerses().size() == comments;
    } catch (const EModuleError&) {
    }
    if (list_matches) {
      kept_list = std::string(StoredList());
      b.SetStoredList(kept_list);
    }
  }
  FilePieces file;
  b.Lay(&file);
  WriteModuleFile(file, file_name_, file_name_ + ".new", file_name_ + ".bak");
  // The old image stays in place until the new file has opened, so a
  // failure here leaves the object readable. The new file's content is
  // then made from the old image (the unchanged records moved to their new
  // places) instead of being read from disk again.
  const std::shared_ptr<VerseList> old_list = list_;
  State state = Load(file_name_);
  state.file.TakeImage(file_, file.pieces);
  Adopt(std::move(state));
  // Only lines no other object shares are handed over.
  if (!kept_list.empty() && old_list.use_count() == 1) AdoptListLines(*old_list, kept_list);
  return true;
}

}  // namespace qm
