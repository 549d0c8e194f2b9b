// TQMBibleModule and BibleModuleWriter: versification arithmetic, verse text
// decoding, and what a damaged file does.
#include "core/modules/bible_module.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>

#include "core/refs/verse_sets.h"
#include "core/util/ansi.h"
#include "core/util/coding.h"
#include "core/util/zlib_codec.h"
#include "support/test_support.h"

namespace qm {
namespace {

using testing::BuildStandardBible;
using testing::ReadFileBytes;
using testing::StandardVersification;
using testing::TempDir;
using testing::WriteFileBytes;

// Verse texts that exercise the markup; every other verse keeps the default.
const std::map<int, std::optional<std::string>>& SpecialTexts() {
  static const std::map<int, std::optional<std::string>> texts = {
      {1, "In the beginning<H7225> God<H430> created<H1254> [the] heaven."},
      {2, "And the earth{Or, was waste} was without form."},
      {3, "Unclosed {footnote runs to the end"},
      {4, std::nullopt},
      {5, "<<Small text>> and more"},
      {10, "Then aaron spoke."},  // "aaron" is the first word of the list
      {23146, "The book<G976> of the generation<G1078> of Jesus Christ. Word<G3056>"},
      {23147, "LORD's Lord's lord's"},
  };
  return texts;
}

std::optional<std::string> SpecialText(int index, int b, int c, int v) {
  auto it = SpecialTexts().find(index);
  if (it != SpecialTexts().end()) return it->second;
  return testing::DefaultVerseText(index, b, c, v);
}

class BibleModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    BibleModuleInfo info{"King James Version", "KJV", "", true, true, false, true};
    path_ = BuildStandardBible(dir_->File("kjv.qmb"), info, SpecialText);
    bible_ = new TQMBibleModule(path_);
  }
  static void TearDownTestSuite() {
    delete bible_;
    delete dir_;
  }
  static TempDir* dir_;
  static std::string path_;
  static TQMBibleModule* bible_;
};
TempDir* BibleModuleTest::dir_;
std::string BibleModuleTest::path_;
TQMBibleModule* BibleModuleTest::bible_;

TEST_F(BibleModuleTest, HeaderValues) {
  EXPECT_EQ(bible_->GetBibleTitle(), "King James Version");
  EXPECT_EQ(bible_->GetBibleAbbrev(), "KJV");
  EXPECT_EQ(bible_->BookCount(), 66);
  EXPECT_EQ(bible_->VerseCount(), 31102);
  EXPECT_TRUE(bible_->HasStrongs());
  EXPECT_TRUE(bible_->HasFootnotes());
  bible_->SetAbbrevOverride("KJVSL");
  bible_->SetTitleOverride("King James Version with Strong's Links");
  EXPECT_EQ(bible_->GetBibleAbbrev(), "KJVSL");
  EXPECT_EQ(bible_->GetBibleTitle(), "King James Version with Strong's Links");
  bible_->SetAbbrevOverride("");
  bible_->SetTitleOverride("");
  EXPECT_EQ(bible_->GetBibleAbbrev(), "KJV");
}

TEST_F(BibleModuleTest, EveryExistingVerseMapsToItsOwnIndexAndBack) {
  const auto& books = StandardVersification();
  int index = 0;
  for (int b = 1; b <= 66; ++b) {
    const auto& chapters = books[b - 1].verses_per_chapter;
    for (int c = 1; c <= static_cast<int>(chapters.size()); ++c) {
      for (int v = 1; v <= chapters[c - 1]; ++v) {
        ++index;
        ASSERT_EQ(bible_->GetVerseIndex(b, c, v), index) << b << " " << c << ":" << v;
        int rb, rc, rv;
        bible_->GetVerseRef(index, rb, rc, rv);
        ASSERT_EQ(std::tie(rb, rc, rv), std::tie(b, c, v));
      }
      // Past the end of the chapter, and verse 0: the chapter's last and first verse.
      ASSERT_EQ(bible_->GetVerseIndex(b, c, 255), index);
      ASSERT_EQ(bible_->GetVerseIndex(b, c, 0), bible_->GetVerseIndex(b, c, 1));
      ASSERT_EQ(bible_->GetVerseCount(b, c), chapters[c - 1]);
    }
    ASSERT_EQ(bible_->GetVerseIndex(b, 255, 255), index);
    ASSERT_EQ(bible_->GetChapterCount(b), static_cast<int>(chapters.size()));
    ASSERT_EQ(bible_->GetShortBookTitle(b), books[b - 1].short_title);
    ASSERT_EQ(bible_->GetLongBookTitle(b), books[b - 1].long_title);
  }
  EXPECT_EQ(index, kVerseCountStandard);
}

