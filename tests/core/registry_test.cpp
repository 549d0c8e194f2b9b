// Start-up's loading part: the program folder, discovery and order of the
// modules, their roles, the stop messages, skipped modules, and what is
// restored from and captured into the settings.
#include "core/shell/module_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/shell/message_sink.h"
#include "core/shell/program_folder.h"
#include "core/shell/settings.h"
#include "core/util/ansi.h"
#include "shell_fixture.h"

namespace qm {
namespace {

using testing::BibleInfo;
using testing::BuildProgramFolder;
using testing::BuildStandardBible;
using testing::ProgramFolderOptions;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Collects each module's abbreviation in container order. Bibles answer GetBibleAbbrev while books
// and commentaries answer GetAbbreviation, so one helper can compare any of the registry's module
// lists against an expected vector.
template <class T>
std::vector<std::string> Abbrevs(const T& modules) {
  std::vector<std::string> out;
  for (const auto& m : modules) {
    // The requires-expression is checked per instantiation, and the branch not taken is never
    // compiled. A module type without GetBibleAbbrev therefore falls through to GetAbbreviation
    // instead of failing to build.
    if constexpr (requires { m->GetBibleAbbrev(); }) {
      out.push_back(m->GetBibleAbbrev());
    } else {
      out.push_back(m->GetAbbreviation());
    }
  }
  return out;
}

// Keeps only the file name of each recorded problem, in the order Problems() returns them, so the
// expectations don't depend on where the temporary folder was made.
std::vector<std::string> ProblemFiles(const TModuleRegistry& r) {
  std::vector<std::string> out;
  for (const auto& p : r.Problems()) out.push_back(std::filesystem::path(p.file).filename().string());
  return out;
}

// One standard folder for the whole suite; tests only read it.
class RegistryTest : public ::testing::Test {
 protected:
  // The standard folder is built once for the whole suite. Every test reads the same files, so a
  // test that wrote into dir_ would change what later tests load.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    BuildProgramFolder(dir_->path());
  }
  // Frees the folder object made in SetUpTestSuite and resets the pointer, so nothing is left
  // pointing at it after the suite.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Each test gets its own freshly loaded registry_ and messages_. Modules added at run time in
  // one test never reach another. The ASSERT ends the test at once if the load reports a stop.
  void SetUp() override { ASSERT_TRUE(registry_.Load(dir_->path(), messages_)); }

