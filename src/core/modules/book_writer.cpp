/*
 * Writes book module files. BookModuleBuilder collects entries, each a title, a stored record
 * (owned, or borrowed from an open book's image) and the verse numbers it links to, kept as a
 * slice of one shared pool. Lay arranges the header, the entry table, the records, the title
 * stream and the verse-links index into FilePieces, and WriteModuleFile writes them in place of
 * the target. The editing operations of TQMDictionaryModule fill a builder through CopyEntries,
 * changing or leaving out one entry, and then Replace writes the file, reopens it and makes its
 * image from the old one. It can also create an empty user book.
 */
#include "core/modules/book_writer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "core/refs/verse_sets.h"
#include "core/util/ansi.h"
#include "core/util/coding.h"
#include "core/util/safe_file.h"
#include "core/util/stored_text.h"
#include "core/util/zlib_codec.h"

namespace qm {

namespace {

using Book = TQMDictionaryModule;

// An entry record's length field is 16 bits, so a compressed body longer than this cannot be
// stored.
constexpr size_t kMaxRecordLength = 65535;

// The signed value is stored by its bit pattern, so -1 is written with all bits set.
void SetI32(std::string* s, size_t at, int32_t v) { EncodeFixed32(s->data() + at, static_cast<uint32_t>(v)); }

// The count and offset fields are zeroed here and filled in by Lay; a book written as this header
// alone has EntryCount 0.
std::string NewHeader(const std::string& title, const std::string& abbreviation, const std::string& identifier) {
  std::string h;
  h.reserve(Book::kHeaderSize);
  PutShortString(&h, title, Book::kTitleWidth);
  PutShortString(&h, abbreviation, Book::kAbbrevWidth);
  h.append(Book::kIdentifierField - h.size(), '\0');  // counts and offsets: 0
  PutShortString(&h, identifier, Book::kIdentifierWidth);
  h.append(Book::kMagicField - h.size(), '\0');  // LinksPresent, reserved, ReadOnly: 0
  h.append(Book::kMagic, Book::kMagicWidth);
  return h;
}

std::string TooLong(const std::string& what, size_t n) {
  return what + " is too long to store (" + std::to_string(n) + " bytes compressed; at most 65535).";
}

// Collects S of every item of every verse-link list; the rest of a range
// does not count.
class LinkStarts : public TStoredTextVisitor {
 public:
  explicit LinkStarts(std::vector<uint16_t>* out) : out_(out) {}
  void Text(std::string_view) override {}
  void Run(const TStoredRun& run) override {
    if (run.Code != kVerseLinksCode) return;
    for (const TVerseRange& r : TextToVerseRanges(run.Body)) {
      if (r.StartVerse >= 1 && r.StartVerse <= Book::kLinkSlots) out_->push_back(static_cast<uint16_t>(r.StartVerse));
    }
  }

