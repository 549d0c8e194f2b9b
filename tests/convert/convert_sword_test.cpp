// The KJV conversion checked against libsword's own reading of the same
// module. Skipped when the SWORD modules (sword-text-kjv) are not
// installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "convert/ansi_text.h"
#include "convert/bible_text.h"
#include "convert/convert_bible.h"
#include "convert/convert_resources.h"
#include "convert/convert_strongs.h"
#include "convert/sword_library.h"
#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/modules/strongs_module.h"
#include "core/search/bible_search.h"
#include "core/util/ansi.h"
#include "core/util/script_fonts.h"
#include "support/test_support.h"

namespace qm::convert {
namespace {

struct Shared {
  std::unique_ptr<SwordLibrary> sword;
  std::unique_ptr<testing::TempDir> dir;
  // Process-wide state shared by every test: the SWORD library, the temporary directory that holds
  // the converted module, the module read back from it, and the paragraph map. A non-empty
  // skip_reason makes SetUp skip each test, so nothing else here is touched when the modules are
  // absent.
  std::unique_ptr<TQMBibleModule> kjv;  // converted on first use
  // One byte per verse, copied from the conversion; it stays empty until ConvertedKjv has run
  // once.
  std::vector<uint8_t> paragraphs;
  std::string skip_reason;
};

// The lambda runs once, on the first call. The Shared object is allocated with new and never
// deleted, so the module and its directory live until the process ends. If the SwordLibrary
// constructor throws, sword stays null and only skip_reason is set.
Shared& State() {
  static Shared* shared = [] {
    auto* s = new Shared;
    try {
      s->sword = std::make_unique<SwordLibrary>();
      // The library is kept even when the KJV module is missing, but the skip reason still stops
      // every test.
      if (!s->sword->Has("engKJV2006eb")) s->skip_reason = "SWORD module engKJV2006eb (sword-text-kjv) not installed";
    } catch (const std::exception& e) {
      s->skip_reason = std::string("no SWORD modules: ") + e.what();
    }
    return s;
  }();
  return *shared;
}

// Converts the KJV only on the first call; later calls return the same reader. The written file
// lives in s.dir, which is kept in the same Shared object, so the file stays for every later test.
// This needs a non-null sword, which SetUp's skip guarantees.
const TQMBibleModule& ConvertedKjv() {
  Shared& s = State();
  if (!s.kjv) {
    AnsiEncoder encoder;
    ConvertedBible bible = ConvertKjvText(*s.sword, &encoder);
    // The paragraph map is copied out here because the written module is only read back through
    // TQMBibleModule.
    s.paragraphs = bible.paragraphs;
    s.dir = std::make_unique<testing::TempDir>();
    std::string path = s.dir->File("KJV.qmb");
    WriteBibleModule(bible, s.sword->Kjv(), "King James Version", "KJV", true, true, true, path);
    s.kjv = std::make_unique<TQMBibleModule>(path);
  }
  return *s.kjv;
}

class ConvertKjvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip happens before any test body calls sword() or kjv(), both of which assume a loaded
    // library.
    if (!State().skip_reason.empty()) GTEST_SKIP() << State().skip_reason;
  }
  const TQMBibleModule& kjv() { return ConvertedKjv(); }
  const SwordLibrary& sword() { return *State().sword; }

  // The Strong's numbers of a verse in display form, as "H430".
  std::vector<std::string> StrongsOf(int index) {
    // Each number in this text is a marker byte (\x02 for Hebrew, \x03 for Greek), one more byte,
    // then four hex digits. For example, a Hebrew marker followed by "01AE" gives 0x01AE = 430,
    // which is returned as "H430".
    std::string text = kjv().GetVerseText(index, true, false);
    std::vector<std::string> out;
    // i + 5 < size keeps the four digits at i+2..i+5 inside the string, so substr never runs
    // short.
    for (size_t i = 0; i + 5 < text.size(); ++i) {
      if (text[i] == '\x02' || text[i] == '\x03') {
        int n = std::stoi(text.substr(i + 2, 4), nullptr, 16);
        out.push_back((text[i] == '\x02' ? "H" : "G") + std::to_string(n));
        // Together with the loop's ++i this skips the whole six-byte code, so its hex digits are
        // never rescanned as markers.
        i += 5;
      }
    }
    return out;
  }
};

