#include "core/refs/reference_parser.h"

#include <optional>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/refs/book_abbreviations.h"
#include "core/util/ansi.h"

namespace qm {
namespace {

// Digit runs longer than this are read as this value: any chapter or verse
// number above 255 already means "the last one", so nothing is lost, and a
// long run of digits cannot overflow.
constexpr int kNumberCap = 1000000;

// The most words a book name has ("canticle of canticles").
constexpr size_t kMaxNameWords = 3;

// Marks a slot opened by a separator and not yet filled with a reference.
constexpr int32_t kPlaceholder = -1;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks and control characters the scan skips at the start.
size_t LeadingBlanks(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && static_cast<unsigned char>(text[n]) <= ' ') ++n;
  return n;
}

// "1 john" -> " 1john": a numbered book name at the start becomes one token.
bool JoinsLeadingDigit(std::string_view text) { return text.size() > 2 && IsDigit(text[0]) && text[1] == ' '; }

// The scan text: leading blanks and control characters removed, lowercase,
// en and em dashes (0x96, 0x97) read as "-" since pasted references use them
// as range marks, one space appended (so every token ends at a space). The
// length stays that of the text, so the stop position counts its characters.
std::string ScanText(std::string_view text) {
  std::string s = AnsiLowerCase(text.substr(LeadingBlanks(text)));
  for (char& c : s) {
    if (c == '\x96' || c == '\x97') c = '-';
  }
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

std::string WithoutFinalDot(std::string s) {
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string WithoutSpaces(std::string s) {
  std::erase(s, ' ');
  return s;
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

// A book of the module by a name the titles do not find: an everyday
// abbreviation or other name (book_abbreviations.h). 0 when none.
int FindAbbreviatedBook(const std::string& name, const TQMBibleModule& module) {
  const int b = FindBookAbbreviation(name);
  return b <= module.BookCount() ? b : 0;
}

// The book whose whole name, written without blanks, is this: a long title
// with its blanks removed ("songofsolomon") or a name of the abbreviation
// table ("songofsongs"). 0 when none.
int FindWholeName(const std::string& name, const TQMBibleModule& module) {
  for (int b = 1; b <= module.BookCount(); ++b) {
    if (WithoutSpaces(AnsiLowerCase(module.GetLongBookTitle(b))) == name) return b;
  }
  return FindAbbreviatedBook(name, module);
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

  // The end of the word at from: the next space, or a digit that follows a
  // letter (or a letter and a dot), so "john3:16" and "gen.1:1" read as a
  // name and a chapter.
  int WordEnd(int from) const {
    int j = from;
    while (j < L && At(j) != ' ') {
      if (j > from && IsDigit(At(j)) && (IsLetter(At(j - 1)) || (At(j - 1) == '.' && IsLetter(At(j - 2))))) break;
      ++j;
    }
    return j;
  }

  // The word from..to as part of a book name: letters only, one final dot
  // dropped; empty when it is not such a word.
  std::string NameWord(int from, int to) const {
    std::string w = WithoutFinalDot(Token(from, to));
    for (char c : w) {
      if (!IsLetter(c)) return {};
    }
    return w;
  }

  // Up to kMaxNameWords words from `from` on (the first given as `first`)
  // that read as parts of a book name; ends[k] is where word k ends.
  std::vector<std::string> NameWords(std::string first, int first_end, std::vector<int>* ends) const {
    std::vector<std::string> words{std::move(first)};
    ends->assign(1, first_end);
    int e = first_end;
    while (words.size() < kMaxNameWords && At(e) == ' ' && e + 1 < L) {
      const int from = e + 1;
      const int to = WordEnd(from);
      std::string w = NameWord(from, to);
      if (w.empty()) break;
      words.push_back(std::move(w));
      ends->push_back(to);
      e = to;
    }
    return words;
  }

  // The book whose whole name is the longest run of two or more words from
  // the word `first` (ending at end) on ("song of solomon", "song of
  // songs"); 0 when none is. *name_end is where that run ends.
  int WholeNameFrom(const std::string& first, int end, int* name_end, const TQMBibleModule& module) const {
    std::vector<int> ends;
    const std::vector<std::string> words = NameWords(first, end, &ends);
    for (size_t k = words.size(); k >= 2; --k) {
      std::string joined;
      for (size_t w = 0; w < k; ++w) joined += words[w];
      if (const int book = FindWholeName(joined, module)) {
        *name_end = ends[k - 1];
        return book;
      }
    }
    return 0;
  }

  // The titles found `book` from its first word (`word`, ending at end):
  // when the words after it complete the same book's whole name ("song" +
  // "of solomon"), they belong to the name. Returns where the name ends.
  int RestOfName(int end, const std::string& word, int book, const TQMBibleModule& module) const {
    int name_end = end;
    return WholeNameFrom(word, end, &name_end, module) == book ? name_end : end;
  }

  // The book named from `from` (the token ending at end) where the titles
  // find none: an ordinal word and a name ("ii cor", "first john"), a name
  // of several words ("song of songs"), or an everyday abbreviation ("mt",
  // "1kgs", "phlm"). On success end moves to the end of the name.
  int FindOtherName(int from, int& end, const TQMBibleModule& module) const {
    const std::string word = WithoutFinalDot(Token(from, end));
    if (const int n = BookOrdinal(word); n > 0 && At(end) == ' ' && end + 1 < L) {
      const int next = end + 1;
      const int next_end = WordEnd(next);
      const std::string name = NameWord(next, next_end);
      if (!name.empty()) {
        const std::string numbered = std::string(1, static_cast<char>('0' + n)) + name;
        int book = FindBook(numbered, module);
        if (book == 0) book = FindAbbreviatedBook(numbered, module);
        if (book != 0) {
          end = next_end;
          return book;
        }
      }
    }
    if (word.size() < 2) return 0;
    if (const std::string first = NameWord(from, end); !first.empty()) {
      if (const int book = WholeNameFrom(first, end, &end, module)) return book;
    }
    return FindAbbreviatedBook(word, module);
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
    i = sc.WordEnd(i);
    const std::string token = sc.Token(token_start, i);
    const std::string word = WithoutFinalDot(token);
    std::string aliased = word;
    ApplyAlias(aliased);
    int book = 0;
    if (token.size() >= 2 && word.size() >= 2) {
      book = FindBook(aliased, module);
      if (book != 0) i = sc.RestOfName(i, word, book, module);
    }
    if (book == 0) book = sc.FindOtherName(token_start, i, module);
    // An alias that no title answers ("mtt" -> "mt") is an everyday name.
    if (book == 0 && aliased != word) book = FindAbbreviatedBook(aliased, module);
    // Every failure in this step reports the start of the token (0-based).
    if (book == 0) {
      stop_pos = token_start - 1;
      return;
    }

    // The whole book, filling a placeholder opened by a separator if any.
    int chapter = 1;
    if (ranges.empty() || ranges.back().StartVerse != kPlaceholder) ranges.emplace_back();
    ranges.back() = {module.GetVerseIndex(book, 1, 1), module.GetVerseIndex(book, 255, 255)};

    if (i == L) continue;
    // A letter as the second character of the next token means a book name
    // (the first may be the digit of a numbered book). A chapter glued to
    // the name ("john3:16") follows at once.
    bool new_book = false;
    if (sc.At(i) == ' ') {
      ++i;
      new_book = L > i + 1 && IsLetter(sc.At(i + 1));
    }
    // In a book of one chapter a bare number is a verse: "jude 3" is 1:3.
    const bool one_chapter = module.GetChapterCount(book) == 1;

    // References within this book.
    for (;;) {
      if (new_book || i >= L) break;
      const char c = sc.At(i);
      if (!IsDigit(c) && !IsLetter(c) && c != '.' && c != ':' && c != '-' && c != ' ' && c != ';' &&
          c != ',') {
        stop_pos = i - 1;
        return;
      }

      // Chapter (or, in a book of one chapter, a verse other than 1 that no
      // ":" and verse number follow).
      if (const auto n = sc.ReadNumber(i)) {
        const bool verse_follows = (sc.At(i) == ':' || sc.At(i) == '.') && IsDigit(sc.At(i + 1));
        if (one_chapter && *n != 1 && !verse_follows) {
          chapter = 1;
          ranges.back().StartVerse = ranges.back().EndVerse = module.GetVerseIndex(book, 1, *n);
        } else {
          chapter = *n;
          ranges.back() = {module.GetVerseIndex(book, chapter, 1), module.GetVerseIndex(book, chapter, 255)};
        }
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

size_t ParseVerseRefsOrigin(std::string_view text) {
  return JoinsLeadingDigit(text) ? 1 : LeadingBlanks(text);
}

void ParseVerseRefs(std::string_view text, const TQMBibleModule& module, int& stop_pos,
                    TVerseRangeList& ranges) {
  std::string prepared(text);
  if (JoinsLeadingDigit(prepared)) {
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
