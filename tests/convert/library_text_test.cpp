// The default library's text where the sources print it differently from
// how they mark it up: headings, speaker labels, verse comments, outlines,
// tables, references and words run together. Each module is converted once
// from the installed SWORD data; the tests skip without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "convert/ansi_text.h"
#include "convert/convert_bible.h"
#include "convert/convert_resources.h"
#include "convert/convert_strongs.h"
#include "convert/sword_library.h"
#include "core/modules/strongs_module.h"
#include "core/refs/verse_sets.h"
#include "core/util/ansi.h"
#include "support/test_support.h"

namespace qm::convert {
namespace {

// Process-wide cache shared by every test. The SWORD library is opened once, and each module is
// converted on its first use and then kept here, so later tests reuse the converted text instead
// of converting it again.
struct Library {
  std::unique_ptr<SwordLibrary> sword;
  // Non-empty only when opening the SWORD library threw; sword then stays null and every test
  // skips with this text.
  std::string skip_reason;
  std::map<std::string, std::unique_ptr<ConvertedBible>> bibles;
  std::map<std::string, std::unique_ptr<ConvertedCommentary>> commentaries;
  std::unique_ptr<ConvertedBook> naves;
};

// The Library is built by a function-local static initializer, which runs once, and it is never
// deleted, so it outlives every test. A failed SwordLibrary construction is caught and recorded
// instead of ending the whole test run.
Library& Shared() {
  static Library* lib = [] {
    auto* l = new Library;
    try {
      l->sword = std::make_unique<SwordLibrary>();
    } catch (const std::exception& e) {
      l->skip_reason = std::string("no SWORD modules: ") + e.what();
    }
    return l;
  }();
  return *lib;
}

class LibraryTextTest : public ::testing::Test {
 protected:
  // Skips the test unless every named SWORD module is installed.
  bool Need(std::initializer_list<const char*> modules) {
    // The library-wide failure is checked first, because sword is null in that case and Has could
    // not be called on it.
    Library& l = Shared();
    if (!l.skip_reason.empty()) {
      skip_ = l.skip_reason;
      return false;
    }
    // The check stops at the first missing module, so skip_ names only that module even when
    // several are absent.
    for (const char* m : modules) {
      if (!l.sword->Has(m)) {
        skip_ = std::string("SWORD module ") + m + " not installed";
        return false;
      }
    }
    return true;
  }
  const std::string& skip() const { return skip_; }

  const SwordLibrary& sword() { return *Shared().sword; }
  // Every bible and commentary is indexed by the KJV versification, so Index(19, 119, 1) is Psalm
  // 119:1 in WEB and RV1909 as well.
  int Index(int b, int c, int v) { return sword().Kjv().Index(b, c, v); }

  const ConvertedBible& Bible(const std::string& name) {
    // operator[] inserts a null slot for a new name, and the null check below decides whether to
    // convert.
    auto& slot = Shared().bibles[name];
    if (!slot) {
      AnsiEncoder encoder;
      // Names other than "KJV" and "WEB", such as "RV1909", all select ConvertRvText.
      slot = std::make_unique<ConvertedBible>(name == "KJV"   ? ConvertKjvText(sword(), &encoder)
                                              : name == "WEB" ? ConvertWebText(sword(), &encoder)
                                                              : ConvertRvText(sword(), &encoder));
    }
    return *slot;
  }
  // Verse text in UTF-8.
  std::string Verse(const std::string& bible, int b, int c, int v) {
    // Verses are optional; a verse with no text yields an empty string rather than an error.
    const auto& text = Bible(bible).verses[Index(b, c, v)];
    // Stored text is Windows-1252, while this file's expected strings are UTF-8 literals, so the
    // conversion happens here.
    return text ? Cp1252ToUtf8(*text) : std::string();
  }

  const ConvertedCommentary& Commentary(const std::string& name) {
    auto& slot = Shared().commentaries[name];
    if (!slot) {
      AnsiEncoder encoder;
      // As in Bible(), names other than "MHCC" and "Scofield" all select ConvertTDavid.
      slot = std::make_unique<ConvertedCommentary>(name == "MHCC"       ? ConvertMhcc(sword(), &encoder)
                                                   : name == "Scofield" ? ConvertScofield(sword(), &encoder)
                                                                        : ConvertTDavid(sword(), &encoder));
    }
    return *slot;
  }
  std::string Comment(const std::string& name, int b, int c, int v) {
    const auto& comments = Commentary(name).comments;
    // Comments are stored sparsely by verse index, so a verse without one returns an empty string
    // and any find() on it gives npos.
    auto it = comments.find(Index(b, c, v));
    return it == comments.end() ? std::string() : it->second;
  }

