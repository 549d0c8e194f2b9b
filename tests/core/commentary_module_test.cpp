/*
 * Exercises the commentary file format and its save path end to end. A user commentary is created
 * empty and then edited through SaveComment. Each save rewrites the whole file, keeps a .bak of
 * the state before it, and must leave the open object reading the new content. The tests read raw
 * header fields, the per-verse offset table and the compressed commented-verse list straight from
 * the bytes. CommentaryModuleBuilder writes the expected files so saves can be compared byte for
 * byte. Further cases cover read-only detection, damaged-file messages, and refused or failed
 * saves that must leave both file and object unchanged.
 */
#include "core/modules/commentary_module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "core/modules/bible_module.h"
#include "core/modules/commentary_writer.h"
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
using Cmt = TQMCommentaryModule;

// Printable characters 32 to 121 from a fixed seed give the same text every run and leave deflate
// little redundancy to remove, so 90000 of them stay above the 65535-byte limit once compressed.
std::string IncompressibleText(size_t n) {
  std::mt19937 rng(11);
  std::string s(n, ' ');
  for (char& c : s) c = static_cast<char>(32 + rng() % 90);
  return s;
}

// Signed, so the -1 marking an empty table entry can be compared directly.
int32_t I32At(const std::string& bytes, size_t at) { return static_cast<int32_t>(DecodeFixed32(bytes.data() + at)); }

// Counts directory entries whose names end with the suffix; used to check for leftover .bak and
// .new files after saves.
size_t CountFilesEndingWith(const std::string& folder, const std::string& suffix) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
  }
  return n;
}

// One reference Bible (standard versification) for the whole suite, and a
// new empty user commentary in <temp>/User/ for each test.
class CommentaryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bible_ = &testing::StandardBible(); }

  // dir_ is a per-test member, so every test starts from its own empty User folder. The file is
  // named after the abbreviation.
  void SetUp() override {
    folder_ = dir_.File("User");
    ASSERT_TRUE(CreateUserCommentary("My Commentary", "MINE", folder_));
    path_ = folder_ + "/MINE.qmc";
  }

  static const TQMBibleModule* bible_;
  TempDir dir_;
  std::string folder_, path_;
};

const TQMBibleModule* CommentaryTest::bible_ = nullptr;

TEST_F(CommentaryTest, NewUserCommentaryIsEmpty) {
  const std::string bytes = ReadFileBytes(path_);
  // Worked size: a 105-byte header, then 31102 four-byte table entries, ends at 105 + 124408 =
  // 124513, where the list offset points. That list block holds only its 4-byte length 0, giving
  // 124517 bytes.
  ASSERT_EQ(bytes.size(), 124517u);
  EXPECT_EQ(I32At(bytes, Cmt::kVerseCountField), 31102);
  EXPECT_EQ(I32At(bytes, Cmt::kListOffsetField), 124513);
  EXPECT_EQ(I32At(bytes, Cmt::kVerseTableField), 105);
  // Bytes 95 to 104 hold a length byte of 9 followed by the nine magic letters.
  EXPECT_EQ(bytes.substr(95, 10), std::string("\x09QMCOMMENT", 10));
  for (size_t k = 0; k < 31102; ++k) ASSERT_EQ(I32At(bytes, 105 + 4 * k), -1) << k;
  EXPECT_EQ(I32At(bytes, 124513), 0);
  // Creation leaves no temporary file behind.
  EXPECT_FALSE(fs::exists(folder_ + "/MINE.tmp"));

  Cmt c(path_);
  EXPECT_EQ(c.GetTitle(), "My Commentary");
  EXPECT_EQ(c.GetAbbreviation(), "MINE");
  EXPECT_EQ(c.GetIdentifier(), "USER");
  EXPECT_FALSE(c.IsReadOnly());
  EXPECT_TRUE(c.CommentedVerses().empty());
  for (int p : {0, 15000, 31101}) {
    EXPECT_FALSE(c.HasComment(p));
    EXPECT_EQ(c.GetComment(p), "No MINE text on this verse.");
  }
  // Valid positions run from 0 to 31101; both neighbours of that range report no comment.
  EXPECT_FALSE(c.HasComment(-1));
  EXPECT_FALSE(c.HasComment(31102));
}

