// SearchBible and FindWordVerses over two small test Bibles built from the
// same chosen verse texts: one with Strong's numbers, footnotes and italics,
// one plain (no Strong's, no footnote flag). Every other verse has no text.
#include "core/search/bible_search.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "support/test_support.h"

namespace qm {
namespace {

using testing::BuildStandardBible;
using testing::TempDir;

// Keyed by the verse index that the builder callback receives, which is also the 1-based verse
// number that searches take and return. The function-local static builds the map once and serves
// both modules. Verses 1 to 17 hold the word and footnote cases. Verses 23145 to 23147 sit on
// either side of the split that the OT and NT range cases cut at, and 31102 is kEnd, the last
// verse.
const std::map<int, std::string>& Texts() {
  static const std::map<int, std::string> texts = {
      {1, "In the beginning God<H430> created<H1254> the heaven<H8064> and the earth<H776>."},
      {2, "And the earth<H776> was without form, and void; and darkness was upon the deep."},
      {3, "And God<H430> said, Let there be light: and there was light."},
      {4, "The Lord's house {Or, temple} is holy."},
      {5, "Who goeth within the house, goeth in the field."},
      {6, "Come in, thou that art within the gate."},
      {7, "And he said unto them, This [is] the bread which the LORD hath given."},
      {8, "He cometh and goeth; Seth and Beth rest."},
      {9, "The letter eth stands alone."},
      {10, "The spirit moved {Heb. ruach, wind} upon the waters."},
      {11, "The wind blew {see wind} softly."},
      {12, "The LORD is my shepherd."},
      {13, "the lord of the harvest."},
      {14, "Lord, have mercy."},
      {15, "Godhead is great, and god is good."},
      {16, "Light shineth in darkness."},
      {17, "Bethel stood {beth means house} there."},
      {23145, "The beginning of the end in the old covenant."},
      {23146, "The book of the generation of Jesus Christ, the son<G5207> of David<G1138>."},
      {23147, "In the beginning was the Word<G3056>, and the Word<G3056> was with God<G2316>."},
      {31102, "The grace of our Lord Jesus Christ be with you all."},
  };
  return texts;
}

// The same texts without the Strong's markers.
std::string WithoutMarkers(std::string s) {
  // Erases from the first remaining '<' through the next '>' and then searches again from the
  // start, so every tag goes. In "God<H430> created", p is 3 and the '>' is at 8, so 8 - 3 + 1 = 6
  // characters go and "God created" is left. Braced footnotes and bracketed words stay.
  for (size_t p; (p = s.find('<')) != std::string::npos;) s.erase(p, s.find('>', p) - p + 1);
  return s;
}

// Both modules are built and opened once per suite, not once per test, and every test only
// searches them. They live in raw static pointers because SetUpTestSuite and TearDownTestSuite are
// static and run outside any fixture object.
class BibleSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // text(markers) makes the builder's per-verse callback. Only its first argument, the verse
    // index, is used, and a verse missing from Texts() gets std::nullopt. The flag decides whether
    // Strong's tags are kept or stripped, so both modules hold the same words.
    auto text = [](bool markers) {
      return [markers](int index, int, int, int) -> std::optional<std::string> {
        auto it = Texts().find(index);
        if (it == Texts().end()) return std::nullopt;
        return markers ? it->second : WithoutMarkers(it->second);
      };
    };
    // Apart from their names, the two modules differ only in these flags and in whether tags are
    // kept. The cases that set plain rely on the plain module having no Strong's data and no
    // footnote exclusion.
    BuildStandardBible(dir_->File("s.qmb"), {"Strong's", "STG", "", true, true, false, true},
                       text(true));
    BuildStandardBible(dir_->File("p.qmb"), {"Plain", "PLN", "", false, false, false, false},
                       text(false));
    // The modules are opened only after both files are complete. They read files inside dir_,
    // which is why TearDownTestSuite deletes them before the directory.
    strongs_ = new TQMBibleModule(dir_->File("s.qmb"));
    plain_ = new TQMBibleModule(dir_->File("p.qmb"));
  }
  static void TearDownTestSuite() {
    delete strongs_;
    delete plain_;
    delete dir_;
  }
  static TempDir* dir_;
  static TQMBibleModule* strongs_;
  static TQMBibleModule* plain_;
};
TempDir* BibleSearchTest::dir_;
TQMBibleModule* BibleSearchTest::strongs_;
TQMBibleModule* BibleSearchTest::plain_;

