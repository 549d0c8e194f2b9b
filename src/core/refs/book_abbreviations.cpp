#include "core/refs/book_abbreviations.h"

#include <string>
#include <unordered_map>

namespace qm {
namespace {

// Source: the book abbreviations listed by common style guides for
// citing Scripture (the short forms such as "Gen", "Exod", "Judg", "Matt",
// "Phlm" and the two-letter forms such as "Gn", "Jgs", "Mt", "Mk", "Lk",
// "Jn", "Rv"), the OSIS book identifiers, and a few spellings in everyday
// use ("Jdg", "Php", "Phm", "Rm", "Revelations", "Song of Songs",
// "Canticles"). Each book lists its names without its number, dots and
// blanks; a numbered book's names are looked up after its number.
struct BookNames {
  int book;
  int number;  // 1..3 for a numbered book ("1 Samuel"), else 0
  const char* names;
};

constexpr BookNames kBooks[] = {
    {1, 0, "genesis gen gn ge"},
    {2, 0, "exodus exod exo exd ex"},
    {3, 0, "leviticus lev lv le"},
    {4, 0, "numbers num nm nb nu"},
    {5, 0, "deuteronomy deut deu dt de"},
    {6, 0, "joshua josh jos jsh"},
    {7, 0, "judges judg jdg jgs jdgs jg"},
    {8, 0, "ruth rth ru"},
    {9, 1, "samuel sam sm sa"},
    {10, 2, "samuel sam sm sa"},
    {11, 1, "kings kgs kg ki kin kngs"},
    {12, 2, "kings kgs kg ki kin kngs"},
    {13, 1, "chronicles chron chro chr ch"},
    {14, 2, "chronicles chron chro chr ch"},
    {15, 0, "ezra ezr"},
    {16, 0, "nehemiah neh ne"},
    {17, 0, "esther esth est es"},
    {18, 0, "job jb"},
    {19, 0, "psalms psalm pss psa psm pslm ps"},
    {20, 0, "proverbs prov prv pro pr"},
    {21, 0, "ecclesiastes eccles eccle eccl ecc ec qoheleth qoh"},
    {22, 0, "songofsolomon songofsol songofsongs song songs sos sg ss canticles canticleofcanticles cant"},
    {23, 0, "isaiah isa is"},
    {24, 0, "jeremiah jer je jr"},
    {25, 0, "lamentations lam la"},
    {26, 0, "ezekiel ezek eze ezk ez"},
    {27, 0, "daniel dan dn da"},
    {28, 0, "hosea hos ho"},
    {29, 0, "joel joe jl"},
    {30, 0, "amos am"},
    {31, 0, "obadiah obad oba ob"},
    {32, 0, "jonah jon jnh"},
    {33, 0, "micah mic mi"},
    {34, 0, "nahum nah na"},
    {35, 0, "habakkuk hab hb"},
    {36, 0, "zephaniah zeph zep zp"},
    {37, 0, "haggai hag hg"},
    {38, 0, "zechariah zech zec zc"},
    {39, 0, "malachi mal ml"},
    {40, 0, "matthew matt mat mt"},
    {41, 0, "mark mrk mar mk mr"},
    {42, 0, "luke luk lk lu"},
    {43, 0, "john jhn joh jn"},
    {44, 0, "acts act ac"},
    {45, 0, "romans rom ro rm"},
    {46, 1, "corinthians cor co"},
    {47, 2, "corinthians cor co"},
    {48, 0, "galatians gal ga"},
    {49, 0, "ephesians ephes eph"},
    {50, 0, "philippians phil php pp"},
    {51, 0, "colossians col"},
    {52, 1, "thessalonians thess thes th"},
    {53, 2, "thessalonians thess thes th"},
    {54, 1, "timothy tim tm ti"},
    {55, 2, "timothy tim tm ti"},
    {56, 0, "titus tit ti"},
    {57, 0, "philemon philem phlm phm pm"},
    {58, 0, "hebrews heb"},
    {59, 0, "james jas jm"},
    {60, 1, "peter pet pt pe"},
    {61, 2, "peter pet pt pe"},
    {62, 1, "john jhn joh jn jo"},
    {63, 2, "john jhn joh jn jo"},
    {64, 3, "john jhn joh jn jo"},
    {65, 0, "jude jud jd"},
    {66, 0, "revelation revelations rev rv re apocalypse apoc"},
};

// Every name with its number in front ("1kgs") mapped to its book.
const std::unordered_map<std::string, int>& NameIndex() {
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::string, int>;
    for (const auto& b : kBooks) {
      const std::string prefix = b.number > 0 ? std::string(1, static_cast<char>('0' + b.number)) : std::string();
      std::string_view names = b.names;
      while (!names.empty()) {
        const size_t sp = names.find(' ');
        m->emplace(prefix + std::string(names.substr(0, sp)), b.book);
        names = sp == std::string_view::npos ? std::string_view() : names.substr(sp + 1);
      }
    }
    return m;
  }();
  return *index;
}

}  // namespace

int FindBookAbbreviation(std::string_view name) {
  const auto& index = NameIndex();
  const auto it = index.find(std::string(name));
  return it == index.end() ? 0 : it->second;
}

int BookOrdinal(std::string_view word) {
  static constexpr const char* kOrdinals[3][3] = {
      {"i", "first", "1st"}, {"ii", "second", "2nd"}, {"iii", "third", "3rd"}};
  for (int n = 0; n < 3; ++n) {
    for (const char* w : kOrdinals[n]) {
      if (word == w) return n + 1;
    }
  }
  return 0;
}

}  // namespace qm
