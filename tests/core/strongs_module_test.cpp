#include "core/modules/strongs_module.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/modules/strongs_writer.h"
#include "core/util/coding.h"
#include "support/test_support.h"

namespace qm {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using M = TQMStrongsDataModule;

StrongsDataWriter SampleWriter() {
  StrongsDataWriter w;
  w.SetHebrew(1, {"ab", "'ab", "awb"});
  w.SetHebrew(430, {"Myhla", "'elohiym", "el-o-heem'"});
  w.SetHebrew(8674, {"last-h", "Tattenay", "tat-ten-ah'-ee"});
  w.SetGreek(1, {"A", "A", "al'-fah"});
  w.SetGreek(3056, {"logov", "logos", "log'-os"});
  w.SetGreek(5624, {"wfelimov", "ophelimos", "o-fel'-ee-mos"});
  return w;
}

TEST(StrongsModule, WriterRoundTripsEveryField) {
  TempDir dir;
  const std::string path = dir.File("stgdat.qm4");
  SampleWriter().WriteFile(path);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  TQMStrongsDataModule m(path);
  EXPECT_EQ(m.FileName(), path);
  struct Case {
    int n;
    bool hebrew;
    const char *word, *translit, *form2;
  } cases[] = {
      {1, true, "ab", "'ab", "awb"},
      {430, true, "Myhla", "'elohiym", "el-o-heem'"},
      {8674, true, "last-h", "Tattenay", "tat-ten-ah'-ee"},
      {2, true, "", "", ""},  // never set
      {1, false, "A", "A", "al'-fah"},
      {3056, false, "logov", "logos", "log'-os"},
      {5624, false, "wfelimov", "ophelimos", "o-fel'-ee-mos"},
      {430, false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.hebrew ? "H" : "G") + std::to_string(c.n));
    EXPECT_EQ(c.hebrew ? m.GetHebrewWord(c.n) : m.GetGreekWord(c.n), c.word);
    EXPECT_EQ(c.hebrew ? m.GetHebrewTranslit(c.n) : m.GetGreekTranslit(c.n), c.translit);
    EXPECT_EQ(c.hebrew ? m.GetHebrewForm2(c.n) : m.GetGreekForm2(c.n), c.form2);
  }

  // A second object over the same file, while the first is open, and after
  // the first is gone.
  auto first = std::make_unique<TQMStrongsDataModule>(path);
  TQMStrongsDataModule second(path);
  first.reset();
  EXPECT_EQ(second.GetGreekTranslit(3056), "logos");
}

TEST(StrongsModule, WriterSharesStringsAndCutsAtZeroByte) {
  StrongsDataWriter w;
  // Only the empty string is used: one shared byte after the header.
  EXPECT_EQ(w.Build().size(), M::kHeaderSize + 1);

  w.SetHebrew(5, {"same", "same", std::string("cut\0here", 8)});
  w.SetGreek(7, {"same", "", ""});
  const std::string bytes = w.Build();
  EXPECT_EQ(bytes.size(), M::kHeaderSize + 1 + 5 + 4);  // "", "same", "cut"
  EXPECT_EQ(DecodeFixed32(bytes.data() + 4 * 12), DecodeFixed32(bytes.data() + 4 * 12 + 4));
  EXPECT_EQ(DecodeFixed32(bytes.data() + M::kGreekTable + 6 * 12),
            DecodeFixed32(bytes.data() + 4 * 12));

  EXPECT_THROW(w.SetHebrew(0, {}), std::out_of_range);
  EXPECT_THROW(w.SetHebrew(8675, {}), std::out_of_range);
  EXPECT_THROW(w.SetGreek(5625, {}), std::out_of_range);
  EXPECT_THROW(w.WriteFile("/nonexistent-folder/stgdat.qm4"), std::runtime_error);
}

