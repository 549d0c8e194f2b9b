// Devotional index look-ups at the year's edges, the picker's day counts and
// the proverb of the day.
#include "core/shell/devotions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/modules/bible_module.h"
#include "support/test_support.h"

namespace qm {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// An index line for a date; the verse field is a made-up, recognisable
// number: month * 1000 + day * 10 + (evening ? 1 : 0).
std::string Line(int month, int day, bool morning, const char* tail = " heading") {
  // snprintf writes the month and day as two zero-padded digits, AM or PM, and the verse as four
  // upper-case hex digits. For example, Line(3, 12, false) gives 3000 + 120 + 1 = 3121 = 0xC31, so
  // the line is "03/12/PM/0C31 heading". The largest verse, for 12/31 PM, is 12311 = 0x3017, which
  // still fits in four digits. snprintf cuts off anything past 63 characters, so a long tail would
  // be truncated.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2d/%.2d/%s/%04X%s", month, day, morning ? "AM" : "PM",
                month * 1000 + day * 10 + (morning ? 0 : 1), tail);
  return buf;
}

// The title and abbreviation of the Bible built for the proverb test.
BibleModuleInfo KjvInfo() {
  BibleModuleInfo info;
  info.title = "King James Version";
  info.abbrev = "KJV";
  return info;
}

// Gives the same number that Line writes into the verse field, so the tests can compare it with
// the parsed verse_index.
int Verse(int month, int day, bool morning) { return month * 1000 + day * 10 + (morning ? 0 : 1); }

// A leap-year index for January to March, without 29 February, and all of
// December; every day has its AM and PM lines.
TSortedStringList SampleIndex(bool with_feb_29 = false) {
  TSortedStringList list(true);
  // The table covers months 1 to 3 only, and February has 29 entries. The with_feb_29 check below
  // skips the 29th unless it is asked for.
  const int days[] = {31, 29, 31};
  for (int m = 1; m <= 3; ++m) {
    for (int d = 1; d <= days[m - 1]; ++d) {
      if (m == 2 && d == 29 && !with_feb_29) continue;
      // January to March add the evening line first, and December adds the morning line first. The
      // look-ups expect the same results either way.
      list.Add(Line(m, d, false));
      list.Add(Line(m, d, true));
    }
  }
  // Only December follows March, so any date from April to November has no lines of its own.
  for (int d = 1; d <= 31; ++d) {
    list.Add(Line(12, d, true));
    list.Add(Line(12, d, false));
  }
  return list;
}

TEST(DevotionsTest, KeysAreZeroPaddedMonthDayAndTime) {
  EXPECT_EQ(DevotionKey(3, 12, false), "03/12/PM");
  EXPECT_EQ(DevotionKey(1, 1, true), "01/01/AM");
  EXPECT_EQ(DevotionKey(12, 31, false), "12/31/PM");
}

