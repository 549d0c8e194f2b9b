/*
 * Builds the bytes of a Bible module in two passes and writes them to disk. Build first parses
 * each verse into literal text, word and Strong's pieces and numbers the distinct lowercase words
 * in AnsiCompareText order. It then encodes every verse into its own zlib stream while filling the
 * word, Hebrew and Greek occurrence lists. Every section offset is computed from sizes before any
 * byte is appended, so the final append order must match that arithmetic. WriteFile puts Build's
 * result on disk through a temporary file.
 */
#include "core/modules/bible_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "core/modules/module_error.h"
#include "core/util/ansi.h"
#include "core/util/base205.h"
#include "core/util/coding.h"
#include "core/util/script_fonts.h"
#include "core/util/zlib_codec.h"

namespace qm {
namespace {

constexpr int kHebrewNumbers = 8674;
constexpr int kGreekNumbers = 5624;
// Word numbers below 42025 fit two base-205 digits; the list may hold up to 65535 words, so higher
// entries are always stored literally.
constexpr uint32_t kTwoDigitLimit = 205 * 205;

// One piece of a parsed verse: literal text, a word, or a Strong's marker.
struct Piece {
  enum Kind { kText, kWord, kStrongs } kind;
  std::string text;  // literal text or the word as written
  char code = 0;     // 0x02 Hebrew, 0x03 Greek
  int number = 0;
};

// An apostrophe counts only between two letters: in "Lord's" it joins the word, while a leading or
// trailing one stays literal text.
bool IsWordChar(const std::string& s, size_t i) {
  if (IsAnsiLetter(s[i])) return true;
  // An apostrophe (straight or typographic) between two letters belongs to
  // the word ("Lord's").
  return (s[i] == '\'' || s[i] == '\x92') && i > 0 && i + 1 < s.size() && IsAnsiLetter(s[i - 1]) && IsAnsiLetter(s[i + 1]);
}

// "<H430>" or "<G3056>" at position i: returns the marker's length, or 0.
size_t ParseStrongsMarker(const std::string& s, size_t i, char* code, int* number) {
  // The shortest marker, "<H1>", takes four bytes. The "<<" of small text fails the H/G test below
  // and stays literal.
  if (s[i] != '<' || i + 3 >= s.size()) return 0;
  const char kind = s[i + 1];
  if (kind != 'H' && kind != 'G') return 0;
  size_t j = i + 2;
  long n = 0;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j < i + 8) n = n * 10 + (s[j++] - '0');
  // At most six digits are read (j stops at i+8). No digits, a seventh digit or a missing '>'
  // rejects the marker, and its bytes become ordinary text. For "<H430>", j reaches '>' at i+5,
  // giving length 6.
  if (j == i + 2 || j >= s.size() || s[j] != '>') return 0;
  *code = kind == 'H' ? 0x02 : 0x03;
  *number = static_cast<int>(n);
  return j + 1 - i;
}

// Bytes 0x02..0x05 are removed first, so no input byte reads back as a Strong's code or word
// reference. A font run is tested before markers, and markers before words.
std::vector<Piece> ParseVerse(const std::string& input) {
  std::vector<Piece> pieces;
  std::string s;
  s.reserve(input.size());
  for (char c : input) {
    if (c < 2 || c > 5) s += c;
  }
  // Adjacent literal bytes join one kText piece.
  auto literal = [&](char c) {
    if (pieces.empty() || pieces.back().kind != Piece::kText) pieces.push_back({Piece::kText, {}});
    pieces.back().text += c;
  };
  for (size_t i = 0; i < s.size();) {
    char code;
    int number;
    if (s[i] == '\x01') {
      // A Hebrew font run is kept as it stands and is not indexed.
      const size_t end = FontRunEnd(s, i);
      while (i < end) literal(s[i++]);
    } else if (size_t len = ParseStrongsMarker(s, i, &code, &number)) {
      pieces.push_back({Piece::kStrongs, {}, code, number});
      i += len;
    } else if (IsWordChar(s, i)) {
      size_t j = i;
      while (j < s.size() && IsWordChar(s, j)) ++j;
      pieces.push_back({Piece::kWord, s.substr(i, j - i)});
      i = j;
    } else {
      literal(s[i++]);
    }
  }
  return pieces;
}

// Every line, the last included, ends in CR LF.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}

// Verses are encoded in ascending position, so comparing with the last element keeps each list
// ascending and free of repeats within one verse.
void AddOccurrence(std::vector<uint16_t>* list, uint16_t pos) {
  if (list->empty() || list->back() != pos) list->push_back(pos);
}

}  // namespace

BibleModuleWriter::BibleModuleWriter(BibleModuleInfo info) : info_(std::move(info)) {}

