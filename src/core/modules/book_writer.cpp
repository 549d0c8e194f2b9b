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

constexpr size_t kMaxRecordLength = 65535;

void SetI32(std::string* s, size_t at, int32_t v) { EncodeFixed32(s->data() + at, static_cast<uint32_t>(v)); }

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

BookModuleBuilder::BookModuleBuilder(std::string_view header, bool verse_links)
    : header_(header), verse_links_(verse_links) {
  header_.resize(Book::kHeaderSize, '\0');
}

void BookModuleBuilder::CheckTitle(const std::string& title) const {
  if (title.find_first_of("\r\n") != std::string::npos) {
    throw EModuleError("The entry title \"" + title.substr(0, title.find_first_of("\r\n")) +
                       "...\" holds a line break; a title must be one line.");
  }
}

void BookModuleBuilder::AddEntry(std::string title, std::string_view text) {
  CheckTitle(title);
  Entry e;
  if (!text.empty()) {
    e.body = Deflate(text);
    if (e.body.size() > kMaxRecordLength) throw ETextTooLong(TooLong("Entry \"" + title + "\"", e.body.size()));
    if (verse_links_) e.verses = VerseLinkTargets(text);
  }
  e.title = std::move(title);
  entries_.push_back(std::move(e));
}

BookModuleBuilder::Entry BookModuleBuilder::CheckedEntry(std::string title, std::string_view compressed_body,
                                                          std::vector<uint16_t> verses) const {
  CheckTitle(title);
  if (compressed_body.size() > kMaxRecordLength) {
    throw ETextTooLong(TooLong("Entry \"" + title + "\"", compressed_body.size()));
  }
  Entry e;
  if (verse_links_ && !compressed_body.empty()) e.verses = std::move(verses);
  e.title = std::move(title);
  return e;
}

void BookModuleBuilder::AddStoredEntry(std::string title, std::string compressed_body) {
  CheckTitle(title);
  std::vector<uint16_t> verses;
  if (verse_links_ && !compressed_body.empty() && compressed_body.size() <= kMaxRecordLength) {
    try {
      verses = VerseLinkTargets(Inflate(compressed_body));
    } catch (const ZlibError&) {
      // A damaged body is copied as it is; it links nowhere.
    }
  }
  AddStoredEntry(std::move(title), std::move(compressed_body), std::move(verses));
}

void BookModuleBuilder::AddStoredEntry(std::string title, std::string compressed_body,
                                       std::vector<uint16_t> verses) {
  Entry e = CheckedEntry(std::move(title), compressed_body, std::move(verses));
  e.body = std::move(compressed_body);
  entries_.push_back(std::move(e));
}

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

void BookModuleBuilder::AddBorrowedEntry(std::string title, std::string_view compressed_body,
                                         std::vector<uint16_t> verses) {
  Entry e = CheckedEntry(std::move(title), compressed_body, std::move(verses));
  e.borrowed = compressed_body;
  e.is_borrowed = true;
  entries_.push_back(std::move(e));
}

void BookModuleBuilder::SortByTitle() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return AnsiCompareText(a.title, b.title) < 0; });
}

std::string BookModuleBuilder::Build() const {
  const size_t n = entries_.size();
  const bool with_links = verse_links_ && n > 0;
  if (with_links && n > 65535) {
    throw EModuleError("A book with verse links holds at most 65535 entries (" + std::to_string(n) + " given).");
  }

  std::string titles;
  size_t body_bytes = 0;
  for (const Entry& e : entries_) {
    titles += e.title;
    titles += "\r\n";
    body_bytes += e.Body().empty() ? 0 : 2 + e.Body().size();
  }
  const std::string packed_titles = PackTitles(titles);

  std::string out = header_;
  out.reserve(Book::kHeaderSize + 4 * n + body_bytes + 4 + packed_titles.size() +
              (with_links ? Book::kLinkRecordSize * Book::kLinkSlots : 0));

  // Entry table, then the records.
  const size_t table = out.size();
  out.append(4 * n, '\0');
  for (size_t i = 0; i < n; ++i) {
    const std::string_view body = entries_[i].Body();
    if (body.empty()) {
      SetI32(&out, table + 4 * i, -1);
      continue;
    }
    SetI32(&out, table + 4 * i, static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX)));
    PutFixed16(&out, static_cast<uint16_t>(body.size()));
    out += body;
  }

  const size_t titles_at = out.size();
  PutFixed32(&out, static_cast<uint32_t>(packed_titles.size()));
  out += packed_titles;

  int32_t links_data = -1, links_table = 65535;
  if (with_links) {
    // Counting pass, then each verse's run filled in entry order, so runs
    // come out ascending; VerseLinkTargets already removed repeats within an
    // entry.
    std::vector<uint32_t> count(Book::kLinkSlots, 0);
    for (const Entry& e : entries_) {
      for (uint16_t v : e.verses) ++count[v - 1];
    }
    std::vector<uint32_t> start(Book::kLinkSlots + 1, 0);
    for (int k = 0; k < Book::kLinkSlots; ++k) start[k + 1] = start[k] + count[k];
    std::vector<uint16_t> runs(start[Book::kLinkSlots]);
    std::vector<uint32_t> cursor(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; ++i) {
      for (uint16_t v : entries_[i].verses) runs[cursor[v - 1]++] = static_cast<uint16_t>(i);
    }

    const size_t data_at = out.size();
    links_data = static_cast<int32_t>(std::min<size_t>(data_at, INT32_MAX));
    for (uint16_t e : runs) PutFixed16(&out, e);
    links_table = static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX));
    for (int k = 0; k < Book::kLinkSlots; ++k) {
      if (count[k] == 0) {
        PutFixed32(&out, 0xFFFFFFFFu);
        PutFixed16(&out, 0xFFFF);
      } else {
        PutFixed32(&out, static_cast<uint32_t>(data_at + 2 * start[k]));
        PutFixed16(&out, static_cast<uint16_t>(count[k]));
      }
    }
  }

  if (out.size() > INT32_MAX) {
    throw EModuleError("The book is too large to store (" + std::to_string(out.size()) +
                       " bytes; offsets reach at most 2 GiB).");
  }
  SetI32(&out, Book::kEntryCountField, static_cast<int32_t>(n));
  SetI32(&out, Book::kTitlesOffsetField, static_cast<int32_t>(titles_at));
  SetI32(&out, Book::kEntryTableField, static_cast<int32_t>(table));
  SetI32(&out, Book::kLinksDataField, links_data);
  SetI32(&out, Book::kLinksTableField, links_table);
  out[Book::kLinksPresentField] = with_links ? 1 : 0;
  return out;
}