constexpr int kAll = kSearchAllWords, kAny = kSearchAnyWord, kOne = kSearchOnlyOneWord,
              kPhrase = kSearchExactPhrase;
// The range 1..kEnd covers the whole module, and FindWordVerses returns a set of exactly this many
// bits.
constexpr int kEnd = 31102;
// Sentinel for a case that does not check keys: RunCases compares keys only when they differ from
// this exact vector. A case that lists {} therefore does check, and it expects no keys at all.
const std::vector<std::string> kAnyKeys = {"<not checked>"};

struct Case {
  const char* name;
  bool plain;  // search the plain module instead of the Strong's one
  std::string query;
  int mode;
  bool case_sensitive;
  bool include_footnotes;
  // Inclusive 1-based verse range. 1..23145 still finds verse 23145, bounds past either end of the
  // module are clamped, and start > end finds nothing.
  int start, end;
  TVerseList verses;
  std::vector<std::string> keys = kAnyKeys;
};

void RunCases(const std::vector<Case>& cases, const TQMBibleModule& strongs,
              const TQMBibleModule& plain) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both outputs start with stale contents, so a case passes only if SearchBible replaces them
    // instead of appending; a leftover 999 or "stale" would fail the comparison.
    TVerseList verses = {999};
    TKeyArray keys = {"stale"};
    SearchBible(c.plain ? plain : strongs, c.query, c.mode, &verses, &keys, c.case_sensitive,
                c.include_footnotes, c.start, c.end);
    EXPECT_EQ(verses, c.verses);
    if (c.keys != kAnyKeys) {
      EXPECT_EQ(keys, c.keys);
    }
  }
}

// The modes combine the verse sets of the terms. Light is in 3 and 16, darkness in 2 and 16, earth
// in 1 and 2. All-of gives {16}, any-of gives {2, 3, 16}, and only-one keeps the verses with
// exactly one term, {2, 3}. With earth added, 2 and 16 each hold two terms and drop out, leaving
// {1, 3}.
TEST_F(BibleSearchTest, ModesCombineTermSets) {
  // Keys hold the terms found in the word list, lowercased and in query order. A term missing from
  // the list adds no key, so it empties an all-of search but leaves any-of as it would be without
  // it. An unrecognised mode still fills the keys while finding no verse. A plain term matches
  // whole words only: eth finds verse 9, not goeth or Seth.
  RunCases(
      {
          {"all", false, "light darkness", kAll, false, true, 1, kEnd, {16}, {"light", "darkness"}},
          {"any", false, "light darkness", kAny, false, true, 1, kEnd, {2, 3, 16}},
          {"only one excludes verses with both", false, "light darkness", kOne, false, true, 1,
           kEnd, {2, 3}},
          {"only one of three", false, "light darkness earth", kOne, false, true, 1, kEnd, {1, 3}},
          {"only one, single term", false, "light", kOne, false, true, 1, kEnd, {3, 16}},
          {"unknown word empties all-of", false, "god zzzunknown", kAll, false, true, 1, kEnd, {},
           {"god"}},
          {"unknown word adds nothing to any-of", false, "zzzunknown light", kAny, false, true, 1,
           kEnd, {3, 16}, {"light"}},
          {"unknown mode", false, "light darkness", 9, false, true, 1, kEnd, {},
           {"light", "darkness"}},
          {"extra spaces make no empty terms", false, "  light   darkness ", kAll, false, true, 1,
           kEnd, {16}, {"light", "darkness"}},
          {"terms are lowercased", false, "LIGHT", kAll, false, true, 1, kEnd, {3, 16}, {"light"}},
          {"plain word matches whole words only", false, "eth", kAll, false, true, 1, kEnd, {9},
           {"eth"}},
      },
      *strongs_, *plain_);
}

