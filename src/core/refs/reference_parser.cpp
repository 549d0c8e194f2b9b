#include "core/refs/reference_parser.h"

#include <optional>

#include "core/modules/bible_module.h"
#include "core/util/ansi.h"

namespace qm {
namespace {

// Digit runs longer than this are read as this value: any chapter or verse
// number above 255 already means "the last one", so nothing is lost, and a
// long run of digits cannot overflow.
constexpr int kNumberCap = 1000000;

// Marks a slot opened by a separator and not yet filled with a reference.
constexpr int32_t kPlaceholder = -1;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The scan text: leading blanks and control characters removed, lowercase,
// one space appended (so every token ends at a space).
std::string ScanText(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  std::string s = AnsiLowerCase(text.substr(first));
  s += ' ';
  return s;
}

// Typing shortcuts that are not prefixes of the short titles.
void ApplyAlias(std::string& token) {
  static constexpr struct {
    const char* from;
    const char* to;
  } kAliases[] = {{"mk", "mr"}, {"dt", "de"}, {"jn", "joh"}, {"jdg", "jg"}, {"ca", "so"}, {"mtt", "mt"}};
  for (const auto& a : kAliases) {
    if (token == a.from) {
      token = a.to;
      return;
    }
  }
}

std::string WithoutFirstSpace(std::string s) {
  const size_t sp = s.find(' ');
  if (sp != std::string::npos) s.erase(sp, 1);
  return s;
}

// The first book, in book order, whose lowercase long title equals the token
// (also with its first space removed, so "1john" finds "1 John") or whose
// lowercase short title without its first space starts with the token.
// 0 when none does.
int FindBook(const std::string& token, const TQMBibleModule& module) {
  for (int b = 1; b <= module.BookCount(); ++b) {
    const std::string long_title = AnsiLowerCase(module.GetLongBookTitle(b));
    if (token == long_title || token == WithoutFirstSpace(long_title)) return b;
    const std::string short_title = WithoutFirstSpace(AnsiLowerCase(module.GetShortBookTitle(b)));
    if (short_title.compare(0, token.size(), token) == 0 && token.size() <= short_title.size()) return b;
  }
  return 0;
}

// The scanner works on 1-based positions into s, as the stop position counts
// characters consumed; positions outside 1..L read as NUL (neither letter,
// digit, nor separator), so looking one or two characters ahead is safe.
class Scanner {
 public:
  explicit Scanner(std::string s) : s_(std::move(s)), L(static_cast<int>(s_.size())) {}

  char At(int p) const { return p >= 1 && p <= L ? s_[static_cast<size_t>(p - 1)] : '\0'; }

  // Reads a run of digits at i (i moves past it); nullopt when there is none.
  std::optional<int> ReadNumber(int& i) const {
    if (!IsDigit(At(i))) return std::nullopt;
    int n = 0;
    while (IsDigit(At(i))) {
      n = n * 10 + (At(i) - '0');
      if (n > kNumberCap) n = kNumberCap;
      ++i;
    }
    return n;
  }

  void SkipSpaces(int& i) const {
    while (i <= L && At(i) == ' ') ++i;
  }

  std::string Token(int from, int to) const {
    return s_.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
  }

 private:
  std::string s_;

