/*
 * Tests the book module, TQMDictionaryModule aliased here as Book. Books are made by
 * CreateUserBook under a folder named User or written whole by BookModuleBuilder, then opened and
 * edited through AddEntry, SaveEntry, DeleteEntry and RebuildVerseLinks. Most checks compare raw
 * file bytes: header fields are read with HeaderI32, and bodies compressed by DeflateFast differ
 * from the writer's own, so copied bytes stand out. Edits must equal a complete rewrite that the
 * test builds itself. Damaged, read-only and failing-write cases check that an error leaves the
 * file, its backup and the open object as they were.
 */
#include "core/modules/book_module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "core/modules/book_writer.h"
#include "core/refs/verse_sets.h"
#include "core/util/base205.h"
#include "core/util/coding.h"
#include "core/util/safe_file.h"
#include "core/util/zlib_codec.h"
#include "support/test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::DamageCase;
using testing::ExpectDamagedFilesFail;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using Book = TQMDictionaryModule;

// A verse-link list as stored: 0x05, the compact range text, 0x08.
std::string Links(const TVerseRangeList& ranges) { return "\x05" + VerseRangesToText(ranges) + "\x08"; }

// Seed 7 makes the text, and so the compressed size quoted in the too-long message, the same on
// every run. Characters spread over 32..121 leave zlib little to remove.
std::string IncompressibleText(size_t n) {
  std::mt19937 rng(7);
  std::string s(n, ' ');
  for (char& c : s) c = static_cast<char>(32 + rng() % 90);
  return s;
}

// A zlib stream at level 1: differs from what the writers produce (level 9),
// so a copied body is recognisable byte for byte.
std::string DeflateFast(const std::string& text) {
  // compressBound gives the largest output compress2 can produce for this input. compress2 then
  // sets n to the bytes actually written, and the string is trimmed to that length.
  uLongf n = compressBound(static_cast<uLong>(text.size()));
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), 1);
  out.resize(n);
  return out;
}

// Reads the 32-bit header field at that byte offset and reinterprets it as signed, so a stored
// 0xFFFFFFFF reads back as -1.
int32_t HeaderI32(const std::string& file, size_t field) {
  return static_cast<int32_t>(DecodeFixed32(file.data() + field));
}

// Counts the folder entries whose names end in suffix, to check how many .bak or .new files an
// edit left behind.
size_t CountFilesEndingWith(const std::string& folder, const std::string& suffix) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
  }
  return n;
}

// A user book in <temp>/User/, the folder where books are editable.
class UserBookTest : public ::testing::Test {
 protected:
  // gtest makes a new fixture for each test, so each test gets its own TempDir and a freshly
  // created empty NOTES book. The file is named after the abbreviation.
  void SetUp() override {
    folder_ = dir_.File("User");
    ASSERT_TRUE(CreateUserBook("My Notes", "NOTES", folder_));
    path_ = folder_ + "/NOTES.qmk";
  }

  // Writes a book with the given entries (title, text) over the user book.
  void WriteBook(const std::vector<std::pair<std::string, std::string>>& entries, bool links = true) {
    // Replaces the book wholesale with a builder-written file carrying the same title,
    // abbreviation and identifier that CreateUserBook gave it. Tests can then start from any
    // entries, with or without the verse-links index.
    BookModuleBuilder b(BookModuleInfo{"My Notes", "NOTES", "USER", links});
    for (const auto& [title, text] : entries) b.AddEntry(title, text);
    b.WriteFile(path_);
  }

  TempDir dir_;
  std::string folder_, path_;
};

// A new user book is the 111-byte header alone. Bytes 104 to 110 hold a length byte of 6 followed
// by QMDICT, every count and offset field is zero, and no .tmp file is left from writing it.
TEST_F(UserBookTest, NewUserBookIsTheBareHeader) {
  const std::string bytes = ReadFileBytes(path_);
  ASSERT_EQ(bytes.size(), 111u);
  EXPECT_EQ(bytes.substr(104), std::string("\x06QMDICT", 7));
  for (size_t field : {Book::kEntryCountField, Book::kTitlesOffsetField, Book::kEntryTableField,
                       Book::kLinksDataField, Book::kLinksTableField}) {
    EXPECT_EQ(HeaderI32(bytes, field), 0) << field;
  }
  EXPECT_FALSE(fs::exists(folder_ + "/NOTES.tmp"));

  Book book(path_);
  EXPECT_EQ(book.EntryCount(), 0);
  EXPECT_TRUE(book.Titles().empty());
  EXPECT_EQ(book.GetTitle(), "My Notes");
  EXPECT_EQ(book.GetAbbreviation(), "NOTES");
  EXPECT_EQ(book.GetIdentifier(), "USER");
  EXPECT_FALSE(book.IsReadOnly());
  EXPECT_FALSE(book.LinksPresent());
  // With no entries, reads by index give empty results rather than errors.
  EXPECT_EQ(book.GetEntryText(0), "");
  EXPECT_TRUE(book.GetVerseLinks(0).empty());
}

