#include "core/modules/bible_module.h"

#include <algorithm>

#include "core/util/base205.h"
#include "core/util/zlib_codec.h"

namespace qm {
namespace {

constexpr char kMagic[6] = {5, 'Q', 'M', 'B', 'I', 'B'};
constexpr int kHebrewNumbers = 8674;
constexpr int kGreekNumbers = 5624;

// Splits the inflated text of a list at line breaks (LF or CR LF); a final
// line break does not start another line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl;
    size_t len = end - pos;
    if (len > 0 && text[pos + len - 1] == '\r') --len;
    lines.emplace_back(text, pos, len);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return lines;
}

}  // namespace

std::string StrongsDisplayForm(char code, uint32_t number) {
  static const char kHex[] = "0123456789abcdef";
  std::string s{code, '$'};
  for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(number >> shift) & 0xf];
  return s;
}

TQMBibleModule::TQMBibleModule(const std::string& file_name) : file_name_(file_name) {
  if (!file_.Open(file_name)) throw ECreateError("File mapping failed on " + file_name + " (" + file_.error() + ")");

  // A file shorter than the header reads as zeros past its end, so it fails
  // the magic check below like any other foreign file.
  char header[kHeaderSize] = {};
  std::copy_n(file_.data(), std::min<uint64_t>(file_.size(), kHeaderSize), header);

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
  word_index_ = {DecodeFixed32(header + 110), word_count_};
  if (has_strongs_) {
    hebrew_index_ = {DecodeFixed32(header + 118), kHebrewNumbers};
    greek_index_ = {DecodeFixed32(header + 122), kGreekNumbers};
  }

  if (book_count_ < 1) Damaged("no books");
  if (verse_count_ < 1) Damaged("no verses");
  short_titles_ = ReadList(DecodeFixed32(header + 126), DecodeFixed16(header + 138), book_count_,
                           "short book titles");
  long_titles_ = ReadList(DecodeFixed32(header + 130), DecodeFixed16(header + 140), book_count_,
                          "long book titles");
  words_ = ReadList(DecodeFixed32(header + 134), DecodeFixed32(header + 142), word_count_,
                    "word list");
  ValidateVerseTable();
  ValidateOccurrences(word_index_, "word index");
  ValidateOccurrences(hebrew_index_, "Hebrew Strong's index");
  ValidateOccurrences(greek_index_, "Greek Strong's index");
}

void TQMBibleModule::Damaged(const std::string& why) const {
  throw ECreateError("File damaged: " + file_name_ + " (" + why + ")");
}

void TQMBibleModule::DamagedVerse(int index, const std::string& why) const {
  const VerseRecord r = Record(index);
  throw EDamagedRecord("File damaged: " + file_name_ + " (" + GetBibleAbbrev() + " " +
                       GetLongBookTitle(r.book) + " " + std::to_string(r.chapter) + ":" +
                       std::to_string(r.verse) + ", verse " + std::to_string(index) + ": " + why + ")");
}

