#include "core/refs/reference_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/refs/verse_sets.h"
#include "support/test_support.h"

namespace qm {
namespace {

using testing::StandardVersification;

// Book numbers of the standard versification used below.
enum Book {
  kGe = 1, kEx = 2, kDe = 5, kJos = 6, kJg = 7, k1Sa = 9, k2Ki = 12, k1Ki = 11, kPs = 19, kSo = 22,
  kIsa = 23, kOb = 31, kMt = 40, kMr = 41, kLu = 42, kJoh = 43, kRo = 45, k1Co = 46, k2Co = 47,
  kPhp = 50, kPhm = 57, kJas = 59, k1Pe = 60, k1Jo = 62, k2Jo = 63, k3Jo = 64, kJude = 65, kRe = 66
};

// The verse index of (book, chapter, verse) computed from the versification
// fixture, independently of the module; 255 (or anything past the end) means
// the last chapter or verse.
int V(int book, int chapter, int verse) {
  const auto& books = StandardVersification();
  int index = 0;
  for (int b = 1; b < book; ++b) {
    for (int n : books[b - 1].verses_per_chapter) index += n;
  }
  const auto& chapters = books[book - 1].verses_per_chapter;
  const int c = std::min<int>(chapter, static_cast<int>(chapters.size()));
  for (int k = 1; k < c; ++k) index += chapters[k - 1];
  return index + std::min(verse, chapters[c - 1]);
}

struct Ref {
  int book, chapter, verse;
};
struct Span {
  Ref start, end;
};
Span One(Ref r) { return {r, r}; }
Span Chapter(int book, int chapter) { return {{book, chapter, 1}, {book, chapter, 255}}; }
Span WholeBook(int book) { return {{book, 1, 1}, {book, 255, 255}}; }

TVerseRangeList Ranges(const std::vector<Span>& spans) {
  TVerseRangeList out;
  for (const auto& s : spans) {
    out.push_back({V(s.start.book, s.start.chapter, s.start.verse), V(s.end.book, s.end.chapter, s.end.verse)});
  }
  return out;
}

std::string Show(const TVerseRangeList& ranges) {
  std::string s;
  for (const auto& r : ranges) s += "[" + std::to_string(r.StartVerse) + "," + std::to_string(r.EndVerse) + "]";
  return s;
}

class ReferenceParserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    BibleModuleInfo info;
    info.title = "Parser Test Bible";
    info.abbrev = "KJV";
    bible_ = new TQMBibleModule(testing::BuildStandardBible(dir_->File("kjv.qmb"), info));
    // Titles as the library converter writes them: the short title is the
    // full name, so only full names and their prefixes are titles.
    named_bible_ = new TQMBibleModule(testing::BuildStandardBible(
        dir_->File("named.qmb"), info, testing::DefaultVerseText, testing::ShortTitles::kSameAsLong));
  }
  static void TearDownTestSuite() {
    delete named_bible_;
    named_bible_ = nullptr;
    delete bible_;
    delete dir_;
    bible_ = nullptr;
    dir_ = nullptr;
  }

  static testing::TempDir* dir_;
  static TQMBibleModule* bible_;
  static TQMBibleModule* named_bible_;
};
testing::TempDir* ReferenceParserTest::dir_ = nullptr;
TQMBibleModule* ReferenceParserTest::bible_ = nullptr;
TQMBibleModule* ReferenceParserTest::named_bible_ = nullptr;

struct ParseCase {
  const char* text;
  std::vector<Span> ranges;
  int stop;
};

void ExpectParses(const TQMBibleModule& bible, const std::vector<ParseCase>& cases) {
  for (const auto& c : cases) {
    int stop = -2;
    TVerseRangeList ranges{{7, 7}};  // must be replaced, not appended to
    ParseVerseRefs(c.text, bible, stop, ranges);
    const TVerseRangeList want = Ranges(c.ranges);
    EXPECT_EQ(ranges, want) << '"' << c.text << "\" gave " << Show(ranges) << ", want " << Show(want);
    EXPECT_EQ(stop, c.stop) << '"' << c.text << '"';
  }
}

