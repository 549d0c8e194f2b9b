// Hebrew letters in Bible verse text (the letter heading each stanza of an
// acrostic psalm, a 0x01 ... 0x08 font run): stored and read back as
// written, never indexed or searched as Latin words, shown in the Hebrew
// face and copied as real Hebrew letters.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/export/verse_format.h"
#include "core/modules/bible_module.h"
#include "core/modules/bible_writer.h"
#include "core/render/legacy_fonts.h"
#include "core/render/text_view_renderer.h"
#include "core/search/bible_search.h"
#include "core/util/script_fonts.h"
#include "support/test_support.h"

namespace qm {
namespace {

using testing::TempDir;

// The four Psalm 119 indices that PsalterText overrides; every other verse gets the default
// fixture text.
constexpr int kPs119v1 = 15900, kPs119v2 = 15901, kPs119v9 = 15908, kPs119v10 = 15909;
const std::string kAleph = "<<\x01\xE0\x08 ALEPH.>> ";  // Windows-1255 aleph
const std::string kBeth = "<<\x01\xE1\x08 BETH.>> ";    // and beth, read as "à" / "á" in Windows-1252
// The UTF-8 forms that both conversions are expected to produce for the two letters.
constexpr char kAlephUtf8[] = "\xD7\x90", kBethUtf8[] = "\xD7\x91";

// Verse 1 carries a Strong's tag that GetVerseText leaves out with both flags false. Verse 2 has a
// two-letter run inside a sentence. Verse 10 has a real 0xE0 outside any run, so the word counts
// can tell the two cases apart.
std::optional<std::string> PsalterText(int index, int b, int c, int v) {
  switch (index) {
    case kPs119v1: return kAleph + "Blessed<H835> [are] the undefiled in the way.";
    case kPs119v2: return "Blessed \x01\xE0\xE1\x08 are they that keep his testimonies.";
    case kPs119v9: return kBeth + "Wherewithal shall a young man cleanse his way?";
    case kPs119v10: return "With my whole heart have I sought thee: \xE0 la carte.";  // a real "à"
    default: return testing::DefaultVerseText(index, b, c, v);
  }
}

class HebrewRunTest : public ::testing::Test {
 protected:
  // The module is built once for the whole suite in a temporary folder. Teardown deletes the
  // module before the folder that holds its file.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    testing::BuildStandardBible(dir_->File("psa.qmb"), BibleModuleInfo{"Psalter", "PSA", "", true, true, false, true},
                                PsalterText);
    bible_ = new TQMBibleModule(dir_->File("psa.qmb"));
  }
  static void TearDownTestSuite() {
    delete bible_;
    delete dir_;
  }
  // Searches indices 1 to 31102 and returns only the matching verses; the keys are discarded.
  static TVerseList Search(const std::string& query, int mode) {
    TVerseList verses;
    TKeyArray keys;
    SearchBible(*bible_, query, mode, &verses, &keys, false, true, 1, 31102);
    return verses;
  }
  static TempDir* dir_;
  static TQMBibleModule* bible_;
};
TempDir* HebrewRunTest::dir_;
TQMBibleModule* HebrewRunTest::bible_;

TEST_F(HebrewRunTest, RunIsStoredAsWrittenAndNeverIndexed) {
  EXPECT_EQ(bible_->GetVerseText(kPs119v1, false, false), kAleph + "Blessed [are] the undefiled in the way.");
  EXPECT_EQ(bible_->GetVerseText(kPs119v2, false, false), "Blessed \x01\xE0\xE1\x08 are they that keep his testimonies.");
  // Only the real "à" of verse 10 is a word; the Hebrew letters are not.
  const auto& words = bible_->Words();
  EXPECT_EQ(std::count(words.begin(), words.end(), "\xE0"), 1);
  EXPECT_EQ(std::count(words.begin(), words.end(), "\xE1"), 0);
  EXPECT_EQ(std::count(words.begin(), words.end(), "\xE0\xE1"), 0);
}

