#include "core/modules/bible_module.h"

#include <algorithm>
#include <mutex>

#include "core/util/base205.h"
#include "core/util/zlib_codec.h"
#include "core/util/ansi.h"

namespace qm {
namespace {

constexpr char kMagic[6] = {5, 'Q', 'M', 'B', 'I', 'B'};
constexpr int kHebrewNumbers = 8674;
constexpr int kGreekNumbers = 5624;

}  // namespace

std::string StrongsDisplayForm(char code, uint32_t number) {
  static const char kHex[] = "0123456789abcdef";
  std::string s{code, '$'};
  for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(number >> shift) & 0xf];
  return s;
}

struct TQMBibleModule::Sections {
  MappedFile file;
  std::once_flag titles_once, words_once, table_once, occurrence_once[3];
  LineTable short_titles, long_titles, words;
  std::vector<std::vector<ChapterRun>> chapters;
};

TQMBibleModule::TQMBibleModule(const std::string& file_name)
    : file_name_(file_name), sections_(std::make_shared<Sections>()) {
  MappedFile& file = sections_->file;
  // A file shorter than the header reads as zeros past its end, so it fails
  // the magic check below like any other foreign file.
  char header[kHeaderSize];
  if (!file.OpenLazy(file_name, MappedFile::kMaxSize, header)) {
    throw ECreateError("File mapping failed on " + PathForMessage(file_name) + " (" + file.error() + ")");
  }

  if (!std::equal(kMagic, kMagic + 6, header + 148)) {
    std::string found = DecodeShortString(header + 148, 6);
    throw ECreateError(("File header invalid: " + found).substr(0, 26));
  }

  title_ = DecodeShortString(header + 0, 41);
  abbrev_ = DecodeShortString(header + 41, 7);
  book_count_ = static_cast<unsigned char>(header[48]);
  verse_count_ = DecodeFixed16(header + 49);
  word_count_ = DecodeFixed16(header + 51);
  has_strongs_ = header[53] != 0;
  has_italics_ = header[54] != 0;
  own_font_ = header[55] != 0;
  has_footnotes_ = header[56] != 0;
  font_name_ = DecodeShortString(header + 57, 41);
  verse_table_ = DecodeFixed32(header + 102);
  occurrence_[0] = {DecodeFixed32(header + 110), word_count_};
  if (has_strongs_) {
    occurrence_[1] = {DecodeFixed32(header + 118), kHebrewNumbers};
    occurrence_[2] = {DecodeFixed32(header + 122), kGreekNumbers};
  }
  short_list_ = {DecodeFixed32(header + 126), DecodeFixed16(header + 138)};
  long_list_ = {DecodeFixed32(header + 130), DecodeFixed16(header + 140)};
  word_list_ = {DecodeFixed32(header + 134), DecodeFixed32(header + 142)};

  if (book_count_ < 1) Damaged("no books");
  if (verse_count_ < 1) Damaged("no verses");
  // The extents of the sections, from the header alone; their content is
  // checked on first use.
  const struct {
    const ListSection& list;
    int expected;
    const char* what;
  } lists[] = {{short_list_, book_count_, "short book titles"},
               {long_list_, book_count_, "long book titles"},
               {word_list_, word_count_, "word list"}};
  for (const auto& l : lists) {
    if ((l.expected != 0 || l.list.size != 0) && !file.Contains(l.list.offset, l.list.size)) {
      Damaged(std::string(l.what) + " outside the file");
    }
  }
  if (!file.Contains(verse_table_, uint64_t{kVerseRecordSize} * verse_count_)) {
    Damaged("verse table outside the file");
  }
  const char* const index_names[] = {"word index", "Hebrew Strong's index", "Greek Strong's index"};
  for (int i = 0; i < 3; ++i) {
    const OccurrenceIndex& idx = occurrence_[i];
    if (idx.entries != 0 && !file.Contains(idx.table, uint64_t{6} * idx.entries)) {
      Damaged(std::string(index_names[i]) + " outside the file");
    }
  }
}

