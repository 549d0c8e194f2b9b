// TSortedStringList: a list of strings kept in the system's case-insensitive
// order (AnsiCompareText), the shape of every name registry of the shell and
// of the devotional index.
//
// Add keeps the list sorted and ignores a string equal (ignoring case) to one
// already listed unless duplicates are allowed; then the new string goes
// after its equals, so equal strings keep the order they were added in.
// Find and LowerBound are binary searches. Not thread-safe; copyable (it is a
// plain value).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TSortedStringList {
 public:
  TSortedStringList() = default;
  explicit TSortedStringList(bool allow_duplicates) : allow_duplicates_(allow_duplicates) {}

  // Inserts s at its sorted place. Returns false when s was ignored as a
  // duplicate. A string that sorts after the last one is appended.
  bool Add(std::string s);

  // Adds every string of more, as Add would one after another, sorting once:
  // for filling a list with many strings.
  void AddAll(std::vector<std::string> more);

  // Removes the first string equal to s ignoring case. Returns whether one was
  // found.
  bool Remove(std::string_view s);

  // True when a string equal to s ignoring case is listed; *index (optional)
  // is its position, or the position s would take.
  bool Find(std::string_view s, size_t* index = nullptr) const;
  bool Contains(std::string_view s) const { return Find(s); }

  // The position of the first string that sorts at or after s (size() when
  // none does).
  size_t LowerBound(std::string_view s) const;

  void Clear() { items_.clear(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::string& operator[](size_t i) const { return items_[i]; }
  const std::vector<std::string>& items() const { return items_; }
  std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::string>::const_iterator end() const { return items_.end(); }

  bool operator==(const TSortedStringList& o) const { return items_ == o.items_; }

 private:
  std::vector<std::string> items_;
  bool allow_duplicates_ = false;
};

}  // namespace qm