TEST_F(ReferenceParserTest, BooksChaptersVersesAndRanges) {
  ExpectParses(*bible_, {
      // A bare book name reads to its end; after a number the appended blank
      // counts as consumed too.
      {"Genesis", {WholeBook(kGe)}, 7},
      {"Genesis 3", {Chapter(kGe, 3)}, 10},
      {"ge 3:15-19", {{{kGe, 3, 15}, {kGe, 3, 19}}}, 11},
      {"ge 3:15-4:2", {{{kGe, 3, 15}, {kGe, 4, 2}}}, 12},
      {"GE 3.15", {One({kGe, 3, 15})}, 8},
      {"Joh 3:16", {One({kJoh, 3, 16})}, 9},
      {"re 22:21", {One({kRe, 22, 21})}, 9},
      {"Revelation", {WholeBook(kRe)}, 10},
      {"phm 1", {Chapter(kPhm, 1)}, 6},
      // After a chapter-only reference a dash and a number name a verse; a
      // number followed by ":" names a chapter.
      {"ge 3-5", {{{kGe, 3, 1}, {kGe, 3, 5}}}, 7},
      {"ge 3-5:2", {{{kGe, 3, 1}, {kGe, 5, 2}}}, 9},
      {"ge 3:5-6:", {{{kGe, 3, 5}, {kGe, 6, 255}}}, 9},
      // A verse separator with no number means verse 1.
      {"ge 3:", {Chapter(kGe, 3)}, 5},
      {"ge 3:-5", {{{kGe, 3, 1}, {kGe, 3, 5}}}, 8},
  });
}

TEST_F(ReferenceParserTest, BookNamesPrefixesAndAliases) {
  ExpectParses(*bible_, {
      // Any prefix of the short title; the first book in order wins.
      {"ge 1", {Chapter(kGe, 1)}, 5},
      {"jo 1", {Chapter(kJos, 1)}, 5},
      {"ju 1", {Chapter(kJude, 1)}, 5},
      // Longer than the short title: only the long title finds the book
      // (or the table of everyday names, which has no "genx").
      {"genx 1", {}, 0},
      {"exodus 2", {Chapter(kEx, 2)}, 9},
      // Aliases replace the whole token before the look-up.
      {"jn 3:16", {One({kJoh, 3, 16})}, 8},
      {"mk 1", {Chapter(kMr, 1)}, 5},
      {"dt 6:4", {One({kDe, 6, 4})}, 7},
      {"jdg 1", {Chapter(kJg, 1)}, 6},
      {"ca 2", {Chapter(kSo, 2)}, 5},
      {"mtt 5", {Chapter(kMt, 5)}, 6},
      {"jno 1", {}, 0},
      // One trailing dot is dropped, before the aliases.
      {"joh. 3:16", {One({kJoh, 3, 16})}, 10},
      {"jn. 3:16", {One({kJoh, 3, 16})}, 9},
      {"g. 1", {}, 0},
      // A leading digit and space join the next word.
      {"1 sa 3", {Chapter(k1Sa, 3)}, 6},
      {"1sa 3", {Chapter(k1Sa, 3)}, 6},
      {"1 jo 2:1", {One({k1Jo, 2, 1})}, 8},
      // A numbered long title typed with its space matches too.
      {"1 John 3:16", {One({k1Jo, 3, 16})}, 11},
      {"1 Samuel", {WholeBook(k1Sa)}, 7},
  });
}

struct TypedCase {
  const char* text;
  std::vector<Span> ranges;
};

