#include "core/shell/string_list.h"

#include <algorithm>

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

bool TSortedStringList::Add(std::string s) {
  if (!allow_duplicates_ && Find(s)) return false;
  auto it = std::upper_bound(items_.begin(), items_.end(), s, [](const std::string& a, const std::string& b) {
    return AnsiCompareText(a, b) < 0;
  });
  items_.insert(it, std::move(s));
  return true;
}

bool TSortedStringList::Remove(std::string_view s) {
  size_t i;
  if (!Find(s, &i)) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

}  // namespace qm
