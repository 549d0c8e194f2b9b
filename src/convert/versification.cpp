/*
 * Numbers the 66 books of the standard list, indexes verses globally, and parses OSIS reference
 * strings into ranges of those indexes. A book's number is its 1-based position in StandardBooks.
 * Versification turns per-chapter verse counts into a running index starting at 1. ParseOsisRefs
 * combines BookFromOsis and a Versification to turn each reference part into a start and a stop
 * index.
 */
#include "convert/versification.h"

#include <charconv>
#include <stdexcept>

namespace qm::convert {
namespace {

// Only a whole number string succeeds: "12" is read, while "", "12a" or " 12" fail; the callers
// reject values below 1.
bool ToInt(std::string_view s, int* v) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), *v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// One side of a range: book, and optionally chapter and verse (0 = absent).
struct OsisPoint {
  int book = 0, chapter = 0, verse = 0;
};

// Everything from "!" on and everything up to the last ":" is ignored, so "X:Gen.1.1!a" reads as
// Gen.1.1. An unknown book, a non-numeric or zero part, or a fourth part ("Gen.1.1.2") fails; a
// bare book leaves chapter and verse at 0.
bool ParsePoint(std::string_view s, OsisPoint* p) {
  size_t bang = s.find('!');
  if (bang != std::string_view::npos) s = s.substr(0, bang);
  size_t colon = s.rfind(':');
  if (colon != std::string_view::npos) s = s.substr(colon + 1);
  size_t d1 = s.find('.');
  p->book = BookFromOsis(s.substr(0, d1));
  if (p->book == 0) return false;
  p->chapter = p->verse = 0;
  if (d1 == std::string_view::npos) return true;
  std::string_view rest = s.substr(d1 + 1);
  size_t d2 = rest.find('.');
  if (!ToInt(rest.substr(0, d2), &p->chapter) || p->chapter < 1) return false;
  if (d2 == std::string_view::npos) return true;
  return ToInt(rest.substr(d2 + 1), &p->verse) && p->verse >= 1;
}

}  // namespace

// The order defines the book numbers: Gen is 1, Matt 40, Rev 66.
const std::vector<BookName>& StandardBooks() {
  static const std::vector<BookName> books = {
      {"Gen", "Genesis"},        {"Exod", "Exodus"},          {"Lev", "Leviticus"},
      {"Num", "Numbers"},        {"Deut", "Deuteronomy"},     {"Josh", "Joshua"},
      {"Judg", "Judges"},        {"Ruth", "Ruth"},            {"1Sam", "1 Samuel"},
      {"2Sam", "2 Samuel"},      {"1Kgs", "1 Kings"},         {"2Kgs", "2 Kings"},
      {"1Chr", "1 Chronicles"},  {"2Chr", "2 Chronicles"},    {"Ezra", "Ezra"},
      {"Neh", "Nehemiah"},       {"Esth", "Esther"},          {"Job", "Job"},
      {"Ps", "Psalms"},          {"Prov", "Proverbs"},        {"Eccl", "Ecclesiastes"},
      {"Song", "Song of Solomon"}, {"Isa", "Isaiah"},         {"Jer", "Jeremiah"},
      {"Lam", "Lamentations"},   {"Ezek", "Ezekiel"},         {"Dan", "Daniel"},
      {"Hos", "Hosea"},          {"Joel", "Joel"},            {"Amos", "Amos"},
      {"Obad", "Obadiah"},       {"Jonah", "Jonah"},          {"Mic", "Micah"},
      {"Nah", "Nahum"},          {"Hab", "Habakkuk"},         {"Zeph", "Zephaniah"},
      {"Hag", "Haggai"},         {"Zech", "Zechariah"},       {"Mal", "Malachi"},
      {"Matt", "Matthew"},       {"Mark", "Mark"},            {"Luke", "Luke"},
      {"John", "John"},          {"Acts", "Acts"},            {"Rom", "Romans"},
      {"1Cor", "1 Corinthians"}, {"2Cor", "2 Corinthians"},   {"Gal", "Galatians"},
      {"Eph", "Ephesians"},      {"Phil", "Philippians"},     {"Col", "Colossians"},
      {"1Thess", "1 Thessalonians"}, {"2Thess", "2 Thessalonians"}, {"1Tim", "1 Timothy"},
      {"2Tim", "2 Timothy"},     {"Titus", "Titus"},          {"Phlm", "Philemon"},
      {"Heb", "Hebrews"},        {"Jas", "James"},            {"1Pet", "1 Peter"},
      {"2Pet", "2 Peter"},       {"1John", "1 John"},         {"2John", "2 John"},
      {"3John", "3 John"},       {"Jude", "Jude"},            {"Rev", "Revelation"},
  };
  return books;
}

// Exact, case-sensitive match by linear search; anything else, such as "gen" or "Genesis", gives
// 0.
int BookFromOsis(std::string_view osis) {
  const auto& books = StandardBooks();
  for (size_t i = 0; i < books.size(); ++i) {
    if (osis == books[i].osis) return static_cast<int>(i + 1);
  }
  return 0;
}