  // Static because it is shared by every test in the suite, unlike the per-test registry_ and
  // messages_ below.
  static TempDir* dir_;
  TModuleRegistry registry_;
  TMessageList messages_;
};
TempDir* RegistryTest::dir_ = nullptr;

TEST_F(RegistryTest, LoadsEveryModuleInOrderWithItsRole) {
  // A full load of the standard folder gives no stop messages. ProgramFolder keeps the given path
  // with a trailing "/" added.
  EXPECT_TRUE(messages_.messages.empty());
  EXPECT_EQ(registry_.ProgramFolder, dir_->path() + "/");

  // KJV comes first and KJVSL second, ahead of the other Bibles; the byte-order rule for the rest
  // is checked in BiblesSortByBytesWithKjvAndKjvslFirst.
  EXPECT_EQ(Abbrevs(registry_.Bibles), (std::vector<std::string>{"KJV", "KJVSL", "ASV"}));
  EXPECT_EQ(Abbrevs(registry_.Books), (std::vector<std::string>{"BDB", "Easton", "KJBC", "Mine", "Thayer"}));
  EXPECT_EQ(Abbrevs(registry_.Commentaries), (std::vector<std::string>{"MHC", "Notes", "SME"}));
  // Of the three commentaries only Notes is editable, so EditableCommentaries is a sub-list of
  // Commentaries.
  ASSERT_EQ(registry_.EditableCommentaries.size(), 1u);
  EXPECT_EQ(registry_.EditableCommentaries[0]->GetAbbreviation(), "Notes");

  // The Strong's Bible is the same file opened a second time.
  const TQMBibleModule& kjv = *registry_.Bibles[0];
  const TQMBibleModule& kjvsl = *registry_.Bibles[1];
  // Both roles point at entries owned by Bibles. They identify modules by address, which is why
  // the checks compare pointers, not names.
  EXPECT_EQ(registry_.ReferenceBible, &kjv);
  EXPECT_EQ(registry_.StrongsBible, &kjvsl);
  EXPECT_EQ(kjvsl.GetBibleTitle(), "King James Version with Strong's Links");
  // The two entries share one file name but differ in ShowStrongs, so the same file is presented
  // twice with different display settings.
  EXPECT_EQ(kjvsl.FileName(), kjv.FileName());
  EXPECT_TRUE(kjvsl.ShowStrongs());
  EXPECT_FALSE(kjv.ShowStrongs());
  EXPECT_EQ(registry_.FindBible("KJVSL"), &kjvsl);

  // Each role is asserted non-null before it is dereferenced, so a missing role ends the test
  // instead of crashing it.
  ASSERT_NE(registry_.HebrewLexicon, nullptr);
  EXPECT_EQ(registry_.HebrewLexicon->GetAbbreviation(), "BDB");
  ASSERT_NE(registry_.GreekLexicon, nullptr);
  EXPECT_EQ(registry_.GreekLexicon->GetAbbreviation(), "Thayer");
  ASSERT_NE(registry_.PopupBook, nullptr);
  EXPECT_EQ(registry_.PopupBook->GetAbbreviation(), "KJBC");
  ASSERT_NE(registry_.StrongsData, nullptr);
  // A spot check that the Strong's data file was read: one Hebrew entry must give back its
  // transliteration as written.
  EXPECT_EQ(registry_.StrongsData->GetHebrewTranslit(430), "'elohiym");

  // Both in-range marks and both ends are checked. Index 0 and 31103 must report false rather than
  // fail.
  EXPECT_TRUE(registry_.ParagraphStartsAt(1));
  EXPECT_TRUE(registry_.ParagraphStartsAt(testing::kJohn3v16));
  EXPECT_FALSE(registry_.ParagraphStartsAt(2));
  EXPECT_FALSE(registry_.ParagraphStartsAt(0));
  EXPECT_FALSE(registry_.ParagraphStartsAt(31103));

  EXPECT_EQ(registry_.DevotionList.size(), 4u);
  EXPECT_EQ(registry_.DevotionList[0], "01/01/AM/0001 morning");
  EXPECT_TRUE(registry_.DevotionalMenuEnabled());
  EXPECT_EQ(registry_.DevotionalCommentaryIndex(), 2);
}

TEST_F(RegistryTest, NameRegistriesAndSkippedFiles) {
  struct Case {
    const TSortedStringList* list;
    std::vector<std::string> items;
  };
  // BibleAbbrevs lists ASV and KJV only; the KJVSL entry adds no abbreviation. LoadedFileNames
  // shows the lists ignore case when ordering: "ASV.QMB" sorts before "easton.qmk".
  const Case cases[] = {
      {&registry_.BibleAbbrevs, {"ASV", "KJV"}},
      {&registry_.BookAbbrevs, {"BDB", "Easton", "KJBC", "Mine", "Thayer"}},
      {&registry_.CommentaryAbbrevs, {"MHC", "Notes", "SME"}},
      {&registry_.CommentaryTitles, {"Matthew Henry's Commentary", "Morning and Evening", "My Notes"}},
      {&registry_.LoadedFileNames, {"ASV.QMB", "easton.qmk", "kjbc.qmk", "kjv.qmb", "mhc.qmc", "mine.qmk",
                                    "notes.qmc", "sme.qmc", "strgrk.qmk", "strheb.qmk"}},
  };
  // items() gives each list's strings in its stored order, so this compares both content and
  // order.
  for (const Case& c : cases) EXPECT_EQ(c.list->items(), c.items);
  // Titles, short names and file stems of loaded modules are all found in AllModuleNames.
  for (const char* name : {"King James Version", "kjv", "Easton's Bible Dictionary", "sme", "My Book"}) {
    EXPECT_TRUE(registry_.AllModuleNames.Contains(name)) << name;
  }
  // The Strong's-links entry adds no names; the second easton.qmk (in User)
  // is not opened at all.
  EXPECT_FALSE(registry_.AllModuleNames.Contains("KJVSL"));
  EXPECT_FALSE(registry_.AllModuleNames.Contains("Dup"));

  // Files that failed to open are skipped, and why is kept.
  EXPECT_EQ(ProblemFiles(registry_), (std::vector<std::string>{"broken.qmb", "bad.qmk"}));
  // Problems keeps load order, so index 1 is bad.qmk. Its reason carries the loader's own text.
  EXPECT_NE(registry_.Problems()[1].reason.find("File header invalid: "), std::string::npos);
}

TEST_F(RegistryTest, ModulesMadeWhileRunningJoinInTheirPlace) {
  TempDir dir;
  // Runtime-made modules are written into this temporary User folder, not the suite's shared
  // folder, so the shared files stay untouched.
  const std::string user = dir.File("User");  // user modules are writable only there
  ASSERT_TRUE(CreateUserCommentary("Aaron Notes", "AN", user));
  ASSERT_TRUE(CreateUserBook("Zeal Book", "Zeal", user));
  // Saved so the check after AddBook can show that adding a book leaves the popup role as it was.
  const TQMDictionaryModule* popup = registry_.PopupBook;
  std::string error;
  // AddCommentary opens the file and inserts it at its sorted place: "AN" lands before "MHC"
  // rather than at the end.
  TQMCommentaryModule* added = registry_.AddCommentary(user + "/AN.qmc", &error);
  ASSERT_NE(added, nullptr) << error;
  EXPECT_EQ(Abbrevs(registry_.Commentaries), (std::vector<std::string>{"AN", "MHC", "Notes", "SME"}));
  // The new commentary is editable and also goes first in EditableCommentaries: AN is ahead of
  // Notes.
  ASSERT_EQ(registry_.EditableCommentaries.size(), 2u);
  EXPECT_EQ(registry_.EditableCommentaries[0], added);
  EXPECT_TRUE(registry_.AllModuleNames.Contains("Aaron Notes"));
  EXPECT_TRUE(registry_.CommentaryAbbrevs.Contains("AN"));
  // Inserting AN before SME shifts SME from 2 to 3. Any commentary index cached before
  // AddCommentary would now point at Notes.
  EXPECT_EQ(registry_.DevotionalCommentaryIndex(), 3) << "the devotional follows SME to its new place";

  // "Zeal" sorts after "Thayer", so this book is appended at the end of Books.
  TQMDictionaryModule* book = registry_.AddBook(user + "/Zeal.qmk", &error);
  ASSERT_NE(book, nullptr) << error;
  EXPECT_EQ(Abbrevs(registry_.Books), (std::vector<std::string>{"BDB", "Easton", "KJBC", "Mine", "Thayer", "Zeal"}));
  EXPECT_EQ(registry_.PopupBook, popup);
  EXPECT_TRUE(registry_.BookTitles.Contains("Zeal Book"));

  // Refused, with the reason, and nothing changes: the same file again, a
  // damaged file.
  EXPECT_EQ(registry_.AddCommentary(user + "/AN.qmc", &error), nullptr);
  EXPECT_NE(error.find("AN.qmc"), std::string::npos) << error;
  WriteFileBytes(user + "/Bad.qmc", "not a commentary");
  // Cleared so the check below sees only the message from this call, not the one left by the
  // duplicate add.
  error.clear();
  EXPECT_EQ(registry_.AddCommentary(user + "/Bad.qmc", &error), nullptr);
  EXPECT_FALSE(error.empty());
  // Both refusals leave the list at four.
  EXPECT_EQ(registry_.Commentaries.size(), 4u);
  // Unlike failures during Load, a failed runtime add is not recorded in LoadedFileNames or
  // Problems; the caller gets the reason only through error.
  EXPECT_FALSE(registry_.LoadedFileNames.Contains("Bad.qmc"));
  const std::vector<std::string> problems = ProblemFiles(registry_);
  EXPECT_EQ(std::find(problems.begin(), problems.end(), "Bad.qmc"), problems.end());
}

// A load of some kinds opens the Bibles as a full load does and nothing of
// the kinds left out: no module, name or problem, no devotional index.
TEST_F(RegistryTest, LoadingSomeKindsLeavesTheOthersUnopened) {
  // The folders overload of Load is given the same path for both entries, so only the kinds mask
  // differs from the fixture's full load.
  const TProgramFolders folders{dir_->path() + "/", dir_->path() + "/"};
  // kinds 0 loads only Bibles: one Bible problem, no devotions. kBooks adds the books and
  // bad.qmk's problem. kCommentaries adds the commentaries and the devotion list (4 entries). No
  // row has kBooks and kCommentaries together.
  const struct {
    unsigned kinds;
    std::vector<std::string> books, commentaries, problems;
    size_t devotions;
  } cases[] = {
      {0, {}, {}, {"broken.qmb"}, 0},
      {TModuleRegistry::kBooks, {"BDB", "Easton", "KJBC", "Mine", "Thayer"}, {}, {"broken.qmb", "bad.qmk"}, 0},
      {TModuleRegistry::kCommentaries, {}, {"MHC", "Notes", "SME"}, {"broken.qmb"}, 4},
  };
  for (const auto& c : cases) {
    TModuleRegistry r;
    TMessageList messages;
    // A fresh registry for each row, so nothing opened in one row can show up in the next.
    ASSERT_TRUE(r.Load(folders, messages, c.kinds));
    EXPECT_EQ(r.LoadedKinds(), c.kinds);
    // The Bibles and their abbreviations are opened in full whatever the mask says.
    EXPECT_EQ(Abbrevs(r.Bibles), Abbrevs(registry_.Bibles));
    EXPECT_EQ(r.BibleAbbrevs.items(), registry_.BibleAbbrevs.items());
    EXPECT_EQ(Abbrevs(r.Books), c.books) << c.kinds;
    EXPECT_EQ(Abbrevs(r.Commentaries), c.commentaries) << c.kinds;
    EXPECT_EQ(r.BookAbbrevs.size(), c.books.size());
    EXPECT_EQ(r.CommentaryTitles.size(), c.commentaries.size());
    EXPECT_EQ(ProblemFiles(r), c.problems) << c.kinds;
    EXPECT_EQ(r.DevotionList.size(), c.devotions);
    // The Hebrew lexicon role is filled exactly when books were loaded.
    EXPECT_EQ(r.HebrewLexicon != nullptr, !c.books.empty());
  }
  // The fixture's plain Load reports every kind as loaded.
  EXPECT_EQ(registry_.LoadedKinds(), TModuleRegistry::kAllKinds);
}

// Filling a name list in one pass gives the list that adding the strings one
// by one gives: the same order (equal strings ignoring case in the order
// they came, after those listed), the same strings dropped as duplicates.
TEST(SortedStringList, AddingManyAtOnceEqualsAddingOneByOne) {
  // Each prefix is added with Add to both lists first, so only the way the second batch arrives
  // differs between them.
  const std::vector<std::string> listed[] = {{}, {"Bible", "king james", "Notes"}, {"zeta"}, {"Alpha", "ALPHA"}};
  const std::vector<std::string> added[] = {
      {},
      {"Notes", "alpha", "KING JAMES", "King James Version 12", "King James Version 2", "notes", "\xC9glise",
       "eglise", "Zeta", "0 first"},
      {"zeta", "Zeta", "ZETA", "omega"},
      {"alpha", "Omega 2", "Omega 10", "Alpha"},
  };
  // Each combination of prefix and batch is run with duplicates allowed and refused.
  // Case-insensitive duplicates such as "zeta", "Zeta" and "ZETA" exercise both settings.
  for (bool duplicates : {false, true}) {
    for (const auto& before : listed) {
      for (const auto& more : added) {
        // The constructor argument is the duplicates setting, and both lists are built with the
        // same value.
        TSortedStringList one_by_one(duplicates), at_once(duplicates);
        for (const std::string& s : before) {
          one_by_one.Add(s);
          at_once.Add(s);
        }
        for (const std::string& s : more) one_by_one.Add(s);
        // AddAll takes the whole batch in one pass; its result must equal adding the strings one
        // at a time, including which strings are dropped.
        at_once.AddAll(more);
        EXPECT_EQ(at_once.items(), one_by_one.items()) << "duplicates " << duplicates << ", " << before.size()
                                                       << " listed, " << more.size() << " added";
        // The result must be non-decreasing under AnsiCompareText, the same comparison the
        // registry's name lists are ordered by.
        EXPECT_TRUE(std::is_sorted(at_once.begin(), at_once.end(),
                                   [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; }));
      }
    }
  }
}

// Records the notices it is told of; may unsubscribe itself or announce a
// verse while told of a module change.
class RecordingObserver : public TChangeObserver {
 public:
  explicit RecordingObserver(TChangeNotices& notices) : notices_(notices) {}
  // Records the change before acting on the flags, so an observer that unsubscribes itself still
  // keeps the notice it was told of.
  void ModuleChanged(const TModuleChange& change) override {
    changes.push_back(change);
    // Unsubscribing from inside a notification. TChangeNotices must cope with its observer list
    // changing while it is walking it.
    if (unsubscribe_when_told) notices_.Unsubscribe(this);
    // Starts a verse notice while the module notice is still being delivered, testing nested
    // announcements.
    if (announce_verse_when_told > 0) notices_.AnnounceCurrentVerseChanged(announce_verse_when_told);
  }
  void CurrentVerseChanged(int verse) override { verses.push_back(verse); }