TEST_F(BibleModuleTest, RoundingRulesOfGetVerseIndex) {
  struct Case {
    int book, chapter, verse, expected;
  } cases[] = {
      {1, 1, 1, 1},
      {66, 255, 255, 31102},
      {39, 255, 255, kLastOldTestamentVerse},
      {40, 1, 1, kFirstNewTestamentVerse},
      {1, 0, 1, 0},                      // chapter 0 of book 1: before the first verse
      {2, 0, 1, 1533},                   // chapter 0: the previous book's last verse
      {0, 1, 1, 1},                      // book out of range
      {67, 1, 1, 1},
      {-5, 3, 3, 1},
      {66, 22, 255, 31102},
      {66, 30, 1, 31102},                // past the last chapter of the last book
      {1, 50, 200, 1533},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bible_->GetVerseIndex(c.book, c.chapter, c.verse), c.expected)
        << c.book << " " << c.chapter << ":" << c.verse;
  }
  // Chapter past the end of a book in the middle: that book's last verse.
  EXPECT_EQ(bible_->GetVerseIndex(1, 51, 1), 1533);
  EXPECT_EQ(bible_->GetVerseIndex(2, 0, 1), bible_->GetVerseIndex(1, 255, 255));
  EXPECT_EQ(bible_->GetChapterCount(31), 1);  // Obadiah has one chapter
  EXPECT_EQ(bible_->GetVerseIndex(31, 2, 1), bible_->GetVerseIndex(32, 1, 1) - 1);
  EXPECT_EQ(bible_->GetVerseCount(1, 99), 26);  // the verse number of Genesis 50:26
}

// The verse-by-verse scan that defines GetVerseIndex, over the raw records.
int ScanVerseIndex(const TQMBibleModule& m, int book, int chapter, int verse) {
  if (book > m.BookCount() || book < 1) return 1;
  const int n = m.VerseCount();
  auto rec = [&](int d) { return m.Record(d); };
  int d = 1;
  while (rec(d).book != book) ++d;
  while (d < n && rec(d).chapter < chapter && rec(d).book == book) ++d;
  if (d < n && rec(d).book > book) --d;
  while (d < n && rec(d).verse < verse && rec(d).book == book && rec(d).chapter == chapter) ++d;
  if (d > n) d = n;
  if (rec(d).book > book || rec(d).chapter > chapter) --d;
  return d;
}

void ExpectSameAsScan(const TQMBibleModule& m) {
  for (int b = -1; b <= m.BookCount() + 1; ++b) {
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 49, 50, 51, 149, 150, 151, 254, 255}) {
      for (int v : {0, 1, 2, 3, 4, 5, 6, 7, 20, 21, 22, 175, 176, 177, 255}) {
        ASSERT_EQ(m.GetVerseIndex(b, c, v), ScanVerseIndex(m, b, c, v)) << b << " " << c << ":" << v;
      }
    }
  }
}

TEST_F(BibleModuleTest, GetVerseIndexEqualsTheScan) { ExpectSameAsScan(*bible_); }

TEST(BibleModuleGaps, GetVerseIndexEqualsTheScanWithMissingChaptersAndVerses) {
  // Books with chapters and verses missing in the middle and at the ends.
  TempDir dir;
  BibleModuleWriter w({"Gaps", "GAP", "", false, false, false, false});
  for (const char* t : {"A", "B", "C", "D"}) w.AddBook(t, t);
  const std::vector<std::array<int, 3>> verses = {
      {1, 1, 2}, {1, 1, 3}, {1, 1, 6}, {1, 3, 1}, {1, 3, 2}, {1, 6, 5},
      {2, 2, 1},
      {3, 1, 1}, {3, 1, 2}, {3, 4, 3}, {3, 4, 4}, {3, 7, 1},
      {4, 5, 5}, {4, 5, 7},
  };
  for (const auto& v : verses) w.AddVerse(v[0], v[1], v[2], "x");
  w.WriteFile(dir.File("gaps.qmb"));
  TQMBibleModule m(dir.File("gaps.qmb"));
  ExpectSameAsScan(m);
  EXPECT_EQ(m.GetVerseIndex(1, 2, 1), 3);  // a missing chapter: the last verse before it
  EXPECT_EQ(m.GetVerseIndex(1, 1, 4), 3);  // a missing verse: the next one
  EXPECT_EQ(m.GetVerseIndex(1, 1, 7), 3);
}