// The title is cut to 50 characters and the abbreviation to 10, and the file takes the cut
// abbreviation as its name. Refused names return false with a message, and the existing NOTES file
// keeps its bytes.
TEST_F(UserBookTest, CreateUserBookCutsFieldsAndRefusesUnusableNames) {
  ASSERT_TRUE(CreateUserBook(std::string(60, 'T'), "ABCDEFGHIJKL", folder_));
  Book book(folder_ + "/ABCDEFGHIJKL.qmk");
  EXPECT_EQ(book.GetTitle(), std::string(50, 'T'));
  EXPECT_EQ(book.GetAbbreviation(), "ABCDEFGHIJ");

  struct Case {
    const char* abbreviation;
    const char* error_part;
  } cases[] = {
      {"NOTES", "already exists"},  // never overwrites an existing module
      {"", "cannot be used as a file name"},
      {"a/b", "cannot be used as a file name"},
      {"..", "cannot be used as a file name"},
  };
  const std::string before = ReadFileBytes(path_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.abbreviation);
    std::string error;
    EXPECT_FALSE(CreateUserBook("Other", c.abbreviation, folder_, &error));
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  }
  EXPECT_EQ(ReadFileBytes(path_), before);
}

// Titles are kept in an order that ignores letter case: b, A, c, B2 becomes A, b, B2, c. It is not
// a plain byte order either: the title starting with byte \xC9 falls between eagle and Ezra, and
// [note] precedes 10 words. Each case starts from a recreated empty book, and a fresh open must
// read the same order AddEntry produced.
TEST_F(UserBookTest, AddEntryOrdersTitlesIgnoringCase) {
  struct Case {
    std::vector<std::string> added;
    std::vector<std::string> expected;
  } cases[] = {
      {{"moses", "AARON"}, {"AARON", "moses"}},
      {{"b", "A", "c", "B2"}, {"A", "b", "B2", "c"}},
      {{"Ezra", "\xC9" "lan", "eagle"}, {"eagle", "\xC9" "lan", "Ezra"}},
      {{"zeal", "10 words", "[note]"}, {"[note]", "10 words", "zeal"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(fs::remove(path_));
    ASSERT_TRUE(CreateUserBook("My Notes", "NOTES", folder_));
    Book book(path_);
    for (const auto& t : c.added) ASSERT_TRUE(book.AddEntry(t));
    EXPECT_EQ(book.Titles(), c.expected);
    for (int i = 0; i < book.EntryCount(); ++i) EXPECT_EQ(book.GetEntryText(i), "");
    EXPECT_EQ(Book(path_).Titles(), c.expected);  // what a fresh open reads
  }
}

// A title equal to an existing one except for case throws EModuleError with this message, and a
// title with a line break throws too. Neither writes the file or changes the titles in memory.
TEST_F(UserBookTest, AddEntryRefusesATitlePresentInAnotherCase) {
  Book book(path_);
  ASSERT_TRUE(book.AddEntry("Grace"));
  const std::string before = ReadFileBytes(path_);
  try {
    book.AddEntry("GRACE");
    FAIL() << "no error";
  } catch (const EModuleError& e) {
    EXPECT_STREQ(e.what(), "NOTES already contains an entry by that title. Please enter a different title.");
  }
  EXPECT_THROW(book.AddEntry("two\r\nlines"), EModuleError);
  EXPECT_EQ(ReadFileBytes(path_), before);
  EXPECT_EQ(book.Titles(), std::vector<std::string>{"Grace"});
}

// Each content change keeps exactly one .bak, holding the state before that change: after two
// saves it holds <p>first. Saving empty text keeps the title with an empty stored body. Deleting
// the last entry leaves no index, and saves or deletes out of range return false.
TEST_F(UserBookTest, EditsRoundTripAndKeepOneBackupOfThePreviousState) {
  Book book(path_);
  ASSERT_TRUE(book.AddEntry("Faith"));
  ASSERT_TRUE(book.AddEntry("Hope"));
  ASSERT_TRUE(book.SaveEntry(0, "<p>first"));
  ASSERT_TRUE(book.SaveEntry(0, "<p>second"));

  EXPECT_EQ(book.GetEntryText(0), "<p>second");
  EXPECT_EQ(book.GetEntryText(1), "");  // no text, title kept
  EXPECT_EQ(book.Titles(), (std::vector<std::string>{"Faith", "Hope"}));
  EXPECT_EQ(CountFilesEndingWith(folder_, ".bak"), 1u);
  EXPECT_EQ(CountFilesEndingWith(folder_, ".new"), 0u);
  {
    Book backup(path_ + ".bak");  // the state before the second save
    EXPECT_EQ(backup.GetEntryText(0), "<p>first");
  }

  ASSERT_TRUE(book.SaveEntry(0, ""));
  EXPECT_EQ(book.GetEntryText(0), "");
  EXPECT_TRUE(book.StoredBody(0).empty());
  EXPECT_EQ(book.EntryCount(), 2);

  ASSERT_TRUE(book.DeleteEntry(0));
  EXPECT_EQ(book.Titles(), std::vector<std::string>{"Hope"});
  ASSERT_TRUE(book.DeleteEntry(0));
  EXPECT_EQ(book.EntryCount(), 0);
  EXPECT_FALSE(book.LinksPresent());
  Book reopened(path_);
  EXPECT_EQ(reopened.EntryCount(), 0);
  EXPECT_FALSE(reopened.LinksPresent());

  EXPECT_FALSE(book.SaveEntry(0, "x"));  // out of range: nothing written
  EXPECT_FALSE(book.DeleteEntry(5));
}

// For each verse, the index lists the entries whose text links it, once each and in ascending
// entry order. Only the first verse of a range item is listed, and verse numbers 0 and 31103 are
// ignored. A list that runs to the end of the text without its closing byte still counts.
TEST_F(UserBookTest, VerseLinksIndexFollowsTheEntryTexts) {
  Book book(path_);
  for (const char* t : {"A", "B", "C"}) ASSERT_TRUE(book.AddEntry(t));
  // A: verse 100 twice (two lists), a range 1000..1002 and out-of-range items.
  ASSERT_TRUE(book.SaveEntry(0, "see " + Links({{100, 100}, {1000, 1002}}) + " and " +
                                    Links({{100, 100}, {0, 0}}) + "\x05" + IntToBase205(31103) + "\x08"));
  // B: verse 100 and the last verse, list without terminator at the end.
  ASSERT_TRUE(book.SaveEntry(1, "x " + Links({{31102, 31102}}) + "\x05" + VerseRangesToText({{100, 100}})));
  // C: no links.
  ASSERT_TRUE(book.SaveEntry(2, "plain"));

  struct Case {
    int verse_index;
    TEntryIndex expected;
  } cases[] = {
      {100, {0, 1}},  // once per entry, ascending
      {1000, {0}},    // a range item links its first verse only
      {1001, {}},
      {1002, {}},
      {31102, {1}},
      {1, {}},
  };
  const Book reopened(path_);
  // The same answers must come both from the object that made the edits and from a fresh open of
  // the file.
  for (const Book* b : std::initializer_list<const Book*>{&book, &reopened}) {
    ASSERT_TRUE(b->LinksPresent());
    for (const auto& c : cases) {
      SCOPED_TRACE(c.verse_index);
      // GetVerseLinks and HasVerseLinks take zero-based verse indexes, so verse 100 is asked for
      // as 99. Indexes -1 and 31102 lie outside and give nothing.
      EXPECT_EQ(b->GetVerseLinks(c.verse_index - 1), c.expected);
      EXPECT_EQ(b->HasVerseLinks(c.verse_index - 1), !c.expected.empty());
    }
    EXPECT_TRUE(b->GetVerseLinks(-1).empty());
    EXPECT_TRUE(b->GetVerseLinks(31102).empty());
  }

  // Renumbering: deleting A moves B to entry 0 in the index.
  ASSERT_TRUE(book.DeleteEntry(0));
  // After A is deleted, B becomes entry 0 and still lists verse 100 (index 99), while verse 1000,
  // which only A linked, lists nothing.
  EXPECT_EQ(book.GetVerseLinks(99), TEntryIndex{0});
  EXPECT_TRUE(book.GetVerseLinks(999).empty());
}

// The first body is stored at deflate level 1, unlike anything the writer makes. Its bytes
// surviving a save of entry 1 unchanged shows that untouched bodies are copied, not recompressed.
TEST_F(UserBookTest, RewritesCopyStoredBodiesUnchanged) {
  BookModuleBuilder b(BookModuleInfo{"My Notes", "NOTES", "USER", false});
  const std::string fast = DeflateFast("<p>kept as stored " + Links({{5, 5}}));
  ASSERT_NE(fast, Deflate("<p>kept as stored " + Links({{5, 5}})));
  b.AddStoredEntry("Kept", fast);
  b.AddEntry("Changed", "old");
  b.WriteFile(path_);

  Book book(path_);
  // Written without an index. The save builds one, and verse 5 (index 4) is found in the copied
  // body.
  EXPECT_FALSE(book.LinksPresent());
  ASSERT_TRUE(book.SaveEntry(1, "new"));
  EXPECT_EQ(book.StoredBody(0), fast);
  EXPECT_EQ(book.GetEntryText(1), "new");
  EXPECT_EQ(book.GetVerseLinks(4), TEntryIndex{0});  // found by inflating the copied body
}

// Every edit writes exactly the file a complete rewrite of the new content
// writes: bodies as stored, titles, and an index in which each unchanged
// entry keeps the verses the index lists it under when the index is sound,
// and the verses of its text when the index is missing or damaged.
TEST_F(UserBookTest, EditsWriteWhatACompleteRewriteWrites) {
  using Verses = std::vector<uint16_t>;
  struct Entry {
    std::string title, text;
  };
  const std::vector<Entry> entries = {
      {"Abel", "<p>first " + Links({{5, 5}, {40, 42}})},
      {"Boaz", ""},
      {"Cain", Links({{5, 5}}) + " and " + Links({{31102, 31102}})},
      {"Dan", "<p>no links here"},
      {"Eden", Links({{40, 40}}) + Links({{7, 7}})},
      {"Gad", "<p>" + Links({{7, 7}})},
  };
  // Where the edit leaves the index of the book before it, and what the
  // index then says of the unchanged entries.
  struct IndexState {
    const char* name;
    bool links;                                  // written with an index
    std::function<void(std::string&)> damage;    // applied to the file
    std::map<std::string, Verses> index_differs;  // title -> verses the index lists
  };
  // Byte offset of a verse's record: the links-table offset from the header plus one record per
  // verse, counting from verse 1.
  auto record = [](const std::string& s, int verse) {
    return static_cast<size_t>(HeaderI32(s, Book::kLinksTableField)) + Book::kLinkRecordSize * (verse - 1);
  };
  // The first 32-bit field of a verse's record, used here as the offset of the first entry number
  // in that verse's list.
  auto run = [&](const std::string& s, int verse) { return DecodeFixed32(s.data() + record(s, verse)); };
  // Five starting states: a sound index; no index; verse 7's record pointing past the file; entry
  // number 77 in verse 5's list, beyond the six entries; and verse 40's first entry changed from
  // Abel (0) to Dan (3). Only in the last is the index still used. Abel then keeps only verse 5
  // and Dan gains 40, while Eden, second in verse 40's list, is untouched.
  const std::vector<IndexState> states = {
      {"sound index", true, nullptr, {}},
      {"no index", false, nullptr, {}},
      {"record outside the file",
       true,
       [&](std::string& s) { EncodeFixed32(s.data() + record(s, 7), 0x7FFFFF00); },
       {}},
      {"entry number out of range",
       true,
       [&](std::string& s) { EncodeFixed16(s.data() + run(s, 5), 77); },
       {}},
      // Verse 40 lists Dan instead of Abel: the index is believed.
      {"index unlike the texts",
       true,
       [&](std::string& s) { EncodeFixed16(s.data() + run(s, 40), 3); },
       {{"Abel", {5}}, {"Dan", {40}}}},
  };
  struct Edit {
    const char* name;
    std::function<bool(Book&)> apply;
    std::function<void(std::vector<Entry>&)> expect;
  };
  // Each edit comes with how it changes the expected entries. Caleb goes in at position 3, between
  // Cain and Dan, because AddEntry keeps the titles in order.
  const std::vector<Edit> edits = {
      {"save with links",
       [](Book& b) { return b.SaveEntry(2, Links({{6, 6}, {5, 5}})); },
       [](std::vector<Entry>& e) { e[2].text = Links({{6, 6}, {5, 5}}); }},
      {"save first empty", [](Book& b) { return b.SaveEntry(0, ""); }, [](std::vector<Entry>& e) { e[0].text = ""; }},
      {"save an entry that had no text",
       [](Book& b) { return b.SaveEntry(1, "x" + Links({{99, 99}})); },
       [](std::vector<Entry>& e) { e[1].text = "x" + Links({{99, 99}}); }},
      {"save last", [](Book& b) { return b.SaveEntry(5, "plain"); }, [](std::vector<Entry>& e) { e[5].text = "plain"; }},
      {"add", [](Book& b) { return b.AddEntry("Caleb"); },
       [](std::vector<Entry>& e) { e.insert(e.begin() + 3, Entry{"Caleb", ""}); }},
      {"delete first", [](Book& b) { return b.DeleteEntry(0); }, [](std::vector<Entry>& e) { e.erase(e.begin()); }},
      {"delete middle", [](Book& b) { return b.DeleteEntry(3); },
       [](std::vector<Entry>& e) { e.erase(e.begin() + 3); }},
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Entry& e : entries) pairs.emplace_back(e.title, e.text);

  // Every state is paired with every edit, and each pair starts from a freshly written file,
  // damaged where the state asks.
  for (const IndexState& state : states) {
    for (const Edit& edit : edits) {
      SCOPED_TRACE(std::string(state.name) + " / " + edit.name);
      WriteBook(pairs, state.links);
      if (state.damage) {
        std::string bytes = ReadFileBytes(path_);
        state.damage(bytes);
        WriteFileBytes(path_, bytes);
      }
      std::vector<Entry> after = entries;
      edit.expect(after);
      // The rewrite: every text compressed afresh, which is how the fixture
      // stored it, and the verses the index lists for unchanged entries.
      BookModuleBuilder expected(BookModuleInfo{"My Notes", "NOTES", "USER", true});
      // The expected file always has an index, whatever the starting state, because the edit
      // writes one. Only entries that the state lists in index_differs and that the edit left
      // alone take their verses from the damaged index; all others are indexed from their texts.
      for (const Entry& e : after) {
        const auto differs = state.index_differs.find(e.title);
        const bool unchanged = std::find_if(entries.begin(), entries.end(), [&](const Entry& o) {
                                 return o.title == e.title && o.text == e.text;
                               }) != entries.end();
        // Deflate(text) reproduces the body WriteBook stored, so passing it as stored changes
        // nothing but the verse list.
        if (differs != state.index_differs.end() && unchanged) {
          expected.AddStoredEntry(e.title, e.text.empty() ? "" : Deflate(e.text), differs->second);
        } else {
          expected.AddEntry(e.title, e.text);
        }
      }

      Book book(path_);
      ASSERT_TRUE(edit.apply(book));
      // The whole file must match byte for byte, and the open object must read the new texts in
      // the new order.
      EXPECT_EQ(ReadFileBytes(path_), expected.Build());
      for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(book.GetEntryText(static_cast<int>(i)), after[i].text);
    }
  }
}

// The offered stream is kept only when it decompresses to exactly the titles, in order, each
// ending in CR LF. A rename, reorder, addition or deletion, LF-only line ends, or bytes that are
// not zlib make the builder write its own stream. The titles read back the same either way, and
// finding the offered bytes in the file shows which stream was used.
TEST(BookBuilder, OfferedTitleStreamIsStoredOnlyWhenItHoldsTheTitles) {
  TempDir dir;
  // Compressed unlike the builder's own level, so reuse shows in the bytes.
  const std::string offered = DeflateFast("Alpha\r\nBeta\r\n");
  ASSERT_NE(offered, Deflate("Alpha\r\nBeta\r\n"));
  struct {
    std::vector<std::string> titles;
    std::string stream;
    bool reused;
  } cases[] = {
      {{"Alpha", "Beta"}, offered, true},
      {{"Alpha", "Gamma"}, offered, false},          // an entry renamed
      {{"Beta", "Alpha"}, offered, false},           // reordered
      {{"Alpha", "Beta", "Gamma"}, offered, false},  // an entry added
      {{"Alpha"}, offered, false},                   // an entry deleted
      {{"Alpha", "Beta"}, DeflateFast("Alpha\nBeta\n"), false},
      {{"Alpha", "Beta"}, "not a zlib stream", false},
  };
  for (const auto& c : cases) {
    BookModuleBuilder b(BookModuleInfo{"Lexicon", "LEX", "USER", false});
    for (const std::string& t : c.titles) b.AddEntry(t, t + " text");
    b.OfferStoredTitles(c.stream);
    const std::string path = dir.File("offered.qmk");
    b.WriteFile(path);
    EXPECT_EQ(ReadFileBytes(path).find(c.stream) != std::string::npos, c.reused) << c.titles.size();
    Book book(path);
    EXPECT_EQ(book.Titles(), c.titles);
    EXPECT_EQ(book.GetEntryText(static_cast<int>(c.titles.size()) - 1), c.titles.back() + " text");
  }
}

TEST_F(UserBookTest, RebuildVerseLinks) {
  // An empty book: nothing to do, nothing written.
  {
    Book empty(path_);
    const std::string before = ReadFileBytes(path_);
    EXPECT_TRUE(empty.RebuildVerseLinks());
    EXPECT_EQ(ReadFileBytes(path_), before);
  }
  // Both entries link verse 42, Two through the range 42..50, so after the rebuild index 41 lists
  // entries 0 and 1. The texts themselves are left as they were.
  WriteBook({{"One", Links({{42, 42}})}, {"Two", Links({{42, 50}})}}, /*links=*/false);
  Book book(path_);
  EXPECT_FALSE(book.LinksPresent());
  EXPECT_TRUE(book.GetVerseLinks(41).empty());
  EXPECT_TRUE(book.RebuildVerseLinks());
  EXPECT_TRUE(book.LinksPresent());
  EXPECT_EQ(book.GetVerseLinks(41), (TEntryIndex{0, 1}));
  EXPECT_EQ(book.GetEntryText(1), Links({{42, 50}}));
  // The index alone is not a change of content: no backup is made for it.
  EXPECT_EQ(CountFilesEndingWith(folder_, ".bak"), 0u);
}

// Any CR, LF or CR LF ends a line, and the final line needs no break. Empty text gives no lines,
// while a lone break gives one empty line.
TEST(BookTitles, StoredLineListSplitsAtAnyLineBreak) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},       // last line without a break
      {"a\rb\nc", {"a", "b", "c"}},  // a lone CR or LF ends a line too
      {"\r\n", {""}},              // one empty title
      {"a\r\n\r\n", {"a", ""}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
  };
  for (const auto& c : cases) EXPECT_EQ(TextToLines(c.text), c.lines) << ::testing::PrintToString(c.text);
}