void BookModuleBuilder::WriteFile(const std::string& path) const {
  const std::string content = Build();
  try {
    WriteFileReplacing(path, content, path + ".tmp", "");
  } catch (const FileWriteError& e) {
    throw EWriteError(e.what());
  }
}

// ---- Creating a user book

std::string UserModulePath(const std::string& folder, const std::string& abbreviation,
                           const std::string& extension) {
  if (abbreviation.empty() || abbreviation == "." || abbreviation == ".." ||
      abbreviation.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    return {};
  }
  return (std::filesystem::path(folder) / (abbreviation + extension)).string();
}

bool CreateUserBook(const std::string& title, const std::string& abbreviation, const std::string& folder,
                    std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  const std::string target = UserModulePath(folder, abbreviation, ".qmk");
  if (target.empty()) return fail("\"" + abbreviation + "\" cannot be used as a file name.");
  try {
    CreateFolders(folder);
    if (PathExists(target)) return fail(target + " already exists.");
    const std::string temp = UserModulePath(folder, abbreviation, ".tmp");
    WriteFileDurably(temp, NewHeader(title, abbreviation, "USER"));
    ReplaceFile(temp, target, "");
  } catch (const FileWriteError& e) {
    return fail(e.what());
  }
  return true;
}

// ---- Editing operations of TQMDictionaryModule

void TQMDictionaryModule::RemoveStaleWorkFiles() const {
  if (!read_only_) qm::RemoveStaleWorkFiles(file_name_ + ".new", file_name_ + ".bak");
}

void TQMDictionaryModule::Replace(const std::string& content, const std::string& error_prefix) {
  // The rebuild of the index alone keeps the backup of the last change of
  // content; every other rewrite makes the previous file the backup.
  const bool keep_backup = error_prefix.empty();
  try {
    WriteFileReplacing(file_name_, content, file_name_ + ".new", keep_backup ? file_name_ + ".bak" : "");
  } catch (const FileWriteError& e) {
    throw EWriteError(e.what());
  }
  // The old mapping stays in place until the new file has opened, so a
  // failure here leaves the object readable.
  Adopt(Load(file_name_, error_prefix));
}

bool TQMDictionaryModule::AddEntry(const std::string& title) {
  if (read_only_) return false;
  if (IndexOfTitle(title) >= 0) {
    throw EModuleError(GetAbbreviation() +
                       " already contains an entry by that title. Please enter a different title.");
  }
  BookModuleBuilder b(RawHeader(), true);
  CopyEntries(&b, -1, true);
  b.AddEntry(title, "");
  b.SortByTitle();
  Replace(b.Build(), "");
  return true;
}

bool TQMDictionaryModule::SaveEntry(int entry, std::string_view text) {
  if (read_only_ || entry < 0 || entry >= entry_count_) return false;
  BookModuleBuilder b(RawHeader(), true);
  CopyEntries(&b, entry, true, text);
  const std::string titles_stream(StoredTitles());
  b.OfferStoredTitles(titles_stream);
  const std::shared_ptr<TitleList> old_titles = titles_;
  Replace(b.Build(), "");
  // Only titles no other object shares are handed over.
  if (old_titles.use_count() == 1) AdoptTitleLines(*old_titles, titles_stream);
  return true;
}

bool TQMDictionaryModule::DeleteEntry(int entry) {
  if (read_only_ || entry < 0 || entry >= entry_count_) return false;
  BookModuleBuilder b(RawHeader(), true);
  CopyEntries(&b, entry, false);
  Replace(b.Build(), "");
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
  for (int i = 0; i < entry_count_; ++i) b.AddStoredEntry(titles[i], std::string(StoredBody(i)));
  Replace(b.Build(), "Post-Verselist-Rebuild: ");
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
  std::vector<std::vector<uint16_t>> verses = IndexedVerses();
  b->Reserve(static_cast<size_t>(entry_count_) + 1);
  for (int i = 0; i < entry_count_; ++i) {
    if (i == changed) {
      if (keep_changed) b->AddEntry(titles[i], text);
    } else if (verses.empty()) {
      b->AddStoredEntry(titles[i], std::string(StoredBody(i)));
    } else {
      // The body stays in this object's memory until the file is replaced.
      b->AddBorrowedEntry(titles[i], StoredBody(i), std::move(verses[static_cast<size_t>(i)]));
    }
  }
}

}  // namespace qm
