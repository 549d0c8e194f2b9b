// A devotional of our own: a one-year Bible reading plan.
//
// Every day of a leap year (366 days, 29 February included) has a morning
// reading, the next portion of the Old Testament, and an evening reading,
// the next portion of the New Testament; read through the year they cover
// the whole Bible once. Portions end at chapter or paragraph boundaries
// (paragraph map) and are balanced by verse count.
//
// The commentary "SME" stores each reading under its first verse: a short
// heading that contains the date key ("01/01/AM"), the passage as a
// verse-link list and the plan's progress. "devotion.dys" holds one line
// per reading, "MM/DD/AM/VVVV" (VVVV the first verse index in four
// hexadecimal digits), AM before PM, in date order, lines ending CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/convert_resources.h"
#include "convert/versification.h"

namespace qm::convert {

struct Reading {
  int month = 0, day = 0;
  bool morning = true;
  int first = 0, last = 0;  // verse indexes, inclusive
  int day_of_year = 0;      // 1..366
};

// paragraphs: 31102 bytes, non-zero where a paragraph starts.
std::vector<Reading> ReadingPlan(const Versification& v11n, const std::vector<uint8_t>& paragraphs);

// The contents of "devotion.dys".
std::string DevotionIndex(const std::vector<Reading>& plan);

// The comments of the "SME" commentary.
ConvertedCommentary DevotionalComments(const std::vector<Reading>& plan);

}  // namespace qm::convert
