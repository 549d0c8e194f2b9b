// The small core helpers every module format stands on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "core/util/ansi.h"
#include "core/util/base205.h"
#include "core/util/coding.h"
#include "core/util/file_pieces.h"
#include "core/util/mapped_file.h"
#include "core/util/safe_file.h"
#include "core/util/script_fonts.h"
#include "core/util/zlib_codec.h"
#include "support/test_support.h"

namespace qm {
namespace {

TEST(Base205, EncodesMostSignificantDigitFirst) {
  struct Case {
    uint32_t n;
    std::string text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {204, std::string(1, static_cast<char>(252))},
      {205, "10"},
      {1000, std::string{static_cast<char>(48 + 4), static_cast<char>(48 + 180)}},
      {42024, std::string(2, static_cast<char>(252))},
      {42025, "100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToBase205(c.n), c.text) << c.n;
    EXPECT_EQ(Base205ToInt(c.text), c.n) << c.n;
  }
  EXPECT_EQ(IntToBase205Fixed(5, 2), "05");
  EXPECT_EQ(Base205ToInt(""), 0u);
  for (uint32_t n : {7u, 8674u, 31102u, 65535u, 123456789u}) EXPECT_EQ(Base205ToInt(IntToBase205(n)), n);
  // Damaged input wraps instead of misbehaving.
  Base205ToInt(std::string(300, '\x01'));
}

TEST(Zlib, RoundTripAndGrowth) {
  // Highly compressible input inflates far past its compressed size, so the
  // output buffer must grow many times.
  std::string big(200000, 'a');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>(i % 251);
  for (const std::string& s : {std::string(), std::string("x"), big}) {
    EXPECT_EQ(Inflate(Deflate(s)), s);
  }
}

TEST(Zlib, CorruptOrTruncatedStreamsThrow) {
  const std::string good = Deflate("In the beginning God created the heaven and the earth.");
  std::string corrupt = good;
  corrupt[3] ^= 0x55;
  for (const std::string& bad : {good.substr(0, good.size() / 2), corrupt, std::string("garbage"),
                                 std::string()}) {
    EXPECT_THROW(Inflate(bad), ZlibError);
  }
}

// Texts of the kinds modules store, and the zlib streams of each made with
// every level and strategy zlib has (each makes other blocks and codes).
const std::vector<std::string>& SampleTexts() {
  static const std::vector<std::string> texts = [] {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> byte(0, 255), word(0, 5);
  const char* const words[] = {"the ", "grace ", "<b>law</b> ", "unto ", "\x05" "1\x08 ", "Israel "};
  std::string prose, noise, long_prose;
  while (prose.size() < 700) prose += words[word(rng)];
  for (int i = 0; i < 3000; ++i) noise += static_cast<char>(byte(rng));
  // Letters and digits equally often, in a new order each round: runs of
  // literals with codes of one length.
  std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", shuffled;
  for (int round = 0; round < 30; ++round) {
    std::shuffle(alphabet.begin(), alphabet.end(), rng);
    shuffled += alphabet;
  }
  while (long_prose.size() < 300000) long_prose += words[word(rng)] + std::to_string(byte(rng));
  return std::vector<std::string>{"", "x", "In the beginning God created the heaven and the earth.", prose, noise,
                                  long_prose, std::string(5000, 'a'), shuffled};
  }();
  return texts;
}

std::string DeflateWith(const std::string& text, int level, int strategy) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
  std::string out(deflateBound(&zs, static_cast<uLong>(text.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// One inflater for many records, long and short in turn: the same text as
// Inflate, and for a damaged stream the same ZlibError message.
TEST(Zlib, RecordInflaterAgreesWithInflate) {
  RecordInflater inflater;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : SampleTexts()) EXPECT_EQ(inflater.Inflate(Deflate(text)), text);
  }
  const std::string good = Deflate("In the beginning God created the heaven and the earth.");
  std::vector<std::string> bad = {good.substr(0, good.size() / 2), good.substr(0, good.size() - 1), "garbage", ""};
  for (size_t at = 0; at < good.size(); ++at) bad.push_back(good.substr(0, at) + static_cast<char>(good[at] ^ 0x24) +
                                                             good.substr(at + 1));
  for (const std::string& stream : bad) {
    std::string expected = "inflated", got = "inflated";
    try {
      expected = Inflate(stream);
    } catch (const ZlibError& e) {
      expected = std::string("error: ") + e.what();
    }
    try {
      got = std::string(inflater.Inflate(stream));
    } catch (const ZlibError& e) {
      got = std::string("error: ") + e.what();
    }
    EXPECT_EQ(got, expected);
  }
}

// Whenever PossibleBytes answers, every byte of the inflated text is among
// the bytes it names; it answers for a text of one block with its own codes
// and names no byte that text lacks.
TEST(Zlib, PossibleBytesHoldEveryByteOfTheText) {
  const auto holds_text = [](const std::bitset<256>& bytes, std::string_view text) {
    for (char c : text) {
      if (!bytes[static_cast<unsigned char>(c)]) return false;
    }
    return true;
  };
  std::vector<std::string> streams;
  for (const std::string& text : SampleTexts()) {
    for (int level : {1, 6, 9}) {
      for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
        streams.push_back(DeflateWith(text, level, strategy));
      }
    }
  }
  // Damaged streams too: a wrong answer is allowed only for a stream that
  // does not inflate.
  const std::string prose = Deflate(SampleTexts()[3]);
  for (size_t at = 0; at < 40; ++at) {
    for (int flip : {0x01, 0x10, 0x80}) {
      std::string damaged = prose;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      streams.push_back(damaged);
    }
  }
  int answered = 0;
  for (const std::string& stream : streams) {
    std::bitset<256> bytes;
    if (!PossibleBytes(stream, &bytes)) continue;
    ++answered;
    try {
      EXPECT_TRUE(holds_text(bytes, Inflate(stream)));
    } catch (const ZlibError&) {
    }
  }
  EXPECT_GT(answered, 20);

  // Level 9 records of prose and of an even alphabet: exactly the bytes of
  // the text.
  std::bitset<256> bytes;
  for (size_t sample : {3, 7}) {
    const std::string& text = SampleTexts()[sample];
    std::bitset<256> in_text;
    ASSERT_TRUE(PossibleBytes(Deflate(text), &bytes)) << sample;
    for (char c : text) in_text.set(static_cast<unsigned char>(c));
    EXPECT_EQ(bytes, in_text) << sample;
  }
  // With a limit, the bytes below it exactly, every byte from it on.
  for (int limit : {0, 1, 64, int{'a'}, int{'{'}, 255, 256}) {
    SCOPED_TRACE(limit);
    const std::string& text = SampleTexts()[3];
    std::bitset<256> expected;
    for (char c : text) expected.set(static_cast<unsigned char>(c));
    for (int b = limit; b < 256; ++b) expected.set(static_cast<size_t>(b));
    ASSERT_TRUE(PossibleBytes(Deflate(text), &bytes, limit));
    EXPECT_EQ(bytes, expected);
  }
  const std::string& text = SampleTexts()[3];
  // No answer for fixed codes, stored or several blocks, or what is not zlib.
  for (const std::string& stream : {DeflateWith(text, 9, Z_FIXED), DeflateWith(text, 0, Z_DEFAULT_STRATEGY),
                                    Deflate(SampleTexts()[5]), std::string("garbage"), std::string(),
                                    Deflate(text).substr(0, 3)}) {
    EXPECT_FALSE(PossibleBytes(stream, &bytes));
  }
}

TEST(MappedFile, EveryReadIsBoundsChecked) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir.File("f"), "abcdef");
  MappedFile f;
  ASSERT_TRUE(f.Open(dir.File("f")));
  EXPECT_EQ(f.size(), 6u);
  EXPECT_EQ(f.Slice(0, 6), "abcdef");
  EXPECT_EQ(f.Slice(6, 0), "");
  EXPECT_EQ(f.U16(4), 'e' | ('f' << 8));
  const uint64_t huge = std::numeric_limits<uint64_t>::max();
  struct Case {
    uint64_t offset, length;
  } bad[] = {{0, 7}, {6, 1}, {7, 0}, {huge, 2}, {2, huge}, {huge - 1, 4}};
  for (const auto& c : bad) {
    EXPECT_FALSE(f.Contains(c.offset, c.length));
    EXPECT_THROW(f.Slice(c.offset, c.length), FileRangeError);
  }
  EXPECT_THROW(f.U32(3), FileRangeError);
  std::string s;
  EXPECT_FALSE(f.CString(0, &s));  // no terminating zero before the end
  EXPECT_FALSE(f.CString(99, &s));

