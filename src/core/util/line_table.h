// LineTable: the lines of a stored list (a Bible's word list, its book
// titles) kept in one buffer with an offset per line, instead of one heap
// string per line. Read-only once built; lines are views into the buffer,
// valid as long as the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class LineTable {
 public:
  LineTable() = default;

  // Splits text at line breaks (LF or CR LF); a final line break does not
  // start another line. expected_lines: room reserved for that many lines
  // (a count known beforehand, such as a list header's).
  static LineTable Split(std::string text, size_t expected_lines = 0);

  size_t size() const { return lengths_.size(); }
  bool empty() const { return size() == 0; }
  // REQUIRES: i < size().
  std::string_view operator[](size_t i) const {
    return std::string_view(text_.data() + starts_[i], lengths_[i]);
  }
  std::string_view front() const { return (*this)[0]; }

  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    iterator() = default;
    iterator(const LineTable* t, size_t i) : t_(t), i_(i) {}
    std::string_view operator*() const { return (*t_)[i_]; }
    std::string_view operator[](difference_type n) const { return (*t_)[i_ + n]; }
    iterator& operator++() { ++i_; return *this; }
    iterator operator++(int) { iterator o = *this; ++i_; return o; }
    iterator& operator--() { --i_; return *this; }
    iterator operator--(int) { iterator o = *this; --i_; return o; }
    iterator& operator+=(difference_type n) { i_ += n; return *this; }
    iterator& operator-=(difference_type n) { i_ -= n; return *this; }
    iterator operator+(difference_type n) const { return iterator(t_, i_ + n); }
    friend iterator operator+(difference_type n, const iterator& it) { return it + n; }
    iterator operator-(difference_type n) const { return iterator(t_, i_ - n); }
    difference_type operator-(const iterator& o) const {
      return static_cast<difference_type>(i_) - static_cast<difference_type>(o.i_);
    }
    auto operator<=>(const iterator& o) const { return i_ <=> o.i_; }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const LineTable* t_ = nullptr;
    size_t i_ = 0;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size()); }

 private:
  std::string text_;
  std::vector<uint32_t> starts_;   // where each line starts in text_
  std::vector<uint32_t> lengths_;  // without the line break
};

}  // namespace qm
