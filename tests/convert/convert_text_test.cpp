// The converter's own text logic, without SWORD data: OSIS verse markup to
// the Bible input form, Strong's numbers from lemmas, Unicode to the
// single-byte encodings, OSIS references to verse ranges, and book titles
// that the reference parser understands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert/ansi_text.h"
#include "convert/bible_text.h"
#include "convert/convert_bible.h"
#include "convert/convert_resources.h"
#include "convert/convert_strongs.h"
#include "convert/devotional.h"
#include "convert/resource_text.h"
#include "convert/verse_alignment.h"
#include "convert/versification.h"
#include "core/modules/bible_module.h"
#include "core/modules/bible_writer.h"
#include "core/refs/reference_parser.h"
#include "core/util/ansi.h"
#include "core/util/base205.h"
#include "core/util/script_fonts.h"
#include "support/test_support.h"

namespace qm::convert {
namespace {

// The expected texts below are written in UTF-8 and converted to the encoder's Windows-1252 output
// before comparison.
std::string Ansi(const char* utf8) { return Utf8ToCp1252(utf8); }

// paragraph and cut default to false, so most cases leave them out.
struct VerseCase {
  const char* name;
  const char* osis;   // UTF-8
  const char* text;   // expected, UTF-8 (converted to Windows-1252)
  bool paragraph = false;
  bool cut = false;
};

TEST(ConvertOsisVerse, MarkupBecomesTheBibleInputForm) {
  const VerseCase cases[] = {
      {"strongs after words",
       R"(In the <w lemma="strong:H7225">beginning</w> <w lemma="strong:H0430">God</w>.)",
       "In the beginning<H7225> God<H430>."},
      {"several numbers on one word", R"(<w lemma="strong:G2424 G5547">Jesucristo</w> vino)",
       "Jesucristo<G2424><G5547> vino"},
      {"supplied words", R"(darkness <transChange type="added">was</transChange> upon)",
       "darkness [was] upon"},
      {"supplied words with inner blanks", R"(that<transChange type="added"> it was </transChange>good)",
       "that [it was] good"},
      {"brackets printed inside supplied words",
       R"(Father: <transChange type="added">[but] he that</transChange> hath)", "Father: [but he that] hath"},
      {"footnote at the end after punctuation",
       R"(the darkness.<note placement="foot"><reference type="annotateRef">1.4 </reference>Heb. between</note>  <div eID="gen4" type="x-p"/>)",
       "the darkness. {Heb. between}"},
      {"footnote before punctuation moves after it",
       R"(the <divineName>LORD</divineName><note placement="foot">or, <seg><divineName>JEHOVAH</divineName></seg></note>: and he)",
       "the LORD: {or, JEHOVAH} and he"},
      {"footnote inside a sentence", R"(God<note placement="foot">Elohim</note> created)",
       "God {Elohim} created"},
      {"footnote alone", R"(<note placement="foot">NU omits verse 21.</note>)", "{NU omits verse 21.}"},
      {"cross references are not text",
       R"(Amen.<note type="crossReference"><reference osisRef="Gen.1.1">Gen 1:1</reference></note>)", "Amen."},
      {"psalm title as small text",
       R"(<title canonical="true" type="psalm">A <w lemma="strong:H4210">Psalm</w> of David.</title> <lg sID="a"/> <divineName><w lemma="strong:H3068">LORD</w></divineName>, how)",
       "<<A Psalm<H4210> of David.>> LORD<H3068>, how"},
      // The letter as a Hebrew font run (Windows-1255 beth 0xE1, written
      // here as the Windows-1252 "\u00E1" of the same byte).
      {"heading with its Hebrew letter", R"(<title><foreign>ב BETH.</foreign></title> Wherewithal)",
       "<<\x01\u00E1\x08 BETH.>> Wherewithal"},
      // Greek has no run in verse text (0x02 is a Strong's code there).
      {"heading with Greek", R"(<title>λόγος LOGOS</title> Word)", "<<LOGOS>> Word"},
      {"pilcrow and paragraph start",
       R"(<div type="x-milestone" subType="x-preverse" sID="pv2"/><div sID="gen5" type="x-p"/> <div type="x-milestone" subType="x-preverse" eID="pv2"/>¶ And God said)",
       "And God said", true},
      {"poetry paragraph", R"(<lb type="x-p"/> <l level="1" sID="x"/>The ungodly <l eID="x" level="1"/>)",
       "The ungodly", true},
      {"leftover USFM markers", R"(Because the \nd <w lemma="strong:H3050">LORD</w></divineName> hath)",
       "Because the LORD<H3050> hath"},
      {"text after the end of the book", R"(saints. Amen.  <chapter eID="Rev.22"/><div eID="g" type="x-p"/> <div canonical="true" eID="g2" osisID="Rev" type="book"/> <div sID="g3" type="glossary"/> Abaddon is Hebrew)",
       "saints. Amen.", false, true},
      {"markup characters in the source", "a {b} c &lt;d&gt; &amp; e", "a (b) c ‹d› & e"},
      {"divine names in capitals", R"(the <divineName>Lord</divineName> GOD, <divineName><w lemma="strong:H3068">LORD’s</w></divineName> house)",
       "the LORD GOD, LORD’s<H3068> house"},
      {"a word split by markup stays one word, numbers after it",
       R"(shall more be <w lemma="strong:G1325">give</w>n. with <w lemma="strong:G1144">tear</w>s, and <w lemma="strong:G2443">in</w>asmuch)",
       "shall more be given<G1325>. with tears<G1144>, and inasmuch<G2443>"},
      {"two split parts with numbers keep both, in order",
       R"(<w lemma="strong:G1">gi</w><w lemma="strong:G2">ven</w> me)", "given<G1><G2> me"},
      {"a number before supplied letters or a note stays before them",
       R"(<w lemma="strong:H1">word</w><transChange type="added">s</transChange> <w lemma="strong:H2">end</w><note placement="foot">x</note>s)",
       "word<H1>[s] end<H2> {x} s"},
      {"Greek and Hebrew in notes are transliterated",
       R"(word<note placement="foot">Greek λόγος, Hebrew אלהים</note>)", "word {Greek logos, Hebrew 'lhym}"},
  };
  AnsiEncoder encoder;
  for (const auto& c : cases) {
    // Default options keep Strong's numbers and footnotes in the text.
    ConvertedVerse v = ConvertOsisVerse(c.osis, BibleTextOptions(), &encoder);
    EXPECT_EQ(v.text, Ansi(c.text)) << c.name;
    EXPECT_EQ(v.paragraph, c.paragraph) << c.name;
    EXPECT_EQ(v.cut, c.cut) << c.name;
  }
}

TEST(ConvertOsisVerse, OptionsLeaveOutStrongsAndFootnotes) {
  AnsiEncoder encoder;
  BibleTextOptions plain;
  plain.strongs = false;
  plain.footnotes = false;
  // With both options off, the markers disappear from the text, but the Hebrew number list is
  // still filled, so callers can index numbers they do not print.
  ConvertedVerse v = ConvertOsisVerse(
      R"(<w lemma="strong:H0430">God</w> saw.<note placement="foot">a note</note> And)", plain, &encoder);
  EXPECT_EQ(v.text, "God saw. And");
  EXPECT_EQ(v.hebrew, std::vector<std::string>({"H430"}));  // still reported
  // The counters stay at zero while the list is filled, so they follow what was written into the
  // text, not what the source held.
  EXPECT_EQ(v.strongs, 0);
  EXPECT_EQ(v.notes, 0);
}

TEST(ConvertOsisVerse, StrippedTextMatchesThePlainReading) {
  // What the reader returns without footnotes and Strong's, markup
  // stripped, equals the plain text of the same verse.
  AnsiEncoder encoder;
  ConvertedVerse v = ConvertOsisVerse(
      R"(<title type="psalm">A Psalm.</title> I <transChange type="added">am</transChange> the <divineName>LORD</divineName>:<note placement="foot">or, JEHOVAH</note> and ¶ he)",
      BibleTextOptions(), &encoder);
  EXPECT_EQ(StripBibleMarkup(v.text), "I am the LORD: and he");
  // Normalisation folds the double blank, drops the pilcrow and trims the trailing blank, which
  // makes the stripped text equal the plain reading.
  EXPECT_EQ(NormalizeForComparison(Ansi("I am the  LORD: and ¶ he ")), "I am the LORD: and he");
}

// Leading zeros are dropped; H0000, an unknown prefix such as X, and an empty lemma give no
// numbers, and tokens without the strong: prefix are ignored.
TEST(StrongsFromLemma, ReadsNumbersWithoutLeadingZeros) {
  const struct {
    const char* lemma;
    std::vector<std::string> numbers;
  } cases[] = {
      {"strong:H0430", {"H430"}},
      {"strong:G2424 G5547", {"G2424", "G5547"}},
      {"strong:H8674", {"H8674"}},
      {"lemma.TR:logos strong:G3056", {"G3056"}},
      {"strong:H0000", {}},
      {"strong:X12", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(StrongsFromLemma(c.lemma), c.numbers) << c.lemma;
}

TEST(AnsiEncoder, StoresWhatTheCodePageHasAndReplacesTheRest) {
  const struct {
    const char* utf8;
    ScriptMode mode;
    std::string expected;
  } cases[] = {
      {"Café — “quoted” ’s", ScriptMode::kPlain, Ansi("Café — “quoted” ’s")},
      {"'ĕlôhîym", ScriptMode::kPlain, Ansi("'elôhîym")},
      {"Thom\xC2\x82 and h\xC2\x91" "c", ScriptMode::kPlain, Ansi("Thomé and hæc")},  // code page 437
      {"1\xE2\x80\xAF" "Samuel\xEF\xBB\xBF", ScriptMode::kPlain, "1 Samuel"},          // narrow space, BOM
      {"e\xCC\x81", ScriptMode::kPlain, "e"},                                            // combining acute
      {"λόγος", ScriptMode::kPlain, "logos"},
      {"ῥῆμα Ἀαρών", ScriptMode::kPlain, "rhema Aaron"},
      {"the λόγος καὶ θεός here", ScriptMode::kFontRuns, "the \x02lo\x81goV kai\x81 qeo\x81V\x08 here"},
      {"(Greek - ἔσχατος ),", ScriptMode::kFontRuns, "(Greek - \x02" "e\x90\x81scatoV\x08 ),"},
      {"אָב father", ScriptMode::kFontRuns, "\x01\xE0\xC8\xE1\x08 father"},
      {"אלהים", ScriptMode::kPlain, "'lhym"},
      {"ב BETH", ScriptMode::kLatinOnly, " BETH"},
      {"tab\there", ScriptMode::kPlain, "tab here"},
  };
  AnsiEncoder encoder;
  // One encoder is used for every case, so its counts below add up over all of them.
  for (const auto& c : cases) EXPECT_EQ(encoder.Encode(c.utf8, c.mode), c.expected) << c.utf8;
  EXPECT_GT(encoder.counts().greek_runs, 0);
  // Besides the output, the encoder records which code points were substituted and which were
  // dropped.
  EXPECT_GT(encoder.counts().substituted.count(0x0115), 0u);  // ĕ
  EXPECT_GT(encoder.counts().dropped.count(0xFEFF), 0u);
  EXPECT_EQ(encoder.Encode("\xE2\x98\x83 snowman", ScriptMode::kPlain).find('?'), std::string::npos);
}

TEST(ScriptFonts, GreekAndHebrewSurviveTheRoundTrip) {
  const struct {
    const char* unicode;
    bool greek;
    const char* back;  // iota subscripts and cantillation are not stored
  } cases[] = {
      {"λόγος", true, "λόγος"},
      {"ΘΕΟΣ Ψυχή", true, "ΘΕΟΣ Ψυχή"},
      {"ἐν ἀρχῇ ἦν ὁ λόγος", true, "ἐν ἀρχῆ ἦν ὁ λόγος"},
      {"Ἰησοῦς Ἠσαΐας ῥῆμα Ῥώμη", true, "Ἰησοῦς Ἠσαΐας ῥῆμα Ῥώμη"},
      {"καὶ ὰ", true, "καί ά"},  // a grave is kept as the acute
      {"ᾠδή", true, "ὠδή"},
      {"ἄ ϊ", true, "ἄ ϊ"},  // combining marks after the letter
      {"ΰ", true, "ΰ"},
      {"אֱלֹהִים", false, "אֱלֹהִים"},
      {"\u05D1\u05B0\u05BC\u05B8\u0596\u05D0", false, "\u05D1\u05B0\u05BC\u05B8\u05D0"},
  };
  // Round trip: Unicode to the stored single-byte form and back. The expected text shows what the
  // storage form cannot hold.
  for (const auto& c : cases) {
    std::string stored;
    std::string_view s = c.unicode;
    for (size_t pos = 0; pos < s.size();) {
      char32_t cp = NextCodePoint(s, &pos);
      bool ok = c.greek ? AppendGreekAsSymbol(&stored, cp) : AppendHebrewAsCp1255(&stored, cp);
      // A code point the script encoder rejects, such as the blank between words, is stored as a
      // plain byte so word breaks survive.
      if (!ok) stored.push_back(static_cast<char>(cp));
    }
    EXPECT_EQ(c.greek ? SymbolGreekToUtf8(stored) : Cp1255HebrewToUtf8(stored), c.back) << c.unicode;
  }
  std::string one;
  AppendGreekAsSymbol(&one, U'ς');
  EXPECT_EQ(one, "V");
  AppendGreekAsSymbol(&one, U'ἅ');
  EXPECT_EQ(one, "Va\x9D\x81");  // letter, rough breathing, acute
  EXPECT_EQ(SymbolGreekToUtf8("\x81" "a"), Cp1252ToUtf8("\x81") + "α");  // a mark byte without its letter
  // Each encoder accepts only its own script: a Latin letter and a Greek letter are both refused.
  EXPECT_FALSE(AppendGreekAsSymbol(&one, U'a'));
  EXPECT_FALSE(AppendHebrewAsCp1255(&one, U'λ'));
}

class StandardVersificationTest : public ::testing::Test {
 protected:
  // Static because it builds the argument for v11n_'s initialiser, before the fixture's members
  // exist.
  static std::vector<std::vector<int>> Chapters() {
    std::vector<std::vector<int>> chapters;
    for (const auto& b : testing::StandardVersification()) chapters.push_back(b.verses_per_chapter);
    return chapters;
  }
  // The standard versification from the test support data, independent of SWORD.
  Versification v11n_{Chapters()};
};

TEST_F(StandardVersificationTest, OsisReferencesBecomeVerseRanges) {
  const int john316 = v11n_.Index(43, 3, 16);
  const struct {
    const char* refs;
    TVerseRangeList ranges;
    int unresolved;
  } cases[] = {
      {"Gen.1.1", {{1, 1}}, 0},
      {"Gen.1.1-Gen.1.3", {{1, 3}}, 0},
      {"Gen.1.1-3", {{1, 3}}, 0},
      {"Gen.1", {{1, 31}}, 0},
      {"Jude", {{v11n_.Index(65, 1, 1), v11n_.Index(65, 1, 25)}}, 0},
      {"Bible:John.3.16", {{john316, john316}}, 0},
      {"John.3.16!a", {{john316, john316}}, 0},
      {"Matt.5.3 Matt.5.5", {{v11n_.Index(40, 5, 3), v11n_.Index(40, 5, 3)}, {v11n_.Index(40, 5, 5), v11n_.Index(40, 5, 5)}}, 0},
      {"Gen.50.26-Exod.1.2", {{v11n_.Index(1, 50, 26), v11n_.Index(2, 1, 2)}}, 0},
      {"Gen.1.30-Gen.1.40", {{30, 31}}, 0},
      {"Ps.119.200", {}, 1},
      {"Xyz.1.1 Gen.1.2", {{2, 2}}, 1},
      {"Gen.0.1", {}, 1},
  };
  for (const auto& c : cases) {
    TVerseRangeList out;
    // The return value counts references that could not be resolved; the good ones in the same
    // string still produce ranges.
    EXPECT_EQ(ParseOsisRefs(c.refs, v11n_, &out), c.unresolved) << c.refs;
    EXPECT_EQ(out, c.ranges) << c.refs;
  }
  EXPECT_EQ(v11n_.TotalVerses(), 31102);
  int b, ch, v;
  ASSERT_TRUE(v11n_.Ref(23146, &b, &ch, &v));
  // Packs book, chapter and verse into one number so that a single comparison checks all three.
  EXPECT_EQ(b * 10000 + ch * 100 + v, 40 * 10000 + 1 * 100 + 1);
  // Ref fails one past the last verse.
  EXPECT_FALSE(v11n_.Ref(31103, &b, &ch, &v));
}

TEST_F(StandardVersificationTest, BookTitlesFindTheBooksUsersType) {
  // A Bible with the converter's titles in the standard versification.
  testing::TempDir dir;
  // A throwaway module whose book names are the converter's titles. Every slot gets the text "x",
  // so any reference in the standard numbering resolves.
  BibleModuleInfo info;
  info.title = "Titles";
  info.abbrev = "KJV";
  BibleModuleWriter writer(info);
  for (const auto& b : StandardBooks()) writer.AddBook(b.title, b.title);
  for (int i = 1; i <= v11n_.TotalVerses(); ++i) {
    int b, c, v;
    v11n_.Ref(i, &b, &c, &v);
    writer.AddVerse(b, c, v, std::string("x"));
  }
  writer.WriteFile(dir.File("titles.qmb"));
  TQMBibleModule bible(dir.File("titles.qmb"));

  // Returns the book of the first parsed range, or 0 when nothing parsed.
  auto book_of = [&](const std::string& typed) {
    int stop = 0;
    TVerseRangeList ranges;
    ParseVerseRefs(typed, bible, stop, ranges);
    if (ranges.empty()) return 0;
    int b, c, v;
    bible.GetVerseRef(ranges[0].StartVerse, b, c, v);
    return b;
  };
  // Every book's name without spaces.
  for (size_t i = 0; i < StandardBooks().size(); ++i) {
    std::string name = StandardBooks()[i].title;
    if (name == "Song of Solomon") name = "Song";
    // Spaces are removed, for example "1 John" becomes "1John".
    std::erase(name, ' ');
    EXPECT_EQ(book_of(name), static_cast<int>(i + 1)) << name;
  }
  const struct {
    const char* typed;
    int book;
  } abbreviations[] = {
      {"Gen", 1},    {"Exod", 2},  {"Lev", 3},     {"Num", 4},   {"Deut", 5},   {"Josh", 6},  {"Judg", 7},
      {"1Sam", 9},   {"1Ki", 11},  {"1Chr", 13},   {"Neh", 16},  {"Esth", 17},  {"Ps", 19},   {"Psalm", 19},
      {"Prov", 20},  {"Eccl", 21}, {"Isa", 23},    {"Jer", 24},  {"Lam", 25},   {"Ezek", 26}, {"Dan", 27},
      {"Hos", 28},   {"Obad", 31}, {"Mic", 33},    {"Nah", 34},  {"Hab", 35},   {"Zeph", 36}, {"Hag", 37},
      {"Zech", 38},  {"Mal", 39},  {"Matt", 40},   {"Rom", 45},  {"1Cor", 46},  {"Gal", 48},  {"Eph", 49},
      {"Phil", 50},  {"Col", 51},  {"1Thess", 52}, {"1Tim", 54}, {"Heb", 58},   {"Jam", 59},  {"1Pet", 60},
      {"Rev", 66},   {"Jn", 43},   {"Joh", 43},    {"dt", 5},    {"ca", 22},    {"Song of Solomon", 22},
  };
  for (const auto& a : abbreviations) EXPECT_EQ(book_of(a.typed), a.book) << a.typed;

  int stop = 0;
  TVerseRangeList ranges;
  // A spaced name with a chapter and verse gives exactly one single-verse range.
  ParseVerseRefs("1 John 4:8", bible, stop, ranges);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].StartVerse, v11n_.Index(62, 4, 8));
  EXPECT_EQ(ranges[0].EndVerse, ranges[0].StartVerse);
  // The parser's aliases that no title answers, and abbreviations that are
  // no prefix of a title, find their books through the parser's table of
  // everyday names.
  const std::pair<const char*, int> everyday[] = {{"mk", 41}, {"jdg", 7},    {"mtt", 40},
                                                  {"Mt", 40}, {"Phlm", 57}, {"1Kgs", 11}};
  for (const auto& [typed, book] : everyday) EXPECT_EQ(book_of(typed), book) << typed;
}

TEST_F(StandardVersificationTest, ResourceMarkupBecomesStoredText) {
  const int exod21 = v11n_.Index(2, 2, 1);
  const int john316 = v11n_.Index(43, 3, 16);
  ResourceLinks links;
  // The callbacks decide how links resolve. The entry callback tells two cases apart: -1 for
  // targets outside "Nave:", and kEntryNotFound for a Nave entry that does not exist.
  links.scripture = [this](std::string_view ref, TVerseRangeList* out) { return ParseOsisRefs(ref, v11n_, out); };
  links.entry = [](std::string_view target) {
    if (target.rfind("Nave:", 0) != 0) return -1;
    return target == "Nave:NEBO" ? 42 : kEntryNotFound;
  };
  // Any target other than the one known comment gives 0.
  links.comment = [john316](std::string_view target) { return target == "Self:John 3:16" ? john316 : 0; };
  // A stored verse-link list: \x05, the ranges, then \x08.
  auto list = [](TVerseRangeList r) { return "\x05" + VerseRangesToText(r) + "\x08"; };
  const struct {
    const char* name;
    const char* raw;
    std::string expected;
  } cases[] = {
      {"references joined into one list",
       R"(See <reference osisRef="Gen.1.1">Ge 1:1</reference>, <reference osisRef="Gen.1.3">3</reference>; <reference osisRef="Exod.2.1">Ex 2:1</reference>.)",
       "See " + list({{1, 1}, {3, 3}, {exod21, exod21}}) + "."},
      {"references apart stay apart",
       R"(<reference osisRef="Gen.1.1">Ge 1:1</reference> and <reference osisRef="Gen.1">Ge 1</reference>)",
       list({{1, 1}}) + " and " + list({{1, 31}})},
      {"a reference to no verse keeps its text", R"(read <reference osisRef="Xyz.1.1">Xyz 1:1</reference> now)",
       "read Xyz 1:1 now"},
      {"entry links", R"(See <ref target="Nave:NEBO">NEBO</ref>; <ref target="Nave:NOWHERE">NOWHERE</ref>)",
       "See \x06" "2A\x08; NOWHERE"},
      {"comment links", R"((See "<reference osisRef="Self:John 3:16">John 3:16</reference>"))",
       "(See \"\x0E" + IntToBase205Fixed(john316, 2) + "\")"},
      {"Strong's cross references",
       R"(Plural of <ref target="StrongsHebrew:433">H433</ref>; origin (<ref target="StrongsGreek:0175">H0175</ref>))",
       "Plural of H\x03" "433\x08; origin (H\x03" "175\x08)"},
      {"Strong's words", R"((Greek - <w lemma="strong:G2078">ἔσχατος</w> ))",
       "(Greek - \x02" "e\x90\x81scatoV\x08 G\x04" "2078\x08 )"},
      {"headings, paragraphs and line breaks",
       R"(<title type="x-s">TITLE.</title> <div sID="a" type="x-p"/> <hi type="italic">text</hi> &amp; more<lb/>line<div eID="a" type="x-p"/> )",
       "<b>TITLE.</b><p><i>text</i> &amp; more<br>line"},
      {"lists and tables",
       R"(Days: <list> <item>One</item> <item>Two</item> </list><table><row><cell role="label">A</cell><cell/></row></table>)",
       "Days:<ul><li>One<li>Two</ul><p><b>A</b>"},
      {"table rows as lines, a cell in parentheses after a blank",
       R"(Outline<table> <row><cell>Christ's discourse.</cell><cell>(1-21)</cell></row> </table> <table><row><cell>The baptism.</cell><cell>(22-36)</cell></row></table>)",
       "Outline<p>Christ's discourse. (1-21)<p>The baptism. (22-36)"},
      {"table cells joined by a dash, empty cells left out",
       R"(<table><row><cell>Primary</cell><cell>God</cell><cell>El</cell></row><row><cell/><cell>LORD</cell><cell>Jehovah</cell></row></table>)",
       "Primary \x97 God \x97 El<br>LORD \x97 Jehovah"},
      {"Hebrew words and markup characters", "word אָב means a < b", "word \x01\xE0\xC8\xE1\x08 means a &lt; b"},
  };
  AnsiEncoder encoder;
  for (const auto& c : cases) {
    // A new converter for each case, so the stats of one case do not carry over to the next.
    ResourceConverter converter(&encoder, links);
    EXPECT_EQ(converter.Convert(c.raw), c.expected) << c.name;
  }
  ResourceConverter converter(&encoder, links);
  converter.Convert(R"(<ref target="Nave:NEBO">N</ref> <ref target="Nave:X">X</ref> <reference osisRef="Gen.1.1 Xyz.1.1">r</reference>)");
  // Across this one input: one entry link found and one missing, one reference element with one
  // target that does not resolve, and one link list.
  EXPECT_EQ(converter.stats().entry_links, 1);
  EXPECT_EQ(converter.stats().entries_missing, 1);
  EXPECT_EQ(converter.stats().references, 1);
  EXPECT_EQ(converter.stats().unresolved, 1);
  EXPECT_EQ(converter.stats().lists, 1);
}

TEST(SeparateAbuttingWords, BlankWhereWordElementsMeetExceptPronounsOnVerbs) {
  const struct {
    const char* raw;
    const char* expected;
  } cases[] = {
      {"<w>sabio</w><transChange>toma</transChange><w>el consejo</w>",
       "<w>sabio</w> <transChange>toma</transChange> <w>el consejo</w>"},
      {"<w>Estas</w><transChange><w>son</w></transChange>", "<w>Estas</w> <transChange><w>son</w></transChange>"},
      {"y <transChange>éste</transChange>le dijo", "y <transChange>éste</transChange> le dijo"},
      {"Estas<w>son</w>", "Estas <w>son</w>"},
      // Pronouns written onto a verb: infinitive, accented form, imperative.
      {"<w>pagar</w><transChange>la</transChange>", "<w>pagar</w><transChange>la</transChange>"},
      {"y tráeme<transChange>lo</transChange>,", "y tráeme<transChange>lo</transChange>,"},
      {"<w>sellad</w><transChange>lo</transChange>", "<w>sellad</w><transChange>lo</transChange>"},
      // Not a verb: a name inside a sentence, a word without the marks.
      {"y <w>Josué</w><transChange>los</transChange>", "y <w>Josué</w> <transChange>los</transChange>"},
      {"<w>no</w><transChange>lo</transChange>", "<w>no</w> <transChange>lo</transChange>"},
      // Punctuation and blanks need nothing.
      {"<w>padre</w>: <w>mas</w>", "<w>padre</w>: <w>mas</w>"},
      {"<w>le</w>,<w>y</w>", "<w>le</w>,<w>y</w>"},
      {"dijo: ¿<w>Dónde</w>", "dijo: ¿<w>Dónde</w>"},
      {"<w>allí</w><transChange>también</transChange>", "<w>allí</w> <transChange>también</transChange>"},
  };
  int total = 0;
  for (const auto& c : cases) {
    int n = 0;
    std::string out = SeparateAbuttingWords(c.raw, &n);
    EXPECT_EQ(out, c.expected) << c.raw;
    // n counts the blanks inserted, so it equals how much the text grew.
    EXPECT_EQ(n, static_cast<int>(out.size() - std::string_view(c.raw).size())) << c.raw;
    total += n;
  }
  // The count is 2 for the first case and 1 each for six others.
  EXPECT_EQ(total, 8);
}

TEST(SplitPsalmEntry, CommentsGatherTheirVerseSectionBySection) {
  const std::string overview = R"(<title type="x-s">Psalm 1 OVERVIEW</title>)";
  const std::string exposition = R"(<title type="x-s">EXPOSITION</title>)";
  const std::string notes = R"(<title type="x-s">EXPLANATORY NOTES</title>)";
  const std::string v1 = R"(<hi type="bold">Verse 1.</hi> E1 )";
  const std::string v2 = R"(<hi type="bold">Verses 2, 3.</hi> E2 )";
  const std::string n2 = R"(<hi type="bold">Ver. 2.</hi> N2 )";
  const std::string n9 = R"(<hi type="bold">Verse 9.</hi> N9 )";
  const std::string raw = overview + " Intro. " + exposition + " " + v1 + v2 + notes + " Whole Psalm. " + n2 + n9;
  // The second argument is the psalm's last verse. Each section heading is repeated in every verse
  // part that has text under it, and text before the first verse heading goes to verse 1.
  std::map<int, std::string> split = SplitPsalmEntry(raw, 3);
  ASSERT_EQ(split.size(), 3u);
  EXPECT_EQ(split[1], overview + " Intro. " + exposition + " " + v1 + notes + " Whole Psalm. ");
  // "Verses 2, 3." files its text under the first verse named.
  EXPECT_EQ(split[2], exposition + v2 + notes + n2);
  EXPECT_EQ(split[3], notes + n9);  // past the last verse: the last verse
}

TEST(SplitPsalmEntry, PlainVerseParagraphsAndTitlePreamblesFindTheirPlace) {
  const std::string notes = R"(<title type="x-s">NOTES</title>)";
  const std::string n1 = R"(<div sID="a" type="x-p"/> <hi type="bold">Verse 1.</hi> N1 <div eID="a" type="x-p"/>)";
  const std::string n2 = R"(<div sID="b" type="x-p"/> Verse 2 (<hi type="italic">last clause</hi>). N2 )";
  const std::string n3 = R"(<div sID="c" type="x-p"/> Verses 3-4. N3 )";
  // "verse 2" inside a sentence is no heading.
  const std::string mid = R"(<div sID="d" type="x-p"/> As verse 2 says. )";
  const std::string hints = R"(<title type="x-s">HINTS <hi type="italic">Of the title.</hi> Preamble.</title>)";
  const std::string h2 = R"(<div sID="e" type="x-p"/> Verse 2. H2)";
  const std::string raw = notes + n1 + n2 + n3 + mid + hints + h2;
  // Headings are also recognised at the start of a plain paragraph, with or without bold. The text
  // after a section title's own heading words counts as a preamble and goes to verse 1.
  std::map<int, std::string> split = SplitPsalmEntry(raw, 4);
  const std::string hints_title = R"(<title type="x-s">HINTS </title>)";
  EXPECT_EQ(split[1], notes + n1 + hints_title + R"(<hi type="italic">Of the title.</hi> Preamble.)");
  EXPECT_EQ(split[2], notes + n2 + hints_title + h2);
  EXPECT_EQ(split[3], notes + n3 + mid);
  // "Verses 3-4." goes only to verse 3, so verse 4 gets no entry.
  EXPECT_EQ(split.count(4), 0u);
}

TEST(StrongsEntries, HeadAndTitleComeFromTheFirstForms) {
  // The head is taken from the first untyped orth (the word), the first transliteration orth with
  // its markup stripped, and the first pron.
  StrongsHead h = SplitStrongsEntry(
      R"(<entryFree n="2200"> <orth>זעק</orth><lb/> <orth rend="bold" type="trans">z<hi rend="super">e</hi>‛iq</orth> <pron rend="italic">zeh'-eek</pron><lb/> <def>(Chaldee); to <hi rend="italic">make an</hi> outcry</def> </entryFree>)");
  EXPECT_EQ(h.word, "זעק");
  EXPECT_EQ(h.translit, "ze‛iq");
  EXPECT_EQ(h.pron, "zeh'-eek");
  // The orth elements used for the head are removed from the rest; the definition stays.
  EXPECT_EQ(h.rest.find("orth"), std::string::npos);
  EXPECT_NE(h.rest.find("<def>(Chaldee)"), std::string::npos);

  StrongsHead g = SplitStrongsEntry(
      R"(<orth>ἔρχομαι</orth> <orth type="writing">E)/RXOMAI</orth> <orth type="trans">érchomai</orth> <pron>er'-khom-ahee</pron> or <orth>ἔλθω</orth> <orth type="trans">élthō</orth> <def>to come</def>)");
  EXPECT_EQ(g.word, "ἔρχομαι");
  EXPECT_EQ(g.translit, "érchomai");
  EXPECT_NE(g.rest.find("ἔλθω"), std::string::npos);  // later forms stay in the article
  // The "writing" form is removed along with the head.
  EXPECT_EQ(g.rest.find("RXOMAI"), std::string::npos);

  AnsiEncoder encoder;
  // The title keeps the letter, the number and the transliteration without its apostrophe and
  // accent marks; with no transliteration, only the letter and number remain.
  EXPECT_EQ(LexiconTitle('H', 430, encoder.Encode("'ĕlôhîym", ScriptMode::kPlain)), "H430 elohiym");
  EXPECT_EQ(LexiconTitle('G', 2717, ""), "G2717");
  // Unlike Encode in font-run mode, ScriptWord returns the script bytes without the \x01/\x02 and
  // \x08 run markers.
  EXPECT_EQ(ScriptWord("λόγος", true, &encoder), "lo\x81goV");
  EXPECT_EQ(ScriptWord("אב", false, &encoder), "\xE0\xE1");
}

TEST_F(StandardVersificationTest, ReadingPlanCoversTheBibleInAYear) {
  std::vector<uint8_t> paragraphs(31102, 0);
  // Every seventh verse is marked as a paragraph start, so readings have regular places to begin.
  for (size_t i = 0; i < paragraphs.size(); i += 7) paragraphs[i] = 1;
  std::vector<Reading> plan = ReadingPlan(v11n_, paragraphs);
  // 732 readings are 366 days with two each, since 29 February is included. Even positions are
  // morning readings through the Old Testament, and odd positions are evening readings through the
  // New.
  ASSERT_EQ(plan.size(), 732u);
  int next_ot = 1, next_nt = kFirstNewTestamentVerse;
  for (size_t i = 0; i < plan.size(); ++i) {
    const Reading& r = plan[i];
    EXPECT_EQ(r.morning, i % 2 == 0);
    EXPECT_EQ(r.first, r.morning ? next_ot : next_nt) << i;  // no gaps, no overlaps
    EXPECT_GE(r.last, r.first);
    (r.morning ? next_ot : next_nt) = r.last + 1;
    int b, c, v;
    v11n_.Ref(r.first, &b, &c, &v);
    EXPECT_TRUE(v == 1 || paragraphs[r.first - 1]) << i;  // starts a chapter or paragraph
  }
  // Both testaments must be read to their last verse.
  EXPECT_EQ(next_ot, kLastOldTestamentVerse + 1);
  EXPECT_EQ(next_nt, 31103);

  std::string index = DevotionIndex(plan);
  // Each line is 15 bytes: 13 characters of date, period and verse, then CRLF.
  EXPECT_EQ(index.size(), 732u * 15);
  EXPECT_EQ(index.substr(0, 30), "01/01/AM/0001\r\n01/01/PM/5A6A\r\n");
  EXPECT_NE(index.find("02/29/PM/"), std::string::npos);
  EXPECT_EQ(index.substr(index.size() - 15, 9), "12/31/PM/");
  std::vector<std::string> lines;
  for (size_t p = 0; p < index.size(); p += 15) lines.push_back(index.substr(p, 13));
  // The lines, without their CRLF, must already be in AnsiCompareText order.
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return AnsiCompareText(a, b) < 0;
  }));

  ConvertedCommentary sme = DevotionalComments(plan);
  ASSERT_EQ(sme.comments.size(), 732u);
  // Comments are keyed from 1, so the first day's morning reading is at key 1.
  const std::string& first = sme.comments[1];
  EXPECT_NE(first.find("01/01/AM"), std::string::npos);
  EXPECT_NE(first.find("\x05" + VerseRangesToText({{plan[0].first, plan[0].last}}) + "\x08"), std::string::npos);
}

