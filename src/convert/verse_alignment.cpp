/*
 * Aligns a run of source verse texts (units) with a run of standard verses, given as sorted
 * Strong's code lists (targets), by dynamic programming that maximises the summed Dice similarity.
 * Each unit is first cut into pieces at clause ends outside word, note and title markup, and the
 * codes of its pieces are pooled into the unit's code list. AlignByStrongs fills a table over
 * units and targets consumed, moving by one-to-one, join, split, empty-verse and drop steps. It
 * then walks the stored predecessors back from the full table to write each target's text. Split
 * steps are scored by BestSplits, which runs once per candidate and again on the chosen step to
 * recover its cut points.
 */
#include "convert/verse_alignment.h"

#include <algorithm>
#include <limits>

#include "convert/bible_text.h"
#include "convert/markup_tokens.h"

namespace qm::convert {
namespace {

// A split is tried into at most 12 verses and never into more verses than the unit has pieces; a
// join takes at most 3 units.
constexpr int kMaxSplit = 12;   // verses one unit may be cut into
constexpr int kMaxJoin = 3;     // units one verse may take
// Steps that move unit and verse counts further apart than this plus the overall size difference
// are not tried: with 30 units and 28 targets the allowed gap is 27.
constexpr int kBand = 25;       // largest shift between unit and verse numbers
// Leaving a verse empty costs little, while dropping a unit costs as much as a perfect match
// (similarity 1) gains, so losing text weighs far more than a blank slot.
constexpr double kEmptyVerse = -0.05;
constexpr double kDropUnit = -1.0;

// A piece of a unit between two clause ends.
struct Piece {
  // Byte offsets into the unit's raw text, end exclusive; consecutive pieces meet, so together
  // they cover the whole text. codes holds the sorted codes of the w elements that start in the
  // piece.
  size_t begin, end;
  std::vector<int> codes;
};

bool IsClauseEnd(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '?' || c == '!';
}

// "G25" gives 10025 and "H7225" gives 7225: the first character is always dropped, and only a
// leading G adds 10000, so Greek codes sort after Hebrew ones.
std::vector<int> Codes(const std::vector<std::string>& numbers) {
  std::vector<int> out;
  for (const auto& n : numbers) out.push_back((n[0] == 'G' ? 10000 : 0) + std::stoi(n.substr(1)));
  return out;
}

// codes starts with one list for the first piece and gains one at each cut, so it always has one
// entry more than cuts.
std::vector<Piece> Pieces(const std::string& raw) {
  std::vector<size_t> cuts;
  std::vector<std::vector<int>> codes(1);
  MarkupTokenizer tokens(raw);
  MarkupToken t;
  int depth = 0;
  char last = 0;
  bool space_since = false;
  size_t before = 0;
  // No cut is made at offset 0 or twice at the same offset, so neither makes an empty piece.
  auto cut = [&](size_t at) {
    if (at == 0 || (!cuts.empty() && cuts.back() == at)) return;
    cuts.push_back(at);
    codes.emplace_back();
  };
  while (tokens.Next(&t)) {
    size_t start = before;
    before = tokens.position();
    if (t.kind == MarkupToken::kText) {
      for (size_t k = 0; k < t.body.size(); ++k) {
        char c = t.body[k];
        if (c == ' ' || c == '\n' || c == '\t') {
          space_since = true;
          continue;
        }
        // The cut falls before the first non-blank character after a clause end, unless that
        // character is more punctuation, ")" or a quote, which stay with the clause: in "said,
        // and" the cut is before "and". Inside nesting markup (depth > 0) nothing is cut, so a
        // word or note is never divided.
        if (depth == 0 && IsClauseEnd(last) && !IsClauseEnd(c) && c != ')' && c != '"') cut(start + k);
        last = c;
        space_since = false;
      }
      continue;
    }
    bool nests = t.name == "w" || t.name == "transChange" || t.name == "note" || t.name == "title";
    // A nesting element that opens right after a clause end also starts a new piece, so its codes
    // go to the piece that follows.
    if (t.kind == MarkupToken::kStart && nests) {
      if (depth == 0 && IsClauseEnd(last)) cut(start);
      if (t.name == "w") {
        for (int c : Codes(StrongsFromLemma(t.Attr("lemma")))) codes.back().push_back(c);
      }
      ++depth;
    } else if (t.kind == MarkupToken::kEnd && nests && depth > 0) {
      --depth;
    }
  }
  (void)space_since;
  // With no cuts the whole text is one piece, even when the text is empty.
  std::vector<Piece> pieces;
  size_t begin = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    size_t end = i < cuts.size() ? cuts[i] : raw.size();
    std::sort(codes[i].begin(), codes[i].end());
    pieces.push_back({begin, end, std::move(codes[i])});
    begin = end;
  }
  return pieces;
}

// The concatenation is sorted again, because joined sorted lists are not sorted as a whole.
std::vector<int> Union(const std::vector<Piece>& pieces, size_t from, size_t to) {
  std::vector<int> out;
  for (size_t p = from; p < to; ++p) out.insert(out.end(), pieces[p].codes.begin(), pieces[p].codes.end());
  std::sort(out.begin(), out.end());
  return out;
}

// Best cut of pieces into m consecutive parts for targets[j..j+m-1], for
// every m up to max_m: score[m] and the cut points (piece indexes).
struct Split {
  std::vector<double> score;               // index m
  std::vector<std::vector<size_t>> cuts;   // index m: m - 1 cut piece indexes
};

// g[k][t] is the best score for k non-empty groups over the first t pieces, group k scored against
// targets[j + k - 1]; from[k][t] is where the last group starts. Only g[m][r], which uses every
// piece, is reported, so none of the unit's text is left out.
Split BestSplits(const std::vector<Piece>& pieces, const std::vector<std::vector<int>>& targets, size_t j,
                 int max_m) {
  const size_t r = pieces.size();
  const double kNone = -std::numeric_limits<double>::infinity();
  // g[k][t]: first k verses from the first t pieces.
  std::vector<std::vector<double>> g(max_m + 1, std::vector<double>(r + 1, kNone));
  std::vector<std::vector<size_t>> from(max_m + 1, std::vector<size_t>(r + 1, 0));
  g[0][0] = 0;
  for (int k = 1; k <= max_m; ++k) {
    const auto& target = targets[j + k - 1];
    for (size_t t = k; t <= r; ++t) {
      for (size_t s = k - 1; s < t; ++s) {
        if (g[k - 1][s] == kNone) continue;
        double v = g[k - 1][s] + StrongsSimilarity(Union(pieces, s, t), target);
        if (v > g[k][t]) {
          g[k][t] = v;
          from[k][t] = s;
        }
      }
    }
  }
  Split out;
  out.score.assign(max_m + 1, kNone);
  out.cuts.resize(max_m + 1);
  // Scores for sizes 0 and 1 stay at minus infinity. Backtracking yields the first piece of groups
  // 2..m: for m = 3 over 5 pieces, cuts {2, 4} give groups [0,2), [2,4) and [4,5).
  for (int m = 2; m <= max_m; ++m) {
    out.score[m] = g[m][r];
    if (g[m][r] == kNone) continue;
    std::vector<size_t> cuts;
    size_t t = r;
    for (int k = m; k > 1; --k) {
      t = from[k][t];
      cuts.push_back(t);
    }
    std::reverse(cuts.begin(), cuts.end());
    out.cuts[m] = cuts;
  }
  return out;
}

}  // namespace