TEST_F(ConvertKjvTest, EveryVerseReadsLikeLibswordsPlainText) {
  ASSERT_EQ(kjv().VerseCount(), 31102);
  ASSERT_EQ(kjv().BookCount(), 66);
  EXPECT_TRUE(kjv().HasStrongs());
  EXPECT_TRUE(kjv().HasItalics());
  EXPECT_TRUE(kjv().HasFootnotes());
  // Matthew 1:1 at 23146 means 23145 Old Testament verses come before it in the standard
  // numbering.
  EXPECT_EQ(kjv().GetVerseIndex(40, 1, 1), 23146);

  AnsiEncoder encoder;
  int mismatches = 0;
  // Verse indexes are 1-based and run through 31102.
  for (int index = 1; index <= kjv().VerseCount(); ++index) {
    int b, c, v;
    kjv().GetVerseRef(index, b, c, v);
    ASSERT_TRUE(kjv().HasVerseText(index)) << index;
    // Letter case is folded: divine names are written in capitals ("JAH"),
    // where libsword capitalises only some of them.
    std::string ours =
        AnsiUpperCase(NormalizeForComparison(StripBibleMarkup(kjv().GetVerseText(index, false, false))));
    // StandardBooks is zero-based, so book b is looked up at b - 1.
    std::string plain = sword().PlainVerse("engKJV2006eb", StandardBooks()[b - 1].osis, c, v);
    // libsword's plain text goes through the same encoder and normalisation as ours, so only real
    // differences in wording remain.
    std::string theirs = AnsiUpperCase(NormalizeForComparison(encoder.Encode(plain, ScriptMode::kPlain)));
    // Every mismatch is counted, but only the first ten are printed, which keeps the output
    // readable when a systematic fault hits thousands of verses.
    if (ours != theirs && ++mismatches <= 10) {
      ADD_FAILURE() << StandardBooks()[b - 1].osis << " " << c << ":" << v << "\n ours:   " << ours
                    << "\n theirs: " << theirs;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Searches as readers type them, over the converted KJV, against counts of
// whole-word matches (a word with its possessive) in the same text with
// footnotes left out.
TEST_F(ConvertKjvTest, ReadersSearchesFindEveryVerseOfTheText) {
  // A count of 0 means the total is not checked and only the listed verses must be found.
  struct Row {
    const char* query;
    int mode;
    size_t count;
    std::vector<std::array<int, 3>> includes;  // book, chapter, verse
  };
  const Row rows[] = {
      {"verily, verily", kSearchExactPhrase, 25, {{43, 1, 51}}},
      {"verily verily", kSearchExactPhrase, 25, {}},
      {"Lord, Lord", kSearchExactPhrase, 5, {{40, 7, 21}}},
      {"LORD", kSearchAllWords, 6749, {}},
      {"LORD's", kSearchAllWords, 131, {}},
      {"son of man", kSearchExactPhrase, 193, {{42, 6, 22}}},
      {"children of Israel", kSearchExactPhrase, 604, {{4, 31, 30}, {4, 31, 42}, {4, 31, 47}}},
      {"Beer-sheba", kSearchAllWords, 33, {}},
      {"Maher-shalal-hash-baz", kSearchAllWords, 2, {{23, 8, 1}, {23, 8, 3}}},
      {"love", kSearchAllWords, 281, {}},
      // Words the source splits with markup are found as printed.
      {"given", kSearchAllWords, 480, {{41, 4, 24}}},
      {"tears", kSearchAllWords, 35, {{42, 7, 44}}},
      {"afraid", kSearchAllWords, 189, {{42, 8, 25}}},
      {"that", kSearchAllWords, 0, {{48, 6, 8}, {43, 13, 20}}},
      {"against", kSearchAllWords, 0, {{49, 6, 12}}},
      {"inasmuch", kSearchAllWords, 9, {{58, 3, 3}, {58, 7, 20}}},
  };
  const TQMBibleModule& m = kjv();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.query);
    TVerseList verses;
    TKeyArray keys;
    // Each search covers the whole Bible, from verse 1 to VerseCount.
    ASSERT_EQ(SearchBible(m, r.query, r.mode, &verses, &keys, false, false, 1, m.VerseCount()),
              SearchOutcome::kDone);
    if (r.count != 0) {
      EXPECT_EQ(verses.size(), r.count);
    }
    for (const auto& ref : r.includes) {
      const int v = m.GetVerseIndex(ref[0], ref[1], ref[2]);
      // binary_search needs the result list in ascending order. The cast matches the element type,
      // and every index fits because 31102 is below 65536.
      EXPECT_TRUE(std::binary_search(verses.begin(), verses.end(), static_cast<uint16_t>(v)))
          << ref[0] << " " << ref[1] << ":" << ref[2];
    }
  }
  // Whole words only: "love" is not found in "beloved" (Song of Solomon 1:14).
  TVerseList verses;
  TKeyArray keys;
  // Unlike the loop above, this call passes true as the sixth argument. Its result must leave out
  // Song of Solomon 1:14.
  SearchBible(m, "love", kSearchAllWords, &verses, &keys, false, true, 1, m.VerseCount());
  EXPECT_FALSE(std::binary_search(verses.begin(), verses.end(), static_cast<uint16_t>(m.GetVerseIndex(22, 1, 14))));
}

TEST_F(ConvertKjvTest, StrongsNumbersOfJohn316AndGenesis11) {
  // Index 1 is Genesis 1:1. The John 3:16 list keeps repeats (G846, G622) in text order, so
  // StrongsOf neither sorts nor removes duplicates.
  EXPECT_EQ(StrongsOf(1), (std::vector<std::string>{"H7225", "H430", "H1254", "H8064", "H853", "H776"}));
  EXPECT_EQ(StrongsOf(kjv().GetVerseIndex(43, 3, 16)),
            (std::vector<std::string>{"G1063", "G2316", "G3779", "G25", "G2889", "G5620", "G1325", "G846",
                                      "G3439", "G5207", "G2443", "G3956", "G4100", "G1519", "G846", "G622",
                                      "G3361", "G622", "G235", "G2192", "G166", "G2222"}));
  // With both flags false, the same verse comes back with no Strong's codes.
  std::string text = kjv().GetVerseText(1, false, false);
  EXPECT_EQ(text, "In the beginning God created the heaven and the earth.");
}

TEST_F(ConvertKjvTest, StrongsIndexCountsTheVersesLibswordTagged) {
  // Verses whose source text carries the lemma, counted from libsword.
  const struct {
    const char* lemma;
    bool hebrew;
    int number;
  } numbers[] = {{"strong:H0430\"", true, 430}, {"strong:G2316\"", false, 2316}, {"strong:H3068\"", true, 3068}};
  for (const auto& n : numbers) {
    int tagged = 0;
    sword().ForEachVerse("engKJV2006eb", [&](const std::string&, int chapter, int verse, const std::string& raw) {
      // Entries with chapter or verse 0 are book and chapter introductions and are not verses.
      // Each verse adds at most one, so this counts verses, not occurrences.
      if (chapter > 0 && verse > 0 && raw.find(n.lemma) != std::string::npos) ++tagged;
    });
    size_t indexed = n.hebrew ? kjv().HebrewOccurrences(n.number).size() : kjv().GreekOccurrences(n.number).size();
    EXPECT_GT(tagged, 0) << n.lemma;
    EXPECT_EQ(static_cast<int>(indexed), tagged) << n.lemma;
  }
}

TEST_F(ConvertKjvTest, ParagraphMapMarksParagraphStarts) {
  // Called only so that the conversion, which fills State().paragraphs, has run.
  kjv();
  const auto& p = State().paragraphs;
  ASSERT_EQ(p.size(), 31102u);
  // The map is zero-based, so verse index n is stored at n - 1.
  EXPECT_EQ(p[0], 1);                                      // Genesis 1:1, from the book introduction
  EXPECT_EQ(p[kjv().GetVerseIndex(1, 1, 3) - 1], 1);       // Genesis 1:3
  EXPECT_EQ(p[kjv().GetVerseIndex(1, 1, 4) - 1], 0);
  EXPECT_EQ(p[kjv().GetVerseIndex(43, 3, 16) - 1], 1);     // John 3:16
  int count = 0;
  for (uint8_t b : p) count += b;
  // The count only has to fall within a wide plausible range; the exact number of paragraph starts
  // is not fixed.
  EXPECT_GT(count, 3000);
  EXPECT_LT(count, 10000);
}

TEST_F(ConvertKjvTest, PrintedReferencesUseLibswordsBookNamesAndOurNumbers) {
  const Versification& v = sword().Kjv();
  // Builds a single-verse range for book, chapter and verse in libsword's KJV numbering.
  auto one = [&](int b, int c, int vs) { return TVerseRange{v.Index(b, c, vs), v.Index(b, c, vs)}; };
  const struct {
    const char* refs;
    TVerseRangeList ranges;
    int unresolved;
  } cases[] = {
      {"ge 1:5 ge 1:14", {one(1, 1, 5), one(1, 1, 14)}, 0},
      {"mr 2:22", {one(41, 2, 22)}, 0},
      {"lu 15:4 lu 15:6", {one(42, 15, 4), one(42, 15, 6)}, 0},
      {"isa 1:4-5 isa 1:24-28", {{v.Index(23, 1, 4), v.Index(23, 1, 5)}, {v.Index(23, 1, 24), v.Index(23, 1, 28)}}, 0},
      {"de 28:1-de 30:20", {{v.Index(5, 28, 1), v.Index(5, 30, 20)}}, 0},
      {"2sa 11:2-2sa 12:25", {{v.Index(10, 11, 2), v.Index(10, 12, 25)}}, 0},
      {"jud 6:24", {one(7, 6, 24)}, 0},
      {"ge 1", {{1, 31}}, 0},
      {"Scofield:Mt 7:22", {one(40, 7, 22)}, 0},
      {"Ps 151:1", {}, 1},   // libsword itself would read Proverbs 1:1
      {"Jude 1:30", {}, 1},  // and Revelation 1:5
      {"xx 1:1", {}, 1},
  };
  for (const auto& c : cases) {
    TVerseRangeList out;
    // The return value counts references that could not be resolved. Those references add no
    // range, as the three failing cases show.
    EXPECT_EQ(sword().ParseBookRefs(c.refs, &out), c.unresolved) << c.refs;
    EXPECT_EQ(out, c.ranges) << c.refs;
  }
}

TEST_F(ConvertKjvTest, ConfigurationFaultsAreCorrectedInThePrivateCopy) {
  bool mhcc = false, hebrew = false;
  for (const auto& f : sword().fixes()) {
    // rfind with position 0 is a prefix test.
    if (f.rfind("MHCC: ModDrv", 0) == 0) mhcc = true;
    if (f == "StrongsHebrew: added Encoding=UTF-8") hebrew = true;
  }
  // Each fix is expected only when its module is installed, since fixes are recorded only for
  // configurations that were read.
  if (sword().Has("MHCC")) {
    EXPECT_TRUE(mhcc);
  }
  if (sword().Has("StrongsHebrew")) {
    EXPECT_TRUE(hebrew);
  }
  EXPECT_THROW(sword().Module("NoSuchModule"), std::runtime_error);
}

TEST_F(ConvertKjvTest, StrongsDataAndLexiconReadBack) {
  if (!sword().Has("StrongsHebrew") || !sword().Has("StrongsGreek")) GTEST_SKIP() << "Strong's dictionaries missing";
  testing::TempDir dir;
  AnsiEncoder encoder;
  // Writes the Strong's data file and both lexicons into the temporary directory and returns the
  // entry counts.
  StrongsSummary s = ConvertStrongs(sword(), &encoder, dir.File("stgdat.qm4"), dir.File("StrHeb.qmk"),
                                    dir.File("StrGrk.qmk"));
  EXPECT_EQ(s.hebrew, 8674);
  EXPECT_EQ(s.greek, 5624);
  EXPECT_EQ(s.duplicates, 1);  // 02200 twice

  TQMStrongsDataModule data(dir.File("stgdat.qm4"));
  EXPECT_EQ(Cp1255HebrewToUtf8(data.GetHebrewWord(430)), "אלהים");
  EXPECT_EQ(data.GetHebrewTranslit(430), Utf8ToCp1252("'elôhîym"));
  EXPECT_EQ(data.GetHebrewForm2(430), "el-o-heem'");
  // The Greek word is stored in the symbol-font byte form; the next line converts it back to
  // Unicode.
  EXPECT_EQ(data.GetGreekWord(3056), "lo\x81goV");
  EXPECT_EQ(SymbolGreekToUtf8(data.GetGreekWord(3056)), "λόγος");
  EXPECT_EQ(data.GetGreekTranslit(3056), Utf8ToCp1252("lógos"));

  TQMDictionaryModule hebrew(dir.File("StrHeb.qmk"));
  EXPECT_EQ(hebrew.GetIdentifier(), "StrHeb");
  EXPECT_EQ(hebrew.EntryCount(), 8674);
  // Titles is zero-based, so H430 is at 429.
  EXPECT_EQ(hebrew.Titles()[429], "H430 elohiym");
  std::string article = hebrew.GetEntryText(429);
  // The literal is split before "433" so the hex escape \x03 cannot swallow the digits that
  // follow; the same split is used below.
  EXPECT_EQ(article.rfind("\x01\xE0\xEC\xE4\xE9\xED\x08<p>Plural of H\x03" "433\x08;", 0), 0u) << article;
  TQMDictionaryModule greek(dir.File("StrGrk.qmk"));
  EXPECT_EQ(greek.GetIdentifier(), "StrGrk");
  EXPECT_NE(greek.GetEntryText(1).find("(H\x03" "175\x08)"), std::string::npos);  // Aaron: of Hebrew origin
}

TEST_F(ConvertKjvTest, CommentaryReadsBackWithLinks) {
  if (!sword().Has("Scofield")) GTEST_SKIP() << "Scofield missing";
  AnsiEncoder encoder;
  ConvertedCommentary c = ConvertScofield(sword(), &encoder);
  testing::TempDir dir;
  // WriteCommentary is expected to return 0, and the KJV module supplies the verse numbering for
  // the links.
  EXPECT_EQ(WriteCommentary(c, "Scofield Reference Notes", "Scofield", "Scof", kjv(), dir.File("Scofield.qmc")), 0);
  TQMCommentaryModule module(dir.File("Scofield.qmc"));
  EXPECT_EQ(module.CommentedVerses().size(), c.comments.size());
  EXPECT_EQ(module.CommentedVerses()[0], "Genesis 1:1");
  // Genesis 1:5 "day": its references became verse-link lists.
  std::string gen15 = module.GetComment(4);
  const int john94 = kjv().GetVerseIndex(43, 9, 4);
  // \x05 opens a verse-link list. Only its first two ranges are matched, followed by a comma, so
  // further ranges can follow in the same list.
  EXPECT_NE(gen15.find("\x05" + VerseRangesToText({{5, 5}, {14, 14}}) + ","), std::string::npos) << gen15;
  EXPECT_NE(gen15.find(VerseRangesToText({{john94, john94}})), std::string::npos);
  // Loose bounds: thousands of links should resolve and only a few dozen should stay unresolved.
  EXPECT_GT(c.stats.comment_links, 1000);
  EXPECT_LT(c.stats.unresolved, 50);
}

TEST_F(ConvertKjvTest, ReinaValeraVersesSitInTheirStandardSlots) {
  if (!sword().Has("spaRV1909eb")) GTEST_SKIP() << "spaRV1909eb missing";
  AnsiEncoder encoder;
  // The Reina-Valera conversion realigns the source to the standard numbering, filling all 31102
  // slots.
  ConvertedBible rv = ConvertRvText(sword(), &encoder);
  EXPECT_EQ(rv.with_text, 31102);
  // Spanish numbering in the source: Numbers 13:1 held KJV 12:16, Jonah
  // 2:1 held 1:17, 2 Corinthians 13:12 held 13:12-13.
  auto text = [&](int b, int c, int v) { return Cp1252ToUtf8(*rv.verses[kjv().GetVerseIndex(b, c, v)]); };
  EXPECT_NE(text(4, 12, 16).find("Haseroth"), std::string::npos);
  EXPECT_EQ(text(4, 13, 1).rfind("Y Jehová habló á Moisés", 0), 0u);
  EXPECT_NE(text(32, 1, 17).find("gran pez"), std::string::npos);
  EXPECT_EQ(text(47, 13, 13), "Todos los santos os saludan.");
}

}  // namespace
}  // namespace qm::convert
