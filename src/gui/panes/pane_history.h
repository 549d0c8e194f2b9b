// TPaneHistory: the back and forward lists of a pane (the Bible pane's verse
// indexes, the commentary pane's and book pane's module and position),
// most recent first.
//
// A navigation records the place being left in the back list (unless it is
// already at its front), at most kMaxBack entries, and empties the forward
// list; moving through the history shifts places between the two lists
// without limiting them. While `recording` is off (a pane showing a
// history item, or redrawing in place) nothing is recorded. Plain data, no
// Qt.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace qm::gui {

template <class Item, size_t kMaxBack = 15>
class TPaneHistory {
 public:
  static constexpr size_t kMaxBackItems = kMaxBack;

  // A navigation away from `here`; nullopt when the place being left is
  // not worth returning to (nothing shown yet).
  void RecordMove(const std::optional<Item>& here) {
    if (!recording) return;
    if (here && (back_.empty() || !(back_.front() == *here))) {
      back_.push_front(*here);
      while (back_.size() > kMaxBack) back_.pop_back();
    }
    forward_.clear();
  }

  // Going back k places (0 = the button): returns the target, moves `here`
  // (when given) and back[0..k-1] onto the forward list (so that it starts
  // with back[k-1]) and drops back[0..k]. REQUIRES: k < back().size().
  Item GoBack(size_t k, const std::optional<Item>& here) { return Shift(back_, forward_, k, here); }
  // The mirror image. REQUIRES: k < forward().size().
  Item GoForward(size_t k, const std::optional<Item>& here) { return Shift(forward_, back_, k, here); }

  const std::deque<Item>& back() const { return back_; }
  const std::deque<Item>& forward() const { return forward_; }
  void Clear() {
    back_.clear();
    forward_.clear();
  }

  bool recording = true;

 private:
  static Item Shift(std::deque<Item>& from, std::deque<Item>& to, size_t k, const std::optional<Item>& here) {
    const Item target = from[k];
    if (here) to.push_front(*here);
    for (size_t i = 0; i < k; ++i) to.push_front(from[i]);
    from.erase(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(k + 1));
    return target;
  }

  std::deque<Item> back_, forward_;
};

}  // namespace qm::gui