// Parses every case and expects its ranges, read to the end of the text.
void ExpectReads(const TQMBibleModule& bible, const std::vector<TypedCase>& cases) {
  for (const auto& c : cases) {
    int stop = -2;
    TVerseRangeList ranges;
    ParseVerseRefs(c.text, bible, stop, ranges);
    const TVerseRangeList want = Ranges(c.ranges);
    EXPECT_EQ(ranges, want) << '"' << c.text << "\" gave " << Show(ranges) << ", want " << Show(want);
    EXPECT_GE(ParseVerseRefsOrigin(c.text) + static_cast<size_t>(std::max(stop, 0)), std::string(c.text).size())
        << '"' << c.text << "\" stopped at " << stop;
  }
}

// References as readers type them, read alike whether the Bible's short
// titles are abbreviations or the full names.
TEST_F(ReferenceParserTest, ReferencesAsReadersTypeThem) {
  const std::vector<TypedCase> cases = {
      // Style-guide and two-letter abbreviations, with or without a final
      // dot, with or without a blank after the number.
      {"Mt 5:3-12", {{{kMt, 5, 3}, {kMt, 5, 12}}}},
      {"Matt 5:3", {One({kMt, 5, 3})}},
      {"Matt. 5:3", {One({kMt, 5, 3})}},
      {"Mk 1:1", {One({kMr, 1, 1})}},
      {"Lk 2:1", {One({kLu, 2, 1})}},
      {"Jn 3:16", {One({kJoh, 3, 16})}},
      {"Rm 8:28", {One({kRo, 8, 28})}},
      {"Rv 22:21", {One({kRe, 22, 21})}},
      {"Jas 1:5", {One({kJas, 1, 5})}},
      {"Gn 1:1", {One({kGe, 1, 1})}},
      {"Gen 1:1", {One({kGe, 1, 1})}},
      {"Exod 20:3", {One({kEx, 20, 3})}},
      {"Jdg 6:12", {One({kJg, 6, 12})}},
      {"Judg. 6:12", {One({kJg, 6, 12})}},
      {"Php 4:13", {One({kPhp, 4, 13})}},
      {"Pss 23", {Chapter(kPs, 23)}},
      {"1Kgs 3:9", {One({k1Ki, 3, 9})}},
      {"1 Kgs 3:9", {One({k1Ki, 3, 9})}},
      {"1 Jn 4:8", {One({k1Jo, 4, 8})}},
      {"1 Pet. 1:3", {One({k1Pe, 1, 3})}},
      {"Revelations 1", {Chapter(kRe, 1)}},
      // Ordinals before a numbered book.
      {"I John 1:9", {One({k1Jo, 1, 9})}},
      {"II Corinthians 5:17", {One({k2Co, 5, 17})}},
      {"ii cor 5:17", {One({k2Co, 5, 17})}},
      {"First Peter 1:3", {One({k1Pe, 1, 3})}},
      {"Second Kings 2:11", {One({k2Ki, 2, 11})}},
      {"1st John 4:8", {One({k1Jo, 4, 8})}},
      // No blank between book and chapter.
      {"gen1:1", {One({kGe, 1, 1})}},
      {"john3:16", {One({kJoh, 3, 16})}},
      {"1co13:4-7", {{{k1Co, 13, 4}, {k1Co, 13, 7}}}},
      {"Mt5:3; Mk1:1", {One({kMt, 5, 3}), One({kMr, 1, 1})}},
      // Names of several words.
      {"Song of Solomon 2:1", {One({kSo, 2, 1})}},
      {"Song of Songs 2:1", {One({kSo, 2, 1})}},
      {"Song of Solomon", {WholeBook(kSo)}},
      {"Canticles 2:1", {One({kSo, 2, 1})}},
      {"ge 1:1; Song of Songs 2:1", {One({kGe, 1, 1}), One({kSo, 2, 1})}},
      // A bare number after a book of one chapter is a verse; 1 stays the
      // whole chapter, and "1:3" is read as written.
      {"Jude 3", {One({kJude, 1, 3})}},
      {"Obad 15", {One({kOb, 1, 15})}},
      {"Phlm 4", {One({kPhm, 1, 4})}},
      {"Phm 4", {One({kPhm, 1, 4})}},
      {"2 John 6", {One({k2Jo, 1, 6})}},
      {"3 John 2", {One({k3Jo, 1, 2})}},
      {"III John 2", {One({k3Jo, 1, 2})}},
      {"Jude 3-5", {{{kJude, 1, 3}, {kJude, 1, 5}}}},
      {"Jude 3, 5", {One({kJude, 1, 3}), One({kJude, 1, 5})}},
      {"Jude 1", {Chapter(kJude, 1)}},
      {"Jude 1:3", {One({kJude, 1, 3})}},
      // En and em dashes (Windows-1252 0x96, 0x97) as range marks.
      {"Matt 5:3\x96" "12", {{{kMt, 5, 3}, {kMt, 5, 12}}}},
      {"Matt 5:3\x97" "12", {{{kMt, 5, 3}, {kMt, 5, 12}}}},
      {"ge 3\x96" "4:2", {{{kGe, 3, 1}, {kGe, 4, 2}}}},
      // Still the chapter's verses after a chapter-only reference.
      {"gen 3-5", {{{kGe, 3, 1}, {kGe, 3, 5}}}},
  };
  {
    SCOPED_TRACE("abbreviated short titles");
    ExpectReads(*bible_, cases);
  }
  {
    SCOPED_TRACE("full names as short titles");
    ExpectReads(*named_bible_, cases);
  }
}