TQMBibleModule::TQMBibleModule(const TQMBibleModule& base, ShareParsed)
    : file_name_(base.file_name_),
      title_(base.title_),
      abbrev_(base.abbrev_),
      font_name_(base.font_name_),
      book_count_(base.book_count_),
      verse_count_(base.verse_count_),
      word_count_(base.word_count_),
      has_strongs_(base.has_strongs_),
      has_italics_(base.has_italics_),
      own_font_(base.own_font_),
      has_footnotes_(base.has_footnotes_),
      verse_table_(base.verse_table_),
      occurrence_{base.occurrence_[0], base.occurrence_[1], base.occurrence_[2]},
      short_list_(base.short_list_),
      long_list_(base.long_list_),
      word_list_(base.word_list_),
      sections_(base.sections_) {}

void TQMBibleModule::Damaged(const std::string& why) const {
  throw ECreateError("File damaged: " + PathForMessage(file_name_) + " (" + why + ")");
}

void TQMBibleModule::DamagedVerse(int index, const std::string& why) const {
  const VerseRecord r = Record(index);
  throw EDamagedRecord("File damaged: " + PathForMessage(file_name_) + " (" + GetBibleAbbrev() + " " +
                       GetLongBookTitle(r.book) + " " + std::to_string(r.chapter) + ":" +
                       std::to_string(r.verse) + ", verse " + std::to_string(index) + ": " + why + ")");
}

LineTable TQMBibleModule::ReadList(const ListSection& list, int expected, const char* what) const {
  if (expected == 0 && list.size == 0) return {};
  LineTable lines;
  try {
    // The word list is read by every search and every verse shown: a
    // libdeflate inflater (zlib's verdict on a damaged list) takes it in one
    // call, at about a third of zlib's time.
    RecordInflater inflater;
    lines = LineTable::Split(std::string(inflater.Inflate(sections_->file.Slice(list.offset, list.size))),
                             static_cast<size_t>(expected));
  } catch (const ZlibError& e) {
    Damaged(std::string(what) + ": " + e.what());
  }
  // The count in the header must describe the list exactly: a smaller count
  // would silently drop entries (words vanishing from the verses).
  if (static_cast<int>(lines.size()) != expected) {
    Damaged(std::string(what) + " holds " + std::to_string(lines.size()) + " entries, the header says " +
            std::to_string(expected));
  }
  return lines;
}

const TQMBibleModule::Sections& TQMBibleModule::Titles() const {
  Sections& s = *sections_;
  std::call_once(s.titles_once, [&] {
    LineTable short_titles = ReadList(short_list_, book_count_, "short book titles");
    s.long_titles = ReadList(long_list_, book_count_, "long book titles");
    s.short_titles = std::move(short_titles);
  });
  return s;
}

const LineTable& TQMBibleModule::Words() const {
  Sections& s = *sections_;
  std::call_once(s.words_once, [&] { s.words = ReadList(word_list_, word_count_, "word list"); });
  return s.words;
}

const std::vector<std::vector<TQMBibleModule::ChapterRun>>& TQMBibleModule::Chapters() const {
  Sections& s = *sections_;
  std::call_once(s.table_once, [&] {
    std::vector<std::vector<ChapterRun>> chapters;
    ValidateVerseTable(&chapters);
    s.chapters = std::move(chapters);
  });
  return s.chapters;
}

void TQMBibleModule::ValidateVerseTable(std::vector<std::vector<ChapterRun>>* chapters) const {
  const MappedFile& file = sections_->file;
  // One read for the whole table; Record then finds it in memory. The check
  // walks the records in place.
  const char* p = file.Load(verse_table_, uint64_t{kVerseRecordSize} * verse_count_);
  // The versification functions rely on a table in ascending (book, chapter,
  // verse) order in which every book has at least one verse.
  chapters->assign(book_count_ + 1, {});
  int prev_key = -1;
  std::vector<ChapterRun>* runs = nullptr;
  for (int i = 1; i <= verse_count_; ++i, p += kVerseRecordSize) {
    const auto offset = static_cast<int32_t>(DecodeFixed32(p));
    const uint16_t length = DecodeFixed16(p + 4);
    const int book = static_cast<uint8_t>(p[6]), chapter = static_cast<uint8_t>(p[7]);
    const int key = (book << 16) | (chapter << 8) | static_cast<uint8_t>(p[8]);
    if (book < 1 || book > book_count_ || key <= prev_key) Damaged("verse table out of order");
    if (offset != -1 && !file.Contains(static_cast<uint32_t>(offset), length)) {
      Damaged("text of verse " + std::to_string(i) + " lies outside the file");
    }
    if ((prev_key >> 8) != (key >> 8)) {
      // A new chapter (the order check keeps each book's runs contiguous).
      runs = &(*chapters)[book];
      runs->push_back({chapter, i, i});
    }
    runs->back().last = i;
    prev_key = key;
  }
  for (int b = 1; b <= book_count_; ++b) {
    if ((*chapters)[b].empty()) Damaged("book " + std::to_string(b) + " has no verses");
  }
}