TEST_F(BibleModuleTest, OutOfRangeLookupsGiveTheirTexts) {
  int b = -1, c = -1, v = -1;
  bible_->GetVerseRef(0, b, c, v);
  EXPECT_EQ(b + c + v, 0);
  bible_->GetVerseRef(31103, b, c, v);
  EXPECT_EQ(b + c + v, 0);
  EXPECT_EQ(bible_->GetShortBookTitle(0),
            "[Non-fatal internal error: book out of range on GetShortBookTitle (0)]");
  EXPECT_EQ(bible_->GetLongBookTitle(67),
            "[Non-fatal internal error: book out of range on GetLongBookTitle (67)]");
  EXPECT_EQ(bible_->GetVerseText(0, false, false),
            "[Non-fatal internal error: Verse out of range on GetVerseText (0)]");
  EXPECT_EQ(bible_->GetVerseText(31103, true, true),
            "[Non-fatal internal error: Verse out of range on GetVerseText (31103)]");
}

TEST_F(BibleModuleTest, VerseTextDecoding) {
  struct Case {
    int index;
    bool strongs, footnotes;
    std::string expected;
  } cases[] = {
      {1, false, true, "In the beginning God created [the] heaven."},
      {1, true, true,
       "In the beginning\x02$1c39 God\x02$01ae created\x02$04e6 [the] heaven."},
      {2, false, true, "And the earth{Or, was waste} was without form."},
      // The character after the closing brace goes with the footnote.
      {2, false, false, "And the earthwas without form."},
      // An opening brace without a closing one cuts the text before it.
      {3, false, false, "Unclosed "},
      {4, false, false, "-"},
      {4, true, true, "-"},
      {5, false, false, "<<Small text>> and more"},
      {23146, true, false,
       "The book\x03$03d0 of the generation\x03$0436 of Jesus Christ. Word\x03$0bf0"},
      {23146, false, false, "The book of the generation of Jesus Christ. Word"},
      {23147, false, false, "LORD's Lord's lord's"},
      {31102, false, false, "Text of Revelation 22:21."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bible_->GetVerseText(c.index, c.strongs, c.footnotes), c.expected) << c.index;
  }
  EXPECT_FALSE(bible_->HasVerseText(4));
  EXPECT_TRUE(bible_->HasVerseText(5));
}

TEST_F(BibleModuleTest, EveryDefaultVerseReadsBackAsWritten) {
  for (int i = 1; i <= 31102; ++i) {
    if (SpecialTexts().count(i)) continue;
    int b, c, v;
    bible_->GetVerseRef(i, b, c, v);
    ASSERT_EQ(bible_->GetVerseText(i, true, true), *testing::DefaultVerseText(i, b, c, v));
  }
}

TEST_F(BibleModuleTest, WordListAndOccurrenceIndexes) {
  const auto& words = bible_->Words();
  ASSERT_FALSE(words.empty());
  for (size_t i = 1; i < words.size(); ++i) ASSERT_LT(AnsiCompareText(words[i - 1], words[i]), 0);
  // "lord's" is indexed once for every spelling, in the one verse that has it.
  auto it = std::find(words.begin(), words.end(), "lord's");
  ASSERT_NE(it, words.end());
  auto occ = bible_->WordOccurrences(static_cast<int>(it - words.begin()));
  ASSERT_EQ(occ.size(), 1u);
  EXPECT_EQ(occ[0], 23146);  // verse position = index - 1
  // "text" is in every default verse, and in the small text of verse 5.
  it = std::find(words.begin(), words.end(), "text");
  ASSERT_NE(it, words.end());
  EXPECT_EQ(bible_->WordOccurrences(static_cast<int>(it - words.begin())).size(),
            31102u - SpecialTexts().size() + 1u);
  auto h430 = bible_->HebrewOccurrences(430);
  ASSERT_EQ(h430.size(), 1u);
  EXPECT_EQ(h430[0], 0);
  EXPECT_EQ(bible_->GreekOccurrences(3056).size(), 1u);
  EXPECT_TRUE(bible_->GreekOccurrences(5625).empty());
  EXPECT_TRUE(bible_->HebrewOccurrences(0).empty());
}