  testing::WriteFileBytes(dir.File("empty"), "");
  MappedFile empty;
  ASSERT_TRUE(empty.Open(dir.File("empty")));
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_THROW(empty.U8(0), FileRangeError);

  MappedFile missing;
  EXPECT_FALSE(missing.Open(dir.File("nope")));
  EXPECT_EQ(missing.error(), "No such file or directory");
  EXPECT_THROW(missing.Slice(0, 0), FileRangeError);
}

// Only regular files are opened, at once: a named pipe (which would wait for
// a writer), a device or an oversized file is refused with its reason.
TEST(MappedFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  testing::TempDir dir;
  const std::string pipe = dir.File("pipe"), big = dir.File("big");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  testing::WriteFileBytes(big, "0123456789");
  const struct {
    std::string path;
    uint64_t limit;
    std::string reason;
  } cases[] = {
      {pipe, MappedFile::kMaxSize, "Not a regular file (a named pipe)"},
      {"/dev/null", MappedFile::kMaxSize, "Not a regular file (a character device)"},
      {dir.path(), MappedFile::kMaxSize, "Is a directory"},
      {big, 9, "File too large (10 bytes; at most 9)"},
  };
  for (const auto& c : cases) {
    MappedFile f;
    EXPECT_FALSE(f.Open(c.path, c.limit)) << c.path;
    EXPECT_EQ(f.error(), c.reason);
    EXPECT_FALSE(f.is_open());
    std::string data, error;
    EXPECT_FALSE(ReadRegularFile(c.path, c.limit, &data, &error));
    EXPECT_EQ(error, c.reason);
  }
  MappedFile exact;
  EXPECT_TRUE(exact.Open(big, 10));
  std::string data, error;
  ASSERT_TRUE(ReadRegularFile(big, 10, &data, &error)) << error;
  EXPECT_EQ(data, "0123456789");
}

// The content is the program's own copy: cutting the file short or writing
// over it while it is open changes nothing the object shows (a mapping of
// the file itself would raise SIGBUS on the lost pages).
TEST(MappedFile, SurvivesTheFileBeingRewrittenInPlace) {
  testing::TempDir dir;
  const std::string path = dir.File("f");
  const std::string content(3 * 4096 + 17, 'q');
  testing::WriteFileBytes(path, content);
  MappedFile f;
  ASSERT_TRUE(f.Open(path));
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  EXPECT_EQ(f.Slice(0, f.size()), content);
  testing::WriteFileBytes(path, "new");
  EXPECT_EQ(f.Slice(2 * 4096, 4096), content.substr(2 * 4096, 4096));
  MappedFile again;
  ASSERT_TRUE(again.Open(path));
  EXPECT_EQ(again.Slice(0, again.size()), "new");
}

// A lazily opened file reads only the blocks that are used, and the content
// it read stays; a block first read after the file was rewritten in place
// is refused with an error naming the file, never read as a mix of old and
// new bytes, never a crash. A file replaced by rename or removed reads on as
// it was opened.
TEST(MappedFile, LazyReadsBlocksOnFirstUseAndRefusesAChangedFile) {
  testing::TempDir dir;
  const std::string path = dir.File("f");
  const uint64_t block = MappedFile::kBlockSize;
  std::string content;
  for (char c : {'a', 'b', 'c'}) content += std::string(block, c);
  content += "tail";
  testing::WriteFileBytes(path, content);

  MappedFile f;
  ASSERT_TRUE(f.OpenLazy(path));
  EXPECT_EQ(f.size(), content.size());
  EXPECT_EQ(f.Slice(block - 2, 4), "aabb");  // across two blocks
  EXPECT_EQ(f.U8(3 * block + 3), 'l');
  EXPECT_THROW(f.Slice(3 * block, 5), FileRangeError);  // past the end: a range error as ever
  std::string s;
  EXPECT_FALSE(f.CString(3 * block, &s));

  // Cut short and rewritten: blocks read before keep their bytes; the block
  // never read is refused.
  ASSERT_EQ(::truncate(path.c_str(), 10), 0);
  EXPECT_EQ(f.Slice(block - 2, 4), "aabb");
  try {
    f.Slice(2 * block, 1);
    ADD_FAILURE() << "a block of the changed file was read";
  } catch (const FileRangeError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("File changed since it was opened: " + path + " (", 0), 0u) << e.what();
  }
  testing::WriteFileBytes(path, content);  // same size, new time: still refused
  EXPECT_THROW(f.data(), FileRangeError);

