// Puts the verses of a Bible stored in another verse division into their
// standard slots, guided by Strong's numbers.
//
// Some modules claim the standard versification but keep their own
// numbering in places: a verse stored one slot later, the verses that
// overflow a chapter merged into its last slot, a slot left empty. Within
// one stretch of a book, the source's verses in order (units) are aligned
// with the standard verses in order (targets) so that the Strong's numbers
// of each standard verse and of the text put there agree best (Dice
// coefficient of the two multisets). A unit may fill one verse, several
// units one verse, or a unit be cut at a clause end (",", ";", ":", ".",
// "?", "!" followed by a word) into consecutive verses. Text is never
// dropped unless a unit matches nothing at all, which is counted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::convert {

// Strong's numbers of a text as sortable codes (Hebrew n, Greek 10000 + n),
// sorted.
std::vector<int> StrongsCodes(std::string_view osis);

// Dice coefficient of two sorted multisets; 0 when both are empty.
double StrongsSimilarity(const std::vector<int>& a, const std::vector<int>& b);

struct AlignmentResult {
  std::vector<std::string> raw;  // per target: the OSIS text placed there
  double score = 0;              // sum of the similarities
  int split_units = 0;           // units cut into several verses
  int joined_units = 0;          // units joined into one verse
  int dropped_units = 0;         // units placed nowhere
  int empty_targets = 0;         // verses left without text
};

AlignmentResult AlignByStrongs(const std::vector<std::string>& units,
                               const std::vector<std::vector<int>>& targets);

}  // namespace qm::convert