// Wildcard keys list the bare pattern word first when it exists, then the longer matches. *eth
// reaches verse 17 only through its footnote word beth, since Bethel does not end in eth;
// footnotes are included in these cases. *ORD* is lowercased like any term, so its keys are lord,
// lord's and word.
TEST_F(BibleSearchTest, WildcardsAndStrongsTerms) {
  // Keys that SearchBible reports for H430 and G3056. A Strong's term yields this stored form, not
  // the typed text, so h430, H430 and h0430 all give the one key.
  const std::string h430 = std::string("\x02") + "$01ae";
  const std::string g3056 = std::string("\x03") + "$0bf0";
  // A Strong's term needs the Strong's module, an h or g, and a number within its testament's
  // range. h8674 still gets a key though no verse holds it. h9000, g5625, h0, h4a0 and an
  // overflowing number become ordinary words that match nothing. A range that leaves out the only
  // verse with G3056 still reports the key.
  RunCases(
      {
          {"*eth: itself, then longer words ending in eth", false, "*eth", kAll, false, true, 1,
           kEnd, {5, 8, 9, 16, 17}, {"eth", "beth", "cometh", "goeth", "seth", "shineth"}},
          {"eth*: words beginning with eth", false, "eth*", kAll, false, true, 1, kEnd, {9},
           {"eth"}},
          {"beth*", false, "beth*", kAll, false, true, 1, kEnd, {8, 17}, {"beth", "bethel"}},
          {"*ord*: words containing ord", false, "*ORD*", kAll, false, true, 1, kEnd,
           {4, 7, 12, 13, 14, 23147, 31102}, {"lord", "lord's", "word"}},
          {"*x matching nothing", false, "*zzz", kAll, false, true, 1, kEnd, {}, {}},
          {"h430", false, "h430", kAll, false, true, 1, kEnd, {1, 3}, {h430}},
          {"H430 case sensitive", false, "H430", kAll, true, true, 1, kEnd, {1, 3}, {h430}},
          {"h0430 leading zero", false, "h0430", kAll, false, true, 1, kEnd, {1, 3}, {h430}},
          {"G3056", false, "G3056", kAll, false, true, 1, kEnd, {23147}, {g3056}},
          {"Strong's and word together", false, "h430 light", kAll, false, true, 1, kEnd, {3},
           {h430, "light"}},
          {"Strong's range-limited, key still given", false, "g3056", kAll, false, true, 1, 23145,
           {}, {g3056}},
          {"h8674 is the last Hebrew number", false, "h8674", kAll, false, true, 1, kEnd, {},
           {std::string("\x02") + "$21e2"}},
          {"h9000 is a word", false, "h9000", kAll, false, true, 1, kEnd, {}, {}},
          {"g5625 is a word", false, "g5625", kAll, false, true, 1, kEnd, {}, {}},
          {"h0 is a word", false, "h0", kAll, false, true, 1, kEnd, {}, {}},
          {"h4a0 is a word", false, "h4a0", kAll, false, true, 1, kEnd, {}, {}},
          {"huge number is a word", false, "h99999999999999999999", kAll, false, true, 1, kEnd, {},
           {}},
          {"no Strong's in a plain module", true, "h430", kAll, false, true, 1, kEnd, {}, {}},
      },
      *strongs_, *plain_);
}

