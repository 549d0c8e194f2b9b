/*
 * Tests the verse bit set and the compact verse-range text. TKeyLocation holds one bit per verse
 * index in 32-bit words plus one spare word; Assign, Test, FirstBlock, AndWith, OrWith and Clear
 * work on those words. VerseRangesToText and TextToVerseRanges turn range lists into base-205 text
 * and back.
 */
#include "core/refs/verse_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/base205.h"

namespace qm {
namespace {

TEST(KeyLocationTest, NewSetIsEmptyWithSpareWord) {
  TKeyLocation set(kVerseCountStandard);
  // The word counts here fit Size/32 + 2: 31102/32 = 971, giving 973 words, and 64/32 = 2, giving
  // 4 words.
  EXPECT_EQ(set.Size, 31102);
  ASSERT_EQ(set.Bits.size(), 973u);
  for (uint32_t w : set.Bits) EXPECT_EQ(w, 0u);
  // Past the last verse: a member scan starting there lists nothing.
  EXPECT_EQ(set.FirstBlock(), 31104u);

  TKeyLocation small(64);
  EXPECT_EQ(small.Bits.size(), 4u);
  // With no bit set, FirstBlock returns the first bit of the spare word: 3 * 32 = 96 here, 972 *
  // 32 = 31104 above.
  EXPECT_EQ(small.FirstBlock(), 96u);
}

TEST(KeyLocationTest, BitsMapToVerseIndexes) {
  struct Case {
    // Bit b lands in word b/32 under mask 1 << (b % 32): 31101 = 971 * 32 + 29.
    uint32_t bit, word, mask;
  } cases[] = {
      {0, 0, 1u},             // verse index 1
      {31, 0, 0x80000000u},   //
      {32, 1, 1u},            //
      {31101, 971, 1u << 29}, // the last verse
  };
  for (const auto& c : cases) {
    TKeyLocation set;
    set.Assign(c.bit, true);
    EXPECT_TRUE(set.Test(c.bit)) << c.bit;
    EXPECT_EQ(set.Bits[c.word], c.mask) << c.bit;
    for (size_t w = 0; w < set.Bits.size(); ++w) {
      if (w != c.word) {
        EXPECT_EQ(set.Bits[w], 0u) << c.bit;
      }
    }
    // Flipping the low bit picks a neighbour (0 gives 1, 31 gives 30, 31101 gives 31100), so a
    // mask one place off fails.
    EXPECT_FALSE(set.Test(c.bit ^ 1u)) << c.bit;
    set.Assign(c.bit, false);
    EXPECT_FALSE(set.Test(c.bit)) << c.bit;
    EXPECT_EQ(set.Bits[c.word], 0u) << c.bit;
  }
}

TEST(KeyLocationTest, FirstBlock) {
  struct Case {
    std::vector<uint32_t> bits;
    // FirstBlock is the first bit of the lowest non-empty word, not the lowest set bit: 40 sits in
    // word 1, so 32; adding 5 moves it to word 0.
    uint32_t first_block;
  } cases[] = {
      {{40}, 32},
      {{40, 5}, 0},
      {{31101}, 31072},
      {{31101, 64}, 64},
      // Only the spare word is set: it is not examined.
      {{31104}, 31104},
      {{}, 31104},
  };
  for (const auto& c : cases) {
    TKeyLocation set;
    for (uint32_t b : c.bits) set.Assign(b, true);
    EXPECT_EQ(set.FirstBlock(), c.first_block) << ::testing::PrintToString(c.bits);
  }
}

TEST(KeyLocationTest, CombineAndClear) {
  TKeyLocation a, b;
  for (uint32_t bit : {0u, 40u, 31101u}) a.Assign(bit, true);
  for (uint32_t bit : {40u, 100u, 31101u}) b.Assign(bit, true);

  TKeyLocation both = a;
  both.AndWith(b);
  TKeyLocation either = a;
  either.OrWith(b);
  // 31104 covers every bit of the 972 words below the spare one.
  for (uint32_t bit = 0; bit < 31104; ++bit) {
    EXPECT_EQ(both.Test(bit), a.Test(bit) && b.Test(bit)) << bit;
    EXPECT_EQ(either.Test(bit), a.Test(bit) || b.Test(bit)) << bit;
  }
  // The operand is left alone.
  EXPECT_FALSE(b.Test(0));

  either.Clear();
  ASSERT_EQ(either.Bits.size(), 973u);
  for (uint32_t w : either.Bits) EXPECT_EQ(w, 0u);
  EXPECT_EQ(either.FirstBlock(), 31104u);
}

// Base-205 digits are the characters 48..252: 1 = "1", 1000 = 4 * 205 + 180
// = "4" + char(228), 2 = "2", 31102 = 151 * 205 + 147 = char(199) + char(195).
TEST(VerseRangesToTextTest, CompactForm) {
  struct Case {
    // A single verse is one number; a range is the start, then '+' and end minus start: 1000..1002
    // gives "4" + char(228) + "+2", and 1..31102 gives 31101 = 151 * 205 + 146, char(199) +
    // char(194).
    TVerseRangeList ranges;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{{1, 1}, {1000, 1002}}, "1,4\xE4+2"},
      {{{1000, 1002}, {1, 1}}, "4\xE4+2,1"},
      {{{31102, 31102}}, "\xC7\xC3"},
      {{{1, 31102}}, "1+\xC7\xC2"},
      // Ranges outside 1..31102 are left out.
      {{{0, 5}, {1, 1}}, "1"},
      {{{-1, -1}, {2, 2}}, "2"},
      {{{31100, 31103}, {2, 2}}, "2"},
      {{{0, 0}}, ""},
      // A backwards range names no verse: left out as well.
      {{{10, 5}, {2, 2}}, "2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VerseRangesToText(c.ranges), c.text) << ::testing::PrintToString(c.text);
  }
}

TEST(VerseRangesToTextTest, ReadsBack) {
  // The round trip keeps the list's order, a later overlapping range and single verses as given.
  const TVerseRangeList ranges = {{1, 1}, {1000, 1002}, {23145, 23146}, {31102, 31102}, {7, 7}, {1, 31102}};
  EXPECT_EQ(TextToVerseRanges(VerseRangesToText(ranges)), ranges);

  struct Case {
    std::string text;
    TVerseRangeList ranges;
  } cases[] = {
      {"", {}},
      {",,", {}},
      {"1,", {{1, 1}}},
      {"4\xE4+2", {{1000, 1002}}},
      {"4\xE4+", {{1000, 1000}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToVerseRanges(c.text), c.ranges) << ::testing::PrintToString(c.text);
  }
}

TEST(VerseRangesToTextTest, DamagedTextReadsAsSomeNumbers) {
  // Numbers too large for a verse index are returned as they come (callers
  // range-check them); the sum wraps instead of overflowing.
  const std::string huge = IntToBase205(0x7FFFFFFFu);
  // Each half is 0x7FFFFFFF, and their 32-bit sum 0xFFFFFFFE reads back as -2. Only the item count
  // is checked for the second item, whose bytes lie above 252.
  const TVerseRangeList ranges = TextToVerseRanges(huge + "+" + huge + ",\xFF\xFF\xFF\xFF\xFF\xFF");
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].StartVerse, 0x7FFFFFFF);
  EXPECT_EQ(ranges[0].EndVerse, -2);
}

}  // namespace
}  // namespace qm
