// The general SWORD converter on modules made at test time with the tools
// of libsword-utils (osis2mod, imp2vs, imp2ld, imp2gbs) and, for the
// personal commentary, libsword's own writer: each converted module is read
// back through the core. Skipped when the tools are not installed.
#include <gtest/gtest.h>

#include <rawfiles.h>
#include <swmgr.h>
#include <swmodule.h>

#include <cstdio>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "convert/ansi_text.h"
#include "convert/convert_bible.h"
#include "convert/sword_import.h"
#include "convert/sword_library.h"
#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/shell/added_modules.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace qm::convert {
namespace {

// Creates any missing parent folders first, so callers can write straight into module subfolders.
// The trunc flag replaces an existing file, which ExistingFileKeptUnlessReplace relies on when it
// overwrites an output with "mine".
void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Output and errors are discarded, so only the shell's exit status counts, with zero meaning
// success. It runs the SWORD tools and, with "command -v", probes whether a tool is on the PATH.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Wraps the verse markup in a minimal OSIS document whose work name and xml:lang come from the
// caller. osis2mod reads this file to build the module.
std::string Osis(const std::string& work, const std::string& lang, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<osis xmlns=\"http://www.bibletechnologies.net/2003/OSIS/namespace\">\n"
         "<osisText osisIDWork=\"" + work + "\" osisRefWork=\"Bible\" xml:lang=\"" + lang + "\">\n"
         "<header><work osisWork=\"" + work + "\"/></header>\n" + body + "\n</osisText></osis>\n";
}

std::string Verse(const std::string& id, const std::string& text) {
  return "<verse osisID=\"" + id + "\">" + text + "</verse>";
}

// Verse index of book b (1-based), chapter c, verse v in the standard order.
int IndexOf(int book, int chapter, int verse) {
  // Adds the verse counts of every earlier book, then of the earlier chapters of this book, then
  // the verse itself, so the index is 1-based. For example, Gen 1:1 gives 0 + 0 + 1 = 1 and Gen
  // 1:2 gives 2, which is why GetVerseText(2, ...) below reads Gen 1:2.
  const auto& books = testing::StandardVersification();
  int index = 0;
  for (int b = 1; b < book; ++b) {
    for (int n : books[b - 1].verses_per_chapter) index += n;
  }
  for (int c = 1; c < chapter; ++c) index += books[book - 1].verses_per_chapter[c - 1];
  return index + verse;
}

// A SWORD folder with the test modules, made once for the whole run.
struct SwordFixture {
  // The temporary folder that acts as the SWORD root: mods.d holds the conf files and modules
  // holds the data written by the tools.
  testing::TempDir dir;
  // Empty when every module was made; otherwise it holds the reason that SetUp passes to
  // GTEST_SKIP for every test.
  std::string skip;

  std::string Path(const std::string& rel) const { return dir.File(rel); }