// The range limits the verses but not the keys: "empty range" still returns beginning. The verses
// holding beginning are 1, 23145 and 23147, so 1..23145 gives {1, 23145}, 23145..23146 gives
// {23145}, and -5..99999 is clamped to all three.
TEST_F(BibleSearchTest, RangesCaseAndFootnotes) {
  // A case-sensitive term keeps its typed form as the key. LORD finds 7 and 12, and
  // case-insensitive it adds Lord's in 4, plus 13, 14 and 31102. God stays a whole word, so
  // Godhead and god in 15 don't match. *Eth keeps Eth, which no verse spells, while its lowercase
  // expansions still find 5, 8, 16 and 17, and verse 9's lone eth drops out. With footnotes left
  // out, words found only inside braces stop counting, except in the plain module.
  RunCases(
      {
          {"NT range", false, "beginning the", kAny, false, true, 23146, kEnd,
           {23146, 23147, 31102}},
          {"OT range", false, "beginning", kAll, false, true, 1, 23145, {1, 23145}},
          {"range across the testaments", false, "beginning", kAll, false, true, 23145, 23146,
           {23145}},
          {"range beyond the module is clamped", false, "beginning", kAll, false, true, -5, 99999,
           {1, 23145, 23147}},
          {"empty range", false, "beginning", kAll, false, true, 20, 10, {}, {"beginning"}},

          {"LORD case sensitive", false, "LORD", kAll, true, true, 1, kEnd, {7, 12}, {"LORD", "LORD's"}},
          {"LORD not case sensitive, with its possessive", false, "LORD", kAll, false, true, 1, kEnd,
           {4, 7, 12, 13, 14, 31102}, {"lord", "lord's"}},
          {"all-lowercase term: case sensitive changes nothing", false, "lord", kAll, true, true, 1,
           kEnd, {4, 7, 12, 13, 14, 31102}},
          {"Lord case sensitive", false, "Lord", kAll, true, true, 1, kEnd, {4, 14, 31102}},
          {"God does not match inside Godhead", false, "God", kAll, true, true, 1, kEnd,
           {1, 3, 23147}},
          {"case-sensitive wildcard candidate", false, "*Eth", kAll, true, true, 1, kEnd,
           {5, 8, 16, 17}, {"Eth", "beth", "cometh", "goeth", "seth", "shineth"}},

          {"word only in a footnote, excluded", false, "ruach", kAll, false, false, 1, kEnd, {},
           {"ruach"}},
          {"word only in a footnote, included", false, "ruach", kAll, false, true, 1, kEnd, {10}},
          {"word in text and footnote", false, "wind", kAll, false, false, 1, kEnd, {11}},
          {"word in footnote, longer word in text", false, "beth", kAll, false, false, 1, kEnd,
           {8}},
          {"no footnote flag: nothing excluded", true, "wind", kAll, false, false, 1, kEnd,
           {10, 11}},
          {"case check skips footnotes when excluded", false, "Heb", kAll, true, false, 1, kEnd,
           {}},
          {"case check sees footnotes when included", false, "Heb", kAll, true, true, 1, kEnd,
           {10}},
      },
      *strongs_, *plain_);
}

// A phrase is found from the verse sets of its words and then checked in the verse text, with
// bracket marks such as [is] ignored. In verse 5, "in the" first appears inside "within the" and
// later as words in "in the field", so the check goes on past the false start. Verse 6 has "in the
// gate" only inside "within the gate", so it fails. Possessives count, so "The Lord's" in 4
// matches "the lord".
TEST_F(BibleSearchTest, ExactPhrase) {
  // With footnotes left out, {Or, temple} is removed before checking, and "house is holy" is found
  // in verse 4. When kept, the footnote sits between the words and breaks the phrase. A one-word
  // phrase skips the check and returns the word's verses.
  RunCases(
      {
          {"phrase", false, "in the beginning", kPhrase, false, true, 1, kEnd, {1, 23147}},
          {"first occurrence inside a longer word, a proper one later", false, "in the", kPhrase,
           false, true, 1, kEnd, {1, 5, 23145, 23147}},
          {"only inside a longer word", false, "in the gate", kPhrase, false, true, 1, kEnd, {}},
          {"bracketed word inside the phrase", false, "this is the bread", kPhrase, false, true, 1,
           kEnd, {7}},
          {"words present but not as a phrase", false, "the lord", kPhrase, false, true, 1, kEnd,
           {4, 7, 12, 13}},
          {"case-sensitive phrase", false, "The LORD", kPhrase, true, true, 1, kEnd, {12}},
          {"spaces typed around and between", false, "  in   the beginning ", kPhrase, false, true,
           1, kEnd, {1, 23147}},
          {"footnotes removed before checking", false, "house is holy", kPhrase, false, false, 1,
           kEnd, {4}},
          {"footnote breaks the phrase when kept", false, "house is holy", kPhrase, false, true, 1,
           kEnd, {}},
          {"single term is not verified", false, "goeth", kPhrase, false, true, 1, kEnd, {5, 8}},
          {"range applies", false, "in the beginning", kPhrase, false, true, 23146, kEnd, {23147}},
      },
      *strongs_, *plain_);
}

