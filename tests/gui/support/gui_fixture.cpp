/*
 * Builds the on-disk program folder the GUI tests run against, using the module writers: a
 * paragraph map, Strong's data, one or two Bibles and two lexicons, each switched by a
 * ProgramFolderOptions flag. The KJV Bible takes its verses from FixtureVerseText, which overrides
 * a few verses and falls back to DefaultVerseText for the rest. PdfPageCount stands apart from the
 * folder: it counts page objects in a written PDF by scanning its raw bytes.
 */
#include "gui_fixture.h"

#include <cstdio>
#include <filesystem>

#include "core/modules/book_writer.h"
#include "core/modules/strongs_writer.h"
#include "support/test_support.h"

namespace qm::testing {

int PdfPageCount(const std::string& path) {
  const std::string pdf = ReadFileBytes(path);
  int pages = 0;
  // Each "/Type" is followed past spaces, CR and LF to its value; only "/Page" not followed by 's'
  // counts, so "/Type /Page" and "/Type/Page" count once each while the page-tree node "/Type
  // /Pages" does not.
  for (size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 1)) {
    size_t p = at + 5;
    while (p < pdf.size() && (pdf[p] == ' ' || pdf[p] == '\n' || pdf[p] == '\r')) ++p;
    if (pdf.compare(p, 5, "/Page") == 0 && (p + 5 >= pdf.size() || pdf[p + 5] != 's')) ++pages;
  }
  return pages;
}

std::optional<std::string> FixtureVerseText(int index, int book, int chapter, int verse) {
  struct Special {
    int book, chapter, verse;
    const char* text;
  };
  static const Special kSpecial[] = {
      {1, 1, 1, "In the beginning God<H430> created<H1254> the heaven and the earth."},
      {43, 3, 16, "For God<G2316> so loved<G25> the world, that he gave his only begotten Son."},
      {43, 13, 34, "A new commandment I give unto you, That ye love one another; as I have loved you."},
      {43, 13, 35, "By this shall all men know that ye are my disciples, if ye have love one to another."},
      {43, 15, 12, "This is my commandment, That ye love one another, as I have loved you."},
      {45, 13, 8, "Owe no man any thing, but to love one another: for he that loveth another hath fulfilled the law."},
      {62, 3, 11, "For this is the message that ye heard from the beginning, that we should love one another."},
  };
  // Linear search by book, chapter and verse; index plays no part for these verses, and any verse
  // not in the table gets DefaultVerseText.
  for (const Special& s : kSpecial) {
    if (s.book == book && s.chapter == chapter && s.verse == verse) return std::string(s.text);
  }
  return DefaultVerseText(index, book, chapter, verse);
}

void BuildProgramFolder(const std::string& dir, const ProgramFolderOptions& options) {
  namespace fs = std::filesystem;
  if (options.paragraph_map) {
    // One byte per verse index, zero except where a paragraph starts.
    std::string map(31102, '\0');
    int index = 0;
    for (const BookShape& b : StandardVersification()) {
      for (int count : b.verses_per_chapter) {
        map[static_cast<size_t>(index)] = 1;  // every chapter starts a paragraph
        // index is the running count of verses before the chapter, so a book whose chapters hold 3
        // and 5 verses marks indices 0 and 3 and leaves index at 8 for the next book.
        index += count;
      }
    }
    WriteFileBytes(dir + "/pmap.dat", map);
  }
  if (options.strongs_data) {
    StrongsDataWriter w;
    w.SetHebrew(430, {"myhla", kHebrew430Translit, kHebrew430Form2});
    w.SetHebrew(1254, {"arb", "bara'", "baw-raw'"});
    w.SetGreek(25, {"agapaw", "agapao", "ag-ap-ah'-o"});
    w.SetGreek(2316, {"qeoV", "theos", "theh'-os"});
    w.WriteFile(dir + "/stgdat.qm4");
  }
  fs::create_directories(dir + "/Bibles");
  if (options.kjv) {
    BibleModuleInfo info;
    info.title = "King James Version";
    info.abbrev = "KJV";
    info.strongs = true;
    info.italics = true;
    BuildStandardBible(dir + "/Bibles/KJV.qmb", info, FixtureVerseText);
  }
  if (options.second_bible) {
    BibleModuleInfo info;
    info.title = "World English Bible";
    info.abbrev = "WEB";
    // Every WEB verse is the default text with "WEB " in front, so its text differs from the
    // KJV's.
    BuildStandardBible(dir + "/Bibles/WEB.qmb", info, [](int index, int book, int chapter, int verse) {
      auto t = DefaultVerseText(index, book, chapter, verse);
      return std::optional<std::string>("WEB " + *t);
    });
  }
  if (options.lexicons) {
    fs::create_directories(dir + "/Books");
    struct Lexicon {
      const char* file;
      const char* title;
      const char* abbrev;
      const char* id;
      int article;  // Strong's number with a real article
      const char* text;
    };
    const Lexicon lexicons[] = {
        {"StrHeb.qmk", "Strong's Hebrew Dictionary", "StrHeb", "StrHeb", 430, kHebrew430Article},
        {"StrGrk.qmk", "Strong's Greek Dictionary", "StrGrk", "StrGrk", 25,
         "<b>25</b> agapao<br>to love (in a social or moral sense). See Greek 5368."},
    };
    for (const Lexicon& l : lexicons) {
      BookModuleInfo info;
      info.title = l.title;
      info.abbreviation = l.abbrev;
      info.identifier = l.id;
      info.verse_links = false;
      BookModuleBuilder b(info);
      // Entries run from 1 to the article number, titled as five zero-padded digits (25 gives
      // "00025"); only the last holds the real text, so StrHeb gets 430 entries and StrGrk 25.
      for (int n = 1; n <= l.article; ++n) {
        char title[16];
        std::snprintf(title, sizeof title, "%05d", n);
        b.AddEntry(title, n == l.article ? std::string(l.text) : "Article " + std::to_string(n) + ".");
      }
      b.WriteFile(dir + "/Books/" + l.file);
    }
  }
}

}  // namespace qm::testing