TEST_F(CommentaryTest, CreateCutsFieldsAndNeverOverwrites) {
  // The title is cut to 50 characters and the stored abbreviation to 10, while the file name keeps
  // all 13 letters given.
  ASSERT_TRUE(CreateUserCommentary(std::string(70, 'c'), "ABCDEFGHIJKLM", folder_));
  Cmt c(folder_ + "/ABCDEFGHIJKLM.qmc");
  EXPECT_EQ(c.GetTitle(), std::string(50, 'c'));
  EXPECT_EQ(c.GetAbbreviation(), "ABCDEFGHIJ");
  EXPECT_EQ(c.GetComment(0), "No ABCDEFGHIJ text on this verse.");

  Cmt mine(path_);
  ASSERT_TRUE(mine.SaveComment(0, "keep me", *bible_));
  std::string error;
  // An existing file is refused with an "already exists" message, and an abbreviation containing a
  // slash is refused too. The comment saved in MINE survives both attempts.
  EXPECT_FALSE(CreateUserCommentary("Again", "MINE", folder_, &error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  EXPECT_FALSE(CreateUserCommentary("Bad", "x/y", folder_, &error));
  EXPECT_EQ(Cmt(path_).GetComment(0), "keep me");
}

TEST_F(CommentaryTest, SavingBuildsTheCommentedVerseListFromTheReferenceBible) {
  Cmt c(path_);
  ASSERT_TRUE(c.SaveComment(0, "In the beginning", *bible_));
  EXPECT_EQ(c.CommentedVerses(), std::vector<std::string>{"Genesis 1:1"});

  struct Case {
    int verse_index;
    const char* text;
  } cases[] = {
      {31102, "last"},  // Revelation 22:21
      {23146, "first of the New Testament"},
      {32, "Genesis 2:1"},
      {1, "replaced"},
  };
  // Cases hold one-based verse numbers and SaveComment takes zero-based positions, hence the -1.
  // Number 1 becomes position 0 and replaces "In the beginning". The list comes out in Bible
  // order, not save order.
  for (const auto& k : cases) ASSERT_TRUE(c.SaveComment(k.verse_index - 1, k.text, *bible_));
  const std::vector<std::string> expected = {"Genesis 1:1", "Genesis 2:1", "Matthew 1:1", "Revelation 22:21"};
  const Cmt reopened(path_);
  // The saving object and a fresh reopen must agree, so a save refreshes in-memory state as well
  // as the file.
  for (const Cmt* m : std::initializer_list<const Cmt*>{&c, &reopened}) {
    EXPECT_EQ(m->CommentedVerses(), expected);
    for (const auto& k : cases) {
      EXPECT_TRUE(m->HasComment(k.verse_index - 1));
      EXPECT_EQ(m->GetComment(k.verse_index - 1), k.text);
    }
    // Lookup in the list ignores case: "matthew 1:1" is found at index 2.
    EXPECT_EQ(m->IndexOfCommentedVerse("matthew 1:1"), 2);
    EXPECT_EQ(m->IndexOfCommentedVerse("John 3:16"), -1);
  }
  // Position 31102 is one past the 31102-entry table.
  EXPECT_FALSE(c.SaveComment(31102, "x", *bible_));  // outside the table: nothing written
  EXPECT_FALSE(c.SaveComment(-1, "x", *bible_));
}

TEST_F(CommentaryTest, EmptyTextRemovesTheComment) {
  Cmt c(path_);
  ASSERT_TRUE(c.SaveComment(0, "one", *bible_));
  ASSERT_TRUE(c.SaveComment(1, "two", *bible_));

  ASSERT_TRUE(c.SaveComment(0, "", *bible_));
  EXPECT_FALSE(c.HasComment(0));
  EXPECT_EQ(c.GetComment(0), "No MINE text on this verse.");
  EXPECT_EQ(c.CommentedVerses(), std::vector<std::string>{"Genesis 1:2"});
  // Removing the comment restores -1 in table entry 0, which sits at byte 105.
  EXPECT_EQ(I32At(ReadFileBytes(path_), 105), -1);

  // On a verse without comment the file is rewritten with the same content.
  const std::string before = ReadFileBytes(path_);
  ASSERT_TRUE(c.SaveComment(5, "", *bible_));
  EXPECT_EQ(ReadFileBytes(path_), before);

  ASSERT_TRUE(c.SaveComment(1, "", *bible_));
  EXPECT_TRUE(c.CommentedVerses().empty());
  // Once the last comment is gone, neither a record nor a listed verse remains, so the file
  // returns to the 124517-byte empty layout.
  EXPECT_EQ(ReadFileBytes(path_).size(), 124517u);  // back to the empty layout
}

TEST_F(CommentaryTest, TwoSavesLeaveOneBackupOfTheStateBeforeTheSecond) {
  Cmt c(path_);
  ASSERT_TRUE(c.SaveComment(10, "first", *bible_));
  ASSERT_TRUE(c.SaveComment(10, "second", *bible_));
  EXPECT_EQ(CountFilesEndingWith(folder_, ".bak"), 1u);
  EXPECT_EQ(CountFilesEndingWith(folder_, ".new"), 0u);
  // The backup opens as an ordinary commentary holding the first save's text.
  Cmt backup(path_ + ".bak");
  EXPECT_EQ(backup.GetComment(10), "first");
  EXPECT_EQ(c.GetComment(10), "second");
}

TEST_F(CommentaryTest, OtherCommentsAreCopiedNotRecompressed) {
  uLongf n = compressBound(100);
  std::string fast(n, '\0');
  const std::string text = "stored at level one, stored at level one";
  compress2(reinterpret_cast<Bytef*>(fast.data()), &n, reinterpret_cast<const Bytef*>(text.data()), text.size(), 1);
  fast.resize(n);
  // Level-one output differs from Deflate's, so the check below can tell a copied record from a
  // recompressed one.
  ASSERT_NE(fast, Deflate(text));
  {
    CommentaryModuleBuilder b(CommentaryModuleInfo{"My Commentary", "MINE"}, bible_);
    b.SetStoredComment(7, fast);
    b.WriteFile(path_);
  }
  Cmt c(path_);
  ASSERT_TRUE(c.SaveComment(8, "new", *bible_));
  // Saving verse 8 must carry verse 7's record over byte for byte.
  EXPECT_EQ(c.StoredComment(7), fast);
  EXPECT_EQ(c.GetComment(7), text);
}

// A record whose length field says 0 holds an empty comment. A save drops
// it (the verse then has no comment) and lists only the verses that still
// have one.
TEST_F(CommentaryTest, AStoredEmptyCommentIsDroppedBySaves) {
  {
    CommentaryModuleBuilder b(CommentaryModuleInfo{"My Commentary", "MINE"}, bible_);
    b.SetComment(7, "seven");
    b.SetComment(9, "nine");
    b.WriteFile(path_);
  }
  std::string bytes = ReadFileBytes(path_);
  // The table offset plus 4*7 gives entry 7, which holds the offset of that verse's record. The
  // record's first two bytes are its 16-bit length.
  const size_t record = static_cast<size_t>(I32At(bytes, I32At(bytes, Cmt::kVerseTableField) + 4 * 7));
  bytes[record] = bytes[record + 1] = '\0';
  WriteFileBytes(path_, bytes);

  Cmt c(path_);
  ASSERT_TRUE(c.HasComment(7));
  EXPECT_EQ(c.StoredComment(7), "");
  ASSERT_TRUE(c.SaveComment(9, "changed", *bible_));
  const Cmt reopened(path_);
  for (const Cmt* m : std::initializer_list<const Cmt*>{&c, &reopened}) {
    EXPECT_FALSE(m->HasComment(7));
    EXPECT_EQ(m->GetComment(9), "changed");
    // CommentaryReference takes one-based numbers, so 10 names position 9, the only verse still
    // listed.
    EXPECT_EQ(m->CommentedVerses(), std::vector<std::string>{CommentaryReference(*bible_, 10)});
  }
}

// Every save writes exactly the file a complete rewrite of the new content
// writes: other comments as stored (adjacent ones, one at level one, the
// last verse), and the stored commented-verse list when the set of
// commented verses stays the same and that list is sound, a list built
// from the reference Bible otherwise.
TEST_F(CommentaryTest, SavesWriteWhatACompleteRewriteWrites) {
  const std::string fast = [] {
    const std::string text = "kept as stored at level one, kept as stored";
    uLongf n = compressBound(text.size());
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(text.data()), text.size(), 1);
    out.resize(n);
    return out;
  }();
  // position -> text; position 5 holds `fast` instead.
  const std::map<int, std::string> comments = {
      {0, "first verse"}, {4, "adjacent one"}, {5, ""}, {6, "adjacent two"}, {100, "middle"}, {31101, "last verse"}};
  // Position 5 with empty text stands for the level-one blob. Any other entry is compressed by the
  // builder, and an empty text there removes the comment.
  auto fill = [&](CommentaryModuleBuilder& b, const std::map<int, std::string>& content) {
    for (const auto& [position, text] : content) {
      if (position == 5 && text.empty()) {
        b.SetStoredComment(5, fast);
      } else {
        b.SetComment(position, text);
      }
    }
  };
  // Builds a list block as the file stores it: a 32-bit compressed length followed by the zlib
  // stream at the given level.
  auto block_of = [](const std::string& lines, int level) {
    uLongf n = compressBound(lines.size());
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(lines.data()), lines.size(),
              level);
    out.resize(n);
    std::string block;
    PutFixed32(&block, static_cast<uint32_t>(out.size()));
    return block + out;
  };
  std::string all_lines;
  // One reference per commented position, one-based, each line ended by CR LF.
  for (const auto& c : comments) all_lines += CommentaryReference(*bible_, c.first + 1) + "\r\n";
  {
    CommentaryModuleBuilder b(CommentaryModuleInfo{"My Commentary", "MINE"}, bible_);
    fill(b, comments);
    const std::string built = b.Build();
    // The builder's own list must differ from a level-one list, otherwise reusing the stored list
    // and rebuilding it would produce the same bytes.
    ASSERT_NE(built.substr(static_cast<size_t>(I32At(built, Cmt::kListOffsetField))), block_of(all_lines, 1));
  }

  // The list the commentary holds before the save; reusable lists are
  // expected again when the set of commented verses stays the same.
  struct ListState {
    const char* name;
    std::string block;  // empty: the one the builder makes
    bool damaged;       // not inflatable
    bool reusable;
  };
  // The list missing its first verse is sound but does not match the commented set, so it is
  // rebuilt. The damaged one cannot be inflated and is rebuilt too.
  const std::vector<ListState> lists = {
      {"built list", "", false, true},
      {"list stored at level one", block_of(all_lines, 1), false, true},
      {"list missing a verse", block_of(all_lines.substr(all_lines.find('\n') + 1), 9), false, false},
      {"damaged list", "", true, false},
  };
  struct Edit {
    const char* name;
    int position;
    const char* text;
    bool same_set;
  };
  // same_set is true only when the set of commented positions does not change: editing an existing
  // comment, or clearing verse 7, which has none.
  const std::vector<Edit> edits = {
      {"change a comment", 4, "changed", true},
      {"change the last verse", 31101, "changed at the end", true},
      {"set a new comment", 50, "new one", false},
      {"set a comment before all others", 1, "second verse", false},
      {"clear a comment", 6, "", false},
      {"clear the stored one", 5, "", false},
      {"clear a verse without comment", 7, "", true},
  };
  for (const ListState& list : lists) {
    for (const Edit& edit : edits) {
      SCOPED_TRACE(std::string(list.name) + ", " + edit.name);
      {
        CommentaryModuleBuilder b(CommentaryModuleInfo{"My Commentary", "MINE"}, bible_);
        fill(b, comments);
        if (!list.block.empty()) b.SetStoredList(list.block);
        b.WriteFile(path_);
      }
      if (list.damaged) {
        std::string bytes = ReadFileBytes(path_);
        // Skipping the 4-byte length corrupts the first byte of the zlib stream.
        bytes[static_cast<size_t>(I32At(bytes, Cmt::kListOffsetField)) + 4] ^= 0x55;
        WriteFileBytes(path_, bytes);
      }
      // Captured before the save so the expected file starts from the same header bytes.
      const std::string header = ReadFileBytes(path_).substr(0, Cmt::kHeaderSize);

      Cmt c(path_);
      ASSERT_TRUE(c.SaveComment(edit.position, edit.text, *bible_));

      std::map<int, std::string> after = comments;
      if (*edit.text == '\0') {
        after.erase(edit.position);
      } else {
        after[edit.position] = edit.text;
      }
      CommentaryModuleBuilder expected(header, bible_);
      fill(expected, after);
      // Only a stored, reusable list kept by a same-set edit is expected verbatim; in every other
      // case the builder's freshly built list is expected.
      if (edit.same_set && list.reusable && !list.block.empty()) expected.SetStoredList(list.block);
      const std::string want = expected.Build();
      EXPECT_TRUE(ReadFileBytes(path_) == want);
      // The object reads the new file.
      for (int j = 0; j < Cmt::kVerseSlots; ++j) ASSERT_EQ(c.HasComment(j), after.count(j) > 0) << j;
      for (const auto& [position, text] : after) {
        if (position == 5 && text.empty()) {
          EXPECT_EQ(c.StoredComment(5), fast);
        } else {
          EXPECT_EQ(c.GetComment(position), text);
        }
      }
      EXPECT_EQ(c.CommentedVerses().size(), after.size());
    }
  }
}