std::vector<int> StrongsCodes(std::string_view osis) {
  std::vector<int> out;
  MarkupTokenizer tokens(osis);
  MarkupToken t;
  while (tokens.Next(&t)) {
    if (t.kind == MarkupToken::kStart && t.name == "w") {
      for (int c : Codes(StrongsFromLemma(t.Attr("lemma")))) out.push_back(c);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Counts the multiset intersection by merging the two sorted lists: {1,2,2,3} and {2,2,4} share 2
// codes, giving 2*2/7 ≈ 0.57. One empty side gives 0.
double StrongsSimilarity(const std::vector<int>& a, const std::vector<int>& b) {
  if (a.empty() && b.empty()) return 0;
  size_t i = 0, k = 0, common = 0;
  while (i < a.size() && k < b.size()) {
    if (a[i] == b[k]) {
      ++common;
      ++i;
      ++k;
    } else if (a[i] < b[k]) {
      ++i;
    } else {
      ++k;
    }
  }
  return 2.0 * static_cast<double>(common) / static_cast<double>(a.size() + b.size());
}

// best[i][j] holds the best total after placing the first i units in the first j targets, together
// with the step that reached it.
AlignmentResult AlignByStrongs(const std::vector<std::string>& units,
                               const std::vector<std::vector<int>>& targets) {
  const int nu = static_cast<int>(units.size());
  const int nt = static_cast<int>(targets.size());
  std::vector<std::vector<Piece>> pieces;
  std::vector<std::vector<int>> codes;
  for (const auto& u : units) {
    pieces.push_back(Pieces(u));
    codes.push_back(Union(pieces.back(), 0, pieces.back().size()));
  }

  enum Kind { kOne, kJoin, kSplit, kEmpty, kDrop };
  struct Step {
    double score = -std::numeric_limits<double>::infinity();
    int pi = -1, pj = -1;
    Kind kind = kOne;
    int n = 1;  // units joined or verses split into
  };
  std::vector<std::vector<Step>> best(nu + 1, std::vector<Step>(nt + 1));
  best[0][0].score = 0;
  // Keeps the step only if it beats the score stored at (ni, nj); steps past the table or outside
  // the band are ignored.
  auto relax = [&](int i, int j, int ni, int nj, double add, Kind kind, int n) {
    if (ni > nu || nj > nt) return;
    if (std::abs(ni - nj) > kBand + std::abs(nu - nt)) return;
    double v = best[i][j].score + add;
    if (v > best[ni][nj].score) best[ni][nj] = {v, i, j, kind, n};
  };
  // Every step moves forward in i or j, so visiting cells in row order finalises each cell before
  // it is expanded; unreachable cells stay at minus infinity.
  for (int i = 0; i <= nu; ++i) {
    for (int j = 0; j <= nt; ++j) {
      if (best[i][j].score == -std::numeric_limits<double>::infinity()) continue;
      if (i < nu && j < nt) {
        relax(i, j, i + 1, j + 1, StrongsSimilarity(codes[i], targets[j]), kOne, 1);
        std::vector<int> joined = codes[i];
        for (int k = 2; k <= kMaxJoin && i + k <= nu; ++k) {
          joined.insert(joined.end(), codes[i + k - 1].begin(), codes[i + k - 1].end());
          std::sort(joined.begin(), joined.end());
          relax(i, j, i + k, j + 1, StrongsSimilarity(joined, targets[j]), kJoin, k);
        }
        // A unit clearly longer than the verse may hold the next ones too.
        int max_m = std::min({kMaxSplit, nt - j, static_cast<int>(pieces[i].size())});
        // The unit needs more than 1.3 times as many codes as the verse: against 10 target codes
        // it needs at least 14. A split's score is the sum of its m similarities, so it competes
        // directly with m one-to-one steps.
        if (max_m >= 2 && codes[i].size() * 10 > targets[j].size() * 13) {
          Split split = BestSplits(pieces[i], targets, static_cast<size_t>(j), max_m);
          for (int m = 2; m <= max_m; ++m) relax(i, j, i + 1, j + m, split.score[m], kSplit, m);
        }
      }
      // Empty and drop steps, together with one-to-one steps, keep the final cell reachable.
      if (j < nt) relax(i, j, i, j + 1, kEmptyVerse, kEmpty, 1);
      if (i < nu) relax(i, j, i + 1, j, kDropUnit, kDrop, 1);
    }
  }

  AlignmentResult out;
  out.raw.assign(nt, std::string());
  out.score = best[nu][nt].score;
  // Targets that are never written keep their empty strings.
  int i = nu, j = nt;
  while (i > 0 || j > 0) {
    const Step& s = best[i][j];
    switch (s.kind) {
      case kOne:
        out.raw[s.pj] = units[s.pi];
        break;
      case kJoin:
        // A blank between the joined verses: the source's verse ends carry
        // none, and a verse ending in "?" would run into the next one.
        for (int k = 0; k < s.n; ++k) out.raw[s.pj] += (k > 0 ? " " : "") + units[s.pi + k];
        ++out.joined_units;
        break;
      case kSplit: {
        // Only the verse count was stored, so the split is recomputed for the same unit, start and
        // count, and gives the same cuts as when it was scored.
        Split split = BestSplits(pieces[s.pi], targets, static_cast<size_t>(s.pj), s.n);
        const auto& cuts = split.cuts[s.n];
        const auto& p = pieces[s.pi];
        size_t from = 0;
        for (int k = 0; k < s.n; ++k) {
          size_t to = k + 1 < s.n ? cuts[k] : p.size();
          // Each verse takes the raw text from the start of its first piece to the end of its
          // last, so the cut text keeps its markup and spacing.
          out.raw[s.pj + k] = units[s.pi].substr(p[from].begin, p[to - 1].end - p[from].begin);
          from = to;
        }
        ++out.split_units;
        break;
      }
      case kEmpty:
        ++out.empty_targets;
        break;
      case kDrop:
        ++out.dropped_units;
        break;
    }
    i = s.pi;
    j = s.pj;
  }
  return out;
}

}  // namespace qm::convert