 private:
  std::vector<uint16_t>* out_;
};

}  // namespace

// The result is sorted and holds no repeats. For example, list items starting at verses 500, 12
// and 500 give {12, 500}, so an entry appears at most once in each verse's run.
std::vector<uint16_t> VerseLinkTargets(std::string_view text) {
  std::vector<uint16_t> out;
  LinkStarts visitor(&out);
  ScanStoredText(text, &visitor);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// ---- BookModuleBuilder

BookModuleBuilder::BookModuleBuilder(const BookModuleInfo& info)
    : header_(NewHeader(info.title, info.abbreviation, info.identifier)), verse_links_(info.verse_links) {}

// The header comes from an open book; resizing pads a short one with zeros (or cuts a long one) to
// 111 bytes before Lay patches its fields.
BookModuleBuilder::BookModuleBuilder(std::string_view header, bool verse_links)
    : header_(header), verse_links_(verse_links) {
  header_.resize(Book::kHeaderSize, '\0');
}

// Titles are stored one per CR LF line, so a break inside a title would split it into two and
// break the match with EntryCount. The message quotes only the part before the break.
void BookModuleBuilder::CheckTitle(const std::string& title) const {
  if (title.find_first_of("\r\n") != std::string::npos) {
    throw EModuleError("The entry title \"" + title.substr(0, title.find_first_of("\r\n")) +
                       "...\" holds a line break; a title must be one line.");
  }
}

BookModuleBuilder::~BookModuleBuilder() = default;

// Verses are recorded only when the builder keeps links and the entry has a body, so an entry
// without text links nowhere even when verses are passed. The verses are copied to the pool as the
// slice (verses_at, verse_count).
BookModuleBuilder::Entry& BookModuleBuilder::AddChecked(std::string title, size_t body_size,
                                                        std::span<const uint16_t> verses) {
  CheckTitle(title);
  if (body_size > kMaxRecordLength) throw ETextTooLong(TooLong("Entry \"" + title + "\"", body_size));
  Entry& e = entries_.emplace_back();
  e.title = std::move(title);
  if (verse_links_ && body_size > 0) {
    e.verses_at = static_cast<uint32_t>(verse_pool_.size());
    e.verse_count = static_cast<uint32_t>(verses.size());
    verse_pool_.insert(verse_pool_.end(), verses.begin(), verses.end());
  }
  return e;
}

namespace {

// The entry record of a compressed body: its 16-bit length, then the body;
// nothing for an empty body. REQUIRES: body.size() <= 65535.
std::string RecordOf(std::string_view body) {
  std::string record;
  if (body.empty()) return record;
  record.reserve(2 + body.size());
  PutFixed16(&record, static_cast<uint16_t>(body.size()));
  record += body;
  return record;
}

}  // namespace

// The title is checked before Deflate so that a bad title fails before any compression. Links are
// looked for only when the body fits, since AddChecked throws ETextTooLong otherwise. An empty
// text gives no record, which the entry table stores as -1.
void BookModuleBuilder::AddEntry(std::string title, std::string_view text) {
  std::string body;
  std::vector<uint16_t> verses;
  if (!text.empty()) {
    CheckTitle(title);
    body = Deflate(text);
    if (verse_links_ && body.size() <= kMaxRecordLength) verses = VerseLinkTargets(text);
  }
  Entry& e = AddChecked(std::move(title), body.size(), verses);
  e.owned = RecordOf(body);
}

// The one inflater is created on first use and reused for every later body. A body that does not
// inflate is still copied, but without links.
void BookModuleBuilder::AddStoredEntry(std::string title, std::string_view compressed_body) {
  std::vector<uint16_t> verses;
  if (verse_links_ && !compressed_body.empty() && compressed_body.size() <= kMaxRecordLength) {
    if (inflater_ == nullptr) inflater_ = std::make_unique<RecordInflater>();
    try {
      verses = VerseLinkTargets(inflater_->Inflate(compressed_body));
    } catch (const ZlibError&) {
      // A damaged body is copied as it is; it links nowhere.
    }
  }
  AddStoredEntry(std::move(title), compressed_body, verses);
}

void BookModuleBuilder::AddStoredEntry(std::string title, std::string_view compressed_body,
                                       std::span<const uint16_t> verses) {
  Entry& e = AddChecked(std::move(title), compressed_body.size(), verses);
  e.owned = RecordOf(compressed_body);
}

// The record includes its 2-byte length, so its body is record.size() - 2 bytes. The view points
// into an open book's image and must stay valid until Lay has used it.
void BookModuleBuilder::AddBorrowedRecord(std::string title, std::string_view record,
                                          std::span<const uint16_t> verses) {
  Entry& e = AddChecked(std::move(title), record.empty() ? 0 : record.size() - 2, verses);
  e.borrowed = record;
  e.is_borrowed = true;
}

// When the offered stream inflates to exactly these titles, the same bytes are written again. This
// lets AdoptTitleLines recognise the unchanged block; any other case compresses afresh.
std::string BookModuleBuilder::PackTitles(const std::string& titles) const {
  if (!stored_titles_.empty()) {
    try {
      if (Inflate(stored_titles_) == titles) return stored_titles_;
    } catch (const ZlibError&) {
      // A damaged stream is not reused.
    }
  }
  return Deflate(titles);
}

// The sort is stable, so titles that are equal ignoring case keep the order they were added in.
void BookModuleBuilder::SortByTitle() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return AnsiCompareText(a.title, b.title) < 0; });
}