  // The conf file name is the lowercased module name, while the section header keeps the given
  // case. For example, "TestSyn" gives mods.d/testsyn.conf beginning with "[TestSyn]".
  void Conf(const std::string& name, const std::string& body) {
    WriteFile(Path("mods.d/" + Lower(name) + ".conf"), "[" + name + "]\n" + body);
  }
  static std::string Lower(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    // Non-ASCII bytes pass through unchanged.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  // Writes the OSIS source beside the modules, builds a compressed zText module with osis2mod in
  // the given versification, and only then writes the conf. If osis2mod fails it returns false and
  // writes no conf. The extra lines go at the end of the conf, and osis_options goes at the end of
  // the osis2mod command line.
  bool Bible(const std::string& name, const std::string& lang, const std::string& v11n, const std::string& body,
             const std::string& extra = "", const std::string& osis_options = "") {
    std::string data = "modules/texts/ztext/" + Lower(name) + "/";
    fs::create_directories(Path(data));
    WriteFile(Path(name + ".osis.xml"), Osis(name, lang, body));
    // osis_options comes last on the command line; the locked Bible uses it to pass "-c" with a
    // key.
    if (!Run("osis2mod " + Path(data) + " " + Path(name + ".osis.xml") + " -z z -v " + v11n + " " + osis_options)) {
      return false;
    }
    // The DataPath, driver, compression and block type describe the module osis2mod has just
    // written; Versification repeats the -v argument.
    Conf(name, "DataPath=./" + data + "\nModDrv=zText\nCompressType=ZIP\nBlockType=BOOK\nSourceType=OSIS\n"
               "Encoding=UTF-8\nLang=" + lang + "\nVersification=" + v11n + "\nDescription=Test Bible " + name +
               "\n" + extra);
    return true;
  }

  // Probes every tool before building anything and stops at the first missing one, leaving skip
  // set. Fixture() constructs this only once, so the tools run once per process.
  SwordFixture() {
    for (const char* tool : {"osis2mod", "imp2vs", "imp2ld", "imp2gbs"}) {
      if (!Run(std::string("command -v ") + tool)) {
        skip = std::string(tool) + " not installed (Debian package libsword-utils)";
        return;
      }
    }
    // Each step's result is folded in with &=, so later steps still run after a failure. Any
    // single failure still marks the whole fixture skipped at the end.
    bool ok = true;
    // A Bible in the Synodal versification with Strong's numbers: its
    // Romans 14:24-26 is the standard Romans 16:25-27.
    ok &= Bible("TestSyn", "en", "Synodal",
                "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">" +
                    Verse("Gen.1.1", "In the beginning <w lemma=\"strong:H0430\">God</w> "
                                     "<w lemma=\"strong:H1254\">created</w> the heaven.") +
                    Verse("Gen.1.2", "And the earth was <transChange type=\"added\">without</transChange> form.") +
                    "</chapter></div>"
                    "<div type=\"book\" osisID=\"Rom\"><chapter osisID=\"Rom.14\">" +
                    Verse("Rom.14.23", "Whatsoever is not of faith is sin.") +
                    Verse("Rom.14.24", "Now to him that is of power to stablish you.") + "</chapter></div>"
                    "<div type=\"book\" osisID=\"3John\"><chapter osisID=\"3John.1\">" +
                    Verse("3John.1.14", "I shall shortly see thee.") +
                    Verse("3John.1.15", "Peace be to thee.") + "</chapter></div>",
                "Feature=StrongsNumbers\nGlobalOptionFilter=OSISStrongs\n");
    // A Greek New Testament fragment with accents and breathings.
    ok &= Bible("TestGrk", "grc", "KJV",
                "<div type=\"book\" osisID=\"John\"><chapter osisID=\"John.1\">" +
                    Verse("John.1.1", "\xE1\xBC\x98\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 "
                                      "\xE1\xBC\xA6\xCE\xBD \xE1\xBD\x81 <w lemma=\"strong:G3056\">"
                                      "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82</w>") +
                    "</chapter></div>");
    // A Cyrillic Bible.
    ok &= Bible("TestRus", "ru", "KJV",
                "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">" +
                    Verse("Gen.1.1", "\xD0\x92 \xD0\xBD\xD0\xB0\xD1\x87\xD0\xB0\xD0\xBB\xD0\xB5 "
                                     "\xD1\x81\xD0\xBE\xD1\x82\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB8\xD0\xBB "
                                     "\xD0\x91\xD0\xBE\xD0\xB3 \xD0\xBD\xD0\xB5\xD0\xB1\xD0\xBE.") +
                    "</chapter></div>");
    // An enciphered Bible whose key is not set.
    ok &= Bible("TestLocked", "en", "KJV",
                "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">" +
                    Verse("Gen.1.1", "Secret text.") + "</chapter></div>",
                "CipherKey=\n", "-c abcd1234");
    // A damaged Bible: its compressed text cut short.
    ok &= Bible("TestBroken", "en", "KJV",
                "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">" +
                    Verse("Gen.1.1", "Some text that will be cut off in the data file.") + "</chapter></div>");
    // Cuts the compressed Old Testament data to 3 bytes after osis2mod has written it. The listing
    // and refusal tests expect this file name in the module's status and message.
    fs::resize_file(Path("modules/texts/ztext/testbroken/ot.bzz"), 3);

    // A commentary in ThML.
    WriteFile(Path("comm.imp"),
              "$$$Genesis 1:1\n<b>Creation.</b> Compare <scripRef passage=\"John 1:1\">John 1:1</scripRef>.\n"
              "$$$John 3:16\nThe love of God.\n");
    fs::create_directories(Path("modules/comments/rawcom/testcomm"));
    // imp2vs builds a RawCom module from the $$$ keys of comm.imp. Genesis 1:1 and John 3:16 are
    // the verses the commentary test reads back.
    ok &= Run("imp2vs " + Path("comm.imp") + " -o " + Path("modules/comments/rawcom/testcomm/"));
    Conf("TestComm", "DataPath=./modules/comments/rawcom/testcomm/\nModDrv=RawCom\nSourceType=ThML\n"
                     "Encoding=UTF-8\nLang=en\nDescription=Test Commentary\n");

    // A dictionary in OSIS with a verse reference and a Greek word.
    WriteFile(Path("dict.imp"),
              "$$$Zion\nThe hill of <reference osisRef=\"Ps.2.6\">Ps 2:6</reference>.\n"
              "$$$Abraham\nFather of many, called <hi type=\"italic\">\xCF\x80\xCE\xB1\xCF\x84\xCE\xAE\xCF\x81</hi>"
              " in Greek.\n");
    fs::create_directories(Path("modules/lexdict/rawld/testdict"));
    // For imp2ld the -o argument is a path prefix ending in the module name, not a folder, and
    // DataPath below names the same prefix.
    ok &= Run("imp2ld " + Path("dict.imp") + " -o " + Path("modules/lexdict/rawld/testdict/testdict"));
    Conf("TestDict", "DataPath=./modules/lexdict/rawld/testdict/testdict\nModDrv=RawLD\nSourceType=OSIS\n"
                     "Encoding=UTF-8\nLang=en\nDescription=Test Dictionary\n");

    // A general book with nested sections, not in alphabetical order.
    WriteFile(Path("book.imp"),
              "$$$/Preface\nWhy this book.\n"
              "$$$/Chapter 2\nSecond chapter opening.\n"
              "$$$/Chapter 2/Section 1\nSecond chapter, first section.\n"
              "$$$/Chapter 2/Section 2\nSecond chapter, second section.\n"
              "$$$/Chapter 1\n"
              "$$$/Chapter 1/Section 1\nFirst chapter, only section.\n");
    fs::create_directories(Path("modules/genbook/rawgenbook/testbook"));
    // The entries are deliberately out of alphabetical order, and "/Chapter 1" has no body. The
    // general book test expects document order to be kept and this empty entry to be absent from
    // the titles.
    ok &= Run("imp2gbs " + Path("book.imp") + " -o " + Path("modules/genbook/rawgenbook/testbook/testbook"));
    Conf("TestBook", "DataPath=./modules/genbook/rawgenbook/testbook/testbook\nModDrv=RawGenBook\n"
                     "SourceType=OSIS\nEncoding=UTF-8\nLang=en\nDescription=Test Book\n");

    // A personal commentary with notes on three verses, written by
    // libsword as a front end would.
    std::string notes = "modules/comments/rawfiles/mynotes/";
    fs::create_directories(Path(notes));
    // createModule sets up an empty RawFiles module in the notes folder; a nonzero return clears
    // ok.
    ok &= sword::RawFiles::createModule(Path(notes).c_str()) == 0;
    Conf("MyNotes", "DataPath=./" + notes + "\nModDrv=RawFiles\nEncoding=UTF-8\nLang=en\n"
                    "Description=Personal notes\n");
    // The notes are written only when every earlier step worked, because SWMgr loads every conf in
    // the folder.
    if (ok) {
      // Opens the fixture folder as the SWORD root, with a trailing slash added to the path.
      sword::SWMgr mgr((dir.path() + "/").c_str(), true, nullptr, false, false);
      sword::SWModule* m = mgr.getModule("MyNotes");
      ok &= m != nullptr;
      if (m != nullptr) {
        // The Psalm note holds a bare & and a <b> tag, so the import test can check how each is
        // carried over.
        const char* const kNotes[][2] = {{"Gen 1:1", "Read this with Psalm 104."},
                                         {"Ps 23:1", "My shepherd & my <b>guide</b>."},
                                         {"John 3:16", "Learned by heart, 1998."}};
        for (const auto& n : kNotes) {
          // setKey parses the reference text, and setEntry then stores the note at that verse
          // through the module's own driver.
          m->setKey(n[0]);
          m->setEntry(n[1]);
        }
      }
    }
    // Reached only after every tool was found, since the constructor returns earlier otherwise;
    // this message covers a build step that failed.
    if (!ok) skip = "the SWORD tools failed to make the test modules";
  }
};

// Allocated on first call and never deleted, so every test shares one SWORD folder that lives
// until the process ends.
SwordFixture& Fixture() {
  static SwordFixture* f = new SwordFixture;
  return *f;
}

class SwordImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops each test before its body runs, so no test works against a partly built SWORD folder.
    if (!Fixture().skip.empty()) GTEST_SKIP() << Fixture().skip;
  }
  const std::string& sword_dir() { return Fixture().dir.path(); }