  std::vector<TModuleChange> changes;
  std::vector<int> verses;
  // Both behaviours are off by default, so the registry test below just records.
  bool unsubscribe_when_told = false;
  int announce_verse_when_told = 0;

 private:
  // Held by reference, so the observer must not outlive the TChangeNotices it was built with.
  TChangeNotices& notices_;
};

TEST_F(RegistryTest, AddedModulesAreAnnouncedWithTheirLinksAsExcluded) {
  TempDir dir;
  const std::string user = dir.File("User");
  ASSERT_TRUE(CreateUserCommentary("Aaron Notes", "AN", user));
  ASSERT_TRUE(CreateUserBook("Zeal Book", "Zeal", user));
  TSettings settings;
  // The exclusion names a book that doesn't exist yet, and in lower case.
  settings.ExcludeFromLinking.Add("zeal");
  ApplyLinkExclusions(settings, registry_);
  RecordingObserver observer(registry_.Notices);
  // Subscribed twice, yet two adds must give exactly two notices. A repeated Subscribe does not
  // tell the observer twice.
  registry_.Notices.Subscribe(&observer);
  registry_.Notices.Subscribe(&observer);  // once is enough

  std::string error;
  TQMCommentaryModule* commentary = registry_.AddCommentary(user + "/AN.qmc", &error);
  // The book opened after ApplyLinkExclusions still comes up with links off. The registry applies
  // the stored exclusion at add time, matching "zeal" to "Zeal" despite the case.
  TQMDictionaryModule* book = registry_.AddBook(user + "/Zeal.qmk", &error);
  ASSERT_NE(commentary, nullptr) << error;
  ASSERT_NE(book, nullptr) << error;
  EXPECT_TRUE(commentary->ShowLinks());
  EXPECT_FALSE(book->ShowLinks()) << "excluded from linking before it existed";
  // One notice per successful add, in call order. The commentary notice carries the commentary and
  // a null book.
  ASSERT_EQ(observer.changes.size(), 2u);
  EXPECT_EQ(observer.changes[0].what, TModuleChange::TWhat::kModuleAdded);
  EXPECT_EQ(observer.changes[0].commentary, commentary);
  EXPECT_EQ(observer.changes[0].book, nullptr);
  EXPECT_EQ(observer.changes[1].book, book);
  // A refused file is not news.
  EXPECT_EQ(registry_.AddCommentary(user + "/AN.qmc", &error), nullptr);
  EXPECT_EQ(observer.changes.size(), 2u);
  // The observer is a local that dies before the fixture's registry_, so it leaves the list to
  // avoid a dangling pointer in Notices.
  registry_.Notices.Unsubscribe(&observer);
}

TEST(ChangeNoticesTest, ObserversMayAnnounceAndUnsubscribeWhileTold) {
  TChangeNotices notices;
  RecordingObserver first(notices), second(notices), third(notices);
  for (RecordingObserver* o : {&first, &second, &third}) notices.Subscribe(o);
  // The first observer announces a verse while it is itself being told, so a notice arrives in the
  // middle of another.
  first.announce_verse_when_told = 26137;  // a notice inside a notice
  second.unsubscribe_when_told = true;
  // The order of events: first is told and announces 26137 to all three; second is told and
  // unsubscribes; third is told. Second still hears the verse because it left only after the
  // nested notice.
  notices.AnnounceModuleChanged(TModuleChange{});
  // Everyone is told once, in order, and the nested notice reaches all.
  for (RecordingObserver* o : {&first, &second, &third}) {
    EXPECT_EQ(o->changes.size(), 1u);
    EXPECT_EQ(o->verses, std::vector<int>{26137});
  }
  first.announce_verse_when_told = 0;
  // With first quiet and second gone, only first and third hear this one.
  notices.AnnounceModuleChanged(TModuleChange{});
  EXPECT_EQ(first.changes.size(), 2u);
  EXPECT_EQ(second.changes.size(), 1u) << "unsubscribed";
  EXPECT_EQ(third.changes.size(), 2u);
}

TEST_F(RegistryTest, FindsModulesByAbbreviation) {
  // FindBook matches case exactly, so "easton" misses while FindBookAnyCase finds Books[1].
  EXPECT_EQ(registry_.FindBook("easton"), nullptr);
  EXPECT_EQ(registry_.FindBookAnyCase("easton"), registry_.Books[1].get());
  EXPECT_EQ(registry_.FindCommentaryAnyCase("sme"), registry_.Commentaries[2].get());
  // The any-case lookup also reaches the KJVSL entry, although that entry has no name in
  // BibleAbbrevs.
  EXPECT_EQ(registry_.FindBibleAnyCase("kjvsl"), registry_.Bibles[1].get());
  EXPECT_EQ(registry_.FindBibleAnyCase("NIV"), nullptr);
  EXPECT_EQ(registry_.BookAbbrevList(), (std::vector<std::string>{"BDB", "Easton", "KJBC", "Mine", "Thayer"}));
  EXPECT_EQ(registry_.CommentaryAbbrevList(), (std::vector<std::string>{"MHC", "Notes", "SME"}));
}

TEST_F(RegistryTest, LinkExclusionsAreAppliedAndCaptured) {
  TSettings settings;
  // "Gone" names no loaded module; "mhc" differs only in case from MHC.
  for (const char* a : {"mhc", "Easton", "Gone"}) settings.ExcludeFromLinking.Add(a);
  // The exclusions reach MHC and Easton despite the difference in case. Modules not listed keep
  // their links on.
  ApplyLinkExclusions(settings, registry_);
  EXPECT_FALSE(registry_.FindCommentary("MHC")->ShowLinks());
  EXPECT_FALSE(registry_.FindBook("Easton")->ShowLinks());
  EXPECT_TRUE(registry_.FindCommentary("SME")->ShowLinks());
  EXPECT_TRUE(registry_.FindBook("BDB")->ShowLinks());

  // The user's changes during the run: MHC is shown again and BDB is hidden.
  registry_.FindCommentary("MHC")->SetShowLinks(true);
  registry_.FindBook("BDB")->SetShowLinks(false);
  // Capture rebuilds the list from the modules' current settings. MHC drops out, BDB joins, Easton
  // stays, and "Gone" is kept because no open module answers for it. The result is sorted.
  CaptureLinkExclusions(settings, registry_);
  // "Gone" belongs to a module not open in this run and stays.
  EXPECT_EQ(settings.ExcludeFromLinking.items(), (std::vector<std::string>{"BDB", "Easton", "Gone"}));
}

TEST_F(RegistryTest, RestoresTheLastRunFromActiveResources) {
  // A fixed clock makes the date-based start-up choice in the last row repeatable.
  const TFixedClock clock({2024, 12, 31});
  struct Case {
    const char* what;
    std::vector<std::string> active;
    int startup_verse;
    TRestoredState expected;  // bible, starting verse, book, entry, commentary, position
  };
  // The default stored verse. Most rows expect to fall back to it, with commentary position last -
  // 1.
  const int last = TSettings{}.LastBibleVerse;
  // The verse the "today's proverb" row must start on, looked up in the third Bible.
  const int proverb31 = registry_.Bibles[2]->GetVerseIndex(20, 31, 1);
  // ActiveResources items are: Bible, commentary, commentary position, book, book entry. Fewer
  // than five items restores nothing. Abbreviations must match case exactly: in the other-case row
  // all three modules fall back to 0 while the numbers 7 and 100 are kept. Non-numeric or
  // out-of-range numbers fall back on their own.
  const Case cases[] = {
      {"nothing stored", {}, 0, {0, last, 0, 0, 0, last - 1}},
      {"all five", {"ASV", "SME", "100", "Thayer", "3055"}, 0, {2, last, 4, 3055, 2, 100}},
      {"four items restore nothing", {"ASV", "SME", "100", "Thayer"}, 0, {0, last, 0, 0, 0, last - 1}},
      {"modules no longer installed", {"NIV", "XYZ", "100", "Gone", "1"}, 0, {0, last, 0, 0, 0, last - 1}},
      {"abbreviation in another case", {"asv", "sme", "100", "thayer", "7"}, 0, {0, last, 0, 7, 0, 100}},
      {"non-numeric items", {"KJVSL", "MHC", "x1", "KJBC", "two"}, 0, {1, last, 2, 0, 0, last - 1}},
      {"numbers out of range", {"KJV", "MHC", "31102", "KJBC", "1"}, 0, {0, last, 2, 0, 0, last - 1}},
      {"today's proverb", {"ASV", "MHC", "", "", ""}, 1, {2, proverb31, 0, 0, 0, proverb31 - 1}},
  };
  // Each row starts from fresh settings, so only ActiveResources and StartupVerse differ from the
  // defaults.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSettings settings;
    settings.ActiveResources = c.active;
    // A non-zero StartupVerse makes the starting verse come from the clock instead of
    // LastBibleVerse. The commentary position follows it, at proverb31 - 1.
    settings.StartupVerse = c.startup_verse;
    const TRestoredState r = RestoreState(settings, registry_, clock);
    EXPECT_EQ(r.bible, c.expected.bible);
    EXPECT_EQ(r.starting_verse, c.expected.starting_verse);
    EXPECT_EQ(r.book, c.expected.book);
    EXPECT_EQ(r.book_entry, c.expected.book_entry);
    EXPECT_EQ(r.commentary, c.expected.commentary);
    EXPECT_EQ(r.commentary_position, c.expected.commentary_position);
  }
  // An impossible stored verse is not trusted: the start falls back to the default.
  TSettings damaged;
  damaged.LastBibleVerse = 40000;
  EXPECT_EQ(RestoreState(damaged, registry_, clock).starting_verse, last);
}