void BookModuleBuilder::Lay(FilePieces* file) const {
  const size_t n = entries_.size();
  const bool with_links = verse_links_ && n > 0;
  // Runs store entry numbers as uint16, so with links the numbers must stay within 0..65534.
  if (with_links && n > 65535) {
    throw EModuleError("A book with verse links holds at most 65535 entries (" + std::to_string(n) + " given).");
  }

  FilePieces& l = *file;
  std::string titles;
  for (const Entry& e : entries_) {
    titles += e.title;
    titles += "\r\n";
  }

  // Header and entry table, then the records.
  l.head = header_;
  // The entry table starts right after the 111-byte header, with 4 bytes per entry; each slot gets
  // the offset RecordOffset reports before its record is appended.
  const size_t table = l.head.size();
  l.head.resize(table + 4 * n);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view record = entries_[i].Record();
    const size_t at = l.RecordOffset();
    SetI32(&l.head, table + 4 * i, record.empty() ? -1 : static_cast<int32_t>(std::min<size_t>(at, INT32_MAX)));
    l.AppendRecord(record);
  }

  // The titles block follows the last record. Offsets inside tail are relative to titles_at.
  const size_t titles_at = l.RecordOffset();
  const std::string packed_titles = PackTitles(titles);
  PutFixed32(&l.tail, static_cast<uint32_t>(packed_titles.size()));
  l.tail += packed_titles;

  // These are the header values that mean no index.
  int32_t links_data = -1, links_table = 65535;
  if (with_links) {
    // Counting pass, then each verse's run filled in entry order, so runs
    // come out ascending; VerseLinkTargets already removed repeats within an
    // entry.
    std::vector<uint32_t> count(Book::kLinkSlots, 0);
    for (uint16_t v : verse_pool_) ++count[v - 1];
    std::vector<uint32_t> start(Book::kLinkSlots + 1, 0);
    // These are prefix sums: count [2, 0, 3] gives start [0, 2, 2, 5], so verse 1's run fills
    // places 0..1, verse 2 has none, and verse 3's run fills 2..4.
    for (int k = 0; k < Book::kLinkSlots; ++k) start[k + 1] = start[k] + count[k];
    // The runs begin after the titles' length field and stream, at this absolute file offset.
    const size_t data_at = titles_at + l.tail.size();
    const size_t runs = l.tail.size();
    l.tail.resize(runs + 2 * size_t{start[Book::kLinkSlots]} + Book::kLinkRecordSize * Book::kLinkSlots);
    char* const run = l.tail.data() + runs;
    // Each verse's cursor starts at its run's first place and moves forward. Entries are visited
    // in ascending order, so every run comes out ascending.
    std::vector<uint32_t> cursor(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; ++i) {
      const Entry& e = entries_[i];
      for (uint32_t j = 0; j < e.verse_count; ++j) {
        EncodeFixed16(run + 2 * cursor[verse_pool_[e.verses_at + j] - 1]++, static_cast<uint16_t>(i));
      }
    }
    links_data = static_cast<int32_t>(std::min<size_t>(data_at, INT32_MAX));
    // The 6-byte records follow all the runs.
    const size_t records = runs + 2 * size_t{start[Book::kLinkSlots]};
    links_table = static_cast<int32_t>(std::min<size_t>(titles_at + records, INT32_MAX));
    char* rec = l.tail.data() + records;
    for (int k = 0; k < Book::kLinkSlots; ++k, rec += Book::kLinkRecordSize) {
      // A verse with no linking entry gets offset -1 and count 0xFFFF.
      if (count[k] == 0) {
        EncodeFixed32(rec, 0xFFFFFFFFu);
        EncodeFixed16(rec + 4, 0xFFFF);
      } else {
        // The offset is absolute: for start[k] = 2 it is data_at + 4.
        EncodeFixed32(rec, static_cast<uint32_t>(data_at + 2 * start[k]));
        EncodeFixed16(rec + 4, static_cast<uint16_t>(count[k]));
      }
    }
  }

  // Offsets are clamped to INT32_MAX above, but a file of that size is refused here before any
  // field is written.
  const size_t size = titles_at + l.tail.size();
  if (size > INT32_MAX) {
    throw EModuleError("The book is too large to store (" + std::to_string(size) +
                       " bytes; offsets reach at most 2 GiB).");
  }
  // The header fields are patched only now, because the offsets are known only after the layout.
  SetI32(&l.head, Book::kEntryCountField, static_cast<int32_t>(n));
  SetI32(&l.head, Book::kTitlesOffsetField, static_cast<int32_t>(titles_at));
  SetI32(&l.head, Book::kEntryTableField, static_cast<int32_t>(table));
  SetI32(&l.head, Book::kLinksDataField, links_data);
  SetI32(&l.head, Book::kLinksTableField, links_table);
  l.head[Book::kLinksPresentField] = with_links ? 1 : 0;
  l.Finish();
}