  const ConvertedBook& Naves() {
    auto& slot = Shared().naves;
    if (!slot) {
      AnsiEncoder encoder;
      slot = std::make_unique<ConvertedBook>(ConvertNaves(sword(), &encoder));
    }
    return *slot;
  }

 private:
  std::string skip_;
};

// GTEST_SKIP returns from the function it appears in, so this macro has to sit directly in a test
// body to end the test. The do-while(0) makes it a single statement.
#define NEED(...)                                  \
  do {                                             \
    if (!Need({__VA_ARGS__})) GTEST_SKIP() << skip(); \
  } while (0)

TEST_F(LibraryTextTest, KjvPsalm119ShowsEveryAcrosticHeadingBeforeItsVerse) {
  NEED("engKJV2006eb");
  const char* const names[] = {"ALEPH", "BETH",   "GIMEL",  "DALETH", "HE",    "VAU",  "ZAIN",  "CHETH",
                               "TETH",  "JOD",    "CAPH",   "LAMED",  "MEM",   "NUN",  "SAMECH", "AIN",
                               "PE",    "TZADDI", "KOPH",   "RESH",   "SCHIN", "TAU"};
  // The Hebrew letter of each stanza in Windows-1255, in the Hebrew font run.
  const unsigned char letters[] = {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEB,
                                   0xEC, 0xEE, 0xF0, 0xF1, 0xF2, 0xF4, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA};
  for (int k = 0; k < 22; ++k) {
    // Psalm 119 has 22 stanzas of 8 verses, so stanza k begins at verse 1 + 8k. For example, k = 0
    // gives verse 1 and k = 21 gives verse 169.
    int verse = 1 + 8 * k;
    // Read without UTF-8 conversion, because the expected heading below contains a raw byte from
    // the letters table.
    const std::string text = Bible("KJV").verses[Index(19, 119, verse)].value_or("");  // Windows-1252
    // The expected heading is "<<", the \x01 that opens the run, the letter byte, the \x08 that
    // closes it, and then the name with a period and ">> ". rfind(heading, 0) returns 0 only when
    // the text starts with it.
    const std::string heading =
        std::string("<<\x01") + static_cast<char>(letters[k]) + "\x08 " + names[k] + ".>> ";
    EXPECT_EQ(text.rfind(heading, 0), 0u) << "Psalm 119:" << verse << ": " << text;
    // Only the stanza's first verse carries the heading; the verse after it must have none.
    std::string next = Verse("KJV", 19, 119, verse + 1);
    EXPECT_EQ(next.find("<<"), std::string::npos) << next;
  }
  EXPECT_NE(Verse("KJV", 19, 119, 1).find("Blessed"), std::string::npos);
  // Those are the only Hebrew runs of the text, each closed.
  int runs = 0;
  // The \x01 bytes are counted over every verse, and in each verse their count must equal the
  // count of \x08. A total of 22 means no run exists besides the stanza headings.
  for (const auto& t : Bible("KJV").verses) {
    if (!t) continue;
    runs += static_cast<int>(std::count(t->begin(), t->end(), '\x01'));
    EXPECT_EQ(std::count(t->begin(), t->end(), '\x01'), std::count(t->begin(), t->end(), '\x08')) << *t;
  }
  EXPECT_EQ(runs, 22);
  // Headings of other chapters stay where they were: Psalm 3's title.
  EXPECT_EQ(Verse("KJV", 19, 3, 1).rfind("<<A Psalm", 0), 0u);
}

TEST_F(LibraryTextTest, WebSpeakerLabelsAreSmallTextBeforeTheWords) {
  NEED("engWEB2015eb");
  // Song of Songs (book 22) 1:2 must begin with the label, followed by the verse's words.
  EXPECT_EQ(Verse("WEB", 22, 1, 2).rfind("<<Beloved>> Let him kiss me", 0), 0u) << Verse("WEB", 22, 1, 2);
  int labels = 0;
  for (int c = 1; c <= 8; ++c) {
    for (int v = 1; v <= sword().Kjv().VerseCount(22, c); ++v) {
      std::string t = Verse("WEB", 22, c, v);
      for (const char* who : {"<<Beloved>>", "<<Lover>>", "<<Friends>>", "<<Brothers>>"}) {
        // Each occurrence is counted by restarting the search one past the last match, so a verse
        // with two labels adds two.
        for (size_t at = t.find(who); at != std::string::npos; at = t.find(who, at + 1)) ++labels;
      }
      // Catches a label printed as a plain word that runs into the text.
      EXPECT_EQ(t.find("Beloved Let"), std::string::npos) << t;
    }
  }
  EXPECT_EQ(labels, 33);
}

TEST_F(LibraryTextTest, ReinaValeraSeparatesWordsTheSourceSetSideBySide) {
  NEED("spaRV1909eb", "engKJV2006eb");
  struct Case {
    int b, c, v;
    const char* expected;  // a part of the verse, as printed
  };
  const Case cases[] = {
      {20, 13, 1, "EL hijo sabio [toma] el consejo del padre"},
      {20, 13, 2, "prevaricadores [hallará] mal"},
      {20, 13, 4, "nada [alcanza] el alma"},
      // Verses the realignment joined: a blank after the first one's end.
      {7, 14, 18, "león? Y él les respondió"},
      {11, 22, 43, "Jehová. Con todo eso"},
      {13, 1, 32, "Súa. Los hijos de Jobsán"},
      {13, 21, 15, "aquel mal, Y dijo"},
      // A pronoun written onto its verb stays part of it.
      {1, 27, 4, "y tráeme[lo], y comeré"},
      {1, 25, 33, "Júrame[lo] en este día"},
      {14, 3, 3, "Estas [son las medidas de que] Salomón"},
      {4, 23, 4, "y [éste] le dijo"},
  };
  // Each case only has to appear somewhere in the verse, since expected holds just a part of it.
  for (const auto& c : cases) {
    std::string text = Verse("RV1909", c.b, c.c, c.v);
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.b << " " << c.c << ":" << c.v << " " << text;
  }
  // Nowhere does a word run on after sentence punctuation, nor is a blank
  // put after an opening mark ("¿ Dónde"). Matched on the stored
  // Windows-1252 text: one byte per letter.
  const std::regex run_on("[a-z\xE0-\xFA][.?!;][A-Z\xC0-\xDA\xBF\xA1]");
  const std::regex loose_mark("[\xBF\xA1(] ");
  int run_ons = 0, loose = 0;
  // Counts verses rather than matches, so a verse with several run-ons adds one.
  for (size_t i = 1; i < Bible("RV1909").verses.size(); ++i) {
    const auto& t = Bible("RV1909").verses[i];
    if (t && std::regex_search(*t, run_on)) ++run_ons;
    if (t && std::regex_search(*t, loose_mark)) ++loose;
  }
  EXPECT_EQ(run_ons, 0);
  EXPECT_EQ(loose, 0);
}

// "Verse N" paragraphs of one Treasury comment that name another verse.
int MisfiledParagraphs(const std::string& comment, int verse, int verse_count) {
  // The paragraph must begin, after an optional <b>, with "Verse", "Verses" or "Ver." and a
  // number. Only the first number is read, so "Verses 8-9" gives 8.
  static const std::regex heading(R"(^(?:<b>)?(?:Verses?|Ver\.)\s*(\d+))");
  int misfiled = 0;
  size_t pos = 0;
  // Paragraphs are split on "<p>". Using <= makes a comment that ends in "<p>" yield a final empty
  // paragraph. After the last piece, end equals the size and pos moves past it, which ends the
  // loop; an empty comment yields one empty paragraph.
  while (pos <= comment.size()) {
    size_t end = comment.find("<p>", pos);
    if (end == std::string::npos) end = comment.size();
    std::smatch m;
    std::string para = comment.substr(pos, end - pos);
    if (std::regex_search(para, m, heading)) {
      int n = std::stoi(m[1].str());
      // A number beyond the chapter's last verse is not counted; only headings that name another
      // verse of this chapter are.
      if (n != verse && n <= verse_count) ++misfiled;
    }
    pos = end + 3;
  }
  return misfiled;
}

TEST_F(LibraryTextTest, TreasuryFilesEachVerseParagraphUnderTheVerseItNames) {
  NEED("TDavid");
  const Versification& v11n = sword().Kjv();
  // Psalm 18:18 held the plain "Verse 20" and "Verse 21" paragraphs, 7:8
  // those on verse 9.
  EXPECT_EQ(Comment("TDavid", 19, 18, 18).find("The Lord rewarded me according to my righteousness"),
            std::string::npos);
  EXPECT_NE(Comment("TDavid", 19, 18, 20).find("Verse 20 <i>\"The Lord rewarded me"), std::string::npos);
  EXPECT_NE(Comment("TDavid", 19, 18, 21).find("Verse 21 (<i>last clause</i>)"), std::string::npos);
  EXPECT_NE(Comment("TDavid", 19, 7, 9).find("Verse 9 (<i>first clause</i>)"), std::string::npos);
  EXPECT_EQ(Comment("TDavid", 19, 7, 8).find("Verse 9"), std::string::npos);

  int misfiled = 0;
  for (const auto& [index, text] : Commentary("TDavid").comments) {
    int b, c, v;
    // Ref turns the index back into book, chapter and verse; only Psalms (book 19) are checked.
    v11n.Ref(index, &b, &c, &v);
    if (b == 19) misfiled += MisfiledParagraphs(text, v, v11n.VerseCount(b, c));
  }
  // Only paragraphs on a range that starts at the verse before ("Verses
  // 8-9" style headings are filed under their first verse) may remain.
  EXPECT_EQ(misfiled, 0);

  // Psalm 16's preamble to the preacher's hints once, not in every verse.
  int preambles = 0;
  for (int v = 1; v <= v11n.VerseCount(19, 16); ++v) {
    // Counted per verse, so the preamble must sit in exactly one verse's comment of the chapter.
    if (Comment("TDavid", 19, 16, v).find("Under the title of \"The Golden Psalm,\"") != std::string::npos) ++preambles;
  }
  EXPECT_EQ(preambles, 1);
  EXPECT_NE(Comment("TDavid", 19, 16, 2).find("<b>HINTS TO THE VILLAGE PREACHER</b>"), std::string::npos);
}

TEST_F(LibraryTextTest, MhccChapterOutlinesOneItemPerLine) {
  NEED("MHCC");
  std::string john3 = Comment("MHCC", 43, 3, 1);
  EXPECT_NE(john3.find("<b>Chapter Outline</b><p>Christ's discourse with Nicodemus. (1-21)<p>The baptism of John"),
            std::string::npos)
      << john3.substr(0, 300);
  std::string genesis21 = Comment("MHCC", 1, 21, 1);
  EXPECT_NE(genesis21.find("Chapter Outline<p>Birth of Isaac, Sarah's joy. (1-8)<p>Ishmael mocks Isaac. (9-13)"),
            std::string::npos)
      << genesis21.substr(0, 300);
  // Matches a paragraph that holds only a verse range, such as "<p>(9-13)<p>", where the range has
  // been split off from its outline item.
  static const std::regex lone_range(R"(<p>\(\d+(-\d+)?\)(<p>|$))");
  int outlines = 0, run_together = 0, lone_ranges = 0;
  for (const auto& [index, text] : Commentary("MHCC").comments) {
    EXPECT_EQ(text.find("<table>"), std::string::npos);
    for (size_t at = text.find("Chapter Outline"); at != std::string::npos; at = text.find("Chapter Outline", at + 1)) {
      ++outlines;
      // at + 15 skips "Chapter Outline". The next characters must start with "<p>" or "</b><p>";
      // anything else means the first item runs on after the heading.
      std::string after = text.substr(at + 15, 7);
      if (after.rfind("<p>", 0) != 0 && after.rfind("</b><p>", 0) != 0) ++run_together;
    }
    // An outline item's verse range follows it after a blank.
    EXPECT_EQ(text.find(".(1-"), std::string::npos);
    if (std::regex_search(text, lone_range)) ++lone_ranges;
  }
  // The number of outline headings expected over the whole commentary.
  EXPECT_EQ(outlines, 841);
  EXPECT_EQ(run_together, 0);
  EXPECT_EQ(lone_ranges, 0);
}

TEST_F(LibraryTextTest, ScofieldKeepsIntroductionLinesTableCellsAndNoStrayTags) {
  NEED("Scofield");
  std::string genesis = Comment("Scofield", 1, 1, 1);
  EXPECT_NE(genesis.find("<p>Read first chapter of Genesis: \x05"), std::string::npos) << genesis.substr(0, 200);
  int introductions = 0;
  for (const auto& [index, text] : Commentary("Scofield").comments) {
    if (text.find("Read first chapter of ") != std::string::npos) ++introductions;
    // An escaped closing list tag would show up as literal text in the comment.
    EXPECT_EQ(text.find("&lt;/ol&gt;"), std::string::npos);
    EXPECT_EQ(text.find("<table>"), std::string::npos);
  }
  // One introduction line is expected for each of the 66 books.
  EXPECT_EQ(introductions, 66);
  std::string malachi = Cp1252ToUtf8(Comment("Scofield", 39, 3, 18));
  // The table is flattened: header cells are bold, cells are joined by " — " and rows are
  // separated by <br>.
  EXPECT_NE(malachi.find("<b>Class</b> — <b>English Form</b> — <b>Hebrew Equivalent</b><br>Primary — God — El, "
                         "Elah, or Elohim"),
            std::string::npos)
      << malachi.substr(0, 400);
  EXPECT_EQ(Comment("Scofield", 66, 1, 1).find("&lt;"), std::string::npos);
}

TEST_F(LibraryTextTest, NavesReferencesIntoOneChapterBooksNameTheirVerses) {
  NEED("Nave");
  const ConvertedBook& book = Naves();
  int followed_by_verse = 0;
  bool antichrist = false;
  // 2 John (book 63) has a single chapter; verse 7 must fall inside one of the ANTICHRIST entry's
  // references.
  const int second_john_7 = Index(63, 1, 7);
  for (size_t i = 0; i < book.texts.size(); ++i) {
    const std::string& text = book.texts[i];
    // A verse list followed by ":6" is a reference cut in two.
    for (size_t at = text.find("\x08:"); at != std::string::npos; at = text.find("\x08:", at + 1)) {
      // The last \x05 before the match opens the list. list_end holds only when the first \x08
      // after that \x05 is this one, that is, when this \x08 closes the list. A digit after the
      // colon then means a verse number left outside its list.
      size_t open = text.rfind('\x05', at);
      bool list_end = open != std::string::npos && text.find('\x08', open) == at;
      if (list_end && at + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 2]))) {
        ++followed_by_verse;
      }
    }
    // Only the ANTICHRIST entry's lists are parsed into verse ranges.
    if (book.titles[i] != "ANTICHRIST") continue;
    for (size_t open = text.find('\x05'); open != std::string::npos; open = text.find('\x05', open + 1)) {
      size_t end = text.find('\x08', open);
      // The text between \x05 and its \x08 is parsed by TextToVerseRanges, and any range
      // containing 2 John 7 satisfies the check.
      for (const auto& r : TextToVerseRanges(text.substr(open + 1, end - open - 1))) {
        if (r.StartVerse <= second_john_7 && second_john_7 <= r.EndVerse) antichrist = true;
      }
    }
  }
  EXPECT_EQ(followed_by_verse, 0);
  EXPECT_TRUE(antichrist);
  // "Jude 1:22,23" as one list of both verses.
  EXPECT_EQ(MendNavesEntry(R"(<ref osisRef="Jude.1.1">Jude 1</ref>:22,23; <ref osisRef="Obad.1.1">Ob 1</ref>:3-5)"),
            R"(<ref osisRef="Jude.1.22 Jude.1.23">Jude 1:22,23</ref>; <ref osisRef="Obad.1.3-Obad.1.5">Ob 1:3-5</ref>)");
}

TEST_F(LibraryTextTest, StrongsTransliterationsKeepLongVowelsApart) {
  NEED("StrongsHebrew", "StrongsGreek");
  testing::TempDir dir;
  AnsiEncoder encoder;
  // The conversion writes three files into the temporary directory, and the data module reads
  // stgdat.qm4 back from there.
  ConvertStrongs(sword(), &encoder, dir.File("stgdat.qm4"), dir.File("StrHeb.qmk"), dir.File("StrGrk.qmk"));
  TQMStrongsDataModule data(dir.File("stgdat.qm4"));
  struct Case {
    int number;
    const char* translit;
  };
  // Eta and omega are expected with a circumflex, so they stay distinct from the plain e and o of
  // epsilon and omicron.
  const Case greek[] = {
      {3056, "lógos"},
      {5590, "psychê"},   // psychḗ: eta with an accent
      {2316, "theós"},
      {5613, "hôs"},      // hōs: omega
  };
  // Only Greek numbers are checked, even though both modules are required. The result is
  // Windows-1252, so it is converted before comparing.
  for (const auto& c : greek) EXPECT_EQ(Cp1252ToUtf8(data.GetGreekTranslit(c.number)), c.translit) << c.number;
}

}  // namespace
}  // namespace qm::convert