// Without SortByTitle, entries keep the order they were added in; with it, they are ordered
// ignoring case. A builder-written file puts the entry table right after the 111-byte header, and
// with links off it writes -1 and 65535 in the two links fields. IndexOfTitle also ignores case
// and returns -1 for an absent title.
TEST(BookBuilder, LaysDownEntriesInTheGivenOrderOrSorted) {
  TempDir dir;
  for (bool sort : {false, true}) {
    BookModuleBuilder b(BookModuleInfo{"Lexicon", "LEX", "StrHeb", false});
    b.AddEntry("beta", "b text");
    b.AddEntry("Alpha", "");
    b.AddEntry("gamma", "g text");
    if (sort) b.SortByTitle();
    const std::string path = dir.File(sort ? "sorted.qmk" : "given.qmk");
    b.WriteFile(path);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(HeaderI32(bytes, Book::kEntryTableField), 111);
    EXPECT_EQ(HeaderI32(bytes, Book::kLinksDataField), -1);
    EXPECT_EQ(HeaderI32(bytes, Book::kLinksTableField), 65535);

    Book book(path);
    EXPECT_TRUE(book.IsReadOnly());  // no "user" in the path
    EXPECT_EQ(book.GetIdentifier(), "StrHeb");
    const std::vector<std::string> expected =
        sort ? std::vector<std::string>{"Alpha", "beta", "gamma"} : std::vector<std::string>{"beta", "Alpha", "gamma"};
    EXPECT_EQ(book.Titles(), expected);
    EXPECT_EQ(book.GetEntryText(book.IndexOfTitle("ALPHA")), "");
    EXPECT_EQ(book.GetEntryText(book.IndexOfTitle("Gamma")), "g text");
    EXPECT_EQ(book.IndexOfTitle("delta"), -1);
  }
}