TEST_F(RegistryTest, CapturesActiveResourcesForTheNextRun) {
  // Items come out in the order RestoreState reads them. The integers are written as decimal text.
  EXPECT_EQ(CaptureActiveResources("KJV", registry_.FindCommentary("SME"), 41, registry_.FindBook("Easton"), 1),
            (std::vector<std::string>{"KJV", "SME", "41", "Easton", "1"}));
  // Null modules give empty items, but the list stays five long, the length RestoreState requires.
  EXPECT_EQ(CaptureActiveResources("ASV", nullptr, 0, nullptr, 0),
            (std::vector<std::string>{"ASV", "", "", "", ""}));
}

// Folders built per case for the order and the stop rules: the two required
// support files and copies of one small Bible under other names (only the
// header's title and abbreviation differ).
class RegistryFolderTest : public ::testing::Test {
 protected:
  // The template Bible is built in a throwaway folder. Only its bytes are kept, so each test can
  // write renamed copies without rebuilding it.
  static void SetUpTestSuite() {
    TempDir dir;
    template_ = new std::string(ReadFileBytes(BuildStandardBible(dir.File("t.qmb"), BibleInfo("Template", "TPL"))));
  }
  static void TearDownTestSuite() {
    delete template_;
    template_ = nullptr;
  }
  // Each test's dir_ gets both support files and an empty Bibles folder. Every test adds its own
  // Bibles.
  void SetUp() override { LayOut(dir_); }

