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
  // equal new strings kept, and a merge that puts the new after the listed
  // (or drops them when duplicates are not allowed). The sort moves
  // pointers, not strings.
  std::vector<std::string*> order(more.size());
  for (size_t i = 0; i < more.size(); ++i) order[i] = &more[i];
  std::stable_sort(order.begin(), order.end(), [](const std::string* a, const std::string* b) { return Before(*a, *b); });
  if (!allow_duplicates_) {
    order.erase(std::unique(order.begin(), order.end(),
                            [](const std::string* a, const std::string* b) { return AnsiCompareText(*a, *b) == 0; }),
                order.end());
  }
  if (order.empty()) return;
  if (items_.empty() || Before(items_.back(), *order.front())) {
    // All after the listed ones.
    items_.reserve(items_.size() + order.size());
    for (std::string* s : order) items_.push_back(std::move(*s));
    return;
  }
  std::vector<std::string> merged;
  merged.reserve(items_.size() + order.size());
  auto listed = items_.begin();
  for (std::string* s : order) {
    int c = 1;
    while (listed != items_.end() && (c = AnsiCompareText(*listed, *s)) <= 0) {
      merged.push_back(std::move(*listed++));
      if (c == 0 && !allow_duplicates_) break;
    }
    if (c != 0 || allow_duplicates_) merged.push_back(std::move(*s));
  }
  merged.insert(merged.end(), std::make_move_iterator(listed), std::make_move_iterator(items_.end()));
  items_ = std::move(merged);
}

bool TSortedStringList::Remove(std::string_view s) {
  size_t i;
  if (!Find(s, &i)) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

}  // namespace qm