// The tables sit where the layout says: Hebrew 1 is the first 12 bytes of
// the file, Greek 1 the bytes 104088..104099. Each offset is pointed at a
// string appended to the file and read back through the matching look-up.
TEST(StrongsModule, TableEntriesAreWhereTheLayoutSaysAndOffsetsAreChecked) {
  TempDir dir;
  const std::string path = dir.File("stgdat.qm4");
  const std::string base = SampleWriter().Build();

  struct Field {
    uint64_t entry_offset;
    std::string (M::*get)(int) const;
    int n;
  } fields[] = {
      {0, &M::GetHebrewWord, 1},          {4, &M::GetHebrewTranslit, 1},
      {8, &M::GetHebrewForm2, 1},         {104088, &M::GetGreekWord, 1},
      {104092, &M::GetGreekTranslit, 1},  {104096, &M::GetGreekForm2, 1},
      {8673 * 12 + 4, &M::GetHebrewTranslit, 8674},
      {104088 + 5623 * 12 + 8, &M::GetGreekForm2, 5624},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.entry_offset);
    std::string bytes = base;
    const uint32_t good = static_cast<uint32_t>(bytes.size());
    bytes += "marker";
    bytes.push_back('\0');
    const uint32_t unterminated = static_cast<uint32_t>(bytes.size());
    bytes += "no zero at end";

    struct Target {
      uint32_t offset;
      const char* expected;
    } targets[] = {
        {good, "marker"},
        {good + 3, "ker"},
        {unterminated, ""},                                    // runs to end of file
        {static_cast<uint32_t>(bytes.size()), ""},             // just past the end
        {static_cast<uint32_t>(bytes.size()) + 1000, ""},      // far past the end
        {0xFFFFFFFFu, ""},
        // Anywhere in the file is allowed, even inside the header: here the
        // magic letters run on into the first stored string.
        {static_cast<uint32_t>(M::kMagicOffset + 1), "QMSTGDTAab"},
    };
    for (const auto& t : targets) {
      SCOPED_TRACE(t.offset);
      EncodeFixed32(bytes.data() + f.entry_offset, t.offset);
      WriteFileBytes(path, bytes);
      TQMStrongsDataModule m(path);
      EXPECT_EQ((m.*f.get)(f.n), t.expected);
    }
  }
}

TEST(StrongsModule, NumbersOutsideTheTablesReadEmpty) {
  TempDir dir;
  const std::string path = dir.File("stgdat.qm4");
  SampleWriter().WriteFile(path);
  TQMStrongsDataModule m(path);
  for (int n : {0, -1, 8675, 100000}) {
    EXPECT_EQ(m.GetHebrewWord(n), "") << n;
    EXPECT_EQ(m.GetHebrewForm2(n), "") << n;
  }
  // Greek 5625 would be the magic if the table were not bounded.
  for (int n : {0, -7, 5625, 1 << 30}) {
    EXPECT_EQ(m.GetGreekWord(n), "") << n;
    EXPECT_EQ(m.GetGreekTranslit(n), "") << n;
  }
}

TEST(StrongsModule, OpenFailuresGiveTheirMessages) {
  TempDir dir;
  const std::string good = SampleWriter().Build();
  auto with_magic = [&](const std::string& magic) {
    std::string b = good;
    std::memcpy(b.data() + M::kMagicOffset, magic.data(), 9);
    return b;
  };

  struct Case {
    const char* name;
    std::string bytes;  // file contents; unused for the special names below
    std::string message;
  } cases[] = {
      {"missing", "", " File open failed on {path}\n" + std::string(std::strerror(ENOENT))},
      {"folder", "", " Create map failed on {path}\n" + std::string(std::strerror(EISDIR))},
      {"empty", "", "File header invalid: "},
      {"short", good.substr(0, 1000), "File header invalid: "},
      {"one byte short", good.substr(0, M::kHeaderSize - 1), "File header invalid: QMSTGDT"},
      {"other letters", with_magic(std::string("\x08QMSTGDTX", 9)), "File header invalid: QMSTGDTX"},
      {"lowercase", with_magic(std::string("\x08qmstgdta", 9)), "File header invalid: qmstgdta"},
      {"long length", with_magic(std::string("\xC8" "ABCDEFGH", 9)), "File header invalid: ABCDEFGH"},
      {"short length", with_magic(std::string("\x03QMSTGDTA", 9)), "File header invalid: QMS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    const std::string name = c.name;
    if (name == "folder") std::filesystem::create_directory(path);
    else if (name != "missing") WriteFileBytes(path, c.bytes);
    std::string expected = c.message;
    if (auto p = expected.find("{path}"); p != std::string::npos) expected.replace(p, 6, path);
    try {
      TQMStrongsDataModule m(path);
      ADD_FAILURE() << "opened";
    } catch (const ESCreateError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }

  // The message class is a module error, so start-up can catch either.
  WriteFileBytes(dir.File("bad"), "x");
  EXPECT_THROW(TQMStrongsDataModule m(dir.File("bad")), EModuleError);
}

}  // namespace
}  // namespace qm