TEST(DevotionsTest, ReadingForADateAndTime) {
  // The two lists differ only in the 02/29 lines.
  const TSortedStringList with = SampleIndex(true), without = SampleIndex(false);
  struct Case {
    const char* what;
    const TSortedStringList* list;
    int month, day;
    bool morning;
    const char* key;
    int verse;
  };
  // In "April missing", "04/10/AM" sorts after every March key and before "12/01/AM", so the next
  // listed reading is 1 December morning.
  const Case cases[] = {
      {"1 January morning", &without, 1, 1, true, "01/01/AM", Verse(1, 1, true)},
      {"1 January evening", &without, 1, 1, false, "01/01/PM", Verse(1, 1, false)},
      {"12 March evening", &without, 3, 12, false, "03/12/PM", Verse(3, 12, false)},
      {"31 December morning", &without, 12, 31, true, "12/31/AM", Verse(12, 31, true)},
      {"31 December evening", &without, 12, 31, false, "12/31/PM", Verse(12, 31, false)},
      {"29 February listed", &with, 2, 29, false, "02/29/PM", Verse(2, 29, false)},
      // A day the index lacks gives the next reading listed: 1 March AM.
      {"29 February missing", &without, 2, 29, false, "02/29/PM", Verse(3, 1, true)},
      {"29 February missing, morning", &without, 2, 29, true, "02/29/AM", Verse(3, 1, true)},
      {"April missing", &without, 4, 10, true, "04/10/AM", Verse(12, 1, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = FindDevotionReading(*c.list, c.month, c.day, c.morning);
    // ASSERT_TRUE returns from the whole test, so a missing reading here hides every later case.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->key, c.key);
    EXPECT_EQ(r->verse_index, c.verse);
  }
}

TEST(DevotionsTest, NoReadingWhenTheIndexEndsEarlyOrALineIsDamaged) {
  TSortedStringList short_year(true);
  short_year.Add(Line(1, 1, true));
  short_year.Add(Line(1, 1, false));
  // "01/02/AM" sorts after the last line, so there is no next reading. The search does not wrap
  // round to the start of the list.
  EXPECT_FALSE(FindDevotionReading(short_year, 1, 2, true));
  EXPECT_FALSE(FindDevotionReading(TSortedStringList(true), 1, 1, true));

  // The verse field is rejected when it is empty, holds a non-hex character, is 0000 or FFFF, or
  // has only two digits.
  const char* damaged[] = {"01/01/AM/", "01/01/AM/12G4", "01/01/AM/0000", "01/01/AM/FFFF", "01/01/AM/79"};
  for (const char* line : damaged) {
    TSortedStringList list(true);
    list.Add(line);
    EXPECT_FALSE(FindDevotionReading(list, 1, 1, true)) << line;
  }
  // Lower-case hex digits and text after the key are fine.
  TSortedStringList list(true);
  list.Add("01/01/AM/6a5f morning of the first day");
  const auto r = FindDevotionReading(list, 1, 1, true);
  ASSERT_TRUE(r);
  // 0x6a5f is 27231, parsed from lower-case digits with the trailing words ignored.
  EXPECT_EQ(r->verse_index, 0x6a5f);
}

TEST(DevotionsTest, PickerOffersOneDayPerPairOfLines) {
  const TSortedStringList with = SampleIndex(true), without = SampleIndex(false);
  const std::tuple<const TSortedStringList*, int, int> cases[] = {
      {&without, 1, 31}, {&without, 2, 28}, {&with, 2, 29}, {&without, 3, 31},
      {&without, 4, 0},  {&without, 11, 0}, {&without, 12, 31},
  };
  // A month with no lines gives 0 days, as April and November show.
  for (const auto& [list, month, days] : cases) EXPECT_EQ(DevotionDayCount(*list, month), days) << month;
  EXPECT_STREQ(kMonthNames[0], "January");
  EXPECT_STREQ(kMonthNames[11], "December");

  // On a leap day, the first pick is the clock's own date in the morning.
  const TFixedClock clock({2024, 2, 29});
  const TDevotionPick pick = InitialDevotionPick(clock);
  EXPECT_EQ(pick.month, 2);
  EXPECT_EQ(pick.day, 29);
  EXPECT_TRUE(pick.morning);
}

TEST(DevotionsTest, LoadsAndSortsTheIndexFile) {
  TempDir dir;
  WriteFileBytes(dir.File("devotion.dys"),
                 Line(1, 2, false) + "\r\n" + Line(1, 1, false) + "\n\n" + Line(1, 2, true) + "\r" +
                     Line(1, 1, true));
  TSortedStringList list;
  ASSERT_TRUE(LoadDevotionList(dir.File("devotion.dys"), &list));
  // Four entries means each kind of line end split the lines and the empty line was dropped.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], Line(1, 1, true));
  EXPECT_EQ(list[1], Line(1, 1, false));
  EXPECT_EQ(list[3], Line(1, 2, false));
  // The result is dereferenced unchecked, so the test relies on 01/02/PM being found.
  EXPECT_EQ(FindDevotionReading(list, 1, 2, false)->verse_index, Verse(1, 2, false));

  // The list still holds four lines from the load above. A failed load leaves it empty.
  EXPECT_FALSE(LoadDevotionList(dir.File("missing.dys"), &list));
  EXPECT_TRUE(list.empty());
}

// The index is read whole: only a regular file of a sensible size, never a
// device (a link to /dev/zero would fill the memory) or a named pipe (which
// would wait for a writer forever).
TEST(DevotionsTest, RefusesFilesThatAreNotAnIndex) {
  TempDir dir;
  const std::string zero = dir.File("zero.dys"), pipe = dir.File("pipe.dys"), huge = dir.File("huge.dys");
  // A symlink to the character device, a FIFO and a file one byte over the limit. truncate extends
  // the file without writing any data.
  std::filesystem::create_symlink("/dev/zero", zero);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  WriteFileBytes(huge, "");
  ASSERT_EQ(::truncate(huge.c_str(), kMaxDevotionFileSize + 1), 0);
  const std::pair<std::string, std::string> cases[] = {
      {zero, "Not a regular file (a character device)"},
      {pipe, "Not a regular file (a named pipe)"},
      {huge, "File too large (" + std::to_string(kMaxDevotionFileSize + 1) + " bytes; at most " +
                 std::to_string(kMaxDevotionFileSize) + ")"},
      {dir.File("missing.dys"), "No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    TSortedStringList list;
    std::string error;
    EXPECT_FALSE(LoadDevotionList(path, &list, &error));
    // The error texts must match exactly, including the byte counts in the size message.
    EXPECT_EQ(error, reason);
    EXPECT_TRUE(list.empty());
  }
}

TEST(DevotionsTest, ProverbOfTheDayIsChapterDayVerseOne) {
  TempDir dir;
  const TQMBibleModule kjv(testing::BuildStandardBible(dir.File("kjv.qmb"), KjvInfo()));
  for (int day : {1, 15, 29, 31}) {
    // Only the day varies, and the month is always February.
    const TFixedClock clock({2024, 2, day});
    int b, c, v;
    kjv.GetVerseRef(ProverbOfTheDay(kjv, clock), b, c, v);
    EXPECT_EQ(b, kProverbsBook);
    EXPECT_EQ(c, day);
    EXPECT_EQ(v, 1);
  }
}

}  // namespace
}  // namespace qm