std::vector<std::string> TQMBibleModule::ReadList(uint64_t offset, uint64_t size, int expected,
                                                  const char* what) const {
  if (expected == 0 && size == 0) return {};
  if (!file_.Contains(offset, size)) Damaged(std::string(what) + " outside the file");
  std::vector<std::string> lines;
  try {
    lines = SplitLines(Inflate(file_.Slice(offset, size)));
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

void TQMBibleModule::ValidateVerseTable() {
  if (!file_.Contains(verse_table_, uint64_t{kVerseRecordSize} * verse_count_)) {
    Damaged("verse table outside the file");
  }
  // The versification functions rely on a table in ascending (book, chapter,
  // verse) order in which every book has at least one verse.
  chapters_.assign(book_count_ + 1, {});
  int prev_key = -1;
  for (int i = 1; i <= verse_count_; ++i) {
    VerseRecord r = Record(i);
    int key = (r.book << 16) | (r.chapter << 8) | r.verse;
    if (r.book < 1 || r.book > book_count_ || key <= prev_key) Damaged("verse table out of order");
    if (r.offset != -1 && !file_.Contains(static_cast<uint32_t>(r.offset), r.length)) {
      Damaged("text of verse " + std::to_string(i) + " lies outside the file");
    }
    prev_key = key;
    auto& runs = chapters_[r.book];
    if (runs.empty() || runs.back().chapter != r.chapter) runs.push_back({r.chapter, i, i});
    runs.back().last = i;
  }
  for (int b = 1; b <= book_count_; ++b) {
    if (chapters_[b].empty()) Damaged("book " + std::to_string(b) + " has no verses");
  }
}

void TQMBibleModule::ValidateOccurrences(const OccurrenceIndex& idx, const char* what) const {
  if (idx.entries == 0) return;
  if (!file_.Contains(idx.table, uint64_t{6} * idx.entries)) Damaged(std::string(what) + " outside the file");
  for (int k = 0; k < idx.entries; ++k) {
    const char* e = file_.data() + idx.table + 6 * uint64_t(k);
    if (!file_.Contains(DecodeFixed32(e), uint64_t{2} * DecodeFixed16(e + 4))) {
      Damaged(std::string(what) + " entry " + std::to_string(k) + " outside the file");
    }
  }
}

TQMBibleModule::VerseRecord TQMBibleModule::Record(int index) const {
  const char* p = file_.data() + verse_table_ + uint64_t{kVerseRecordSize} * (index - 1);
  return {static_cast<int32_t>(DecodeFixed32(p)), DecodeFixed16(p + 4), static_cast<uint8_t>(p[6]),
          static_cast<uint8_t>(p[7]), static_cast<uint8_t>(p[8])};
}

U16ArrayView TQMBibleModule::Occurrences(const OccurrenceIndex& idx, int k) const {
  if (k < 0 || k >= idx.entries) return {};
  const char* e = file_.data() + idx.table + 6 * uint64_t(k);
  return U16ArrayView(file_.data() + DecodeFixed32(e), DecodeFixed16(e + 4));
}

U16ArrayView TQMBibleModule::WordOccurrences(int k) const { return Occurrences(word_index_, k); }
U16ArrayView TQMBibleModule::HebrewOccurrences(int n) const { return Occurrences(hebrew_index_, n - 1); }
U16ArrayView TQMBibleModule::GreekOccurrences(int n) const { return Occurrences(greek_index_, n - 1); }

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
  const std::vector<ChapterRun>& runs = chapters_[book];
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
  return short_titles_[book - 1];
}

std::string TQMBibleModule::GetLongBookTitle(int book) const {
  if (book < 1 || book > book_count_) {
    return "[Non-fatal internal error: book out of range on GetLongBookTitle (" +
           std::to_string(book) + ")]";
  }
  return long_titles_[book - 1];
}

bool TQMBibleModule::HasVerseText(int index) const {
  return index >= 1 && index <= verse_count_ && Record(index).offset != -1;
}

std::string TQMBibleModule::GetVerseText(int index, bool show_strongs, bool keep_footnotes) const {
  if (index < 1 || index > verse_count_) {
    return "[Non-fatal internal error: Verse out of range on GetVerseText (" + std::to_string(index) +
           ")]";
  }
  const VerseRecord rec = Record(index);
  std::string text;
  if (rec.offset == -1) {
    text = "-";
  } else {
    const auto offset = static_cast<uint32_t>(rec.offset);
    if (!file_.Contains(offset, rec.length)) DamagedVerse(index, "its text lies outside the file");
    std::string stored;
    try {
      stored = Inflate(file_.Slice(offset, rec.length));
    } catch (const ZlibError& e) {
      DamagedVerse(index, std::string("its text does not decompress: ") + e.what());
    }

    // Expand word references; inserted words are not scanned again.
    text.reserve(stored.size() * 2);
    for (size_t p = 0; p < stored.size();) {
      const char c = stored[p];
      const size_t digits = c == 0x04 ? 1 : c == 0x05 ? 2 : 0;
      if (digits != 0) {
        uint32_t k = Base205ToInt(std::string_view(stored).substr(p + 1, digits));
        // A reference cut short by the end of the text or naming a missing
        // entry expands to nothing rather than reading past the list.
        if (p + digits < stored.size() && k < words_.size()) text += words_[k];
        p += 1 + digits;
      } else {
        text += c;
        ++p;
      }
    }

    if (has_strongs_) {
      std::string out;
      out.reserve(text.size() + text.size() / 4);
      for (size_t p = 0; p < text.size();) {
        const char c = text[p];
        if (c == 0x02 || c == 0x03) {
          if (show_strongs) {
            out += StrongsDisplayForm(c, Base205ToInt(std::string_view(text).substr(p + 1, 2)));
          }
          p += 3;
        } else {
          out += c;
          ++p;
        }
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