// The table is consulted only where the titles find nothing: a prefix of a
// title keeps the book the titles give it ("jud" is Judges where the short
// title is "Judges", Jude where it is "Jude"), a word after a reference is
// still no book unless it names one, and one letter is still no book.
TEST_F(ReferenceParserTest, TitlesComeBeforeEverydayNames) {
  ExpectParses(*named_bible_, {
      {"jud 1", {Chapter(kJg, 1)}, 6},
      {"jo 1", {Chapter(kJos, 1)}, 5},
      {"ge 1:1 see more", {One({kGe, 1, 1})}, 7},
      {"ge 1:1 I said", {One({kGe, 1, 1})}, 7},
      {"i 1:1", {}, 0},
      {"song of 2:1", {WholeBook(kSo)}, 5},
  });
  ExpectParses(*bible_, {
      {"jud 1", {Chapter(kJude, 1)}, 6},
      {"is 1", {Chapter(kIsa, 1)}, 5},
      {"ge 1:1 is", {One({kGe, 1, 1}), WholeBook(kIsa)}, 9},
  });
}

// Every book name the program prints reads back as that book.
TEST_F(ReferenceParserTest, PrintedBookNamesReadBack) {
  for (const TQMBibleModule* bible : {bible_, named_bible_}) {
    for (int b = 1; b <= bible->BookCount(); ++b) {
      for (const std::string& title : {bible->GetLongBookTitle(b), bible->GetShortBookTitle(b)}) {
        int stop = -2;
        TVerseRangeList ranges;
        ParseVerseRefs(title + " 1:2", *bible, stop, ranges);
        const int want = V(b, 1, 2);
        EXPECT_EQ(ranges, (TVerseRangeList{{want, want}})) << title;
      }
    }
  }
}