// A book is read-only when its path has no "user" in any letter case, when the file itself is not
// writable, or when the header's read-only byte is set. Every editing call then returns false, the
// file keeps its bytes, and no .new file appears.
TEST(BookReadOnly, RuleOfPathPermissionAndHeaderByte) {
  struct Case {
    const char* folder;
    bool make_file_read_only;
    bool header_byte;
    bool expect_read_only;
  } cases[] = {
      {"User", false, false, false},
      {"USER", false, false, false},
      {"Books", false, false, true},
      {"someUserProfile/Books", false, false, false},  // "user" anywhere in the path counts
      {"User", true, false, true},
      {"User", false, true, true},
  };
  // Each case gets its own TempDir, so the chmod and header changes don't carry over into the next
  // case.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.make_file_read_only ? " r/o file" : "") + (c.header_byte ? " byte" : ""));
    TempDir dir;
    const std::string folder = dir.File(c.folder);
    CreateFolders(folder);
    const std::string path = folder + "/BK.qmk";
    {
      BookModuleBuilder b(BookModuleInfo{"T", "BK", "USER", true});
      b.AddEntry("entry", "text");
      b.WriteFile(path);
    }
    if (c.header_byte) {
      std::string bytes = ReadFileBytes(path);
      bytes[Book::kReadOnlyField] = 1;
      WriteFileBytes(path, bytes);
    }
    if (c.make_file_read_only) {
      ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    }

    const std::string before = ReadFileBytes(path);
    Book book(path);
    EXPECT_EQ(book.IsReadOnly(), c.expect_read_only);
    if (c.expect_read_only) {
      EXPECT_FALSE(book.AddEntry("new"));
      EXPECT_FALSE(book.SaveEntry(0, "changed"));
      EXPECT_FALSE(book.DeleteEntry(0));
      EXPECT_FALSE(book.RebuildVerseLinks());
      EXPECT_EQ(ReadFileBytes(path), before);
      EXPECT_FALSE(fs::exists(path + ".new"));
    }
  }
}