TEST_F(HebrewRunTest, SearchesPassOverTheRun) {
  EXPECT_EQ(Search("\xE0", kSearchAllWords), TVerseList{kPs119v10});
  EXPECT_EQ(Search("\xE1", kSearchAllWords), TVerseList{});
  EXPECT_EQ(Search("aleph", kSearchAllWords), TVerseList{kPs119v1});
  // The run separates words as punctuation does.
  EXPECT_EQ(Search("blessed are they", kSearchExactPhrase), TVerseList{kPs119v2});
  EXPECT_EQ(Search("aleph blessed", kSearchExactPhrase), TVerseList{kPs119v1});
  EXPECT_EQ(Search("beth wherewithal", kSearchExactPhrase), TVerseList{kPs119v9});
}

// Paragraph marks and links are turned off, so the HTML holds only verse text. The runs must come
// out as Basic Hebrew font elements, with verse 1's run inside the small-text font and no 0x01 or
// 0x08 byte left over.
TEST_F(HebrewRunTest, BibleViewShowsTheRunInTheHebrewFace) {
  TSettings settings;
  TTextViewRenderer r(settings);
  TRenderRequest request;
  request.Bibles = {bible_};
  request.View.ShowParagraphMarks = request.View.LinkCommentaries = request.View.LinkDictionaries =
      request.View.ShowEditLinks = false;
  request.Verses = {kPs119v1, kPs119v2};
  request.Keys = {"blessed"};
  const TRenderResult result = r.Render(request);
  ASSERT_EQ(result.Count, 2);
  const std::string& doc = result.Html;
  EXPECT_NE(doc.find("<font size=-1><font face=\"Basic Hebrew\" size=+1>\xE0</font> ALEPH.</font>"), std::string::npos)
      << doc;
  EXPECT_NE(doc.find("<font face=\"Basic Hebrew\" size=+1>\xE0\xE1</font> are they"), std::string::npos) << doc;
  EXPECT_EQ(doc.find_first_of(std::string("\x01\x08", 2)), std::string::npos);
  // Converting the HTML turns the Basic Hebrew bytes inside those font elements into real Hebrew
  // letters.
  const std::string utf8 = HtmlToUtf8WithLegacyFonts(doc);
  EXPECT_NE(utf8.find(std::string(kAlephUtf8) + "</font> ALEPH."), std::string::npos) << utf8;
  EXPECT_NE(utf8.find(std::string(kAlephUtf8) + kBethUtf8 + "</font> are they"), std::string::npos) << utf8;
}

TEST_F(HebrewRunTest, CopiedVersesKeepTheHebrewLetter) {
  TSettings settings;
  // This module needs no Strong's data, and default options give style A.
  TVerseFormatter f(settings, nullptr);
  TVerseFormatOptions options;
  const std::string plain = f.FormatVerseRange(kPs119v9, kPs119v9, *bible_, false, options);
  // Plain output keeps the run, and ScriptRunsToUtf8 turns it into the Hebrew letter with the run
  // markers gone.
  EXPECT_EQ(ScriptRunsToUtf8(plain), std::string("Ps 119:9  ") + kBethUtf8 +
                                         " BETH. Wherewithal shall a young man cleanse his way?");
  const std::string html = f.FormatVerseRange(kPs119v9, kPs119v9, *bible_, true, options);
  EXPECT_NE(html.find("<font size=-1><font face=\"Basic Hebrew\" size=+1>\xE1</font> BETH.</font>"), std::string::npos)
      << html;
  EXPECT_NE(HtmlToUtf8WithLegacyFonts(html).find(std::string(kBethUtf8) + "</font> BETH."), std::string::npos);
}

// Each 0x01 ... 0x08 run becomes a Basic Hebrew font element. A run still open at the end of the
// string is closed there, and an empty run still yields an empty element.
TEST(MarkHebrewRuns, WrapsEachRunAndClosesAnOpenOne) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"no runs", "no runs"},
      {"a \x01\xE0\x08 b \x01\xE1\x08", "a <font face=\"Basic Hebrew\" size=+1>\xE0</font> b "
                                        "<font face=\"Basic Hebrew\" size=+1>\xE1</font>"},
      {"open \x01\xE0\xE1", "open <font face=\"Basic Hebrew\" size=+1>\xE0\xE1</font>"},
      {"empty \x01\x08.", "empty <font face=\"Basic Hebrew\" size=+1></font>."},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    MarkHebrewRuns(&s);
    EXPECT_EQ(s, c.out);
  }
}

}  // namespace
}  // namespace qm