TEST_F(BibleModuleTest, WordReferenceZeroExpandsToTheFirstWord) {
  // Find a verse whose stored bytes hold the reference 0x04 "0".
  const std::string bytes = ReadFileBytes(path_);
  bool found = false;
  for (int i = 1; i <= 31102 && !found; ++i) {
    auto rec = bible_->Record(i);
    if (rec.offset < 0) continue;
    std::string stored = Inflate(std::string_view(bytes).substr(rec.offset, rec.length));
    size_t p = stored.find(std::string("\x04") + "0");
    if (p == std::string::npos) continue;
    found = true;
    EXPECT_NE(bible_->GetVerseText(i, false, true).find(bible_->Words()[0]), std::string::npos);
  }
  EXPECT_TRUE(found) << "no verse uses word reference 0";
}

TEST_F(BibleModuleTest, TwoObjectsOverOneFileAreIndependent) {
  auto first = std::make_unique<TQMBibleModule>(path_);
  TQMBibleModule second(path_);
  first.reset();
  EXPECT_EQ(second.GetVerseText(1, false, true), "In the beginning God created [the] heaven.");
}

// The second object over a file (the "with Strong's Links" entry) reads the
// first's parsed sections, outlives it, and keeps its own names and flags.
TEST_F(BibleModuleTest, SharedObjectReadsTheSameSections) {
  auto first = std::make_unique<TQMBibleModule>(path_);
  TQMBibleModule shared(*first, TQMBibleModule::ShareParsed{});
  shared.SetAbbrevOverride("KJVSL");
  shared.SetShowStrongs(true);
  EXPECT_EQ(&shared.Words(), &first->Words());
  EXPECT_EQ(first->GetBibleAbbrev(), "KJV");
  EXPECT_FALSE(first->ShowStrongs());
  const std::string text = first->GetVerseText(1, false, true);
  first.reset();
  EXPECT_EQ(shared.GetBibleAbbrev(), "KJVSL");
  EXPECT_EQ(shared.GetVerseText(1, false, true), text);
  EXPECT_EQ(shared.GetVerseIndex(66, 22, 21), shared.VerseCount());
}

// --- Damaged and foreign files -------------------------------------------------

class BibleModuleDamageTest : public BibleModuleTest {
 protected:
  std::string Patched(const std::string& name, const std::function<void(std::string&)>& patch) {
    std::string bytes = ReadFileBytes(path_);
    patch(bytes);
    std::string p = dir_->File(name);
    WriteFileBytes(p, bytes);
    return p;
  }
  static std::string OpenError(const std::string& path) {
    try {
      TQMBibleModule m(path);
    } catch (const ECreateError& e) {
      return e.what();
    }
    return "(opened)";
  }
  // Opens the file and uses every section in the order the reader once
  // checked them at open (titles, words, verse table, occurrence indexes):
  // the error of the first damaged one.
  static std::string UseError(const std::string& path) {
    try {
      TQMBibleModule m(path);
      m.GetShortBookTitle(1);
      m.Words();
      m.GetVerseIndex(1, 1, 1);
      m.WordOccurrences(0);
      m.HebrewOccurrences(1);
      m.GreekOccurrences(1);
    } catch (const ECreateError& e) {
      return e.what();
    }
    return "(used)";
  }
};