TEST_F(ReferenceParserTest, ListsSeparatorsAndMerging) {
  ExpectParses(*bible_, {
      {"ge 1:1,3", {One({kGe, 1, 1}), One({kGe, 1, 3})}, 9},
      {"ge 1:1,2", {{{kGe, 1, 1}, {kGe, 1, 2}}}, 9},
      {"ge 1:1, 2, 3", {{{kGe, 1, 1}, {kGe, 1, 2}}, One({kGe, 1, 3})}, 13},
      {"ge 1:5,6,7,8", {{{kGe, 1, 5}, {kGe, 1, 6}}, {{kGe, 1, 7}, {kGe, 1, 8}}}, 13},
      {"ge 1:6,5", {One({kGe, 1, 6}), One({kGe, 1, 5})}, 9},
      // Merging follows verse indexes, across chapters.
      {"ge 1:31; 2:1", {{{kGe, 1, 31}, {kGe, 2, 1}}}, 13},
      {"ge 1:1; 3:5", {One({kGe, 1, 1}), One({kGe, 3, 5})}, 12},
      {"ge 1:1 3:5", {One({kGe, 1, 1}), One({kGe, 3, 5})}, 11},
      {"ge 1:1; ex 2:3", {One({kGe, 1, 1}), One({kEx, 2, 3})}, 15},
      {"ge 1:1 ex 2:3 jn 1", {One({kGe, 1, 1}), One({kEx, 2, 3}), Chapter(kJoh, 1)}, 19},
      {"ge 1:1, ex 2", {One({kGe, 1, 1}), Chapter(kEx, 2)}, 13},
      // No ranges across books: a book after a dash starts a new reference.
      {"ge 1-ex 2", {Chapter(kGe, 1), Chapter(kEx, 2)}, 10},
      // Repeated separators must not leave an empty slot that would read
      // as a reference to the first verse of the Bible.
      {"ex 1:1 ; 3:5", {One({kEx, 1, 1}), One({kEx, 3, 5})}, 13},
      {"ex 1:1;; 3:5", {One({kEx, 1, 1}), One({kEx, 3, 5})}, 13},
      {"jn 3:16 ; 1jo 2:1", {One({kJoh, 3, 16}), One({k1Jo, 2, 1})}, 18},
      {"ex 1:1; -5, 7", {One({kEx, 1, 1}), One({kEx, 1, 7})}, 14},
      {"ge 1:1; ", {One({kGe, 1, 1})}, 9},
  });
}

TEST_F(ReferenceParserTest, StopsWhereItCannotRead) {
  ExpectParses(*bible_, {
      // Unknown or one-letter first token: nothing, stop 0.
      {"xyz 1:1", {}, 0},
      {"g 1:1", {}, 0},
      {"  xyz", {}, 0},
      {"", {}, 0},
      {"ge", {WholeBook(kGe)}, 2},
      // A following word that is no book: the reference is kept and the stop
      // is the number of characters before that word (dot or not).
      {"ge 1:1 and more", {One({kGe, 1, 1})}, 7},
      {"ge 1:1 see. more", {One({kGe, 1, 1})}, 7},
      {"ge 1:1; x", {One({kGe, 1, 1})}, -1},
      // A word glued to the reference ends the scan without a stop position.
      {"ge 1:1x", {One({kGe, 1, 1})}, -1},
      // Characters that cannot belong to a reference stop the scan there.
      {"ge 1:1 & 2", {One({kGe, 1, 1})}, 7},
      {"ge 1:1!", {One({kGe, 1, 1})}, 6},
      // Missing numbers after a separator.
      {"ge 1-", {Chapter(kGe, 1)}, 5},
      {"ge 1,", {Chapter(kGe, 1)}, 5},
      {"ge 1-x", {Chapter(kGe, 1)}, 5},
      {"ge 1:1,x", {One({kGe, 1, 1})}, 7},
  });
}

TEST_F(ReferenceParserTest, NumbersOutsideTheBookAreRoundedAndClamped) {
  ExpectParses(*bible_, {
      // Past the end of the book: its last verse.
      {"ge 51", {One({kGe, 50, 26})}, 6},
      {"ge 1:99", {One({kGe, 1, 31})}, 8},
      {"re 99", {One({kRe, 22, 21})}, 6},
      {"ge 99999999999999999999:1", {One({kGe, 50, 26})}, 26},
      // Chapter 0 of the first book clamps to verse index 1; of a later book
      // it is the verse before the book.
      {"ge 0", {One({kGe, 1, 1})}, 5},
      {"ex 0", {One({kGe, 50, 26})}, 5},
      {"ge 1:0", {One({kGe, 1, 1})}, 7},
  });
}

