// Change notices: the core says what changed, each view decides what to
// redraw.
//
// TChangeNotices keeps a list of observers and tells each of them, in the
// order they subscribed, about three kinds of change:
//   - a module changed: an entry or comment saved, added or deleted, or a
//     book or commentary added to the registry while the program runs;
//   - display settings changed (fonts, colours, options), with the panes
//     whose records changed;
//   - the Bible pane's current verse changed.
// Announcers do not know who listens. An observer may announce or
// unsubscribe during a delivery; one subscribed during a delivery is told
// from then on. Observers are not owned and must unsubscribe before they go.
// Not thread-safe: everything runs on the user-interface thread.
#pragma once

#include <vector>

namespace qm {

class TQMCommentaryModule;
class TQMDictionaryModule;
struct TPropertiesBibleView;

struct TModuleChange {
  enum class TWhat { kEntrySaved, kEntryAdded, kEntryDeleted, kModuleAdded };
  TWhat what = TWhat::kEntrySaved;
  // Exactly one of the two is set.
  const TQMDictionaryModule* book = nullptr;
  const TQMCommentaryModule* commentary = nullptr;
  // The entry number or verse position concerned; -1 for module-wide
  // changes.
  int position = -1;
};

// Whether a page of Bible text drawn with `view` may show the change: an
// added module always (its links join the text), an entry or comment when
// the view shows links to that kind of module.
bool BibleTextShows(const TPropertiesBibleView& view, const TModuleChange& change);

// Which panes' display records changed.
struct TDisplayChange {
  bool verse_list = true;
  bool bible = true;
  bool book = true;
  bool commentary = true;
};

class TChangeObserver {
 public:
  virtual ~TChangeObserver() = default;
  virtual void ModuleChanged(const TModuleChange& /*change*/) {}
  virtual void DisplaySettingsChanged(const TDisplayChange& /*change*/) {}
  // verse: the verse index (1-based) now current in the Bible pane.
  virtual void CurrentVerseChanged(int /*verse*/) {}
};

class TChangeNotices {
 public:
  TChangeNotices() = default;
  TChangeNotices(const TChangeNotices&) = delete;
  TChangeNotices& operator=(const TChangeNotices&) = delete;

  // Subscribing twice has no further effect.
  void Subscribe(TChangeObserver* observer);
  void Unsubscribe(TChangeObserver* observer);

  void AnnounceModuleChanged(const TModuleChange& change);
  void AnnounceDisplaySettingsChanged(const TDisplayChange& change);
  void AnnounceCurrentVerseChanged(int verse);

 private:
  template <class Call>
  void Deliver(Call call);

  std::vector<TChangeObserver*> observers_;  // null: unsubscribed during a delivery
  int depth_ = 0;                            // deliveries in progress
};

}  // namespace qm