TEST_F(CommentaryTest, ReadOnlyRuleOfPathPermissionAndHeaderByte) {
  struct Case {
    const char* folder;
    bool make_file_read_only;
    bool header_byte;
    bool expect_read_only;
  } cases[] = {
      {"User", false, false, false},
      {"Commentaries", false, false, true},
      {"home/theuser/Commentaries", false, false, false},
      {"User", true, false, true},
      {"User", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    TempDir dir;
    const std::string folder = dir.File(c.folder);
    ASSERT_TRUE(CreateUserCommentary("T", "C", folder));
    const std::string path = folder + "/C.qmc";
    if (c.header_byte) {
      std::string bytes = ReadFileBytes(path);
      bytes[Cmt::kReadOnlyField] = 1;
      WriteFileBytes(path, bytes);
    }
    if (c.make_file_read_only) {
      ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    }
    const std::string before = ReadFileBytes(path);
    Cmt m(path);
    EXPECT_EQ(m.IsReadOnly(), c.expect_read_only);
    if (c.expect_read_only) {
      // A read-only module refuses the save and leaves the file byte-identical.
      EXPECT_FALSE(m.SaveComment(0, "x", *bible_));
      EXPECT_EQ(ReadFileBytes(path), before);
    }
  }
}

TEST(CommentaryOpen, DamagedFilesFailWithAClearMessage) {
  TempDir dir;
  const std::string good = dir.File("good.qmc");
  {
    // With no Bible the builder writes an empty commentary. The record and list are then added by
    // hand below.
    CommentaryModuleBuilder b(CommentaryModuleInfo{"T", "T"}, nullptr);
    b.WriteFile(good);
  }
  // A comment at verse 3 and a list, written by hand (no Bible needed).
  std::string original = ReadFileBytes(good);
  const std::string comment = Deflate("comment");
  const std::string list = Deflate("Genesis 1:3\r\n");
  // Cutting at 124513 drops the empty list block. Table entry 105 + 8 is position 2, Genesis 1:3,
  // and it is pointed at a record of a 16-bit length plus stream appended there.
  original.resize(124513);
  EncodeFixed32(original.data() + 105 + 8, static_cast<uint32_t>(original.size()));
  PutFixed16(&original, static_cast<uint16_t>(comment.size()));
  original += comment;
  // The list offset is moved to the end of the record, and a block with a 32-bit length and stream
  // is appended.
  EncodeFixed32(original.data() + Cmt::kListOffsetField, static_cast<uint32_t>(original.size()));
  const size_t list_at = original.size();
  PutFixed32(&original, static_cast<uint32_t>(list.size()));
  original += list;
  WriteFileBytes(good, original);
  {
    Cmt m(good);
    ASSERT_EQ(m.GetComment(2), "comment");
    ASSERT_EQ(m.CommentedVerses(), std::vector<std::string>{"Genesis 1:3"});
  }
  auto set32 = [](std::string& s, size_t at, uint32_t v) { EncodeFixed32(s.data() + at, v); };

  const std::vector<DamageCase> cases = {
      {"magic letter", [](std::string& s) { s[104] = 'X'; }, "File header invalid: QMCOMMENX"},
      {"magic length", [](std::string& s) { s[95] = 8; }, "File header invalid: QMCOMMEN"},
      {"short file", [](std::string& s) { s.resize(100); }, "File header invalid: "},
      {"table outside", [&](std::string& s) { set32(s, Cmt::kVerseTableField, 200); }, "File damaged: ..."},
      {"count too big", [&](std::string& s) { set32(s, Cmt::kVerseCountField, 40000); }, "File damaged: ..."},
      {"list outside", [&](std::string& s) { set32(s, Cmt::kListOffsetField, 0x7FFFFFF0); }, "File damaged: ..."},
      {"list length", [&](std::string& s) { set32(s, list_at, 0x00FFFFFF); }, "File damaged: ..."},
      {"list stream", [&](std::string& s) { s[list_at + 4] ^= 0x55; }, "File damaged: ..."},
  };
  // The list is inflated when first used: the same message then.
  ExpectDamagedFilesFail(original, dir.File("damaged.qmc"), cases, [](const std::string& path) {
    Cmt m(path);
    // Construction alone would not reach the list, so it is requested here to make its damage
    // raise too.
    m.CommentedVerses();
  });
  try {
    Cmt m(dir.File("missing.qmc"));
    FAIL() << "opened";
  } catch (const ECreateError& e) {
    // The message names the path and carries the system's reason.
    EXPECT_EQ(std::string(e.what()), "File mapping failed on " + dir.File("missing.qmc") + " (No such file or directory)");
  }

  // A comment offset outside the file, a record whose length runs past the
  // end, and a corrupt stream: the module opens, that comment raises, the
  // others read.
  std::string bytes = original;
  // Entry 105 + 40 is position 10; the message counts verses from one, so it reports verse 11.
  set32(bytes, 105 + 40, 0x7FFFFFF0);
  WriteFileBytes(dir.File("offset.qmc"), bytes);
  {
    Cmt m(dir.File("offset.qmc"));
    try {
      m.GetComment(10);
      ADD_FAILURE() << "a comment outside the file was read";
    } catch (const EDamagedRecord& e) {
      EXPECT_EQ(std::string(e.what()),
                "File damaged: " + dir.File("offset.qmc") + " (comment of verse 11 outside the file)");
    }
    // One bad entry does not stop other verses from reading.
    EXPECT_EQ(m.GetComment(2), "comment");
  }
  bytes = original;
  const uint32_t record = DecodeFixed32(bytes.data() + 105 + 8);
  // A length of 0xFFFF runs past the end of the file. Position 3 has no entry and still gets the
  // placeholder text.
  EncodeFixed16(bytes.data() + record, 0xFFFF);
  const std::string path = dir.File("record.qmc");
  WriteFileBytes(path, bytes);
  Cmt m(path);
  EXPECT_THROW(m.GetComment(2), EDamagedRecord);
  EXPECT_EQ(m.GetComment(3), "No T text on this verse.");
  bytes = original;
  // Skipping the 2-byte length corrupts the start of the comment's stream.
  bytes[record + 2] ^= 0x55;
  WriteFileBytes(path, bytes);
  try {
    Cmt(path).GetComment(2);
    ADD_FAILURE() << "a corrupt comment decoded";
  } catch (const EDamagedRecord& e) {
    // The file, the commentary, the verse and zlib's reason.
    const std::string msg = e.what();
    // rfind with start 0 is a prefix test; zlib's reason follows the prefix.
    EXPECT_EQ(msg.rfind("File damaged: " + path + " (T comment of verse 3: its text does not decompress: ", 0), 0u)
        << msg;
  }
}

// ---- Refused and failed saves leave the module as it was.

TEST_F(CommentaryTest, TooLongCommentIsRefusedAndNothingIsWritten) {
  Cmt c(path_);
  ASSERT_TRUE(c.SaveComment(0, "short", *bible_));
  const std::string before = ReadFileBytes(path_);
  const std::string text = IncompressibleText(90000);
  // The reported size is the compressed one, which exceeds the 16-bit length field's maximum of
  // 65535.
  const size_t packed = Deflate(text).size();
  try {
    c.SaveComment(0, text, *bible_);
    FAIL() << "saved";
  } catch (const ETextTooLong& e) {
    EXPECT_EQ(std::string(e.what()), "The comment on Genesis 1:1 is too long to store (" + std::to_string(packed) +
                                         " bytes compressed; at most 65535).");
  }
  // Both the file and the object keep "short".
  EXPECT_EQ(ReadFileBytes(path_), before);
  EXPECT_EQ(c.GetComment(0), "short");
}

TEST_F(CommentaryTest, WriteFailureKeepsThePreviousContentReadable) {
  struct Case {
    const char* name;
    FileWriteFaults faults;
    const char* system_message;
  } cases[] = {
      {"disk full", {.fail_write_after_bytes = 4096}, "No space left on device"},
      {"flush", {.fail_sync = true}, "Input/output error"},
      {"backup", {.fail_backup = true}, "Permission denied"},
      {"rename", {.fail_rename = true}, "Permission denied"},
  };
  Cmt c(path_);
  ASSERT_TRUE(c.SaveComment(99, "old", *bible_));
  const std::string before = ReadFileBytes(path_);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    {
      ScopedFileWriteFaults faults(k.faults);
      try {
        c.SaveComment(99, "new", *bible_);
        ADD_FAILURE() << "saved";
      } catch (const EWriteError& e) {
        EXPECT_NE(std::string(e.what()).find(k.system_message), std::string::npos) << e.what();
      }
    }
    // After every failure there is no .new file, the bytes are unchanged, and the object reads as
    // before.
    EXPECT_EQ(ReadFileBytes(path_), before);
    EXPECT_FALSE(fs::exists(path_ + ".new"));
    EXPECT_EQ(c.GetComment(99), "old");
    // Position 99 is the 100th verse: Genesis 1 to 3 hold 31 + 25 + 24 = 80 verses, so 100 - 80 =
    // 20 gives Genesis 4:20.
    EXPECT_EQ(c.CommentedVerses(), std::vector<std::string>{"Genesis 4:20"});
    EXPECT_EQ(Cmt(path_).GetComment(99), "old");
  }
  // Once the faults are gone the same save succeeds, so the failures left nothing blocking it.
  ASSERT_TRUE(c.SaveComment(99, "new", *bible_));
  EXPECT_EQ(Cmt(path_).GetComment(99), "new");
}