void BibleModuleWriter::AddBook(std::string short_title, std::string long_title) {
  short_titles_.push_back(std::move(short_title));
  long_titles_.push_back(std::move(long_title));
}

void BibleModuleWriter::AddVerse(int book, int chapter, int verse, std::optional<std::string> text) {
  verses_.push_back({static_cast<uint8_t>(book), static_cast<uint8_t>(chapter),
                     static_cast<uint8_t>(verse), std::move(text)});
}

std::string BibleModuleWriter::Build() const {
  // Verse positions and the header's verse count are 16-bit; the book count is one byte.
  if (verses_.size() > 65535) throw EModuleError("too many verses for a Bible module");
  if (short_titles_.empty() || short_titles_.size() > 255) throw EModuleError("a Bible module needs 1 to 255 books");

  // Pass 1: parse every verse and collect the distinct words (lowercase).
  std::vector<std::vector<Piece>> parsed(verses_.size());
  std::map<std::string, int> word_numbers;
  for (size_t i = 0; i < verses_.size(); ++i) {
    if (!verses_[i].text) continue;
    parsed[i] = ParseVerse(*verses_[i].text);
    for (const auto& p : parsed[i]) {
      if (p.kind == Piece::kWord) word_numbers.emplace(AnsiLowerCase(p.text), 0);
    }
  }
  if (word_numbers.size() > 65535) throw EModuleError("too many distinct words for a Bible module");
  std::vector<std::string> words;
  words.reserve(word_numbers.size());
  for (const auto& [w, n] : word_numbers) words.push_back(w);
  // The map iterates in byte order, so the list is re-sorted and word numbers are taken from the
  // sorted order.
  std::sort(words.begin(), words.end(),
            [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  for (size_t k = 0; k < words.size(); ++k) word_numbers[words[k]] = static_cast<int>(k);

  // Pass 2: encode the verses and fill the occurrence lists.
  std::vector<std::vector<uint16_t>> word_occ(words.size());
  std::vector<std::vector<uint16_t>> hebrew_occ(kHebrewNumbers), greek_occ(kGreekNumbers);
  std::vector<std::string> streams(verses_.size());
  for (size_t i = 0; i < verses_.size(); ++i) {
    if (!verses_[i].text) continue;
    const auto pos = static_cast<uint16_t>(i);
    std::string stored;
    for (const auto& p : parsed[i]) {
      switch (p.kind) {
        case Piece::kText:
          stored += p.text;
          break;
        case Piece::kWord: {
          const std::string lower = AnsiLowerCase(p.text);
          const int k = word_numbers[lower];
          AddOccurrence(&word_occ[k], pos);
          const size_t ref_len = k < 205 ? 2 : 3;
          // Only an all-lowercase spelling that the reference shortens is replaced, so the reader
          // gets the input back exactly. Example: "the" as number 10 becomes 2 bytes. As number
          // 300 it stays literal, since the 3-byte reference saves nothing. "The" always stays
          // literal.
          if (p.text == lower && static_cast<uint32_t>(k) < kTwoDigitLimit && p.text.size() > ref_len) {
            stored += k < 205 ? '\x04' : '\x05';
            stored += IntToBase205Fixed(static_cast<uint32_t>(k), static_cast<int>(ref_len - 1));
          } else {
            stored += p.text;
          }
          break;
        }
        case Piece::kStrongs: {
          const int limit = p.code == 0x02 ? kHebrewNumbers : kGreekNumbers;
          // Markers in a module without Strong's, or outside 1..limit, are neither stored nor
          // indexed.
          if (!info_.strongs || p.number < 1 || p.number > limit) break;
          stored += p.code;
          stored += IntToBase205Fixed(static_cast<uint32_t>(p.number), 2);
          // Number n goes in slot n - 1, e.g. Hebrew 430 in hebrew_occ[429].
          auto& occ = p.code == 0x02 ? hebrew_occ : greek_occ;
          AddOccurrence(&occ[p.number - 1], pos);
          break;
        }
      }
    }
    streams[i] = Deflate(stored);
    // The verse record stores the stream length in 16 bits.
    if (streams[i].size() > 65535) throw ETextTooLong("verse text too long to store");
  }

  const std::string short_z = Deflate(JoinLines(short_titles_));
  const std::string long_z = Deflate(JoinLines(long_titles_));
  const std::string words_z = Deflate(JoinLines(words));
  if (short_z.size() > 65535 || long_z.size() > 65535) throw ETextTooLong("book titles too long to store");

  // Layout: header, verse table, the three index tables, their lists, the
  // compressed lists, the verse streams.
  const uint32_t verse_table = 154;
  const uint32_t word_table = verse_table + 9 * static_cast<uint32_t>(verses_.size());
  const uint32_t hebrew_table = word_table + 6 * static_cast<uint32_t>(words.size());
  // Without Strong's, the two number tables take no space and their header offsets are 0.
  const uint32_t greek_table = hebrew_table + (info_.strongs ? 6 * kHebrewNumbers : 0);
  uint32_t data = greek_table + (info_.strongs ? 6 * kGreekNumbers : 0);

  std::string tables, lists;
  auto put_index = [&](const std::vector<std::vector<uint16_t>>& occ) {
    for (const auto& list : occ) {
      // Each entry points at where its list will start in the lists area; an empty list still gets
      // an entry with count 0.
      PutFixed32(&tables, data + static_cast<uint32_t>(lists.size()));
      PutFixed16(&tables, static_cast<uint16_t>(list.size()));
      for (uint16_t v : list) PutFixed16(&lists, v);
    }
  };
  put_index(word_occ);
  if (info_.strongs) {
    put_index(hebrew_occ);
    put_index(greek_occ);
  }
  const uint32_t short_off = data + static_cast<uint32_t>(lists.size());
  const uint32_t long_off = short_off + static_cast<uint32_t>(short_z.size());
  const uint32_t words_off = long_off + static_cast<uint32_t>(long_z.size());
  uint64_t text_off = words_off + words_z.size();

  std::string out;
  // Fields follow the header layout, and their widths add up to 154 bytes, where the verse table
  // begins.
  PutShortString(&out, info_.title, 41);
  PutShortString(&out, info_.abbrev, 7);
  out += static_cast<char>(short_titles_.size());
  PutFixed16(&out, static_cast<uint16_t>(verses_.size()));
  PutFixed16(&out, static_cast<uint16_t>(words.size()));
  out += static_cast<char>(info_.strongs);
  out += static_cast<char>(info_.italics);
  out += static_cast<char>(info_.own_font);
  out += static_cast<char>(info_.footnotes);
  PutShortString(&out, info_.font_name, 41);
  PutFixed32(&out, 0);
  PutFixed32(&out, verse_table);
  PutFixed32(&out, 0);
  PutFixed32(&out, word_table);
  PutFixed32(&out, 0);
  PutFixed32(&out, info_.strongs ? hebrew_table : 0);
  PutFixed32(&out, info_.strongs ? greek_table : 0);
  PutFixed32(&out, short_off);
  PutFixed32(&out, long_off);
  PutFixed32(&out, words_off);
  PutFixed16(&out, static_cast<uint16_t>(short_z.size()));
  PutFixed16(&out, static_cast<uint16_t>(long_z.size()));
  PutFixed32(&out, static_cast<uint32_t>(words_z.size()));
  PutFixed16(&out, 0);
  PutShortString(&out, "QMBIB", 6);

  for (size_t i = 0; i < verses_.size(); ++i) {
    const auto& v = verses_[i];
    if (v.text) {
      // The reader takes the offset as a signed int32 with -1 meaning no text, so larger offsets
      // cannot be stored.
      if (text_off > 0x7fffffff) throw EModuleError("Bible module too large");
      PutFixed32(&out, static_cast<uint32_t>(text_off));
      PutFixed16(&out, static_cast<uint16_t>(streams[i].size()));
      text_off += streams[i].size();
    } else {
      // A verse without text has an empty stream, so text_off stays correct for the next verse.
      PutFixed32(&out, 0xffffffffu);
      PutFixed16(&out, 0);
    }
    out += static_cast<char>(v.book);
    out += static_cast<char>(v.chapter);
    out += static_cast<char>(v.verse);
  }
  out += tables;
  out += lists;
  out += short_z;
  out += long_z;
  out += words_z;
  for (const auto& s : streams) out += s;
  return out;
}

void BibleModuleWriter::WriteFile(const std::string& path) const {
  const std::string bytes = Build();
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) throw EWriteError("Cannot create " + PathForMessage(tmp) + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // errno is saved before fclose can change it; if the write itself succeeded, the failing
  // fclose's errno is reported instead.
  const int err = errno;
  if (std::fclose(f) != 0 || !written) {
    std::remove(tmp.c_str());
    throw EWriteError("Cannot write " + PathForMessage(tmp) + ": " + std::strerror(written ? errno : err));
  }
  // The target is replaced only by a fully written file; on any failure the temporary file is
  // removed.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    const int rename_err = errno;
    std::remove(tmp.c_str());
    throw EWriteError("Cannot rename " + PathForMessage(tmp) + " to " + PathForMessage(path) + ": " +
                      std::strerror(rename_err));
  }
}

}  // namespace qm