  static void LayOut(const TempDir& d) {
    // An all-zero map marks no paragraph starts.
    WriteFileBytes(d.File("pmap.dat"), std::string(31102, '\0'));
    testing::WriteStrongsData(d.File("stgdat.qm4"));
    std::filesystem::create_directories(d.File("Bibles"));
  }
  // Copies the template and rewrites two length-prefixed fields. The title goes at byte 0 (length)
  // and from byte 1 (text); the abbreviation at byte 41 and from byte 42. For "KJV", the title
  // "KJV Bible" gives byte 0 = 9 and bytes 1–9, then byte 41 = 3 and bytes 42–44.
  static void AddBible(const TempDir& d, const std::string& file, const std::string& abbrev) {
    std::string bytes = *template_;
    const std::string title = abbrev + " Bible";
    // The length byte must be written together with the text. A stale length would make the loader
    // read part of the template's title.
    bytes[0] = static_cast<char>(title.size());
    bytes.replace(1, title.size(), title);
    // The helper relies on abbrev + " Bible" fitting in bytes 1–40, which every abbreviation used
    // here does.
    bytes[41] = static_cast<char>(abbrev.size());
    bytes.replace(42, abbrev.size(), abbrev);
    WriteFileBytes(d.File("Bibles/" + file), bytes);
  }