// chapters[b][c] is the verse count of chapter c+1 of book b+1. Verse counts {3, 2} for a first
// book give chapter firsts 1 and 4, and the next book starts at 6; total_ is the last index.
Versification::Versification(std::vector<std::vector<int>> chapters) : chapters_(std::move(chapters)) {
  if (chapters_.size() != 66) throw std::invalid_argument("versification needs 66 books");
  int next = 1;
  for (const auto& book : chapters_) {
    first_.emplace_back();
    for (int n : book) {
      first_.back().push_back(next);
      next += n;
    }
  }
  total_ = next - 1;
}

int Versification::ChapterCount(int book) const {
  if (book < 1 || book > 66) return 0;
  return static_cast<int>(chapters_[book - 1].size());
}

int Versification::VerseCount(int book, int chapter) const {
  if (chapter < 1 || chapter > ChapterCount(book)) return 0;
  return chapters_[book - 1][chapter - 1];
}

// Gives 0 for any book, chapter or verse out of range, because each count returns 0 once the level
// above it is invalid.
int Versification::Index(int book, int chapter, int verse) const {
  if (verse < 1 || verse > VerseCount(book, chapter)) return 0;
  return first_[book - 1][chapter - 1] + verse - 1;
}

// Skips books that end before the index, then takes the last chapter whose first index is not
// above it: with firsts {1, 4}, index 5 is chapter 2, verse 2.
bool Versification::Ref(int index, int* book, int* chapter, int* verse) const {
  if (index < 1 || index > total_) return false;
  for (int b = 1; b <= 66; ++b) {
    const auto& firsts = first_[b - 1];
    int last_of_book = firsts.back() + chapters_[b - 1].back() - 1;
    if (index > last_of_book) continue;
    for (int c = static_cast<int>(firsts.size()); c >= 1; --c) {
      if (index >= firsts[c - 1]) {
        *book = b;
        *chapter = c;
        *verse = index - firsts[c - 1] + 1;
        return true;
      }
    }
  }
  return false;
}

// Parts are separated by spaces, ";" or ","; each resolved part adds one start/stop pair of global
// indexes, and each part that names no verse adds to the returned count.
int ParseOsisRefs(std::string_view refs, const Versification& v11n, TVerseRangeList* out) {
  int unresolved = 0;
  size_t pos = 0;
  while (pos < refs.size()) {
    while (pos < refs.size() && (refs[pos] == ' ' || refs[pos] == ';' || refs[pos] == ',')) ++pos;
    if (pos >= refs.size()) break;
    size_t end = pos;
    while (end < refs.size() && refs[end] != ' ' && refs[end] != ';' && refs[end] != ',') ++end;
    std::string_view part = refs.substr(pos, end - pos);
    pos = end;

    size_t dash = part.find('-');
    OsisPoint a, b;
    if (!ParsePoint(part.substr(0, dash), &a)) {
      ++unresolved;
      continue;
    }
    int start = 0, stop = 0;
    // A bare book spans its first to its last verse and a chapter spans the whole chapter; a
    // chapter or verse that does not exist gives start 0, and the part is counted as unresolved.
    if (a.chapter == 0) {
      start = v11n.Index(a.book, 1, 1);
      int last_ch = v11n.ChapterCount(a.book);
      stop = v11n.Index(a.book, last_ch, v11n.VerseCount(a.book, last_ch));
    } else if (a.verse == 0) {
      start = v11n.Index(a.book, a.chapter, 1);
      stop = v11n.Index(a.book, a.chapter, v11n.VerseCount(a.book, a.chapter));
    } else {
      start = stop = v11n.Index(a.book, a.chapter, a.verse);
    }
    if (start == 0) {
      ++unresolved;
      continue;
    }
    // An end that cannot be read at all leaves the range as the start part alone.
    if (dash != std::string_view::npos) {
      std::string_view tail = part.substr(dash + 1);
      bool ok = ParsePoint(tail, &b);
      if (!ok) {
        // "Gen.1.1-3": a bare verse (or chapter) number in the same book.
        int n = 0;
        // "Gen.1-3" reads 3 as a chapter, so the range runs to the end of chapter 3.
        if (ToInt(tail, &n) && n > 0) {
          b.book = a.book;
          if (a.verse != 0) {
            b.chapter = a.chapter;
            b.verse = n;
          } else {
            b.chapter = n;
          }
          ok = true;
        }
      }
      // A missing or too large chapter becomes the book's last, a missing or too large verse the
      // chapter's last: "Gen.1.1-Gen.1.99" stops at the last verse of Gen 1. An end before the
      // start sets stop equal to start.
      if (ok) {
        int last_ch = v11n.ChapterCount(b.book);
        if (b.chapter == 0) b.chapter = last_ch;
        if (b.chapter > last_ch) b.chapter = last_ch;
        int last_v = v11n.VerseCount(b.book, b.chapter);
        if (b.verse == 0 || b.verse > last_v) b.verse = last_v;
        int e = v11n.Index(b.book, b.chapter, b.verse);
        if (e >= start) stop = e;
        else stop = start;
      }
    }
    out->push_back({start, stop});
  }
  return unresolved;
}

}  // namespace qm::convert
