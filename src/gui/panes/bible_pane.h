// TFrameBibleView: the Bible pane. One tab per Bible, a tool bar with back
// and forward history (with drop-down lists), book and chapter selectors,
// the display toggles and Maximize, and the Bible text frame below. Every
// request in the program to go to a verse ends in ShowVerse.
//
// The pane reads and changes the Bible pane record of the settings (its
// toggles) and renders with it at every redraw.
//
// Parallel versions: each tab's Bible may be shown beside any number of
// other Bibles ("Compare Version"), remembered per tab Bible in the
// settings (ParallelVersions) so that they come back after a restart.
// Paragraph mode shows the tab's Bible alone. Modules belong
// to the registry; the pane keeps references.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "core/refs/verse_sets.h"
#include "core/shell/change_notices.h"
#include "gui/panes/pane_history.h"
#include "gui/panes/frame_text_view.h"
#include "gui/panes/pane_parts.h"

class QAction;
class QComboBox;
class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;

namespace qm {
struct TBookmarkPlaces;
class TClock;
class TModuleRegistry;
struct TSettings;
}  // namespace qm

namespace qm::gui {

class TPaneHost;

class TFrameBibleView : public QWidget, public TChangeObserver {
  Q_OBJECT

 public:
  TFrameBibleView(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host, const TClock& clock,
                  QWidget* parent = nullptr);
  ~TFrameBibleView() override;
  TFrameBibleView(const TFrameBibleView&) = delete;
  TFrameBibleView& operator=(const TFrameBibleView&) = delete;

  // Set-up once the modules are open: tabs, books, frame settings.
  void SetUp();

  // The navigation primitive. A new current verse is announced through the
  // registry's change notices.
  void ShowVerse(int verse);
  // Makes a Bible the pane's Bible (as a tab change).
  void SelectBible(const TQMBibleModule* bible);
  // -1 clears every compared version, else the position in Bibles: a
  // version not yet shown is added after the others, a shown one removed
  // (the tab's own Bible changes nothing). A change forces a redraw.
  void SetCompareVersion(int bible_position);
  // The versions shown beside the current Bible, in order (unknown and
  // repeated ones left out); a change is remembered and forces a redraw.
  void SetCompareVersions(const std::vector<const TQMBibleModule*>& versions);
  std::vector<const TQMBibleModule*> CompareVersions() const;
  // Every version shown, the current Bible first (paragraph mode: alone).
  std::vector<const TQMBibleModule*> ShownVersions() const;
  // The "Compare Version" check list: "None", one item per Bible (the
  // shown ones checked, the current one disabled), "Order Versions...".
  // Disabled with fewer than two Bibles or in paragraph mode.
  void FillCompareMenu(QMenu* menu);
  // The small dialog that chooses and orders the compared versions.
  void ChooseCompareVersions();
  // Shows the top verse again with the settings record as it is now.
  void ForcedRedraw();

  const TQMBibleModule* CurrentBible() const;
  // The first compared version, or null.
  const TQMBibleModule* CompareBible() const;
  int CurrentVerse() const { return current_verse_; }
  int TopVerse() const;
  // Fills the Bible part of places: the current verse and Bible.
  void AddBookmarkPlace(TBookmarkPlaces* places) const;
  const TVerseList& ChapterVerses() const { return chapter_verses_; }
  // Verse indexes; a place is recorded only once something was shown.
  const TPaneHistory<uint16_t>& History() const { return history_; }
  TFrameTextView* Frame() const { return frame_; }
  QComboBox* BookCombo() const { return book_combo_; }
  QComboBox* ChapterCombo() const { return chapter_combo_; }
  QTabBar* Tabs() const { return tabs_; }

  // History moves (k = position in the drop-down list, 0 = the button).
  void GoBack(int k);
  void GoForward(int k);

  // Commands.
  QAction* ActionBack;
  QAction* ActionForward;
  QAction* ActionNextChapter;
  QAction* ActionPrevChapter;
  QAction* ActionNextBook;
  QAction* ActionPrevBook;
  QAction* ActionNextVerse;
  QAction* ActionPrevVerse;
  QAction* ActionToggleFootnotes;
  QAction* ActionToggleCommentaryLinks;
  QAction* ActionToggleDictionaryLinks;
  QAction* ActionToggleEditLinks;
  QAction* ActionToggleParaMode;
  QAction* ActionCopySelection;
  QAction* ActionCopyAllVerses;
  QAction* ActionSearchSelected;
  QAction* ActionMax;
  QAction* ActionProverb;

  // TChangeObserver: a module change redraws the pane when its links to
  // that kind of module are shown (an added module always); a display
  // change of the Bible pane's record redraws it.
  void ModuleChanged(const TModuleChange& change) override;
  void DisplaySettingsChanged(const TDisplayChange& change) override;

  // Recomputes enabled and checked states (menus call it before opening).
  void UpdateActions();

  // The context menu for a right click on verse v (built, not shown).
  QMenu* BuildContextMenu(const TVerseRightClick& click);

 private:
  void OnTabChanged(int index);
  void OnBookChanged(int index);
  void OnChapterChanged(int index);
  void FillBooks();
  void FillChapters(int book);
  void ToggleSetting(bool TPropertiesBibleView::*field);
  void ToggleParaMode();
  void NextChapter();
  void PrevChapter();
  void NextBook(int step);
  void NextVerse();
  void PrevVerse();
  void CopySelection();
  void CopyAllVerses();
  void SearchSelected();
  void ShowContextMenu(const TVerseRightClick& click);
  void FillHistoryMenu(QMenu* menu, bool back);
  std::string Reference(int verse, bool long_title) const;

  TSettings& settings_;
  const TModuleRegistry& registry_;
  TPaneHost& host_;
  const TClock& clock_;

  TPaneTabBar* tabs_;
  QToolBar* tool_bar_;
  QToolButton* back_button_;
  QToolButton* forward_button_;
  QComboBox* book_combo_;
  QComboBox* chapter_combo_;
  TFrameTextView* frame_;
  QMenu* back_menu_;
  QMenu* forward_menu_;
  QMenu* context_menu_ = nullptr;

  int current_verse_ = 0;
  int announced_verse_ = 0;  // the current verse last announced
  TVerseList chapter_verses_;
  TPaneHistory<uint16_t> history_;
  bool filling_ = false;  // combo boxes are being filled by code

  // The four link and footnote flags as they were before paragraph mode.
  bool saved_link_commentaries_ = false;
  bool saved_link_dictionaries_ = false;
  bool saved_show_footnotes_ = false;
  bool saved_show_edit_links_ = false;
};

}  // namespace qm::gui