TEST_F(CommentaryTest, UnwritableFolderIsReportedWithTheSystemMessage) {
  // The superuser ignores the folder's 0555 mode, so the save would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  Cmt c(path_);
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  EXPECT_THROW(c.SaveComment(0, "text", *bible_), EWriteError);
  ::chmod(folder_.c_str(), 0755);
  EXPECT_FALSE(c.HasComment(0));
  EXPECT_FALSE(Cmt(path_).HasComment(0));
}

TEST_F(CommentaryTest, BuilderTakesCommentsInAnyOrder) {
  TempDir dir;
  // The third field sets the identifier. A builder-written file opens read-only, unlike one made
  // by CreateUserCommentary.
  CommentaryModuleBuilder b(CommentaryModuleInfo{"Notes", "NTS", "NOTES"}, bible_);
  b.SetComment(31101, "z");
  b.SetComment(0, "a");
  b.SetComment(500, "m");
  b.SetComment(500, "m2");  // replaces
  b.SetComment(31101, "");  // removes
  // The table has 31102 slots, so position 31102 is rejected at once.
  EXPECT_THROW(b.SetComment(31102, "x"), std::out_of_range);
  const std::string path = dir.File("notes.qmc");
  b.WriteFile(path);
  Cmt c(path);
  EXPECT_TRUE(c.IsReadOnly());
  EXPECT_EQ(c.GetIdentifier(), "NOTES");
  // Position 500 is listed as Genesis 20:5, and 31101 is gone because of its empty text.
  EXPECT_EQ(c.CommentedVerses(), (std::vector<std::string>{"Genesis 1:1", "Genesis 20:5"}));
  EXPECT_EQ(c.GetComment(500), "m2");
  EXPECT_FALSE(c.HasComment(31101));
  const std::string bytes = ReadFileBytes(path);
  // Records are laid out in position order whatever order they were set in: position 0's offset
  // lies before position 500's.
  EXPECT_LT(DecodeFixed32(bytes.data() + 105), DecodeFixed32(bytes.data() + 105 + 4 * 500));
}

}  // namespace
}  // namespace qm