  // Imports one module into this test's own home folder. It expects exactly one result, and at(0)
  // throws rather than reading past an empty list.
  TSwordImportItem Import(const std::string& name, TSwordImportOptions options = {}) {
    TSwordImportResult r = ImportSwordModules(sword_dir(), {name}, home.path(), options);
    EXPECT_EQ(r.modules.size(), 1u);
    return r.modules.at(0);
  }

  // Every file below the program folder, relative.
  std::vector<std::string> Files() {
    std::vector<std::string> out;
    // Only regular files are collected, so folders left empty by a refused or cancelled import do
    // not count as leftovers.
    for (const auto& e : fs::recursive_directory_iterator(home.path())) {
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), home.path()).string());
    }
    return out;
  }

  // A fresh program folder for each test, removed with the test object.
  testing::TempDir home;
};

TEST_F(SwordImportTest, ListsEveryModuleWithKindAndWhyItIsRefused) {
  auto list = ListSwordModules(sword_dir());
  std::map<std::string, TSwordModuleInfo> by_name;
  // Keyed by name so each lookup is independent of the listing order, which is checked separately
  // below.
  for (const auto& m : list) by_name[m.name] = m;
  struct Case {
    const char* name;
    const char* kind;
    bool ready;
    const char* status_part;
  };
  // For refused modules the status fragment names the reason: the Cyrillic script, the lock, or
  // the damaged data file.
  const Case kCases[] = {
      {"TestSyn", kSwordKindBible, true, "ready"},
      {"TestGrk", kSwordKindBible, true, "ready"},
      {"TestRus", kSwordKindBible, false, "Cyrillic"},
      {"TestLocked", kSwordKindBible, false, "locked"},
      {"TestBroken", kSwordKindBible, false, "ot.bzz"},
      {"TestComm", kSwordKindCommentary, true, "ready"},
      {"TestDict", kSwordKindDictionary, true, "ready"},
      {"TestBook", kSwordKindBook, true, "ready"},
      {"MyNotes", kSwordKindPersonal, true, "ready"},
  };
  // Exactly as many entries as cases, so the listing holds nothing beyond the fixture's modules.
  ASSERT_EQ(list.size(), std::size(kCases));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The ASSERT stops this case before by_name[] would insert a default entry for a missing name.
    ASSERT_TRUE(by_name.count(c.name));
    const auto& m = by_name[c.name];
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.ready, c.ready);
    EXPECT_NE(m.status.find(c.status_part), std::string::npos) << m.status;
  }
  // Grouped by kind: Bibles first, the personal commentary last.
  EXPECT_EQ(list.front().kind, kSwordKindBible);
  EXPECT_EQ(list.back().name, "MyNotes");
  // The personal commentary's target is under User/, unlike the Commentaries/ folder the ThML
  // commentary goes to.
  EXPECT_EQ(by_name["MyNotes"].target, "User/MyNotes.qmc");
  EXPECT_EQ(by_name["TestSyn"].language, "en");
  EXPECT_EQ(by_name["TestSyn"].description, "Test Bible TestSyn");
  // The per-test home folder is empty at this point, and listing it must throw rather than return
  // an empty list.
  EXPECT_THROW(ListSwordModules(home.path()), std::runtime_error);
}

