// TFrameDictView: the book pane. One tab per open book, a tool bar with back
// and forward history (with drop-down lists), a combo box of the entry
// titles, the edit commands of user books, and the entry in a
// TFrameResourceView below.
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

#include <QWidget>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "core/shell/change_notices.h"
#include "gui/panes/pane_history.h"
#include "gui/panes/frame_resource_view.h"

class QAction;
class QComboBox;
class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;

namespace qm {
class TModuleRegistry;
class TQMDictionaryModule;
struct TSettings;
}  // namespace qm

namespace qm::gui {

class TFrameDictView : public QWidget, public TChangeObserver {
  Q_OBJECT

 public:
  static constexpr size_t kBackListLimit = 15;
  static constexpr int kForceRedraw = 60000;

  struct THistoryItem {
    const TQMDictionaryModule* book = nullptr;
    uint16_t entry = 0;
    bool operator==(const THistoryItem&) const = default;
  };

  TFrameDictView(TSettings& settings, const TModuleRegistry& registry, QWidget* parent = nullptr);
  ~TFrameDictView() override;
  TFrameDictView(const TFrameDictView&) = delete;
  TFrameDictView& operator=(const TFrameDictView&) = delete;

  void SetLinks(const TResourcePaneLinks& links);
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
  // A book and entry at once, the pane made visible: the targets of
  // Strong's links, double-click look-ups and book links.
  void ShowBookEntry(const TQMDictionaryModule* book, int entry, int highlight_verse);
  // A Bible text "ld:" link: the entries of book j (position in Books) that
  // link to the verse; one is shown directly, several are offered in the
  // resource-link dialog.
  void OpenBookLink(int book, int verse_index);
  void ApplyDisplaySettings();

  void GoBack(int i);
  void GoForward(int i);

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

  TFrameResourceView* Frame() const { return frame_; }
  QTabBar* Tabs() const { return tabs_; }
  QComboBox* ComboBox() const { return combo_; }

  QAction* ActionBack;
  QAction* ActionForward;
  QAction* ActionCopySelected;
  QAction* ActionCopyAll;
  QAction* ActionSearchSelected;
  QAction* ActionMax;
  QAction* ActionTopicGuideDct;
  QAction* ActionLoadVerseList;
  QAction* ActionNewEntry;
  QAction* ActionEditEntry;
  QAction* ActionDeleteEntry;
  QAction* ActionFollowBible;  // checkable; visible for books with verse links
  QAction* PUTopicText;
  QAction* ActionSetBookmark[10];  // index = slot

  void UpdateActions();
  QMenu* BuildContextMenu(const TResourceRightClick& click);
  QMenu* GoBibleMenu() const { return go_bible_menu_; }

  // TChangeObserver
  void ModuleChanged(const TModuleChange& change) override;
  void DisplaySettingsChanged(const TDisplayChange& change) override;
  void CurrentVerseChanged(int verse) override;

 private:
  void SetFollowBible(bool on);
  void AnnounceEntryChange(TModuleChange::TWhat what, int entry);
  void OnTabChanged(int index);
  void RecordHistory();
  // The entry on screen as a history item; nullopt when none is.
  std::optional<THistoryItem> ShownItem() const;
  void LoadCombo();
  void SelectTab(int tab);
  void FillTabs();
  void FillHistoryMenu(QMenu* menu, bool back);
  void ShowHistoryItem(const THistoryItem& item);
  void SetBookmark(int slot);
  void LoadVerseList();
  void EditEntry();
  void SetStatus(const std::string& text);
  int TabOf(const TQMDictionaryModule* book) const;
  TQMDictionaryModule* MutableCurrentBook() const;

  TSettings& settings_;
  const TModuleRegistry& registry_;
  TResourcePaneLinks links_;

  QTabBar* tabs_;
  QToolBar* tool_bar_;
  QToolButton* back_button_;
  QToolButton* forward_button_;
  QComboBox* combo_;
  TFrameResourceView* frame_;
  QMenu* back_menu_;
  QMenu* forward_menu_;
  QMenu* context_menu_ = nullptr;
  QMenu* go_bible_menu_ = nullptr;

  int current_entry_ = -1;
  int highlight_verse_ = 0;
  TPaneHistory<THistoryItem, kBackListLimit> history_;
  bool filling_ = false;
};

}  // namespace qm::gui