// Builds a three-entry book with an index; each case names a change to a copy of its bytes and the
// message expected. With three entries, counts of 2 and 4 each miss by one.
TEST(BookOpen, DamagedFilesFailWithAClearMessage) {
  TempDir dir;
  const std::string good = dir.File("good.qmk");
  {
    BookModuleBuilder b(BookModuleInfo{"T", "T", "X", true});
    b.AddEntry("a", Links({{7, 7}}));
    b.AddEntry("b", "text");
    b.AddEntry("c", "");
    b.WriteFile(good);
  }
  const std::string original = ReadFileBytes(good);
  const uint32_t titles_at = static_cast<uint32_t>(HeaderI32(original, Book::kTitlesOffsetField));
  const uint32_t links_table = static_cast<uint32_t>(HeaderI32(original, Book::kLinksTableField));
  auto set32 = [](std::string& s, size_t at, uint32_t v) { EncodeFixed32(s.data() + at, v); };

  const std::vector<DamageCase> cases = {
      {"magic letter", [](std::string& s) { s[110] = 'X'; }, "File header invalid: QMDICX"},
      {"magic length", [](std::string& s) { s[104] = 5; }, "File header invalid: QMDIC"},
      {"short file", [](std::string& s) { s.resize(60); }, "File header invalid: "},
      {"one title too many", [&](std::string& s) { set32(s, Book::kEntryCountField, 2); }, "EntryTitle count mismatch."},
      {"one title too few",
       [&](std::string& s) { set32(s, Book::kEntryCountField, 4); },
       "EntryTitle count mismatch."},
      {"entry table outside", [&](std::string& s) { set32(s, Book::kEntryTableField, 0x7FFFFF00); }, "File damaged: ..."},
      {"negative count", [&](std::string& s) { set32(s, Book::kEntryCountField, 0xFFFFFFFF); }, "File damaged: ..."},
      {"titles outside", [&](std::string& s) { set32(s, Book::kTitlesOffsetField, 0x7FFFFF00); }, "File damaged: ..."},
      {"titles length", [&](std::string& s) { set32(s, titles_at, 0xFFFFFFF0); }, "File damaged: ..."},
      {"titles stream", [&](std::string& s) { s[titles_at + 4] ^= 0x55; }, "File damaged: ..."},
      {"links table outside", [&](std::string& s) { set32(s, Book::kLinksTableField, links_table + 8); }, "File damaged: ..."},
  };
  // The title list is checked when first used: the same message then, and on
  // every later use.
  ExpectDamagedFilesFail(original, dir.File("damaged.qmk"), cases, [](const std::string& path) {
    // Opening alone does not fail; reading the titles throws. IndexOfTitle must then throw the
    // same error type before the first error is rethrown.
    Book book(path);
    try {
      book.Titles();
    } catch (const ECreateError&) {
      EXPECT_THROW(book.IndexOfTitle("a"), ECreateError);
      throw;
    }
  });
  // A verse-links record outside the file is checked when read: that verse
  // has no links, the rest of the book reads as before.
  {
    // A damaged links record affects only its own verse. Index 6, which entry a links as verse 7,
    // now reports nothing, while the entry texts still read.
    std::string bytes = original;
    set32(bytes, links_table + 6 * 6, 0x7FFFFF00);
    const std::string path = dir.File("record.qmk");
    WriteFileBytes(path, bytes);
    Book book(path);
    EXPECT_TRUE(book.GetVerseLinks(6).empty());
    EXPECT_FALSE(book.HasVerseLinks(6));
    EXPECT_EQ(book.GetEntryText(1), "text");
  }
  // A missing file fails at open, with the path and the system's reason in the message.
  try {
    Book book(dir.File("missing.qmk"));
    FAIL() << "opened";
  } catch (const ECreateError& e) {
    EXPECT_EQ(std::string(e.what()), "File mapping failed on " + dir.File("missing.qmk") + " (No such file or directory)");
  }
}