TEST_F(SwordImportTest, BibleInAnotherVersificationKeepsStrongsAndPlacesEveryVerse) {
  // A lowercase name is accepted, and the result carries the module's own spelling, as the next
  // line checks.
  TSwordImportItem item = Import("testsyn");  // case ignored
  ASSERT_TRUE(item.ok) << item.message;
  EXPECT_EQ(item.name, "TestSyn");
  // The output file name is cut to six characters as well, so "TestSyn" becomes TestSy.qmb.
  TQMBibleModule bible(home.File("Bibles/TestSy.qmb"));
  EXPECT_TRUE(bible.HasStrongs());
  EXPECT_EQ(bible.HeaderAbbrev(), "TestSy");  // the field holds 6 characters
  std::string gen = bible.GetVerseText(1, true, true);
  EXPECT_NE(gen.find("In the beginning God"), std::string::npos) << gen;
  EXPECT_NE(gen.find('\x02'), std::string::npos) << "Strong's number of God";
  // By IndexOf numbering, index 2 is Gen 1:2. Its transChange marked added must appear in square
  // brackets.
  EXPECT_NE(bible.GetVerseText(2, false, true).find("[without]"), std::string::npos);
  // Synodal Romans 14:24 is the standard Romans 16:25.
  EXPECT_NE(bible.GetVerseText(IndexOf(45, 16, 25), false, true).find("Now to him that is of power"),
            std::string::npos);
  // A verse that exists in both versifications stays at the same reference.
  EXPECT_NE(bible.GetVerseText(IndexOf(45, 14, 23), false, true).find("not of faith"), std::string::npos);
  // Synodal 3 John 1:15 has no slot: it follows 1:14 with its own number.
  EXPECT_EQ(bible.GetVerseText(IndexOf(64, 1, 14), false, true), "I shall shortly see thee. <<15>> Peace be to thee.");
}