TEST_F(BibleModuleDamageTest, OpenErrors) {
  // Files that cannot be read give the system's reason; none of them blocks.
  const std::string loop = dir_->File("loop.qmb"), pipe = dir_->File("pipe.qmb");
  std::filesystem::create_symlink(loop, loop);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::pair<std::string, std::string> unreadable[] = {
      {dir_->File("missing.qmb"), "No such file or directory"},
      {dir_->path(), "Is a directory"},
      {loop, "Too many levels of symbolic links"},
      {pipe, "Not a regular file (a named pipe)"},
      {"/dev/zero", "Not a regular file (a character device)"},
  };
  for (const auto& [file, reason] : unreadable) {
    EXPECT_EQ(OpenError(file), "File mapping failed on " + file + " (" + reason + ")");
  }
  if (::geteuid() != 0) {  // the superuser reads any file
    const std::string locked = Patched("locked.qmb", [](std::string&) {});
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(OpenError(locked), "File mapping failed on " + locked + " (Permission denied)");
  }

  // Another magic of the same length: all five letters in the message.
  EXPECT_EQ(OpenError(Patched("m1.qmb", [](std::string& b) { b.replace(149, 5, "QMCOM"); })),
            "File header invalid: QMCOM");
  // The message is cut to 26 characters.
  EXPECT_EQ(OpenError(Patched("m2.qmb", [](std::string& b) { b[148] = 9; })).size(), 26u);
  // Shorter than the header: the magic is missing.
  EXPECT_EQ(OpenError(Patched("short.qmb", [](std::string& b) { b.resize(100); })),
            "File header invalid: ");
  EXPECT_EQ(OpenError(Patched("empty.qmb", [](std::string& b) { b.clear(); })), "File header invalid: ");
}

TEST_F(BibleModuleDamageTest, OffsetsOutsideTheFileFailToOpen) {
  struct Case {
    const char* name;
    size_t field;
    uint32_t value;
  } cases[] = {
      {"verse table", 102, 0xfffffff0u},
      {"word index", 110, 0x7ffffff0u},
      {"hebrew index", 118, 0xfffffff0u},
      {"short titles", 126, 0xffffff00u},
      {"long titles", 130, 0x7fffffffu},
      {"word list", 134, 0xfffffffcu},
      {"word list size", 142, 0xfffffff0u},
  };
  for (const auto& c : cases) {
    std::string p = Patched("damaged.qmb", [&](std::string& b) { EncodeFixed32(&b[c.field], c.value); });
    std::string err = OpenError(p);
    EXPECT_EQ(err.rfind("File damaged: " + p, 0), 0u) << c.name << ": " << err;
  }
  // A truncated file: the verse texts and lists at its end are gone, found
  // when the verse table is first used.
  std::string truncated = Patched("trunc.qmb", [](std::string& b) { b.resize(b.size() / 2); });
  EXPECT_EQ(UseError(truncated).rfind("File damaged: " + truncated, 0), 0u);
}

// File names come from the file system as UTF-8; messages are Windows-1252,
// so a name is converted where it enters one ('?' for what the code page
// lacks) and shows right wherever the message is displayed.
TEST_F(BibleModuleDamageTest, MessagesNameFilesInTheMessageCodePage) {
  const struct {
    const char* file;  // UTF-8
    const char* shown;  // Windows-1252
  } cases[] = {
      {"Psalmen-\xC3\x9C" "bersetzung.qmb", "Psalmen-\xDC" "bersetzung.qmb"},
      {"caf\xC3\xA9 \xE2\x82\xAC.qmb", "caf\xE9 \x80.qmb"},
      {"\xD7\x90-alef.qmb", "?-alef.qmb"},
      {"bad\xFF" "byte.qmb", "bad?byte.qmb"},
  };
  for (const auto& c : cases) {
    const std::string p = Patched(c.file, [](std::string& b) { EncodeFixed32(&b[102], 0xfffffff0u); });
    const std::string err = OpenError(p);
    EXPECT_EQ(err.rfind("File damaged: " + dir_->path() + "/" + c.shown + " (", 0), 0u) << err;
  }
}

