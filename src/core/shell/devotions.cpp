/*
 * Loads the devotional index into a sorted list, finds the reading for a date and time, counts a
 * month's days for the picker, and picks today's morning reading and proverb from a clock.
 * FindDevotionReading and DevotionDayCount both depend on the fixed-width key layout and on each
 * day having an AM and a PM line.
 */
#include "core/shell/devotions.h"

#include <cstdio>

#include "core/modules/bible_module.h"
#include "core/refs/verse_sets.h"
#include "core/util/mapped_file.h"

namespace qm {

const std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

bool LoadDevotionList(const std::string& path, TSortedStringList* list, std::string* error) {
  *list = TSortedStringList(/*allow_duplicates=*/true);
  std::string text, reason;
  if (!ReadRegularFile(path, kMaxDevotionFileSize, &text, &reason)) {
    if (error != nullptr) *error = reason;
    return false;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    // Empty lines, including the gap between CR and LF, are never added.
    if (end > start) list->Add(text.substr(start, end - start));
    start = end;
    // CR LF counts as one line end; a lone CR or LF also ends a line.
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return true;
}

std::string DevotionKey(int month, int day, bool morning) {
  char buf[16];
  // %.2d pads to two digits: month 3, day 7, evening gives "03/07/PM".
  std::snprintf(buf, sizeof buf, "%.2d/%.2d/%s", month, day, morning ? "AM" : "PM");
  return buf;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<TDevotionReading> FindDevotionReading(const TSortedStringList& list, int month, int day,
                                                    bool morning) {
  TDevotionReading r;
  r.key = DevotionKey(month, day, morning);
  // "/0000" sorts at or before any four-digit verse field, so the search lands on the line for
  // this key when it exists.
  const size_t i = list.LowerBound(r.key + "/0000");
  if (i >= list.size()) return std::nullopt;
  const std::string& line = list[i];
  // Eight key characters, a slash and four digits need 13 characters; the digits are at positions
  // 9 to 12.
  if (line.size() < 13) return std::nullopt;
  int v = 0;
  for (size_t k = 9; k < 13; ++k) {
    const int d = HexDigit(line[k]);
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  if (v < 1 || v > kVerseCountStandard) return std::nullopt;
  r.verse_index = v;
  return r;
}

int DevotionDayCount(const TSortedStringList& list, int month) {
  char key[16];
  // Day 00 sorts before day 01, so the search starts at the month's first line; only the first two
  // characters, the month, are compared.
  std::snprintf(key, sizeof key, "%.2d/00/00/0000", month);
  const std::string prefix(key, 2);
  int days = 0;
  // Steps by two because every listed day has an AM and a PM line: a month with 62 lines gives 31
  // days.
  for (size_t i = list.LowerBound(key); i < list.size() && list[i].compare(0, 2, prefix) == 0; i += 2) ++days;
  return days;
}

TDevotionPick InitialDevotionPick(const TClock& clock) {
  const TLocalDate today = clock.Today();
  return TDevotionPick{today.month, today.day, true};
}

int ProverbOfTheDay(const TQMBibleModule& bible, const TClock& clock) {
  // Day D of the month gives chapter D of Proverbs, verse 1.
  return bible.GetVerseIndex(kProverbsBook, clock.Today().day, 1);
}

}  // namespace qm