  static std::string* template_;
  TempDir dir_;
  TModuleRegistry registry_;
  TMessageList messages_;
};
std::string* RegistryFolderTest::template_ = nullptr;

TEST_F(RegistryFolderTest, BiblesSortByBytesWithKjvAndKjvslFirst) {
  struct Case {
    std::vector<std::string> discovered;  // in file-name order
    std::vector<std::string> expected;
  };
  // Apart from KJV and KJVSL first, the order is by raw bytes. In row two, 'B' (0x42) precedes 'a'
  // (0x61), which precedes 'b'.
  const Case cases[] = {
      {{"ZZZ", "KJVSL", "abc", "KJV", "ASV"}, {"KJV", "KJVSL", "ASV", "ZZZ", "abc"}},
      {{"b", "KJV", "B", "a"}, {"KJV", "B", "a", "b"}},
      {{"KJVSL", "KJV"}, {"KJV", "KJVSL"}},
      {{"NIV", "ASV", "KJV"}, {"KJV", "ASV", "NIV"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    LayOut(dir);
    // Files are named 0.qmb, 1.qmb, … so the order they are found in follows each row's list.
    for (size_t i = 0; i < c.discovered.size(); ++i) AddBible(dir, std::to_string(i) + ".qmb", c.discovered[i]);
    TModuleRegistry r;
    TMessageList m;
    ASSERT_TRUE(r.Load(dir.path(), m));
    EXPECT_EQ(Abbrevs(r.Bibles), c.expected);
    EXPECT_EQ(r.ReferenceBible, r.Bibles[0].get());
    // A copy merely named KJVSL takes no Strong's role: StrongsBible stays null.
    EXPECT_EQ(r.StrongsBible, nullptr);
  }
}

TEST_F(RegistryFolderTest, FirstKjvDiscoveredIsTheReferenceBible) {
  // Two files carry KJV. The first one found becomes ReferenceBible, and both are still loaded.
  AddBible(dir_, "1.qmb", "KJV");
  AddBible(dir_, "2.qmb", "KJV");
  ASSERT_TRUE(registry_.Load(dir_.path(), messages_));
  ASSERT_EQ(registry_.Bibles.size(), 2u);
  EXPECT_EQ(registry_.ReferenceBible, registry_.Bibles[0].get());
  EXPECT_EQ(std::filesystem::path(registry_.ReferenceBible->FileName()).filename(), "1.qmb");
  // No books, commentaries or devotional index: all optional.
  EXPECT_TRUE(registry_.Books.empty());
  EXPECT_TRUE(registry_.Commentaries.empty());
  EXPECT_EQ(registry_.HebrewLexicon, nullptr);
  EXPECT_FALSE(registry_.DevotionalMenuEnabled());
  EXPECT_EQ(registry_.DevotionalCommentaryIndex(), -1);
}

// Each row damages one required item in a fresh folder. Load must return false with exactly that
// one message.
TEST_F(RegistryFolderTest, MissingRequiredFilesStopStartUpWithTheirMessage) {
  struct Case {
    const char* what;
    void (*damage)(const TempDir&);
    std::string message;  // "%s" stands for the program folder with its "/"
  };
  const Case cases[] = {
      {"no pmap.dat", [](const TempDir& d) { std::filesystem::remove(d.File("pmap.dat")); },
       "pmap.dat file not found. Reinstallation may be necessary."},
      {"pmap.dat is a folder",
       [](const TempDir& d) {
         std::filesystem::remove(d.File("pmap.dat"));
         std::filesystem::create_directory(d.File("pmap.dat"));
       },
       "pmap.dat can not be read: %spmap.dat: Is a directory. Reinstallation may be necessary."},
      {"pmap.dat is a named pipe",
       [](const TempDir& d) {
         std::filesystem::remove(d.File("pmap.dat"));
         // mkfifo returns 0 on success. The ASSERT inside the void lambda stops the damage step if
         // the pipe can't be made.
         ASSERT_EQ(::mkfifo(d.File("pmap.dat").c_str(), 0600), 0);
       },
       "pmap.dat can not be read: %spmap.dat: Not a regular file (a named pipe). Reinstallation may be necessary."},
      {"stgdat.qm4 is a named pipe",
       [](const TempDir& d) {
         std::filesystem::remove(d.File("stgdat.qm4"));
         ASSERT_EQ(::mkfifo(d.File("stgdat.qm4").c_str(), 0600), 0);
       },
       "%sstgdat.qm4 can not be opened. Can not continue loading.\nCreate map failed on %sstgdat.qm4\n"
       "Not a regular file (a named pipe)"},
      {"no stgdat.qm4", [](const TempDir& d) { std::filesystem::remove(d.File("stgdat.qm4")); },
       "%sstgdat.qm4 not found. Can not continue loading."},
      {"no KJV", [](const TempDir& d) { std::filesystem::remove(d.File("Bibles/kjv.qmb")); },
       "KJV Bible Module not found.\nQuillmere requires the KJV Module to function."},
      {"damaged KJV", [](const TempDir& d) { WriteFileBytes(d.File("Bibles/kjv.qmb"), "junk"); },
       "KJV Bible Module found but damaged: %sBibles/kjv.qmb\nFile header invalid: \n"
       "Quillmere requires the KJV Module to function."},
      {"KJV is a named pipe",
       [](const TempDir& d) {
         std::filesystem::remove(d.File("Bibles/kjv.qmb"));
         ASSERT_EQ(::mkfifo(d.File("Bibles/kjv.qmb").c_str(), 0600), 0);
       },
       "KJV Bible Module found but damaged: %sBibles/kjv.qmb\nFile mapping failed on %sBibles/kjv.qmb "
       "(Not a regular file (a named pipe))\nQuillmere requires the KJV Module to function."},
      {"no Bibles folder", [](const TempDir& d) { std::filesystem::remove_all(d.File("Bibles")); },
       "KJV Bible Module not found.\nQuillmere requires the KJV Module to function."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayOut(dir);
    AddBible(dir, "kjv.qmb", "KJV");
    c.damage(dir);
    TModuleRegistry r;
    TMessageList m;
    EXPECT_FALSE(r.Load(dir.path(), m));
    std::string expected = c.message;
    // Replaces every "%s" with the folder and its "/". The loop searches again after each
    // replacement, so messages naming the path twice are fully expanded.
    for (size_t p; (p = expected.find("%s")) != std::string::npos;) expected.replace(p, 2, dir.path() + "/");
    // Exactly one message: the first failing item stops loading before anything else is reported.
    EXPECT_EQ(m.messages, std::vector<std::string>{expected});
  }

  // A program folder that is not there is named with the reason, not
  // blamed on its first file.
  TModuleRegistry r;
  TMessageList m;
  // A missing program folder is reported by folder, with the system reason, instead of as a
  // missing pmap.dat.
  EXPECT_FALSE(r.Load(dir_.File("gone"), m));
  EXPECT_EQ(m.messages, std::vector<std::string>{"The program folder " + dir_.File("gone") +
                                                 " can not be used: No such file or directory.\n"
                                                 "Quillmere needs its modules, pmap.dat and stgdat.qm4 there."});
}

// Named pipes, devices and oversized files named like module or support
// files are refused at once with their reason; start-up goes on without them.
TEST_F(RegistryFolderTest, SpecialFilesNeverBlockStartUp) {
  AddBible(dir_, "kjv.qmb", "KJV");
  // Books and Commentaries don't exist in this layout, so they are made here before pipes are
  // placed in them.
  for (const char* folder : {"Books", "Commentaries"}) std::filesystem::create_directories(dir_.File(folder));
  for (const char* fifo : {"Bibles/pipe.qmb", "Books/pipe.qmk", "Commentaries/pipe.qmc"}) {
    ASSERT_EQ(::mkfifo(dir_.File(fifo).c_str(), 0600), 0) << fifo;
  }
  // /dev/zero is a character device, so a module file linked to it must be refused, never read.
  std::filesystem::create_symlink("/dev/zero", dir_.File("Books/zero.qmk"));
  std::filesystem::create_symlink("/dev/zero", dir_.File("devotion.dys"));
  // Load still succeeds with no stop messages. Special files only add problems.
  ASSERT_TRUE(registry_.Load(dir_.path(), messages_));
  EXPECT_EQ(messages_.messages, std::vector<std::string>{});
  std::vector<std::string> problems;
  for (const TModuleProblem& p : registry_.Problems()) {
    // Cuts the folder and its "/" from each path so the expected list can use relative names.
    problems.push_back(p.file.substr(dir_.path().size() + 1) + ": " + p.reason);
  }
  // The devotion file is reported first, then Bibles, Books and Commentaries. Within Books,
  // pipe.qmk comes before zero.qmk.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "devotion.dys: Not a regular file (a character device)",
                          "Bibles/pipe.qmb: File mapping failed on " + dir_.File("Bibles/pipe.qmb") +
                              " (Not a regular file (a named pipe))",
                          "Books/pipe.qmk: File mapping failed on " + dir_.File("Books/pipe.qmk") +
                              " (Not a regular file (a named pipe))",
                          "Books/zero.qmk: File mapping failed on " + dir_.File("Books/zero.qmk") +
                              " (Not a regular file (a character device))",
                          "Commentaries/pipe.qmc: File mapping failed on " + dir_.File("Commentaries/pipe.qmc") +
                              " (Not a regular file (a named pipe))",
                      }));
  // A refused devotion file leaves the list empty, which disables the devotional menu.
  EXPECT_TRUE(registry_.DevotionList.empty());

  // The notice the desktop program shows once, and the look-up by name.
  const std::string notice = StartupProblemsNotice(registry_.Problems());
  // rfind with position 0 tests that the notice starts with the count and then the first problem.
  EXPECT_EQ(notice.rfind("5 files could not be used in full:\ndevotion.dys: Not a regular file", 0), 0u) << notice;
  // No problems give an empty notice, so there is nothing to show.
  EXPECT_EQ(StartupProblemsNotice({}), "");
  // FindProblem matches a file's stem without regard to case, and the Bibles pipe is found first.
  ASSERT_NE(registry_.FindProblem("PIPE"), nullptr);
  EXPECT_EQ(registry_.FindProblem("PIPE")->file, dir_.File("Bibles/pipe.qmb"));
  // A module that loaded has no problem to find.
  EXPECT_EQ(registry_.FindProblem("kjv"), nullptr);
  EXPECT_EQ(SkippedModuleMessage("MHCC", TModuleProblem{"/x/MHCC.qmc", "File header invalid: "}),
            "MHCC was skipped: File header invalid: ");
}