TEST_F(BibleModuleDamageTest, DamagedVerseRecords) {
  const uint32_t table = DecodeFixed32(ReadFileBytes(path_).data() + 102);
  // A record that reaches past the end of the file: the verse table is
  // refused when first used, by every look-up that needs it.
  std::string outside = Patched("outside.qmb", [&](std::string& b) {
    EncodeFixed32(&b[table + 9 * 5], static_cast<uint32_t>(b.size() - 2));
  });
  EXPECT_EQ(OpenError(outside), "(opened)");
  EXPECT_EQ(UseError(outside), "File damaged: " + outside + " (text of verse 6 lies outside the file)");
  {
    TQMBibleModule m(outside);
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_THROW(m.GetVerseText(1, false, false), ECreateError);
      EXPECT_THROW(m.GetChapterCount(1), ECreateError);
    }
  }
  // A corrupt stream: only that verse fails, with an error the caller catches.
  std::string corrupt = Patched("records.qmb", [&](std::string& b) {
    const uint32_t off7 = DecodeFixed32(&b[table + 9 * 6]);
    b[off7] = 'x';
    b[off7 + 1] = 'y';
  });
  TQMBibleModule m(corrupt);
  try {
    m.GetVerseText(7, false, false);
    ADD_FAILURE() << "a corrupt verse decoded";
  } catch (const EDamagedRecord& e) {
    // The file, the module, the verse and zlib's reason.
    EXPECT_EQ(std::string(e.what()), "File damaged: " + corrupt + " (KJV Genesis 1:7, verse 7: its text does not "
                                     "decompress: incorrect header check)");
  }
  EXPECT_EQ(m.GetVerseText(8, false, false), "Text of Genesis 1:8.");
  // Records out of verse order break the versification: refused on first use.
  std::string unordered = Patched("order.qmb", [&](std::string& b) { b[table + 9 * 3 + 8] = 1; });
  EXPECT_EQ(UseError(unordered), "File damaged: " + unordered + " (verse table out of order)");
}

// The counts in the header must describe their lists exactly: a smaller
// word count would drop words from every verse without a word.
TEST_F(BibleModuleDamageTest, HeaderCountsAreCheckedAgainstTheirLists) {
  TQMBibleModule good(path_);
  const size_t words = good.Words().size();
  ASSERT_GT(words, 2u);
  struct Case {
    size_t field;
    int value;
    std::string what;
  } cases[] = {
      {51, 0, "word list holds " + std::to_string(words) + " entries, the header says 0"},
      {51, 1, "word list holds " + std::to_string(words) + " entries, the header says 1"},
      {51, 255, "word list holds " + std::to_string(words) + " entries, the header says 255"},
      {51, static_cast<int>(words) + 1,
       "word list holds " + std::to_string(words) + " entries, the header says " + std::to_string(words + 1)},
      {48, 65, "short book titles holds 66 entries, the header says 65"},
  };
  for (const Case& c : cases) {
    const std::string p = Patched("count.qmb", [&](std::string& b) {
      if (c.field == 48) b[48] = static_cast<char>(c.value);
      else EncodeFixed16(&b[c.field], static_cast<uint16_t>(c.value));
    });
    // The header alone opens; the list is refused when first used.
    EXPECT_EQ(OpenError(p), "(opened)") << c.value;
    EXPECT_EQ(UseError(p), "File damaged: " + p + " (" + c.what + ")") << c.value;
  }
}

// A module file rewritten in place while it is open (a copy over it, or
// cut short) never kills the program: the open object keeps the content it
// had, and the next open sees the new file.
TEST_F(BibleModuleDamageTest, FileRewrittenInPlaceWhileOpen) {
  const std::string p = Patched("live.qmb", [](std::string&) {});
  TQMBibleModule m(p);
  std::map<int, std::string> before;
  for (int v : {1, 2, 15000, 31102}) before[v] = m.GetVerseText(v, false, true);
  for (const off_t size : {off_t{100}, off_t{0}}) {
    ASSERT_EQ(::truncate(p.c_str(), size), 0);
    for (const auto& [v, text] : before) EXPECT_EQ(m.GetVerseText(v, false, true), text) << v;
  }
  // A copy of another file over it: the object still reads its own content.
  WriteFileBytes(p, std::string(4096, 'x'));
  for (const auto& [v, text] : before) EXPECT_EQ(m.GetVerseText(v, false, true), text) << v;
  WriteFileBytes(p, "");
  EXPECT_EQ(OpenError(p), "File header invalid: ");
}

TEST_F(BibleModuleDamageTest, StrongsFlagDecidesNotTheBytes) {
  // The same file with the Strong's flag cleared returns the markers as stored.
  std::string p = Patched("noflag.qmb", [](std::string& b) { b[53] = 0; });
  TQMBibleModule m(p);
  const std::string text = m.GetVerseText(1, false, true);
  EXPECT_NE(text.find('\x02'), std::string::npos);
  EXPECT_EQ(text, m.GetVerseText(1, true, true));
}

}  // namespace
}  // namespace qm