// With zero entries and no index, both offsets are set far past the end of the file, and the book
// must still open and answer.
TEST(BookOpen, HeaderFieldsOnlyReadWhenTheyApply) {
  TempDir dir;
  const std::string folder = dir.File("User");
  ASSERT_TRUE(CreateUserBook("T", "E", folder));
  const std::string path = folder + "/E.qmk";
  std::string bytes = ReadFileBytes(path);
  // No entries: the titles offset is never read. No index: its table offset
  // is never read.
  EncodeFixed32(bytes.data() + Book::kTitlesOffsetField, 0x7FFFFFF0);
  EncodeFixed32(bytes.data() + Book::kLinksTableField, 0x7FFFFFF0);
  WriteFileBytes(path, bytes);
  Book book(path);
  EXPECT_EQ(book.EntryCount(), 0);
  EXPECT_TRUE(book.GetVerseLinks(0).empty());
  EXPECT_FALSE(book.HasVerseLinks(0));
}

TEST(BookOpen, ADamagedEntryRaisesAndTheOthersStayReadable) {
  TempDir dir;
  const std::string path = dir.File("d.qmk");
  {
    BookModuleBuilder b(BookModuleInfo{"T", "T", "X", false});
    b.AddEntry("outside", "first text");
    b.AddEntry("corrupt", "second text");
    b.AddEntry("fine", "third text");
    b.WriteFile(path);
  }
  std::string bytes = ReadFileBytes(path);
  // The entry table starts at 111 with 4-byte offsets: 111 holds entry 0's offset and 115 entry
  // 1's, which is used to reach a byte inside entry 1's stored data.
  EncodeFixed32(bytes.data() + 111, static_cast<uint32_t>(bytes.size() - 1));  // record past the end
  const uint32_t second = DecodeFixed32(bytes.data() + 115);
  bytes[second + 2 + 3] ^= 0x5A;  // inside the second stream
  WriteFileBytes(path, bytes);

  Book book(path);
  // Reading ahead over the damaged entry (and past both ends) leaves the
  // error to the entry's own read.
  EXPECT_NO_THROW(book.ReadAhead(-5, 10));
  // Each damaged entry throws EDamagedRecord only on its own read: entry 0 for its offset past the
  // end, entry 1 for its broken stream, while entry 2 still decodes.
  EXPECT_THROW(book.GetEntryText(0), EDamagedRecord);
  try {
    book.GetEntryText(1);
    ADD_FAILURE() << "a corrupt entry decoded";
  } catch (const EDamagedRecord& e) {
    // The file, the book, the entry and zlib's reason.
    const std::string msg = e.what();
    EXPECT_EQ(msg.rfind("File damaged: " + path + " (T entry \"corrupt\": its text does not decompress: ", 0), 0u)
        << msg;
  }
  EXPECT_EQ(book.GetEntryText(2), "third text");
  EXPECT_EQ(book.GetEntryText(3), "");   // out of range: empty, no error
  EXPECT_EQ(book.GetEntryText(-1), "");
}