TEST_F(RegistryFolderTest, DamagedSupportFiles) {
  AddBible(dir_, "kjv.qmb", "KJV");
  // A short paragraph map loads what is there; the rest marks nothing.
  std::string pmap(100, '\0');
  pmap[4] = 1;
  WriteFileBytes(dir_.File("pmap.dat"), pmap);
  {
    TModuleRegistry r;
    TMessageList m;
    ASSERT_TRUE(r.Load(dir_.path(), m));
    EXPECT_TRUE(r.ParagraphStartsAt(5));
    EXPECT_FALSE(r.ParagraphStartsAt(31102));
    EXPECT_EQ(ProblemFiles(r), std::vector<std::string>{"pmap.dat"});
  }
  // A damaged Strong's data file stops start-up with its reason.
  WriteFileBytes(dir_.File("stgdat.qm4"), "short");
  TModuleRegistry r;
  TMessageList m;
  EXPECT_FALSE(r.Load(dir_.path(), m));
  ASSERT_EQ(m.messages.size(), 1u);
  // The message starts with the fixed stop text and then carries the reader's reason.
  EXPECT_EQ(m.messages[0].rfind(dir_.path() + "/stgdat.qm4 can not be opened. Can not continue loading.\n", 0), 0u)
      << m.messages[0];
  EXPECT_NE(m.messages[0].find("File header invalid"), std::string::npos);
}