 public:
  const int L;
};

}  // namespace

void ParseVerseRefsRaw(std::string_view text, const TQMBibleModule& module, int& stop_pos,
                       TVerseRangeList& ranges) {
  stop_pos = -1;
  ranges.clear();
  const Scanner sc(ScanText(text));
  const int L = sc.L;
  int i = 1;

  for (;;) {
    // Book step: a token naming a book.
    if (i >= L) {
      stop_pos = i - 1;
      return;
    }
    const int token_start = i;
    while (i < L && sc.At(i) != ' ') ++i;  // s ends with a space: stops there at the latest
    std::string token = sc.Token(token_start, i);
    // Every failure in this step reports the start of the token (0-based).
    if (token.size() < 2) {
      stop_pos = token_start - 1;
      return;
    }
    if (token.back() == '.') {
      token.pop_back();
      if (token.size() < 2) {
        stop_pos = token_start - 1;
        return;
      }
    }
    ApplyAlias(token);
    const int book = FindBook(token, module);
    if (book == 0) {
      stop_pos = token_start - 1;
      return;
    }

    // The whole book, filling a placeholder opened by a separator if any.
    int chapter = 1;
    if (ranges.empty() || ranges.back().StartVerse != kPlaceholder) ranges.emplace_back();
    ranges.back() = {module.GetVerseIndex(book, 1, 1), module.GetVerseIndex(book, 255, 255)};

    if (i == L) continue;
    ++i;
    // A letter as the second character of the next token means a book name
    // (the first may be the digit of a numbered book).
    bool new_book = L > i + 1 && IsLetter(sc.At(i + 1));

    // References within this book.
    for (;;) {
      if (new_book || i >= L) break;
      const char c = sc.At(i);
      if (!IsDigit(c) && !IsLetter(c) && c != '.' && c != ':' && c != '-' && c != ' ' && c != ';' &&
          c != ',') {
        stop_pos = i - 1;
        return;
      }

      // Chapter.
      if (const auto n = sc.ReadNumber(i)) {
        chapter = *n;
        ranges.back() = {module.GetVerseIndex(book, chapter, 1), module.GetVerseIndex(book, chapter, 255)};
      }

      // Verse.
      if (sc.At(i) == ':' || sc.At(i) == '.') {
        ++i;
        if (i == L) {
          stop_pos = i - 1;
          return;
        }
        const int v = sc.ReadNumber(i).value_or(1);
        ranges.back().StartVerse = ranges.back().EndVerse = module.GetVerseIndex(book, chapter, v);
      }

      // Range end: a verse of the current chapter, or "chapter:verse".
      if (sc.At(i) == '-') {
        ++i;
        if (i == L) {
          stop_pos = i - 1;
          return;
        }
        if (IsLetter(sc.At(i + 1))) {
          new_book = true;  // no ranges across books: a new reference
          continue;
        }
        const auto n = sc.ReadNumber(i);
        if (!n) {
          stop_pos = i - 1;
          return;
        }
        const bool names_chapter = sc.At(i) == ':' || sc.At(i) == '.';
        int end_verse = 255;
        if (names_chapter) chapter = *n;
        else end_verse = *n;
        ranges.back().EndVerse = module.GetVerseIndex(book, chapter, end_verse);
        if (names_chapter) {
          ++i;
          if (i == L) {
            stop_pos = i - 1;
            return;
          }
          const int v = sc.ReadNumber(i).value_or(1);
          ranges.back().EndVerse = module.GetVerseIndex(book, chapter, v);
        }
      }

      // Verse list: each number after a comma is a verse of this chapter.
      if (sc.At(i) == ',') {
        ++i;
        if (i == L) {
          stop_pos = i - 1;
          return;
        }
        sc.SkipSpaces(i);
        if (IsLetter(sc.At(i + 1))) {
          new_book = true;
          continue;
        }
        const auto v = sc.ReadNumber(i);
        if (!v) {
          stop_pos = i - 1;
          return;
        }
        const int index = module.GetVerseIndex(book, chapter, *v);
        ranges.push_back({index, index});
        if (i < L - 1) sc.SkipSpaces(i);
      }

      // Separator: opens a slot for the next reference.
      if (sc.At(i) == ';' || sc.At(i) == ' ') {
        ++i;
        if (i < L) ranges.push_back({kPlaceholder, kPlaceholder});
      }

      sc.SkipSpaces(i);
      new_book = L > i + 1 && (IsLetter(sc.At(i)) || IsLetter(sc.At(i + 1)));
      if (!new_book && i <= L && IsLetter(sc.At(i))) return;
    }
  }
}

void ParseVerseRefs(std::string_view text, const TQMBibleModule& module, int& stop_pos,
                    TVerseRangeList& ranges) {
  // "1 john" -> " 1john": a numbered book name becomes one token.
  std::string prepared(text);
  if (prepared.size() > 2 && IsDigit(prepared[0]) && prepared[1] == ' ') {
    prepared[1] = prepared[0];
    prepared[0] = ' ';
  }
  ParseVerseRefsRaw(prepared, module, stop_pos, ranges);

  // Drop the slots that no reference filled. Usually only the last one is
  // such a placeholder, but repeated separators ("1:1 ; 3:5") or a separator
  // followed by a comma or dash leave one inside the list, and clamping it
  // would invent a reference to the first verse of the Bible.
  std::erase_if(ranges, [](const TVerseRange& r) { return r.StartVerse == kPlaceholder; });

  const int verse_count = module.VerseCount();
  for (auto& r : ranges) {
    if (r.StartVerse < 1) r.StartVerse = 1;
    if (r.StartVerse > verse_count) r.StartVerse = verse_count;
    if (r.EndVerse < 1) r.EndVerse = 1;
    if (r.EndVerse > verse_count) r.EndVerse = verse_count;
  }

  // Merge adjacent single verses, pairwise: 5, 6, 7 become 5-6 and 7.
  if (ranges.size() < 2) return;
  std::optional<int32_t> prev_single;
  size_t k = 0;
  while (k < ranges.size()) {
    const TVerseRange r = ranges[k];
    const bool single = r.StartVerse == r.EndVerse;
    if (single && prev_single && r.StartVerse == *prev_single + 1) {
      ranges[k - 1].EndVerse = r.StartVerse;
      ranges.erase(ranges.begin() + static_cast<ptrdiff_t>(k));
      prev_single.reset();
    } else {
      prev_single = single ? std::optional<int32_t>(r.StartVerse) : std::nullopt;
      ++k;
    }
  }
}

}  // namespace qm
