#include "core/shell/change_notices.h"

#include <algorithm>

#include "core/shell/settings.h"

namespace qm {

bool BibleTextShows(const TPropertiesBibleView& view, const TModuleChange& change) {
  if (change.what == TModuleChange::TWhat::kModuleAdded) return true;
  return change.commentary != nullptr ? view.LinkCommentaries : view.LinkDictionaries;
}

void TChangeNotices::Subscribe(TChangeObserver* observer) {
  if (observer == nullptr) return;
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void TChangeNotices::Unsubscribe(TChangeObserver* observer) {
  // Cleared rather than erased while a delivery is in progress, so that it
  // keeps its place.
  std::replace(observers_.begin(), observers_.end(), observer, static_cast<TChangeObserver*>(nullptr));
  if (depth_ == 0) observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
}

template <class Call>
void TChangeNotices::Deliver(Call call) {
  // Indexes, not iterators: an observer may unsubscribe itself or announce
  // another change meanwhile; the gaps go once the outermost delivery ends.
  ++depth_;
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i] != nullptr) call(*observers_[i]);
  }
  if (--depth_ == 0) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
  }
}

void TChangeNotices::AnnounceModuleChanged(const TModuleChange& change) {
  Deliver([&](TChangeObserver& o) { o.ModuleChanged(change); });
}

void TChangeNotices::AnnounceDisplaySettingsChanged(const TDisplayChange& change) {
  Deliver([&](TChangeObserver& o) { o.DisplaySettingsChanged(change); });
}

void TChangeNotices::AnnounceCurrentVerseChanged(int verse) {
  Deliver([&](TChangeObserver& o) { o.CurrentVerseChanged(verse); });
}

}  // namespace qm
