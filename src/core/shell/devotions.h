// Devotionals and the proverb of the day.
//
// The devotional index ("devotion.dys") is a text file of lines that begin
// with a fixed-width key, "MM/DD/AM/VVVV": month and day (two digits each),
// AM (morning) or PM (evening), and the verse index of the reading as four
// hexadecimal digits; the rest of a line is not read. Loaded into a sorted
// list (case-insensitive order), every day has two consecutive lines, AM
// before PM. The day's devotional text is the comment that the "SME"
// commentary stores at that verse; it contains the key "MM/DD/AM" as its
// heading.
//
// The proverb of the day is chapter D of Proverbs (book 20), D being
// today's day of the month.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/shell/clock.h"
#include "core/shell/string_list.h"

namespace qm {

class TQMBibleModule;

inline constexpr const char* kDevotionalAbbrev = "SME";
inline constexpr int kProverbsBook = 20;

// "January" .. "December", the picker's month list.
extern const std::array<const char*, 12> kMonthNames;

// The largest index file read: a full year is about 15 KB.
inline constexpr uint64_t kMaxDevotionFileSize = 4 << 20;

// Reads the index file's lines (CR LF, LF or CR line ends; empty lines
// dropped) into *list, sorted. False when the file cannot be read, is not a
// regular file or is larger than kMaxDevotionFileSize; *list is then left
// empty and *error (when not null) holds the reason.
bool LoadDevotionList(const std::string& path, TSortedStringList* list, std::string* error = nullptr);

// "%.2d/%.2d/AM" or ".../PM": the key of a reading and the heading searched
// for in the devotional text. REQUIRES: 1 <= month <= 12, 1 <= day <= 31.
std::string DevotionKey(int month, int day, bool morning);

struct TDevotionReading {
  std::string key;      // "03/12/PM", the heading to find in the comment
  int verse_index = 0;  // the passage; the comment is at verse_index - 1
};

// The reading for a date and time: the first line that sorts at or after the
// key followed by "/0000" (so a day missing from the index gives the next
// reading listed). nullopt when no line follows (an index missing the end of
// December) or the line's verse field is not four hexadecimal digits naming a
// verse 1..31102.
std::optional<TDevotionReading> FindDevotionReading(const TSortedStringList& list, int month, int day,
                                                    bool morning);

// How many days the picker offers for month: one per pair of lines the index
// holds for that month.
int DevotionDayCount(const TSortedStringList& list, int month);

// What the picker shows when it first opens in a run: today, morning.
struct TDevotionPick {
  int month = 1;
  int day = 1;
  bool morning = true;
};
TDevotionPick InitialDevotionPick(const TClock& clock);

// The verse index of Proverbs D:1 for today's day of the month D in bible.
int ProverbOfTheDay(const TQMBibleModule& bible, const TClock& clock);

}  // namespace qm