// Lays out the whole file as one string in memory.
std::string BookModuleBuilder::Build() const {
  FilePieces l;
  Lay(&l);
  return l.Join();
}

// Writes through path + ".tmp" without keeping a backup.
void BookModuleBuilder::WriteFile(const std::string& path) const {
  FilePieces file;
  Lay(&file);
  WriteModuleFile(file, path, path + ".tmp", "");
}

// File system failures reach callers as EWriteError, carrying the same message.
void WriteModuleFile(const FilePieces& file, const std::string& path, const std::string& temp_path,
                     const std::string& backup) {
  try {
    WriteFileReplacing(path, file.pieces, temp_path, backup);
  } catch (const FileWriteError& e) {
    throw EWriteError(e.what());
  }
}

// ---- Creating a user book

std::string UserModulePath(const std::string& folder, const std::string& abbreviation,
                           const std::string& extension) {
  // An empty return value means refusal: an empty name, ".", "..", a slash, a backslash or a NUL
  // would leave the folder or name no file.
  if (abbreviation.empty() || abbreviation == "." || abbreviation == ".." ||
      abbreviation.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    return {};
  }
  return (std::filesystem::path(folder) / (abbreviation + extension)).string();
}

// An existing file is refused rather than overwritten. The content goes durably to
// "<abbreviation>.tmp" first and is then renamed into place; errors other than FileWriteError
// propagate.
bool CreateUserModuleFile(const std::string& folder, const std::string& abbreviation, const std::string& extension,
                          std::string_view content, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  const std::string target = UserModulePath(folder, abbreviation, extension);
  if (target.empty()) return fail("\"" + abbreviation + "\" cannot be used as a file name.");
  try {
    CreateFolders(folder);
    if (PathExists(target)) return fail(target + " already exists.");
    const std::string temp = UserModulePath(folder, abbreviation, ".tmp");
    WriteFileDurably(temp, content);
    ReplaceFile(temp, target, "");
  } catch (const FileWriteError& e) {
    return fail(e.what());
  }
  return true;
}

bool CreateUserBook(const std::string& title, const std::string& abbreviation, const std::string& folder,
                    std::string* error) {
  // A new book is its header alone, with identifier "USER" and no entries.
  return CreateUserModuleFile(folder, abbreviation, ".qmk", NewHeader(title, abbreviation, "USER"), error);
}

// ---- Editing operations of TQMDictionaryModule

void TQMDictionaryModule::RemoveStaleWorkFiles() const {
  // Only an editable book removes work files.
  if (!read_only_) qm::RemoveStaleWorkFiles(file_name_ + ".new", file_name_ + ".bak");
}

