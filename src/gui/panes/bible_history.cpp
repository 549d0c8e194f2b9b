/*
 * Keeps the pane's back and forward lists of verse indexes, newest first. RecordMove pushes the
 * place being left onto back_ and empties forward_. GoBack and GoForward share Shift, which moves
 * k+1 entries from one list to the other and returns the target.
 */
#include "gui/panes/bible_history.h"

namespace qm::gui {

void TBibleHistory::RecordMove(int current_verse, int top_verse) {
  if (!recording) return;
  // A place already at the head of back_ is not pushed again, so repeated moves from one spot
  // stack only once.
  if (current_verse > 0 && !(!back_.empty() && back_.front() == top_verse) && top_verse > 0) {
    back_.push_front(static_cast<uint16_t>(top_verse));
    while (back_.size() > kMaxBack) back_.pop_back();
  }
  forward_.clear();
}

int TBibleHistory::Shift(std::deque<uint16_t>& from, std::deque<uint16_t>& to, size_t k, int top_verse) {
  const int target = from[k];
  to.push_front(static_cast<uint16_t>(top_verse));
  for (size_t i = 0; i < k; ++i) to.push_front(from[i]);
  from.erase(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(k + 1));
  return target;
}

int TBibleHistory::GoBack(size_t k, int top_verse) { return Shift(back_, forward_, k, top_verse); }

int TBibleHistory::GoForward(size_t k, int top_verse) { return Shift(forward_, back_, k, top_verse); }

void TBibleHistory::Clear() {
  back_.clear();
  forward_.clear();
}

}  // namespace qm::gui