void TQMBibleModule::ValidateOccurrences(const OccurrenceIndex& idx, const char* what) const {
  if (idx.entries == 0) return;
  const MappedFile& file = sections_->file;
  const char* table = file.Load(idx.table, uint64_t{6} * idx.entries);
  for (int k = 0; k < idx.entries; ++k) {
    const char* e = table + 6 * uint64_t(k);
    if (!file.Contains(DecodeFixed32(e), uint64_t{2} * DecodeFixed16(e + 4))) {
      Damaged(std::string(what) + " entry " + std::to_string(k) + " outside the file");
    }
  }
}

TQMBibleModule::VerseRecord TQMBibleModule::Record(int index) const {
  const char* p = sections_->file.Load(verse_table_ + uint64_t{kVerseRecordSize} * (index - 1), kVerseRecordSize);
  return {static_cast<int32_t>(DecodeFixed32(p)), DecodeFixed16(p + 4), static_cast<uint8_t>(p[6]),
          static_cast<uint8_t>(p[7]), static_cast<uint8_t>(p[8])};
}

U16ArrayView TQMBibleModule::Occurrences(int which, int k) const {
  const OccurrenceIndex& idx = occurrence_[which];
  if (k < 0 || k >= idx.entries) return {};
  static const char* const kNames[] = {"word index", "Hebrew Strong's index", "Greek Strong's index"};
  Sections& s = *sections_;
  std::call_once(s.occurrence_once[which], [&] { ValidateOccurrences(idx, kNames[which]); });
  const char* e = s.file.Load(idx.table + 6 * uint64_t(k), 6);
  const uint16_t count = DecodeFixed16(e + 4);
  return U16ArrayView(s.file.Load(DecodeFixed32(e), uint64_t{2} * count), count);
}

U16ArrayView TQMBibleModule::WordOccurrences(int k) const { return Occurrences(0, k); }
U16ArrayView TQMBibleModule::HebrewOccurrences(int n) const { return Occurrences(1, n - 1); }
U16ArrayView TQMBibleModule::GreekOccurrences(int n) const { return Occurrences(2, n - 1); }

std::string TQMBibleModule::GetBibleTitle() const {
  return title_override_.empty() ? title_ : title_override_;
}

std::string TQMBibleModule::GetBibleAbbrev() const {
  return abbrev_override_.empty() ? abbrev_ : abbrev_override_;
}

// The scan over the verse table that defines every rounding rule of the
// versification (last verse for 255, previous book's last verse for chapter
// 0, ...): first move to the first verse of the first chapter >= chapter
// within the book (stepping back into the book when none is), then to the
// first verse >= verse within that chapter, never past the last verse, then
// one step back when that overshot. The moves are binary searches over the
// per-book chapter runs; the results equal the verse-by-verse scan for every
// input (the tests compare the two).
int TQMBibleModule::GetVerseIndex(int book, int chapter, int verse) const {
  if (book > book_count_ || book < 1) return 1;
  const int n = verse_count_;
  const std::vector<ChapterRun>& runs = Chapters()[book];
  auto run = std::lower_bound(runs.begin(), runs.end(), chapter,
                              [](const ChapterRun& r, int c) { return r.chapter < c; });
  int d = run == runs.end() ? runs.back().last + 1 : run->first;
  if (d > n) d = n;
  if (d < n && Record(d).book > book) --d;
  if (d < n && run != runs.end() && run->first == d && run->chapter == chapter) {
    int lo = run->first, hi = run->last + 1;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (Record(mid).verse < verse) lo = mid + 1;
      else hi = mid;
    }
    d = std::min(lo, n);
  }
  const VerseRecord r = Record(d);
  if (r.book > book || r.chapter > chapter) --d;
  return d;
}