void TQMDictionaryModule::Replace(const BookModuleBuilder& b, const std::string& error_prefix) {
  // The rebuild of the index alone keeps the backup of the last change of
  // content; every other rewrite makes the previous file the backup.
  const bool keep_backup = error_prefix.empty();
  FilePieces file;
  b.Lay(&file);
  WriteModuleFile(file, file_name_, file_name_ + ".new", keep_backup ? file_name_ + ".bak" : "");
  // The old image stays in place until the new file has opened, so a
  // failure here leaves the object readable. The new file's content is
  // then made from the old image (the unchanged records moved to their new
  // places) instead of being read from disk again.
  State state = Load(file_name_, error_prefix);
  // Moves the old image's unchanged records into the new image, so they are not read from disk
  // again.
  state.file.TakeImage(file_, file.pieces);
  Adopt(std::move(state));
}

// The title check ignores case, like IndexOfTitle. The new entry is appended and then sorted in,
// so the entries after it move down by one; Lay numbers the index by the new order.
bool TQMDictionaryModule::AddEntry(const std::string& title) {
  if (read_only_) return false;
  if (IndexOfTitle(title) >= 0) {
    throw EModuleError(GetAbbreviation() +
                       " already contains an entry by that title. Please enter a different title.");
  }
  BookModuleBuilder b(RawHeader(), true);
  // -1 leaves no entry out.
  CopyEntries(&b, -1, true);
  b.AddEntry(title, "");
  b.SortByTitle();
  Replace(b, "");
  return true;
}

bool TQMDictionaryModule::SaveEntry(int entry, std::string_view text) {
  if (read_only_ || entry < 0 || entry >= entry_count_) return false;
  BookModuleBuilder b(RawHeader(), true);
  CopyEntries(&b, entry, true, text);
  // The stream is copied because Replace drops the image it points into.
  const std::string titles_stream(StoredTitles());
  b.OfferStoredTitles(titles_stream);
  // This local reference keeps the old title list alive across Replace.
  const std::shared_ptr<TitleList> old_titles = titles_;
  Replace(b, "");
  // Only titles no other object shares are handed over.
  if (old_titles.use_count() == 1) AdoptTitleLines(*old_titles, titles_stream);
  return true;
}

bool TQMDictionaryModule::DeleteEntry(int entry) {
  if (read_only_ || entry < 0 || entry >= entry_count_) return false;
  BookModuleBuilder b(RawHeader(), true);
  // The entry is left out, and Lay numbers the rest by their new positions.
  CopyEntries(&b, entry, false);
  Replace(b, "");
  return true;
}

bool TQMDictionaryModule::RebuildVerseLinks() {
  if (read_only_) return false;
  if (entry_count_ == 0) return true;
  BookModuleBuilder b(RawHeader(), true);
  // The point of a rebuild is to look at every entry again: no links are
  // taken from the index.
  file_.data();
  const std::vector<std::string>& titles = Titles();
  b.Reserve(static_cast<size_t>(entry_count_));
  for (int i = 0; i < entry_count_; ++i) b.AddStoredEntry(titles[i], StoredBody(i));
  Replace(b, "Post-Verselist-Rebuild: ");
  return true;
}

void TQMDictionaryModule::CopyEntries(BookModuleBuilder* b, int changed, bool keep_changed,
                                      std::string_view text) const {
  // Every block is read before the file is replaced, so that this object
  // keeps its full content whatever happens to the file.
  file_.data();
  const std::vector<std::string>& titles = Titles();
  // The unchanged entries' verse links as the index lists them: finding them
  // in the text would mean inflating every body of the book.
  const IndexedVerseLists indexed = IndexedVerses();
  // The extra place is room for the entry AddEntry appends.
  b->Reserve(static_cast<size_t>(entry_count_) + 1);
  for (int i = 0; i < entry_count_; ++i) {
    if (i == changed) {
      // When keep_changed is false, the entry is deleted.
      if (keep_changed) b->AddEntry(titles[i], text);
    } else if (indexed.start.empty()) {
      b->AddStoredEntry(titles[i], StoredBody(i));
    } else {
      // The record stays in this object's memory until the file is replaced.
      b->AddBorrowedRecord(titles[i], StoredRecord(i), indexed.Of(i));
    }
  }
}

}  // namespace qm