// ---- Refused and failed writes leave the module as it was.

TEST_F(UserBookTest, TooLongTextIsRefusedAndNothingIsWritten) {
  // The refused save must leave the file, its .bak and the object's text untouched. The expected
  // message quotes the compressed size, so the test computes that size with Deflate, the writer's
  // own compression.
  Book book(path_);
  ASSERT_TRUE(book.AddEntry("Big"));
  ASSERT_TRUE(book.SaveEntry(0, "small"));
  const std::string before = ReadFileBytes(path_);
  const std::string bak = ReadFileBytes(path_ + ".bak");
  const std::string text = IncompressibleText(80000);
  const size_t packed = Deflate(text).size();
  try {
    book.SaveEntry(0, text);
    FAIL() << "saved";
  } catch (const ETextTooLong& e) {
    EXPECT_EQ(std::string(e.what()), "Entry \"Big\" is too long to store (" + std::to_string(packed) +
                                         " bytes compressed; at most 65535).");
  }
  EXPECT_EQ(ReadFileBytes(path_), before);
  EXPECT_EQ(ReadFileBytes(path_ + ".bak"), bak);
  EXPECT_EQ(book.GetEntryText(0), "small");

  BookModuleBuilder b(BookModuleInfo{"T", "T", "USER", true});
  // The builder refuses the same text when it is added there.
  EXPECT_THROW(b.AddEntry("x", text), ETextTooLong);
}