void TQMBibleModule::GetVerseRef(int index, int& book, int& chapter, int& verse) const {
  if (index < 1 || index > verse_count_) {
    book = chapter = verse = 0;
    return;
  }
  VerseRecord r = Record(index);
  book = r.book;
  chapter = r.chapter;
  verse = r.verse;
}

int TQMBibleModule::GetChapterCount(int book) const {
  int b, c, v;
  GetVerseRef(GetVerseIndex(book, 255, 1), b, c, v);
  return c;
}

int TQMBibleModule::GetVerseCount(int book, int chapter) const {
  int b, c, v;
  GetVerseRef(GetVerseIndex(book, chapter, 255), b, c, v);
  return v;
}

std::string TQMBibleModule::GetShortBookTitle(int book) const {
  if (book < 1 || book > book_count_) {
    return "[Non-fatal internal error: book out of range on GetShortBookTitle (" +
           std::to_string(book) + ")]";
  }
  return std::string(Titles().short_titles[book - 1]);
}

std::string TQMBibleModule::GetLongBookTitle(int book) const {
  if (book < 1 || book > book_count_) {
    return "[Non-fatal internal error: book out of range on GetLongBookTitle (" +
           std::to_string(book) + ")]";
  }
  return std::string(Titles().long_titles[book - 1]);
}

bool TQMBibleModule::HasVerseText(int index) const {
  return index >= 1 && index <= verse_count_ && Record(index).offset != -1;
}

std::string TQMBibleModule::GetVerseText(int index, bool show_strongs, bool keep_footnotes) const {
  if (index < 1 || index > verse_count_) {
    return "[Non-fatal internal error: Verse out of range on GetVerseText (" + std::to_string(index) +
           ")]";
  }
  const MappedFile& file = sections_->file;
  Chapters();  // the verse table checked: every text lies inside the file
  const LineTable& words = Words();
  const VerseRecord rec = Record(index);
  std::string text;
  if (rec.offset == -1) {
    text = "-";
  } else {
    const auto offset = static_cast<uint32_t>(rec.offset);
    if (!file.Contains(offset, rec.length)) DamagedVerse(index, "its text lies outside the file");
    // Searches read every verse: one inflater per thread keeps its buffer
    // and decompressor from verse to verse.
    thread_local RecordInflater inflater;
    std::string_view stored;
    try {
      stored = inflater.Inflate(file.Slice(offset, rec.length));
    } catch (const ZlibError& e) {
      DamagedVerse(index, std::string("its text does not decompress: ") + e.what());
    }

    // Expand word references; inserted words are not scanned again. Plain
    // runs are copied whole.
    text.reserve(stored.size() * 2);
    for (size_t p = 0; p < stored.size();) {
      size_t q = p;
      while (q < stored.size() && stored[q] != 0x04 && stored[q] != 0x05) ++q;
      text.append(stored, p, q - p);
      if (q == stored.size()) break;
      const size_t digits = stored[q] == 0x04 ? 1 : 2;
      uint32_t k = Base205ToInt(std::string_view(stored).substr(q + 1, digits));
      // A reference cut short by the end of the text or naming a missing
      // entry expands to nothing rather than reading past the list.
      if (q + digits < stored.size() && k < words.size()) text += words[k];
      p = q + 1 + digits;
    }

    if (has_strongs_) {
      std::string out;
      out.reserve(text.size() + text.size() / 4);
      for (size_t p = 0; p < text.size();) {
        size_t q = p;
        while (q < text.size() && text[q] != 0x02 && text[q] != 0x03) ++q;
        out.append(text, p, q - p);
        if (q == text.size()) break;
        if (show_strongs) {
          out += StrongsDisplayForm(text[q], Base205ToInt(std::string_view(text).substr(q + 1, 2)));
        }
        p = q + 3;
      }
      text.swap(out);
    }
  }

  if (has_footnotes_ && !keep_footnotes) {
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open)) {
      size_t close = text.find('}', open + 1);
      if (close == std::string::npos) {
        text.resize(open);
        break;
      }
      text.erase(open, std::min(close - open + 2, text.size() - open));
    }
  }
  return text;
}

}  // namespace qm