// An empty query returns at once and leaves both outputs as they were. A query of spaces only
// clears them: the first pass clears the seeded 5 and "old", and each later mode must leave them
// empty.
TEST_F(BibleSearchTest, EmptyQueries) {
  TVerseList verses = {5};
  TKeyArray keys = {"old"};
  SearchBible(*strongs_, "", kAll, &verses, &keys, false, true, 1, kEnd);
  EXPECT_EQ(verses, TVerseList{5});  // untouched
  EXPECT_EQ(keys, TKeyArray{"old"});

  for (int mode : {kAll, kAny, kOne, kPhrase}) {
    SearchBible(*strongs_, "   ", mode, &verses, &keys, false, true, 1, kEnd);
    EXPECT_TRUE(verses.empty());
    EXPECT_TRUE(keys.empty());
  }
}

// Unlike SearchBible, FindWordVerses appends its key after the existing ones. It returns a bit set
// over all 31102 verses with zero-based bits, so bit i is verse i + 1. Starting at verse 2 leaves
// bit 0 clear, though verse 1 holds God. Bits 2, 14 and 23146 are verses 3, 15 and 23147.
TEST_F(BibleSearchTest, FindWordVersesAppendsKeysAndLimitsToRange) {
  TKeyArray keys = {"earlier"};
  TKeyLocation set = FindWordVerses(*strongs_, "god", true, 2, kEnd, &keys, false);
  EXPECT_EQ(keys, (TKeyArray{"earlier", "god"}));
  EXPECT_EQ(set.Size, 31102);
  EXPECT_FALSE(set.Test(0));  // verse 1 is before the range
  EXPECT_TRUE(set.Test(2));
  EXPECT_TRUE(set.Test(14));
  EXPECT_TRUE(set.Test(23146));
}

// Searches as readers type them: punctuation, possessives, hyphenated
// names, repeated terms, limits and cancelling, over a small Bible of their
// own (0x92 is the typographic apostrophe of the text).
class ReaderSearchTest : public ::testing::Test {
 protected:
  // A module of its own, built once per suite like BibleSearchTest. Its verses are chosen for
  // punctuation, possessives with both apostrophes, hyphenated names, and footnotes that split or
  // join words.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // Static, so the capture-free callback below can use it and it outlives the build.
    static const std::map<int, std::string> texts = {
        {1, "Verily, verily, I say unto thee, Except a man be born again."},
        {2, "Lord, Lord, have we not prophesied in thy name?"},
        {3, "Verily I say unto you, the LORD\x92s word is true."},
        {4, "For the Son of man\x92s sake they hated him."},
        {5, "And he went up from thence to Beer-sheba."},
        {6, "Sheba and beer and wine."},
        {7, "Call his name Maher-shalal-hash-baz."},
        {8, "Beloved, let us love one another."},
        {9, "The beloved son."},
        {10, "The man's hand was strong."},
        {11, "Verily; verily, saith the Lord {Or, the master}."},
        {12, "Beer {Or, the well} sheba was far."},
    };
    // No Strong's tags here; the braced notes in verses 11 and 12 are what the include_footnotes
    // rows turn on.
    BuildStandardBible(dir_->File("r.qmb"), {"Reader", "RDR", "", false, false, false, true},
                       [](int index, int, int, int) -> std::optional<std::string> {
                         auto it = texts.find(index);
                         if (it == texts.end()) return std::nullopt;
                         return it->second;
                       });
    bible_ = new TQMBibleModule(dir_->File("r.qmb"));
  }
  static void TearDownTestSuite() {
    delete bible_;
    delete dir_;
  }
  static TempDir* dir_;
  static TQMBibleModule* bible_;
};
TempDir* ReaderSearchTest::dir_;
TQMBibleModule* ReaderSearchTest::bible_;