// Each injected fault, in writing, syncing, backing up or renaming, must surface as EWriteError
// carrying the system's message. Afterwards the file, the object's titles, text and index are as
// before, and no .new is left. The backup fault is skipped only for RebuildVerseLinks.
TEST_F(UserBookTest, WriteFailureKeepsThePreviousContentReadable) {
  struct Case {
    const char* name;
    FileWriteFaults faults;
    const char* system_message;
  } cases[] = {
      {"disk full", {.fail_write_after_bytes = 100}, "No space left on device"},
      {"disk full at once", {.fail_write_after_bytes = 0}, "No space left on device"},
      {"flush", {.fail_sync = true}, "Input/output error"},
      {"backup", {.fail_backup = true}, "Permission denied"},
      {"rename", {.fail_rename = true}, "Permission denied"},
  };
  std::vector<std::pair<const char*, std::function<bool(Book&)>>> operations = {
      {"SaveEntry", [](Book& b) { return b.SaveEntry(0, "new text " + Links({{9, 9}})); }},
      {"AddEntry", [](Book& b) { return b.AddEntry("Another"); }},
      {"DeleteEntry", [](Book& b) { return b.DeleteEntry(0); }},
      {"RebuildVerseLinks", [](Book& b) { return b.RebuildVerseLinks(); }},
  };
  Book book(path_);
  ASSERT_TRUE(book.AddEntry("Entry"));
  ASSERT_TRUE(book.SaveEntry(0, "old text " + Links({{3, 3}})));
  const std::string before = ReadFileBytes(path_);

  for (const auto& c : cases) {
    for (const auto& [op_name, op] : operations) {
      if (std::string(c.name) == "backup" && std::string(op_name) == "RebuildVerseLinks") continue;  // no backup
      SCOPED_TRACE(std::string(c.name) + " / " + op_name);
      {
        // The faults apply only within this scope, so the checks below read files normally.
        ScopedFileWriteFaults faults(c.faults);
        try {
          op(book);
          ADD_FAILURE() << "no error";
        } catch (const EWriteError& e) {
          EXPECT_NE(std::string(e.what()).find(c.system_message), std::string::npos) << e.what();
        }
      }
      EXPECT_EQ(ReadFileBytes(path_), before);
      EXPECT_FALSE(fs::exists(path_ + ".new"));
      EXPECT_EQ(book.Titles(), std::vector<std::string>{"Entry"});
      EXPECT_EQ(book.GetEntryText(0), "old text " + Links({{3, 3}}));
      EXPECT_EQ(book.GetVerseLinks(2), TEntryIndex{0});
    }
  }
  // The same object saves normally once the fault is gone.
  ASSERT_TRUE(book.SaveEntry(0, "after"));
  EXPECT_EQ(Book(path_).GetEntryText(0), "after");
}

// Write permission is taken from the folder rather than the file, so writing beside the book
// fails. The folder is made writable again before the checks, since removing the folder's contents
// needs write permission on it when the TempDir is cleaned up.
TEST_F(UserBookTest, UnwritableFolderIsReportedWithTheSystemMessage) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  Book book(path_);
  ASSERT_TRUE(book.AddEntry("Entry"));
  const std::string before = ReadFileBytes(path_);
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  try {
    book.SaveEntry(0, "text");
    ADD_FAILURE() << "saved";
  } catch (const EWriteError& e) {
    EXPECT_NE(std::string(e.what()).find("Permission denied"), std::string::npos) << e.what();
  }
  ::chmod(folder_.c_str(), 0755);
  EXPECT_EQ(ReadFileBytes(path_), before);
  EXPECT_EQ(book.GetEntryText(0), "");
}

}  // namespace
}  // namespace qm