TEST(ProgramFolderTest, OptionThenEnvironmentThenExecutableFolder) {
  struct Case {
    std::optional<std::string> option;
    const char* env;
    const char* expected;
  };
  // A non-empty option wins. An empty option or an empty variable counts as absent. The result
  // always ends in one "/": "/opt/qm/" isn't doubled.
  const Case cases[] = {
      {"/opt/qm", "/env/qm", "/opt/qm/"},
      {"/opt/qm/", nullptr, "/opt/qm/"},
      {std::nullopt, "/env/qm", "/env/qm/"},
      {std::string(), "/env/qm", "/env/qm/"},
      {std::nullopt, "", "/usr/lib/quillmere/"},
      {std::nullopt, nullptr, "/usr/lib/quillmere/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveProgramFolder(c.option, c.env, "/usr/lib/quillmere"), c.expected);
  // With no argument, the folder of the running test binary is used, which must hold
  // test_registry.
  const std::string exe = ExecutableFolder(nullptr);
  EXPECT_EQ(exe.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(exe + "test_registry")) << exe;
}

// Modules added and removed while the program runs: a Bible with Strong's
// numbers other than the KJV has one entry showing them; removing a module
// takes it out of every list and role; the reference Bible stays.
TEST(RegistryAddRemoveTest, AddsAndRemovesModulesOfEveryKind) {
  TempDir dir;
  BuildProgramFolder(dir.path());
  TModuleRegistry registry;
  TMessageList messages;
  ASSERT_TRUE(registry.Load(dir.path(), messages));
  TempDir added;
  const std::string bible = added.File("NAS.qmb");
  BuildStandardBible(bible, BibleInfo("New American Standard", "NAS", true));
  BookModuleInfo info;
  info.title = "Added Lexicon";
  info.abbreviation = "ZLex";
  // The "StrHeb" identifier makes this book take HebrewLexicon from BDB while it is open.
  info.identifier = "StrHeb";
  BookModuleBuilder builder(info);
  builder.AddEntry("H1", "father");
  const std::string book = added.File("ZLex.qmk");
  builder.WriteFile(book);

  std::string error;
  // AddModule chooses the kind from the file itself; the same call opens both the Bible and the
  // book.
  ASSERT_TRUE(registry.AddModule(bible, &error)) << error;
  ASSERT_TRUE(registry.AddModule(book, &error)) << error;
  EXPECT_EQ(Abbrevs(registry.Bibles), (std::vector<std::string>{"KJV", "KJVSL", "ASV", "NAS"}));
  EXPECT_TRUE(registry.FindBible("NAS")->ShowStrongs());
  EXPECT_EQ(registry.FindBible("NASSL"), nullptr);
  EXPECT_TRUE(registry.AllModuleNames.Contains("New American Standard"));
  EXPECT_EQ(registry.HebrewLexicon, registry.FindBook("ZLex"));
  // Adding an open file again is refused with "open already".
  EXPECT_FALSE(registry.AddModule(bible, &error));
  EXPECT_NE(error.find("open already"), std::string::npos) << error;
  // A path that isn't a module file is refused.
  EXPECT_FALSE(registry.AddModule(added.File("notes.txt"), &error));

  // Removing takes a module out of every list and role. HebrewLexicon goes back to BDB.
  EXPECT_TRUE(registry.RemoveModule(bible));
  EXPECT_TRUE(registry.RemoveModule(book));
  EXPECT_EQ(Abbrevs(registry.Bibles), (std::vector<std::string>{"KJV", "KJVSL", "ASV"}));
  EXPECT_EQ(registry.FindBook("ZLex"), nullptr);
  EXPECT_EQ(registry.HebrewLexicon->GetAbbreviation(), "BDB");
  EXPECT_FALSE(registry.AllModuleNames.Contains("NAS"));
  EXPECT_FALSE(registry.LoadedFileNames.Contains("NAS.qmb"));
  // Removing a file that is no longer open returns false.
  EXPECT_FALSE(registry.RemoveModule(bible));
  // The reference Bible can't be removed, so the three original Bibles remain.
  EXPECT_FALSE(registry.RemoveModule(registry.ReferenceBible->FileName()));
  EXPECT_EQ(registry.Bibles.size(), 3u);
  // Added again after removal: opens as new.
  EXPECT_TRUE(registry.AddModule(bible, &error)) << error;
}

}  // namespace
}  // namespace qm