  // Replaced by rename, then removed: still the content opened.
  MappedFile g;
  ASSERT_TRUE(g.OpenLazy(path));
  testing::WriteFileBytes(path + ".new", "other");
  ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
  EXPECT_EQ(g.Slice(2 * block, 3), "ccc");
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(std::string_view(g.data(), g.size()), content);

  // The same refusals as Open for what is not a regular file.
  MappedFile pipe;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(pipe.OpenLazy(fifo));
  EXPECT_EQ(pipe.error(), "Not a regular file (a named pipe)");
  testing::WriteFileBytes(path, "");
  MappedFile empty;
  ASSERT_TRUE(empty.OpenLazy(path));
  EXPECT_EQ(empty.Slice(0, 0), "");
  EXPECT_THROW(empty.U8(0), FileRangeError);
}

// A lazy open hands over the head it read (zeros past the end of a shorter
// file) and reads nothing else; a file changed after the open is refused by
// the first block read, the head's block too.
TEST(MappedFile, LazyOpenReadsTheHeadAndNothingMore) {
  testing::TempDir dir;
  const std::string path = dir.File("f");
  std::string content(2 * MappedFile::kBlockSize, 'x');
  content.replace(0, 6, "header");
  testing::WriteFileBytes(path, content);
  char head[8];
  MappedFile f;
  ASSERT_TRUE(f.OpenLazy(path, MappedFile::kMaxSize, head));
  EXPECT_EQ(std::string_view(head, sizeof head), "headerxx");
  ASSERT_EQ(::truncate(path.c_str(), 100), 0);
  EXPECT_THROW(f.Slice(0, 6), FileRangeError);
  EXPECT_THROW(f.Slice(MappedFile::kBlockSize, 1), FileRangeError);

  testing::WriteFileBytes(path, "abc");
  char longer[6] = {'?', '?', '?', '?', '?', '?'};
  MappedFile g;
  ASSERT_TRUE(g.OpenLazy(path, MappedFile::kMaxSize, longer));
  EXPECT_EQ(std::string_view(longer, sizeof longer), std::string_view("abc\0\0\0", 6));
  EXPECT_EQ(g.Slice(1, 2), "bc");
  EXPECT_EQ(g.Slice(3, 0), "");

  MappedFile missing;
  EXPECT_FALSE(missing.OpenLazy(dir.File("nope"), MappedFile::kMaxSize, longer));
  EXPECT_EQ(missing.error(), "No such file or directory");
}

