#include "core/shell/string_list.h"

#include <algorithm>
#include <iterator>

#include "core/util/ansi.h"

namespace qm {

size_t TSortedStringList::LowerBound(std::string_view s) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), s, [](const std::string& a, std::string_view b) {
    return AnsiCompareText(a, b) < 0;
  });
  return static_cast<size_t>(it - items_.begin());
}

bool TSortedStringList::Find(std::string_view s, size_t* index) const {
  const size_t i = LowerBound(s);
  if (index != nullptr) *index = i;
  return i < items_.size() && AnsiCompareText(items_[i], s) == 0;
}

namespace {

bool Before(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; }

}  // namespace

bool TSortedStringList::Add(std::string s) {
  // Strings added in order go to the end with one comparison.
  const int last = items_.empty() ? -1 : AnsiCompareText(items_.back(), s);
  if (last < 0 || (last == 0 && allow_duplicates_)) {
    items_.push_back(std::move(s));
    return true;
  }
  if (!allow_duplicates_ && Find(s)) return false;
  auto it = std::upper_bound(items_.begin(), items_.end(), s, [](const std::string& a, const std::string& b) {
    return AnsiCompareText(a, b) < 0;
  });
  items_.insert(it, std::move(s));
  return true;
}

void TSortedStringList::AddAll(std::vector<std::string> more) {
  // Equal strings keep the order they came in: a stable sort, the first of
  // equals kept, and a merge that puts the new after the listed.
  std::stable_sort(more.begin(), more.end(), Before);
  if (!allow_duplicates_) {
    auto kept = more.begin();
    for (auto it = more.begin(); it != more.end(); ++it) {
      if (kept != more.begin() && AnsiCompareText(*(kept - 1), *it) == 0) continue;
      if (Find(*it)) continue;
      if (kept != it) *kept = std::move(*it);
      ++kept;
    }
    more.erase(kept, more.end());
  }
  if (more.empty()) return;
  if (items_.empty() || !Before(more.front(), items_.back())) {
    items_.insert(items_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return;
  }
  std::vector<std::string> merged;
  merged.reserve(items_.size() + more.size());
  std::merge(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()),
             std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()), std::back_inserter(merged),
             Before);
  items_ = std::move(merged);
}

bool TSortedStringList::Remove(std::string_view s) {
  size_t i;
  if (!Find(s, &i)) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

}  // namespace qm
