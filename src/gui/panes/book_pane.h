// TFrameDictView: the book pane, a TResourcePane over the books. Its combo
// box lists the entry titles; its own commands are the topic guide for the
// entry's title and the edit commands of user books.
//
// Entry numbers are positions in a book's entry table (0-based); -1 means
// no entry. History items name the book object and a 16-bit entry number;
// the back list keeps at most 15 items. Adding or deleting entries
// renumbers them, so older history items may then name other entries.
//
// ShowEntry's highlight verse is a verse index marked in the entry's verse
// links (0 for none); kForceRedraw matches no verse and redraws the entry
// even when it is the one shown.
//
// The pane follows the registry's change notices: a saved entry is shown
// where it was saved, an added book joins the tabs, display changes redraw
// it, and with "Follow the Bible" on (BookFollowsBible; offered for books
// with verse links) a new current verse of the Bible pane shows the first
// entry linked to that verse. Adding and deleting entries is announced.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "gui/panes/pane_history.h"
#include "gui/panes/resource_pane.h"

namespace qm {
class TQMDictionaryModule;
struct TBookmarkPlaces;
}  // namespace qm

namespace qm::gui {

class TFrameDictView : public TResourcePane {
  Q_OBJECT

 public:
  static constexpr int kForceRedraw = 60000;

  struct THistoryItem {
    const TQMDictionaryModule* book = nullptr;
    uint16_t entry = 0;
    bool operator==(const THistoryItem&) const = default;
  };

  TFrameDictView(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host, QWidget* parent = nullptr);

  // Once the modules are open: display defaults, tabs, titles, history.
  void SetBooks();
  // After Books gained a module while the program runs (the registry's
  // AddBook): the tabs follow Books again and `previous`, the book current
  // before the change (null when none), stays current with its entry and
  // the history. The first book ever loaded sets the pane up as SetBooks.
  void BooksChanged(const TQMDictionaryModule* previous);

  // Makes a book current without showing an entry (nothing when it is
  // current already).
  void ShowBook(const TQMDictionaryModule* book);
  // The first book whose abbreviation or title equals name ignoring case;
  // false (nothing changed) when none does.
  bool ShowBookByName(const std::string& name);
  // Shows an entry of the current book (see the header comment).
  void ShowEntry(int entry, int highlight_verse);
  // ShowEntry(index, 0).
  void ShowListItem(int index) override;
  // A book and entry at once, the pane made visible: the targets of
  // Strong's links, double-click look-ups, book links and bookmarks. Entry
  // -1 makes the book current only (as ShowBook).
  void ShowBookEntry(const TQMDictionaryModule* book, int entry, int highlight_verse);
  // A Bible text "ld:" link: the entries of book j (position in Books) that
  // link to the verse; one is shown directly, several are offered in the
  // resource-link dialog.
  void OpenBookLink(int book, int verse_index);
  void ApplyDisplaySettings() override;

  void GoBack(int i) override;
  void GoForward(int i) override;

  // The two user-book commands.
  void AddNewEntry();
  void DeleteCurrentEntry();

  int CurrentTab() const;
  const TQMDictionaryModule* CurrentBook() const;
  int CurrentEntry() const { return current_entry_; }
  int HighlightVerse() const { return highlight_verse_; }
  std::string CurrentTitle() const;
  const std::deque<THistoryItem>& BackList() const { return history_.back(); }
  const std::deque<THistoryItem>& ForwardList() const { return history_.forward(); }
  // Fills the book part of places: the book and entry shown, and whether
  // the pane's text has the keyboard focus.
  void AddBookmarkPlace(TBookmarkPlaces* places) const;

  QAction* ActionTopicGuideDct;
  QAction* ActionNewEntry;
  QAction* ActionEditEntry;
  QAction* ActionDeleteEntry;

  // TChangeObserver: a saved entry is shown, an added book joins the tabs.
  void ModuleChanged(const TModuleChange& change) override;

 protected:
  void OnTabChanged(int index) override;
  void FillHistoryMenu(QMenu* menu, bool back) override;
  void SetBookmark(int slot) override;
  void UpdateKindActions() override;
  void FollowVerse(int verse) override;

 private:
  void AnnounceEntryChange(TModuleChange::TWhat what, int entry);
  void RecordHistory();
  // The entry on screen as a history item; nullopt when none is.
  std::optional<THistoryItem> ShownItem() const;
  void LoadCombo();
  void ShowHistoryItem(const THistoryItem& item);
  void EditEntry();
  int TabOf(const TQMDictionaryModule* book) const;
  TQMDictionaryModule* MutableCurrentBook() const;

  int current_entry_ = -1;
  int highlight_verse_ = 0;
  TPaneHistory<THistoryItem, kBackListLimit> history_;
};

}  // namespace qm::gui
