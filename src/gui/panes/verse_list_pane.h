// TFrameVerseListView: the verse list pane. Shows a verse list (search
// results, lists from links) a page of VerseListPageSize entries at a time
// with full references as links, search words highlighted, and a status bar
// with the list's Bible, its number of verses and its description, and,
// for a list of more than one page, a page box ("Page 3 of 311") that
// shows the page and goes to the page typed or chosen in it.
//
// Reads and changes the verse list record of the settings (its toggles) and
// copies it into its frame before every render.
#pragma once

#include <QWidget>
#include <string>

#include "core/refs/verse_sets.h"
#include "core/shell/change_notices.h"
#include "gui/panes/frame_text_view.h"

class QAction;
class QLabel;
class QSpinBox;
class QMenu;
class QStatusBar;
class QTabBar;
class QToolBar;

namespace qm {
class TModuleRegistry;
struct TSettings;
}  // namespace qm

namespace qm::gui {

class TPaneHost;

class TFrameVerseListView : public QWidget, public TChangeObserver {
  Q_OBJECT

 public:
  TFrameVerseListView(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host,
                      QWidget* parent = nullptr);
  ~TFrameVerseListView() override;
  TFrameVerseListView(const TFrameVerseListView&) = delete;
  TFrameVerseListView& operator=(const TFrameVerseListView&) = delete;

  // Start-up: modules, lexicons, the reference Bible as the list's Bible.
  void SetUp();

  void SetBible(const TQMBibleModule* bible);
  void SetCompareBible(const TQMBibleModule* bible);
  const TQMBibleModule* Bible() const { return bible_; }
  const TQMBibleModule* CompareBible() const { return compare_; }
  // The "Compare Version" list: "None" and one item per Bible, the compared
  // one checked; a choice redraws the list. Disabled with fewer than two
  // Bibles.
  void FillCompareMenu(QMenu* menu);

  void ShowVerseList(const TVerseList& verses, const TKeyArray& keys, const std::string& description,
                     bool case_sensitive);
  // Renders the shown list again (same page, keys and flags), or only
  // applies the background when no list is shown.
  void Refresh();

  // TChangeObserver: a module change redraws the list when its links to
  // that kind of module are shown (an added module always); a display
  // change of the verse list's record redraws it.
  void ModuleChanged(const TModuleChange& change) override;
  void DisplaySettingsChanged(const TDisplayChange& change) override;

  bool HasList() const { return has_list_; }
  const TVerseList& Verses() const { return frame_->Request().Verses; }
  const std::string& Description() const { return description_; }
  TFrameTextView* Frame() const { return frame_; }
  // The status bar's three panels.
  QString StatusText(int panel) const;
  // The page box (hidden while the list fits on one page) and the page
  // shown, 1-based.
  QSpinBox* PageBox() const { return page_box_; }
  int ShownPage() const;
  // Shows page `page` (1-based, clamped to the list's pages).
  void ShowPage(int page);

  QAction* ActionToggleFootnotes;
  QAction* ActionToggleCommentaryLinks;
  QAction* ActionToggleDictionaryLinks;
  QAction* ActionToggleEditLinks;
  QAction* ActionCopySelection;
  QAction* ActionCopyAll;
  QAction* ActionCopyRefs;
  QAction* ActionSearchSelected;
  QAction* ActionMax;

  void UpdateActions();
  QMenu* BuildContextMenu(const TVerseRightClick& click);

 private:
  void Toggle(bool TPropertiesBibleView::*field);
  void CopyAll();
  void CopyRefs();
  void UpdatePageBox();
  // Renders the list from list position first_shown with the pane's Bibles
  // and settings.
  void RenderList(TVerseList verses, TKeyArray keys, bool case_sensitive, int first_shown);

  TSettings& settings_;
  const TModuleRegistry& registry_;
  TPaneHost& host_;
  QTabBar* tabs_;
  QToolBar* tool_bar_;
  TFrameTextView* frame_;
  QStatusBar* status_;
  QLabel* panels_[3];
  QSpinBox* page_box_;
  QMenu* context_menu_ = nullptr;
  const TQMBibleModule* bible_ = nullptr;
  const TQMBibleModule* compare_ = nullptr;
  bool has_list_ = false;
  std::string description_;
};

}  // namespace qm::gui