// Many threads reading the same lazily opened file at once each see the
// file's bytes (every block is read once, under the object's lock).
TEST(MappedFile, LazyReadsFromManyThreads) {
  testing::TempDir dir;
  const std::string path = dir.File("f");
  std::string content(8 * MappedFile::kBlockSize + 5, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
  testing::WriteFileBytes(path, content);
  MappedFile f;
  ASSERT_TRUE(f.OpenLazy(path));
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (size_t at = static_cast<size_t>(t) * 1000; at + 3000 < content.size(); at += 2999) {
        if (f.Slice(at, 3000) != std::string_view(content).substr(at, 3000)) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(std::string_view(f.data(), f.size()), content);
}

// A writer's new file made from the old image: pieces of it moved in both
// directions (several the same way, so that a move in the wrong order
// overwrites what a later one reads), new bytes between them, the file
// growing past the old image or shrinking.
TEST(MappedFile, TakeImageMovesTheOldPiecesIntoTheNewFile) {
  testing::TempDir dir;
  const std::string path = dir.File("m");
  std::string old(10000, '\0');
  std::mt19937 rng(3);
  for (char& c : old) c = static_cast<char>('a' + rng() % 26);
  struct Range {
    size_t from = 0, size = 0;  // a view into the old image
    std::string bytes;          // or new bytes
  };
  struct Case {
    const char* name;
    std::vector<Range> pieces;
  };
  const std::vector<Case> cases = {
      {"grows, all moving to the end", {{0, 0, std::string(5000, 'N')}, {0, 4000, ""}, {0, 0, "mid"}, {4000, 6000, ""}, {0, 0, "end"}}},
      {"shrinks, moving both ways",
       {{0, 0, "HEAD"}, {100, 1900, ""}, {0, 0, "x"}, {3000, 2000, ""}, {6000, 3000, ""}, {0, 0, "tail"}}},
      {"same size, one piece replaced", {{0, 4096, ""}, {0, 0, std::string(10, 'R')}, {4106, 5894, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFileBytes(path, old);
    MappedFile from;
    ASSERT_TRUE(from.OpenLazy(path));
    const char* image = from.data();
    std::vector<std::string_view> pieces;
    std::string expected;
    for (const Range& r : c.pieces) {
      pieces.push_back(r.bytes.empty() ? std::string_view(image + r.from, r.size) : std::string_view(r.bytes));
      expected += pieces.back();
    }
    testing::WriteFileBytes(path + ".new", expected);
    std::filesystem::rename(path + ".new", path);
    MappedFile taken;
    ASSERT_TRUE(taken.OpenLazy(path));
    ASSERT_TRUE(taken.TakeImage(from, pieces));
    EXPECT_FALSE(from.is_open());
    EXPECT_TRUE(std::string_view(taken.data(), taken.size()) == expected);
  }

  // Refused, changing nothing: the old image not wholly read, or pieces that
  // are not the new file.
  testing::WriteFileBytes(path, old);
  MappedFile partial;
  ASSERT_TRUE(partial.OpenLazy(path));
  const std::string_view first = partial.Slice(0, 100);
  MappedFile fresh;
  ASSERT_TRUE(fresh.OpenLazy(path));
  const std::vector<std::string_view> same = {first};
  EXPECT_FALSE(fresh.TakeImage(partial, same));
  EXPECT_EQ(partial.Slice(0, 100), old.substr(0, 100));
  partial.data();
  EXPECT_FALSE(fresh.TakeImage(partial, same));  // 100 bytes for a file of 10000
  // Views of the old image out of order, or overlapping (two records of a
  // damaged file at the same bytes), cannot be moved in place.
  const std::string_view all(partial.data(), partial.size());
  for (const auto& refused : {std::vector<std::string_view>{all.substr(5000), all.substr(0, 5000)},
                              std::vector<std::string_view>{all.substr(0, 5000), all.substr(4000, 5000),
                                                            all.substr(9000)}}) {
    EXPECT_FALSE(fresh.TakeImage(partial, refused));
    EXPECT_TRUE(partial.is_open());
    EXPECT_TRUE(std::string_view(partial.data(), partial.size()) == old);
  }
  EXPECT_TRUE(std::string_view(fresh.data(), fresh.size()) == old);
}

// A file written from pieces holds them joined, however the writes are cut;
// a write that fails part way leaves no file.
TEST(SafeFile, PiecesAreWrittenJoined) {
  testing::TempDir dir;
  const std::string big(10000, 'b');
  const std::vector<std::string_view> pieces = {"", "head", "", big, "x", "", "tail"};
  const std::string joined = "head" + big + "xtail";
  const std::string path = dir.File("pieces.bin");
  for (size_t chunk : {size_t{0}, size_t{1}, size_t{3}, size_t{4096}}) {
    SCOPED_TRACE(chunk);
    ScopedFileWriteFaults faults(FileWriteFaults{.write_chunk_bytes = chunk});
    WriteFileDurably(path, pieces);
    EXPECT_EQ(testing::ReadFileBytes(path), joined);
  }
  ::unlink(path.c_str());
  {
    ScopedFileWriteFaults faults(FileWriteFaults{.fail_write_after_bytes = 7, .write_chunk_bytes = 2});
    EXPECT_THROW(WriteFileDurably(path, pieces), FileWriteError);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  WriteFileDurably(path, std::vector<std::string_view>{});
  EXPECT_EQ(testing::ReadFileBytes(path), "");
}

// Each replacement keeps the previous content as the backup. The files the
// renames replace are held open so that freeing them happens off the
// caller's thread; every one of those descriptors is closed soon after.
TEST(SafeFile, ReplacedFilesAreReleased) {
  testing::TempDir dir;
  const std::string target = dir.File("module.qmc"), backup = target + ".bak";
  auto open_descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  WriteFileDurably(target, "version 0");
  const auto before = open_descriptors();
  for (int i = 1; i <= 20; ++i) {
    WriteFileReplacing(target, "version " + std::to_string(i), target + ".new", i % 2 == 0 ? backup : "");
    ASSERT_EQ(testing::ReadFileBytes(target), "version " + std::to_string(i));
    if (i % 2 == 0) {
      ASSERT_EQ(testing::ReadFileBytes(backup), "version " + std::to_string(i - 1));
    }
  }
  for (int wait = 0; wait < 500 && open_descriptors() != before; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(open_descriptors(), before);
}

// Records that follow one another in memory become one piece (never joined
// to the head, which is laid before it is complete); the others stay apart.
TEST(FilePieces, AdjacentRecordsBecomeOnePiece) {
  const std::string memory = "abcdefgh";
  const std::string_view all(memory);
  const std::string apart = "XY";
  FilePieces file;
  file.head = "HEAD";
  EXPECT_EQ(file.RecordOffset(), 4u);
  for (std::string_view r : {all.substr(0, 2), all.substr(2, 3), std::string_view(), std::string_view(apart),
                             all.substr(5, 1), all.substr(6, 2)}) {
    file.AppendRecord(r);
  }
  EXPECT_EQ(file.RecordOffset(), 4u + 10u);
  file.tail = "TAIL";
  file.Finish();
  const std::vector<std::string_view> want = {"HEAD", "abcde", "XY", "fgh", "TAIL"};
  EXPECT_EQ(file.pieces, want);
  EXPECT_EQ(file.pieces[1].data(), memory.data());
  EXPECT_EQ(file.size(), 18u);
  EXPECT_EQ(file.Join(), "HEADabcdeXYfghTAIL");

  FilePieces empty;
  empty.head = "H";
  empty.Finish();
  EXPECT_EQ(empty.Join(), "H");
}

TEST(Ansi, CaseFolding) {
  EXPECT_EQ(AnsiLowerCase("LORD \xC9glise \x8A\x8C\x8E\x9F \xD7"), "lord \xE9glise \x9A\x9C\x9E\xFF \xD7");
  EXPECT_EQ(AnsiUpperCase("lord \xE9glise \xFF \xF7"), "LORD \xC9GLISE \x9F \xF7");
  EXPECT_TRUE(IsAnsiLetter('\xE9'));
  EXPECT_FALSE(IsAnsiLetter('\xD7'));
  EXPECT_FALSE(IsAnsiLetter('1'));
}

TEST(Ansi, DictionaryOrderIgnoresCase) {
  // Each list is in ascending order.
  const std::vector<std::vector<std::string>> orders = {
      {"aaron", "Abel", "abide", "ABOUT"},
      {"a", "ab", "abc"},
      {"-", "1", "9", "a", "z"},
      {"e", "\xE9", "f"},          // é sorts with e, before f
      {"ea", "\xE9" "b", "ec"},    // accents count only after the letters
      {"zoo", "\xDE" "orn"},       // thorn after z
  };
  for (const auto& order : orders) {
    for (size_t i = 1; i < order.size(); ++i) {
      EXPECT_LT(AnsiCompareText(order[i - 1], order[i]), 0) << order[i - 1] << " < " << order[i];
      EXPECT_GT(AnsiCompareText(order[i], order[i - 1]), 0);
    }
  }
  EXPECT_EQ(AnsiCompareText("GOD", "god"), 0);
  EXPECT_EQ(AnsiCompareText("\xC9glise", "\xE9GLISE"), 0);
  EXPECT_NE(AnsiCompareText("eglise", "\xE9glise"), 0);
  EXPECT_LT(AnsiCompareStr("B", "a"), 0);
  EXPECT_GT(AnsiCompareStr("\xE9", "z"), 0);
}

TEST(Ansi, Utf8Edges) {
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80 \x93x\x94"), "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D");
  EXPECT_EQ(Utf8ToCp1252("caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"), "caf\xE9 \x80 \x93x\x94");
  // Hebrew has no place in the code page; broken UTF-8 does not derail the rest.
  EXPECT_EQ(Utf8ToCp1252("\xD7\x90" "a\xC3" "b"), "?a?b");
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(ScriptRuns, FontRunsBecomeRealLettersInUtf8) {
  struct {
    const char* name;
    std::string text, utf8;
  } cases[] = {
      {"greek_run", "caf\xE9 \x02" "alektorofwnia\x08.",
       "caf\xC3\xA9 \xCE\xB1\xCE\xBB\xCE\xB5\xCE\xBA\xCF\x84\xCE\xBF\xCF\x81\xCE\xBF\xCF\x86\xCF\x89"
       "\xCE\xBD\xCE\xB9\xCE\xB1."},
      {"hebrew_run", "\x01\xE0\xEC\xE5\xE4\x08 God", "\xD7\x90\xD7\x9C\xD7\x95\xD7\x94 God"},
      {"latin_outside_runs_stays_latin", "a b", "a b"},
      {"unterminated_run_to_the_end", "x \x02" "qeoV", "x \xCE\xB8\xCE\xB5\xCE\xBF\xCF\x82"},
      {"stray_terminator_dropped", "a\x08" "b", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptRunsToUtf8(c.text), c.utf8) << c.name;
}

TEST(Coding, ShortStringsStayInsideTheirField) {
  std::string field;
  PutShortString(&field, "King James Version", 7);
  ASSERT_EQ(field.size(), 7u);
  EXPECT_EQ(DecodeShortString(field.data(), 7), "King J");
  field[0] = static_cast<char>(200);  // a length byte larger than the field
  EXPECT_EQ(DecodeShortString(field.data(), 7).size(), 6u);
}

}  // namespace
}  // namespace qm