TEST_F(SwordImportTest, GreekNewTestamentIsTransliteratedNeverQuestionMarks) {
  TSwordImportItem item = Import("TestGrk");
  ASSERT_TRUE(item.ok) << item.message;
  TQMBibleModule bible(home.File("Bibles/TestGr.qmb"));
  // John 1:1 is read with both flags off, and the check looks at the plain transliterated text.
  std::string text = bible.GetVerseText(IndexOf(43, 1, 1), false, false);
  EXPECT_NE(text.find("logos"), std::string::npos) << text;
  // A '?' would show that characters were replaced instead of transliterated.
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
}

// Each refusal must name the module or the reason. The Cyrillic case also expects a fragment of
// the module's own text in the message.
TEST_F(SwordImportTest, RefusedModulesNameModuleAndReasonAndWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> parts;
  };
  const Case kCases[] = {
      {"TestRus", {"TestRus", "Cyrillic", "\xD0\x92"}},
      {"TestLocked", {"locked", "key"}},
      {"TestBroken", {"damaged", "ot.bzz"}},
      {"NoSuchModule", {"NoSuchModule"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TSwordImportItem item = Import(c.name);
    EXPECT_FALSE(item.ok);
    for (const auto& p : c.parts) EXPECT_NE(item.message.find(p), std::string::npos) << item.message;
  }
  // Checked once after all four refusals: none of them may leave a file under home.
  EXPECT_TRUE(Files().empty());
}

TEST_F(SwordImportTest, ThmlCommentaryBecomesCommentaryWithVerseLinks) {
  TSwordImportItem item = Import("TestComm");
  ASSERT_TRUE(item.ok) << item.message;
  TQMCommentaryModule comm(home.File("Commentaries/TestComm.qmc"));
  EXPECT_TRUE(comm.IsReadOnly() || comm.GetAbbreviation() == "TestComm");
  // Comment index 0 is Genesis 1:1. Commentary slots are one less than IndexOf, as the John 3:16
  // lookup below shows.
  std::string first = comm.GetComment(0);
  EXPECT_NE(first.find("<b>Creation.</b>"), std::string::npos) << first;
  EXPECT_NE(first.find('\x05'), std::string::npos) << "John 1:1 as a verse-link list: " << first;
  // IndexOf(43, 3, 16) - 1 is the 0-based slot for John 3:16.
  EXPECT_NE(comm.GetComment(IndexOf(43, 3, 16) - 1).find("The love of God."), std::string::npos);
}

TEST_F(SwordImportTest, DictionaryKeepsKeysGreekAndReferences) {
  TSwordImportItem item = Import("TestDict");
  ASSERT_TRUE(item.ok) << item.message;
  // The dictionary is written as a .qmk file under Books/ and read with the dictionary reader.
  TQMDictionaryModule dict(home.File("Books/TestDict.qmk"));
  ASSERT_EQ(dict.EntryCount(), 2);
  // Titles are looked up in upper case, although the source keys are "Zion" and "Abraham".
  int zion = dict.IndexOfTitle("ZION");
  int abraham = dict.IndexOfTitle("ABRAHAM");
  ASSERT_GE(zion, 0);
  ASSERT_GE(abraham, 0);
  // The Ps 2:6 reference inside the Zion entry must come out as a verse link.
  EXPECT_NE(dict.GetEntryText(zion).find('\x05'), std::string::npos);
  std::string a = dict.GetEntryText(abraham);
  EXPECT_NE(a.find('\x02'), std::string::npos) << "Greek font run: " << a;
}

TEST_F(SwordImportTest, GeneralBookKeepsDocumentOrderAndPathTitles) {
  TSwordImportItem item = Import("TestBook");
  ASSERT_TRUE(item.ok) << item.message;
  TQMDictionaryModule book(home.File("Books/TestBook.qmk"));
  // Nested keys join their path parts with " / ", and the order follows book.imp. The body-less
  // "/Chapter 1" is not among the titles.
  const std::vector<std::string> expected = {"Preface", "Chapter 2", "Chapter 2 / Section 1",
                                             "Chapter 2 / Section 2", "Chapter 1 / Section 1"};
  EXPECT_EQ(book.Titles(), expected);
  // Index 3 is the fourth title, "Chapter 2 / Section 2".
  EXPECT_NE(book.GetEntryText(3).find("Second chapter, second section."), std::string::npos);
}

TEST_F(SwordImportTest, PersonalCommentaryBecomesEditableUserCommentary) {
  TSwordImportItem item = Import("MyNotes");
  ASSERT_TRUE(item.ok) << item.message;
  // item.file reports the path actually written, here under User/ rather than Commentaries/.
  EXPECT_EQ(item.file, home.File("User/MyNotes.qmc"));
  TQMCommentaryModule notes(item.file);
  // Unlike the ThML commentary, this one must be writable.
  EXPECT_FALSE(notes.IsReadOnly());
  EXPECT_NE(notes.GetComment(0).find("Psalm 104"), std::string::npos);
  std::string ps = notes.GetComment(IndexOf(19, 23, 1) - 1);
  // The bare & from the SWORD entry becomes &amp;, while the <b> tag is kept as markup.
  EXPECT_NE(ps.find("My shepherd &amp; my <b>guide</b>."), std::string::npos) << ps;
  EXPECT_NE(notes.GetComment(IndexOf(43, 3, 16) - 1).find("1998"), std::string::npos);
}

TEST_F(SwordImportTest, ExistingFileKeptUnlessReplace) {
  ASSERT_TRUE(Import("TestDict").ok);
  // Puts foreign content in place of the imported file, to check that a second import leaves it
  // alone.
  WriteFile(home.File("Books/TestDict.qmk"), "mine");
  TSwordImportItem again = Import("TestDict");
  EXPECT_FALSE(again.ok);
  EXPECT_NE(again.message.find("exists"), std::string::npos) << again.message;
  std::ifstream in(home.File("Books/TestDict.qmk"));
  // Reads the whole file through stream iterators; the extra parentheses keep this from parsing as
  // a function declaration.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "mine");
  TSwordImportOptions replace;
  replace.replace = true;
  // With replace set, the same import overwrites the file, and the entry count shows a real module
  // again.
  EXPECT_TRUE(Import("TestDict", replace).ok);
  EXPECT_EQ(TQMDictionaryModule(home.File("Books/TestDict.qmk")).EntryCount(), 2);
}

TEST_F(SwordImportTest, CancelLeavesNoFileAndReportsProgress) {
  TSwordImportOptions options;
  std::vector<TSwordImportProgress> seen;
  // Records every progress report. The cancelled callback reads this same vector, so the two
  // callbacks share state.
  options.progress = [&](const TSwordImportProgress& p) { seen.push_back(p); };
  // Cancels as soon as two progress reports have arrived.
  options.cancelled = [&] { return seen.size() >= 2; };
  TSwordImportResult r = ImportSwordModules(sword_dir(), {"TestComm", "TestDict"}, home.path(), options);
  EXPECT_TRUE(r.cancelled);
  ASSERT_EQ(r.modules.size(), 2u);
  EXPECT_FALSE(r.modules[0].ok);
  EXPECT_FALSE(r.modules[1].ok);
  // After the cancel, neither module counts as converted, and Failed() counts both.
  EXPECT_EQ(r.Failed(), 2);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().module, "TestComm");
  // count is the number of modules asked for, here 2.
  EXPECT_EQ(seen.front().count, 2);
  // One failure is reported per leftover file, so each one is named.
  for (const auto& f : Files()) ADD_FAILURE() << "left behind: " << f;

  // Without cancelling: progress runs to 100 for each module in turn.
  seen.clear();
  // Assigning nullptr empties the std::function, so the second run is never asked to cancel.
  options.cancelled = nullptr;
  r = ImportSwordModules(sword_dir(), {"TestComm", "TestDict"}, home.path(), options);
  EXPECT_EQ(r.Failed(), 0);
  ASSERT_FALSE(seen.empty());
  // index is 0-based, so the last report belongs to TestDict, the second module, at 100 percent.
  EXPECT_EQ(seen.back().index, 1);
  EXPECT_EQ(seen.back().percent, 100);
}