TEST(AlignByStrongs, PlacesShiftedMergedAndSplitVerses) {
  // Four source verses for five standard ones: the first is one slot late,
  // the second holds two verses, the last two make one.
  const std::vector<std::string> units = {
      R"(<w lemma="strong:H1">a</w> <w lemma="strong:H2">b</w>.)",
      R"(<w lemma="strong:H3">c</w> <w lemma="strong:H4">d</w>; <w lemma="strong:H5">e</w>.)",
      R"(<w lemma="strong:H6">f</w>,)",
      R"( <w lemma="strong:H7">g</w>.)",
  };
  // Each target slot lists the Strong's codes expected in it. Slot 0 asks for code 9, which no
  // source verse has, so it stays empty.
  const std::vector<std::vector<int>> targets = {{9}, {1, 2}, {3, 4}, {5}, {6, 7}};
  AlignmentResult r = AlignByStrongs(units, targets);
  ASSERT_EQ(r.raw.size(), 5u);
  EXPECT_EQ(r.raw[0], "");
  EXPECT_EQ(r.raw[1], units[0]);
  // The second unit is split after "; ": its first two numbers fill slot 2, and "e" moves to slot
  // 3.
  EXPECT_EQ(r.raw[2], R"(<w lemma="strong:H3">c</w> <w lemma="strong:H4">d</w>; )");
  EXPECT_EQ(r.raw[3], R"(<w lemma="strong:H5">e</w>.)");
  // Units 2 and 3 share slot 4 and are joined with a blank.
  EXPECT_EQ(r.raw[4], units[2] + " " + units[3]);  // joined with a blank
  EXPECT_EQ(r.split_units, 1);
  EXPECT_EQ(r.joined_units, 1);
  EXPECT_EQ(r.empty_targets, 1);
  EXPECT_EQ(r.dropped_units, 0);

  // Verses already in place stay where they are.
  AlignmentResult same = AlignByStrongs({units[0], units[2]}, {{1, 2}, {6}});
  EXPECT_EQ(same.raw, (std::vector<std::string>{units[0], units[2]}));

  // {1,2,2,3} and {2,2,4,5} share both 2s, and the result is 0.5. Two empty lists give 0.
  EXPECT_DOUBLE_EQ(StrongsSimilarity({1, 2, 2, 3}, {2, 2, 4, 5}), 0.5);
  EXPECT_EQ(StrongsSimilarity({}, {}), 0);
  // Greek codes are offset by 10000 (G3056 becomes 13056), leading zeros are dropped, and the
  // result is in ascending order regardless of the source order.
  EXPECT_EQ(StrongsCodes(R"(<w lemma="strong:G3056 strong:H0430">x</w><w lemma="strong:H0001">y</w>)"),
            (std::vector<int>{1, 430, 13056}));
}

}  // namespace
}  // namespace qm::convert