// Punctuation, typed or in the text, is dropped around words. "verily," and "\"verily\"" find the
// same verses as verily, and the phrase "verily, verily" matches across both the comma and the
// semicolon. A word finds its possessive with either apostrophe, but a typed possessive finds only
// possessives, so man's misses verse 1.
TEST_F(ReaderSearchTest, PunctuationPossessivesAndHyphenatedNames) {
  struct Row {
    const char* query;
    int mode;
    bool case_sensitive;
    bool include_footnotes;
    TVerseList verses;
  };
  // A hyphenated term needs its words adjacent and in order: Beer-sheba finds 5 and sheba-beer
  // finds nothing. With footnotes left out, verse 12 joins Beer and sheba across its note. In
  // all-of mode every term is then checked in the text: with notes left out, "beer well" fails
  // because well is only in a note, and "Beer-sheba far" passes; with notes kept, it is the
  // reverse.
  const Row rows[] = {
      // Punctuation between the words of a phrase, in the text or typed.
      {"verily, verily", kPhrase, false, true, {1, 11}},
      {"verily verily", kPhrase, false, true, {1, 11}},
      {"Lord, Lord", kPhrase, false, true, {2}},
      {"lord lord", kPhrase, false, true, {2}},
      {"verily,", kAll, false, true, {1, 3, 11}},
      {"\"verily\"", kAll, false, true, {1, 3, 11}},
      // Possessives: a word finds its possessive, both apostrophes alike.
      {"LORD", kAll, false, true, {2, 3, 11}},
      {"LORD's", kAll, false, true, {3}},
      {"lord\x92s", kAll, false, true, {3}},
      {"LORD's", kAll, true, true, {3}},
      {"Lord", kAll, true, true, {2, 11}},
      {"man", kAll, false, true, {1, 4, 10}},
      {"man's", kAll, false, true, {4, 10}},
      {"son of man", kPhrase, false, true, {4}},
      {"the LORD's word", kPhrase, false, true, {3}},
      // Hyphenated names: the words next to each other, in order.
      {"Beer-sheba", kAll, false, true, {5}},
      {"beer sheba", kPhrase, false, true, {5}},
      {"sheba-beer", kAll, false, true, {}},
      {"Maher-shalal-hash-baz", kAny, false, true, {7}},
      {"Beer-sheba", kAll, false, false, {5, 12}},  // the footnote left out joins them
      // Every term checked in the text of the verses where all of them occur.
      {"beer well", kAll, false, false, {}},
      {"beer well", kAll, false, true, {12}},
      {"Beer-sheba far", kAll, false, false, {12}},
      {"Beer-sheba far", kAll, false, true, {}},
      {"verily master", kAll, false, false, {}},
      {"Verily Lord", kAll, true, false, {11}},
      {"saith the Lord", kPhrase, true, false, {11}},
      // Whole words still: no substrings.
      {"love", kAll, false, true, {8}},
      {"son", kAll, false, true, {4, 9}},
      // Wildcards as they were, and in a phrase one word of their pattern.
      {"*eba", kAll, false, true, {5, 6, 12}},
      {"verily ver*", kPhrase, false, true, {1, 11}},
      // Repeated terms count once.
      {"man man", kOne, false, true, {1, 4, 10}},
      {"man love man", kOne, false, true, {1, 4, 8, 10}},
  };
  // The trace names the query, mode and flags, so a failing row can be told apart from rows
  // sharing its query. Repeats count once even in only-one mode, so "man man" finds every verse
  // with man.
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.query) + " mode " + std::to_string(r.mode) + (r.case_sensitive ? " case" : "") +
                 (r.include_footnotes ? "" : " no-notes"));
    TVerseList verses;
    TKeyArray keys;
    EXPECT_EQ(SearchBible(*bible_, r.query, r.mode, &verses, &keys, r.case_sensitive, r.include_footnotes, 1,
                          kEnd),
              SearchOutcome::kDone);
    EXPECT_EQ(verses, r.verses);
  }
}

// Keys carry each word and the possessive forms the text actually holds, lowercased. LORD appears
// only with the typographic apostrophe, so lord gets only that form. Man gets both forms, since
// verses 4 and 10 spell it each way.
TEST_F(ReaderSearchTest, PossessiveFormsAreKeysForHighlighting) {
  TVerseList verses;
  TKeyArray keys;
  SearchBible(*bible_, "LORD man", kAny, &verses, &keys, false, true, 1, kEnd);
  EXPECT_EQ(keys, (TKeyArray{"lord", "lord\x92s", "man", "man's", "man\x92s"}));
}

