/*
 * Builds a one-year reading plan and formats it two ways. Partition splits the Old and the New
 * Testament each into 366 portions that start at chapter or paragraph starts. ReadingPlan gives
 * portion k of each to the k-th day of a leap year, morning for the Old and evening for the New
 * Testament. DevotionIndex and DevotionalComments only format that plan, as index lines and as
 * comments keyed by each reading's first verse.
 */
#include "convert/devotional.h"

#include <cstdio>

#include "core/refs/verse_sets.h"

namespace qm::convert {
namespace {

constexpr int kDays = 366;
// February has 29 days so that the months add up to kDays.
constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// Splits first..last into `parts` consecutive portions that start at
// chapter or paragraph starts, each close to an equal share of the verses.
std::vector<std::pair<int, int>> Partition(const Versification& v11n, const std::vector<uint8_t>& paragraphs,
                                           int first, int last, int parts) {
  // paragraphs is read at v - 1, so verse indexes here start at 1.
  std::vector<int> starts;  // unit starts, ascending
  for (int v = first; v <= last; ++v) {
    int b, c, vv;
    v11n.Ref(v, &b, &c, &vv);
    bool boundary = v == first || vv == 1 || paragraphs[v - 1] != 0;
    if (boundary) starts.push_back(v);
  }
  const int units = static_cast<int>(starts.size());
  auto unit_end = [&](int i) { return i + 1 < units ? starts[i + 1] - 1 : last; };
  const double total = last - first + 1;
  std::vector<std::pair<int, int>> out;
  int i = 0;
  double done = 0;
  // Each portion gets at least one unit, and another unit joins only while at most half of it
  // passes the cumulative target. Example: 100 verses in 4 parts gives a first target of 25; after
  // a 20-verse unit, a 12-verse one gives 20 + 6 = 26 > 25, so the first portion ends at 20
  // verses. With fewer units than parts, fewer portions come back.
  for (int d = 0; d < parts && i < units; ++d) {
    const double target = total * (d + 1) / parts;
    int group_first = i;
    done += unit_end(i) - starts[i] + 1;
    ++i;
    while (i < units) {
      if (units - i <= parts - d - 1) break;  // leave one unit for each day to come
      double len = unit_end(i) - starts[i] + 1;
      // The last portion skips this test and takes every unit left.
      if (d + 1 < parts && done + len / 2 > target) break;
      done += len;
      ++i;
    }
    out.emplace_back(starts[group_first], unit_end(i - 1));
  }
  return out;
}

std::string DateKey(const Reading& r) {
  char key[16];
  // Example: month 1, day 1, morning gives "01/01/AM".
  std::snprintf(key, sizeof key, "%02d/%02d/%s", r.month, r.day, r.morning ? "AM" : "PM");
  return key;
}

}  // namespace

std::vector<Reading> ReadingPlan(const Versification& v11n, const std::vector<uint8_t>& paragraphs) {
  auto ot = Partition(v11n, paragraphs, 1, kLastOldTestamentVerse, kDays);
  auto nt = Partition(v11n, paragraphs, kFirstNewTestamentVerse, v11n.TotalVerses(), kDays);
  std::vector<Reading> plan;
  int day_of_year = 0;
  for (int m = 0; m < 12; ++m) {
    for (int d = 1; d <= kMonthDays[m]; ++d, ++day_of_year) {
      for (bool morning : {true, false}) {
        const auto& portions = morning ? ot : nt;
        // A testament with fewer portions than days has no reading on the later days.
        if (day_of_year >= static_cast<int>(portions.size())) continue;
        Reading r;
        r.month = m + 1;
        r.day = d;
        r.morning = morning;
        r.first = portions[day_of_year].first;
        r.last = portions[day_of_year].second;
        r.day_of_year = day_of_year + 1;
        plan.push_back(r);
      }
    }
  }
  return plan;
}

std::string DevotionIndex(const std::vector<Reading>& plan) {
  std::string out;
  for (const auto& r : plan) {
    char line[32];
    // The first verse is written as four uppercase hexadecimal digits, so verse 1 on the first
    // morning gives "01/01/AM/0001" followed by CR LF.
    std::snprintf(line, sizeof line, "%s/%04X\r\n", DateKey(r).c_str(), static_cast<unsigned>(r.first));
    out += line;
  }
  return out;
}

ConvertedCommentary DevotionalComments(const std::vector<Reading>& plan) {
  ConvertedCommentary out;
  for (const auto& r : plan) {
    char heading[200];
    std::snprintf(heading, sizeof heading, "<b>%s</b> &nbsp; %s %d, %s reading<p>", DateKey(r).c_str(),
                  kMonthNames[r.month - 1], r.day, r.morning ? "morning" : "evening");
    std::string list = VerseRangesToText({{r.first, r.last}});
    char progress[160];
    std::snprintf(progress, sizeof progress, "<p><i>%s, day %d of %d of the plan that reads the Bible in a year.</i>",
                  r.morning ? "Old Testament" : "New Testament", r.day_of_year, kDays);
    std::string comment = std::string(heading) + "\x05" + list + "\x08" + progress;
    // Two readings that start at the same verse share one comment, the second appended after
    // "<p>".
    std::string& slot = out.comments[r.first];
    if (!slot.empty()) slot += "<p>";
    slot += comment;
  }
  return out;
}

}  // namespace qm::convert
