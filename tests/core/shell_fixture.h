// A program folder laid out at test time for the registry and the
// command-line program tests: support files, Bibles, books and commentaries
// built with the module writers, plus a damaged file of each kind of
// problem start-up must survive.
#pragma once

#include <filesystem>
#include <string>

#include "core/modules/bible_module.h"
#include "core/modules/bible_writer.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/modules/strongs_writer.h"
#include "core/refs/verse_sets.h"
#include "core/util/base205.h"
#include "support/test_support.h"

namespace qm::testing {

inline constexpr int kGenesis1v1 = 1;
inline constexpr int kJohn3v16 = 26137;
inline constexpr int kJohn3v17 = 26138;

// Hebrew "elohim" in Windows-1255 and Greek "logos" in the Symbol layout.
inline constexpr char kElohimCp1255[] = "\xE0\xEC\xE4\xE9\xED";
inline constexpr char kLogosSymbol[] = "logoV";

inline BibleModuleInfo BibleInfo(const std::string& title, const std::string& abbrev, bool strongs = false) {
  BibleModuleInfo info;
  info.title = title;
  info.abbrev = abbrev;
  info.strongs = strongs;
  info.italics = true;
  info.footnotes = true;
  return info;
}

// KJV-like verse text with markup on a few verses.
inline std::optional<std::string> KjvText(int index, int b, int c, int v) {
  switch (index) {
    case kGenesis1v1:
      return "In the beginning<H7225> God<H430> created<H1254> the heaven<H8064> and the earth<H776>.";
    case 2: return "And the earth was without form {Or, waste} and [was] void.";
    case kJohn3v16:
      return "For God<G2316> so loved<G25> the world<G2889>, that he gave his only begotten Son, that whosoever "
             "believeth in him should not perish, but have everlasting life.";
    case kJohn3v17: return "For God sent not his Son into the world to condemn the world; but that the world "
                           "through him might be saved.";
    case 26046: return "In the beginning was the Word<G3056>, and the Word was with God, and the Word was God.";
    case 15900: return "<<\x01\xE0\x08 ALEPH.>> Blessed [are] the undefiled in the way.";  // Psalm 119:1
    default: return DefaultVerseText(index, b, c, v);
  }
}

inline std::optional<std::string> AsvText(int index, int b, int c, int v) {
  if (index == kGenesis1v1) return "In the beginning God created the heavens and the earth.";
  if (index == kJohn3v16) return "For God so loved the world, that he gave his only begotten Son.";
  return DefaultVerseText(index, b, c, v);
}

struct ProgramFolderOptions {
  bool paragraph_map = true;
  bool strongs_data = true;
  bool kjv = true;
  bool devotions = true;
};

inline void WriteStrongsData(const std::string& path) {
  StrongsDataWriter w;
  w.SetHebrew(430, {kElohimCp1255, "'elohiym", "el-o-heem'"});
  w.SetGreek(3056, {kLogosSymbol, "logos", "log'-os"});
  w.WriteFile(path);
}

// A lexicon whose entry n - 1 is the article of number n.
inline void WriteLexicon(const std::string& path, const std::string& title, const std::string& abbrev,
                         const std::string& id, char prefix, int count, int number, const std::string& article) {
  BookModuleInfo info;
  info.title = title;
  info.abbreviation = abbrev;
  info.identifier = id;
  info.verse_links = false;
  BookModuleBuilder b(info);
  for (int n = 1; n <= count; ++n) {
    b.AddEntry(std::string(1, prefix) + std::to_string(n), n == number ? article : "");
  }
  b.WriteFile(path);
}

// Lays out the standard test folder in dir:
//   pmap.dat (paragraphs at Genesis 1:1 and John 3:16), devotion.dys,
//   stgdat.qm4 (H430, G3056),
//   Bibles/: kjv.qmb "KJV" with Strong's, ASV.QMB "ASV" (upper-case
//     extension), broken.qmb (not a module), readme.txt (ignored);
//   Books/: easton.qmk "Easton", strheb.qmk "StrHeb" lexicon "BDB",
//     strgrk.qmk "StrGrk" lexicon "Thayer", kjbc.qmk "KJBC" popup book,
//     bad.qmk (wrong magic);
//   Commentaries/: sme.qmc "SME" (devotional), mhc.qmc "MHC";
//   User/: notes.qmc "Notes" (editable), mine.qmk "Mine",
//     easton.qmk (same file name as a book already opened: skipped).
inline void BuildProgramFolder(const std::string& dir, const ProgramFolderOptions& opt = {}) {
  namespace fs = std::filesystem;
  for (const char* sub : {"Bibles", "Books", "Commentaries", "User"}) fs::create_directories(dir + "/" + sub);

  if (opt.paragraph_map) {
    std::string pmap(kVerseCountStandard, '\0');
    pmap[kGenesis1v1 - 1] = 1;
    pmap[kJohn3v16 - 1] = 1;
    WriteFileBytes(dir + "/pmap.dat", pmap);
  }
  if (opt.devotions) {
    WriteFileBytes(dir + "/devotion.dys", "01/01/PM/0002 evening\r\n01/01/AM/0001 morning\r\n"
                                          "12/31/AM/65E6\r\n12/31/PM/65E7\r\n");
  }
  if (opt.strongs_data) WriteStrongsData(dir + "/stgdat.qm4");

  const std::string kjv_path = dir + (opt.kjv ? "/Bibles/kjv.qmb" : "/kjv-template.qmb");
  BuildStandardBible(kjv_path, BibleInfo("King James Version", "KJV", true), KjvText);
  BuildStandardBible(dir + "/Bibles/ASV.QMB", BibleInfo("American Standard Version", "ASV"), AsvText);
  WriteFileBytes(dir + "/Bibles/broken.qmb", "this is not a Bible module");
  WriteFileBytes(dir + "/Bibles/readme.txt", "not a module");

  BookModuleInfo easton;
  easton.title = "Easton's Bible Dictionary";
  easton.abbreviation = "Easton";
  easton.identifier = "EASTON";
  {
    BookModuleBuilder b(easton);
    b.AddEntry("Aaron", "<p>The brother of Moses. See \x05" + VerseRangesToText({{kJohn3v16, kJohn3v17}}) +
                            "\x08 and \x06" "1\x08.</p><p>Hebrew \x01" + kElohimCp1255 + "\x08 &amp; Greek \x02" +
                            kLogosSymbol + "\x08; number \x03" "430\x08.</p>");
    b.AddEntry("Abba", "Father.<br>Second line &lt;quoted&gt;");
    b.WriteFile(dir + "/Books/easton.qmk");
  }
  WriteLexicon(dir + "/Books/strheb.qmk", "Brown-Driver-Briggs", "BDB", "StrHeb", 'H', 430, 430,
               "<b>\x01" + std::string(kElohimCp1255) + "\x08</b> God, gods. See Hebrew \x03" "433\x08");
  WriteLexicon(dir + "/Books/strgrk.qmk", "Thayer's Lexicon", "Thayer", "StrGrk", 'G', 3056, 3056,
               "<i>\x02" + std::string(kLogosSymbol) + "\x08</i> a word, speech.");
  BookModuleInfo kjbc;
  kjbc.title = "KJV Bible Companion";
  kjbc.abbreviation = "KJBC";
  kjbc.identifier = "KJBC";
  {
    BookModuleBuilder b(kjbc);
    b.AddEntry("beginning", "The start.");
    b.WriteFile(dir + "/Books/kjbc.qmk");
  }
  WriteFileBytes(dir + "/Books/bad.qmk", std::string(111, 'x'));

  const TQMBibleModule reference(kjv_path);
  CommentaryModuleInfo sme;
  sme.title = "Morning and Evening";
  sme.abbreviation = "SME";
  sme.identifier = "SME";
  {
    CommentaryModuleBuilder c(sme, &reference);
    c.SetComment(0, "<p>01/01/AM</p><p>Morning text.</p>");
    c.SetComment(1, "<p>01/01/PM</p><p>Evening text on \x0E" + IntToBase205Fixed(kJohn3v16, 2) + ".</p>");
    c.WriteFile(dir + "/Commentaries/sme.qmc");
  }
  CommentaryModuleInfo mhc;
  mhc.title = "Matthew Henry's Commentary";
  mhc.abbreviation = "MHC";
  mhc.identifier = "MHC";
  {
    CommentaryModuleBuilder c(mhc, &reference);
    c.SetComment(kJohn3v16 - 1, "<p>God so loved the world, see \x05" + VerseRangesToText({{1, 1}}) + "\x08.</p>");
    c.WriteFile(dir + "/Commentaries/mhc.qmc");
  }
  CommentaryModuleInfo notes;
  notes.title = "My Notes";
  notes.abbreviation = "Notes";
  CommentaryModuleBuilder(notes, &reference).WriteFile(dir + "/User/notes.qmc");
  BookModuleInfo mine;
  mine.title = "My Book";
  mine.abbreviation = "Mine";
  BookModuleBuilder(mine).WriteFile(dir + "/User/mine.qmk");
  BookModuleInfo dup = easton;
  dup.abbreviation = "Dup";
  BookModuleBuilder(dup).WriteFile(dir + "/User/easton.qmk");
}

}  // namespace qm::testing