TEST_F(ReaderSearchTest, QueriesWithTooManyTermsAreRefused) {
  // Builds n distinct words from w plus two letters taken from i % 26 and i / 26, joined by sep.
  // For example, i = 0 gives waa and i = 27 gives wbb; the words stay distinct for n up to 676.
  auto words = [](int n, const char* sep) {
    std::string q;
    for (int i = 0; i < n; ++i) q += (i ? sep : "") + std::string("w") + std::string(1, char('a' + i % 26)) +
                                     std::string(1, char('a' + i / 26));
    return q;
  };
  EXPECT_EQ(SearchQueryProblem(words(kMaxSearchTerms, " "), false), "");
  const std::string too_many = SearchQueryProblem(words(kMaxSearchTerms + 1, " "), false);
  // The message names the count, 101 for one over the limit.
  EXPECT_NE(too_many.find("101 different words"), std::string::npos) << too_many;
  // The words of one hyphenated term count alike.
  EXPECT_NE(SearchQueryProblem(words(kMaxSearchTerms + 1, "-"), false), "");

  // Repeats count once: 5,000 times "the" is one word.
  std::string repeated;
  // 10,000 words in all, which fold to one term when case-insensitive. SearchBible must also
  // finish the search, not just accept the query.
  for (int i = 0; i < 5000; ++i) repeated += "the THE ";
  EXPECT_EQ(SearchQueryProblem(repeated, false), "");
  TVerseList verses;
  TKeyArray keys;
  EXPECT_EQ(SearchBible(*bible_, repeated, kAll, &verses, &keys, false, true, 1, kEnd), SearchOutcome::kDone);
  // Case sensitive, "the" and "THE" are two terms: still accepted.
  EXPECT_EQ(SearchQueryProblem(repeated, true), "");

  // Wildcards: each scans the word list, so fewer are allowed.
  std::string wild;
  // kMaxWildcardTerms + 1 distinct patterns, *a*, *b* and so on, one over the wildcard limit.
  for (int i = 0; i <= kMaxWildcardTerms; ++i) wild += "*" + std::string(1, char('a' + i)) + "* ";
  const std::string wild_problem = SearchQueryProblem(wild, false);
  EXPECT_NE(wild_problem.find("wildcard"), std::string::npos) << wild_problem;

  // A refused query still clears the seeded outputs before returning kTooManyTerms.
  verses = {1};
  keys = {"old"};
  EXPECT_EQ(SearchBible(*bible_, wild, kAny, &verses, &keys, false, true, 1, kEnd), SearchOutcome::kTooManyTerms);
  EXPECT_TRUE(verses.empty());
  EXPECT_TRUE(keys.empty());
}

// Stops the search at its n-th report; records what it was told.
class StopAt : public SearchProgress {
 public:
  explicit StopAt(int n) : n_(n) {}
  bool Continue(int64_t done, int64_t total) override {
    EXPECT_GE(done, last_done);
    EXPECT_LE(done, total);
    EXPECT_GT(total, 0);
    last_done = done;
    // Counts before comparing, so n = 1 cancels at the first report and n = 1 << 30 in effect
    // never cancels.
    return ++calls < n_;
  }
  int calls = 0;
  int64_t last_done = 0;

 private:
  int n_;
};

// The first run, with a sink that never cancels, counts the reports. Stopping at each of those
// reports in turn, from first to last, must then give kCancelled and empty outputs, wherever in
// the search the stop falls.
TEST_F(ReaderSearchTest, ProgressIsReportedAndCancelStopsTheSearch) {
  TVerseList verses;
  TKeyArray keys;
  StopAt never(1 << 30);
  EXPECT_EQ(SearchBible(*bible_, "verily verily man *e* beer-sheba", kPhrase, &verses, &keys, false, false, 1,
                        kEnd, &never),
            SearchOutcome::kDone);
  EXPECT_GE(never.calls, 5);  // at least once per distinct term and once for the phrase

  // Each stop point gets freshly seeded outputs, so anything left over from partial work would
  // show.
  for (int stop = 1; stop <= never.calls; ++stop) {
    SCOPED_TRACE(stop);
    StopAt at(stop);
    verses = {1};
    keys = {"old"};
    EXPECT_EQ(SearchBible(*bible_, "verily verily man *e* beer-sheba", kPhrase, &verses, &keys, false, false, 1,
                          kEnd, &at),
              SearchOutcome::kCancelled);
    EXPECT_TRUE(verses.empty());
    EXPECT_TRUE(keys.empty());
  }
}

}  // namespace
}  // namespace qm
