// TBibleHistory: the Bible pane's back and forward lists of verse indexes,
// most recent first.
//
// A navigation records the place being left (the pane's top verse) in the
// back list, at most kMaxBack entries, and empties the forward list; moving
// through the history shifts places between the two lists without limiting
// them. Plain data, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace qm::gui {

class TBibleHistory {
 public:
  static constexpr size_t kMaxBack = 15;

  // A navigation away from top_verse; current_verse is the pane's verse
  // index before it (0 or below: nothing shown yet). Does nothing while
  // recording is off.
  void RecordMove(int current_verse, int top_verse);

  // Going back k places (0 = the button): returns the target, moves
  // top_verse and back[0..k-1] onto the forward list (so that it starts
  // with back[k-1]) and drops back[0..k]. REQUIRES: k < back().size().
  int GoBack(size_t k, int top_verse);
  // The mirror image. REQUIRES: k < forward().size().
  int GoForward(size_t k, int top_verse);

  const std::deque<uint16_t>& back() const { return back_; }
  const std::deque<uint16_t>& forward() const { return forward_; }
  void Clear();

  bool recording = true;

 private:
  static int Shift(std::deque<uint16_t>& from, std::deque<uint16_t>& to, size_t k, int top_verse);

  std::deque<uint16_t> back_, forward_;
};

}  // namespace qm::gui