// A cancel that comes once a module's file is in place does not disown it:
// the module is reported added, as the file and the record of added modules
// say.
TEST_F(SwordImportTest, CancelAfterTheFileIsInPlaceKeepsTheModuleAdded) {
  TSwordImportOptions options;
  const std::string target = home.File("Books/TestDict.qmk");
  // The cancel request comes only once the output file exists, that is, after conversion has
  // written it.
  options.cancelled = [&] { return std::filesystem::exists(target); };
  const TSwordImportResult r = ImportSwordModules(sword_dir(), {"TestDict"}, home.path(), options);
  ASSERT_EQ(r.modules.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_TRUE(r.modules[0].ok) << r.modules[0].message;
  // A cancel that arrives too late to stop anything is not reported as a cancel.
  EXPECT_FALSE(r.cancelled);
}

// Runs the converter program; its standard output and exit status.
std::pair<std::string, int> RunConverter(const std::string& args) {
  std::string out;
  // QM_CONVERT_PROGRAM must be defined by the build. The 2>&1 merges error output into the
  // captured text.
  FILE* p = ::popen((std::string(QM_CONVERT_PROGRAM) + " " + args + " 2>&1").c_str(), "r");
  // A failed popen gives status -1, which none of the tests expects.
  if (p == nullptr) return {"", -1};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = ::pclose(p);
  // pclose returns a wait status; an exit by signal also maps to -1.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(SwordImportTest, CommandLineListAndAdd) {
  auto [list, list_status] = RunConverter("list --from " + sword_dir());
  EXPECT_EQ(list_status, 0);
  // The columns are padded to fixed widths, so the expected text includes the exact spacing.
  EXPECT_NE(list.find("TestSyn          Bible                en    ready  Test Bible TestSyn"), std::string::npos)
      << list;
  EXPECT_NE(list.find("cannot be converted: locked"), std::string::npos) << list;

  auto [machine, machine_status] = RunConverter("list --machine --from " + sword_dir());
  // The machine form is tab-separated, with the target path relative to home, followed by a
  // further tab.
  EXPECT_NE(machine.find("TestDict\tDictionary\ten\tready\tTest Dictionary\tBooks/TestDict.qmk\t"),
            std::string::npos)
      << machine;

  auto [add, add_status] =
      RunConverter("add --from " + sword_dir() + " --home " + home.path() + " TestDict TestRus");
  // Status 1 when some modules fail: TestDict converts and TestRus is refused.
  EXPECT_EQ(add_status, 1) << add;
  EXPECT_NE(add.find("[1/2] TestDict: converting"), std::string::npos) << add;
  EXPECT_NE(add.find("TestDict: wrote " + home.File("Books/TestDict.qmk")), std::string::npos) << add;
  EXPECT_NE(add.find("TestRus is written in a script"), std::string::npos) << add;
  EXPECT_NE(add.find("1 of 2 modules converted"), std::string::npos) << add;
  // Only the converted module is recorded in home's list of added modules.
  EXPECT_EQ(ReadAddedModules(home.path()), std::vector<std::string>{"Books/TestDict.qmk"});

  // Never overwritten without --replace.
  auto [again, again_status] = RunConverter("add --from " + sword_dir() + " --home " + home.path() + " TestDict");
  EXPECT_EQ(again_status, 1);
  EXPECT_NE(again.find("exists already"), std::string::npos) << again;
  // --replace lets the same add succeed with status 0.
  EXPECT_EQ(RunConverter("add --replace --from " + sword_dir() + " --home " + home.path() + " TestDict").second, 0);
  // Status 2 when no module is named, distinct from the status 1 for a failed conversion.
  EXPECT_EQ(RunConverter("add --from " + sword_dir()).second, 2);  // no module named
}

// The installed KJV added as any other module reads as the library's own
// job makes it.
TEST(SwordImportInstalledTest, KjvAddedGivesTheLibraryJobsVerseTexts) {
  std::unique_ptr<SwordLibrary> sword;
  try {
    sword = std::make_unique<SwordLibrary>();
  } catch (const std::exception& e) {
    // A throwing SwordLibrary constructor means there is no usable SWORD installation, so the test
    // is skipped rather than failed.
    GTEST_SKIP() << e.what();
  }
  if (!sword->Has("engKJV2006eb")) GTEST_SKIP() << "sword-text-kjv not installed";
  testing::TempDir home;
  // The general importer reads from the system SWORD folder; its output is compared below with the
  // library's dedicated KJV job.
  TSwordImportResult r = ImportSwordModules(sword->system_dir(), {"engKJV2006eb"}, home.path(), {});
  ASSERT_EQ(r.Failed(), 0) << r.modules.at(0).message;
  AnsiEncoder encoder;
  ConvertedBible job = ConvertKjvText(*sword, &encoder);
  TQMBibleModule added(r.modules[0].file);
  // The loop below covers every index from 1 to this count, and job.verses is read at the same
  // indexes.
  ASSERT_EQ(added.VerseCount(), 31102);
  int differ = 0;
  for (int v = 1; v <= 31102; ++v) {
    std::string expected = job.verses[v].value_or("");
    std::string got = added.GetVerseText(v, true, true);
    std::string want;
    {
      // The library's text through the same writer and reader.
      static testing::TempDir tmp;
      // Both objects are static, so the reference module is written and opened only on the first
      // pass of the loop, and tmp outlives the loop.
      static std::unique_ptr<TQMBibleModule> lib;
      if (!lib) {
        // Runs only when lib is still empty, which is on the first pass.
        WriteBibleModule(job, sword->Kjv(), "King James Version", "KJV", true, true, true, tmp.File("KJV.qmb"));
        lib = std::make_unique<TQMBibleModule>(tmp.File("KJV.qmb"));
      }
      want = lib->GetVerseText(v, true, true);
    }
    // Every differing verse is counted, but only the first three are printed, to keep the failure
    // output short.
    if (got != want && ++differ <= 3) ADD_FAILURE() << "verse " << v << ": " << got << " | " << want;
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace qm::convert