TEST_F(ReferenceParserTest, RawScanKeepsPlaceholdersAndUnclampedIndexes) {
  int stop = 0;
  TVerseRangeList ranges;
  ParseVerseRefsRaw("ge 0; ", *bible_, stop, ranges);
  EXPECT_EQ(ranges, (TVerseRangeList{{0, 0}, {-1, -1}}));
  EXPECT_EQ(stop, 7);

  // The raw scan does not join a leading digit and space.
  ParseVerseRefsRaw("1 sa 3", *bible_, stop, ranges);
  EXPECT_TRUE(ranges.empty());
  EXPECT_EQ(stop, 0);

  // Single verses are not merged.
  ParseVerseRefsRaw("ge 1:1,2", *bible_, stop, ranges);
  EXPECT_EQ(ranges, (TVerseRangeList{{1, 1}, {2, 2}}));
}

TEST_F(ReferenceParserTest, CompactTextOfParsedReferencesReadsBack) {
  int stop = 0;
  TVerseRangeList ranges;
  ParseVerseRefs("ge 1:1,3; ex 2; re 22:20-21", *bible_, stop, ranges);
  ASSERT_EQ(ranges.size(), 4u);
  EXPECT_EQ(TextToVerseRanges(VerseRangesToText(ranges)), ranges);
}

// Arbitrary text never crashes the parser and always yields ranges inside
// the Bible and a stop position inside the scanned text (plus its blank).
TEST_F(ReferenceParserTest, ArbitraryTextGivesValidRanges) {
  const std::string alphabet = "gexnjo1239:.-,; \t\x01\xE9!";
  std::mt19937 rng(20240607);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), len(0, 24);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (size_t k = len(rng); k > 0; --k) text += alphabet[pick(rng)];
    int stop = -2;
    TVerseRangeList ranges;
    ParseVerseRefs(text, *bible_, stop, ranges);
    ASSERT_GE(stop, -1) << text;
    ASSERT_LE(stop, static_cast<int>(text.size()) + 1) << text;
    for (const auto& r : ranges) {
      ASSERT_GE(r.StartVerse, 1) << text;
      ASSERT_LE(r.StartVerse, bible_->VerseCount()) << text;
      ASSERT_GE(r.EndVerse, 1) << text;
      ASSERT_LE(r.EndVerse, bible_->VerseCount()) << text;
    }
  }
}

// The same for runs of the words that the book-name rules look at (ordinals,
// names of several words, glued chapters, one-chapter books, dashes).
TEST_F(ReferenceParserTest, ArbitraryNameWordsGiveValidRanges) {
  const std::vector<std::string> words = {"song", "of",  "songs", "solomon", "ii",  "i",      "first", "jude", "3",
                                          "1:2",  "-",   "\x96",  ";",       ",",   "mt",     "gen1:1", ".",    " ",
                                          "1",    "kgs", "3john", "phlm",    "is",  "canticle", "x",     "4:"};
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<size_t> pick(0, words.size() - 1), len(0, 10), blank(0, 2);
  for (const TQMBibleModule* bible : {bible_, named_bible_}) {
    for (int n = 0; n < 20000; ++n) {
      std::string text;
      for (size_t k = len(rng); k > 0; --k) text += words[pick(rng)] + (blank(rng) == 0 ? "" : " ");
      int stop = -2;
      TVerseRangeList ranges;
      ParseVerseRefs(text, *bible, stop, ranges);
      ASSERT_GE(stop, -1) << text;
      ASSERT_LE(stop, static_cast<int>(text.size()) + 1) << text;
      for (const auto& r : ranges) {
        ASSERT_GE(std::min(r.StartVerse, r.EndVerse), 1) << text;
        ASSERT_LE(std::max(r.StartVerse, r.EndVerse), bible->VerseCount()) << text;
      }
    }
  }
}

}  // namespace
}  // namespace qm
