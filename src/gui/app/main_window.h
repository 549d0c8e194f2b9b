// TMainWindow: the main window. It runs start-up (settings, modules, panes,
// restored state), arranges the panes in two columns with splitters (verse
// list over book pane on the left, Bible pane over commentary pane on the
// right), carries the menus, the tool bar with the QuickJump box and the
// status bar, and owns the command table. At close it captures the window
// state and saves the settings once.
//
// The main window owns the module registry and the settings object; panes
// and dialogs hold references. The book and commentary panes take their
// places in the layout when they are built; until then their panels stay
// hidden and count as "not loaded".
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "core/shell/bookmarks.h"
#include "core/shell/clock.h"
#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "gui/panes/pane_host.h"

class QAction;
class QLineEdit;
class QMenu;
class QSplitter;

namespace qm::gui {

class TFrameBibleView;
class TFrameVerseListView;
class TQtSettingsStore;
class TSearchBibleDlg;

struct TMainWindowOptions {
  std::string program_folder;
  TQtSettingsStore* store = nullptr;  // required
  TMessageSink* sink = nullptr;       // start-up and settings messages; required
  const TClock* clock = nullptr;      // null: the system clock
  bool splash = true;
};

class TMainWindow : public QMainWindow, public TPaneHost {
  Q_OBJECT

 public:
  explicit TMainWindow(const TMainWindowOptions& options);
  ~TMainWindow() override;
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // Start-up. False when it ended with a message (missing required file);
  // the window must then be closed without being shown.
  bool Startup();
  // Shows the window as the settings say (maximised or at the saved
  // geometry).
  void ShowAsLastClosed();

  // TPaneHost
  void ShowPane(TPane pane) override;
  void MaximizePane(TPane pane) override;
  bool CanMaximizePane(TPane pane) const override;
  void SetQuickJumpText(const std::string& text) override;
  void SearchBibleFor(const std::string& text, const TQMBibleModule* preset) override;
  TBookmarkModel* Bookmarks() override { return bookmarks_.get(); }
  void CopyText(const std::string& text) override;

  // Puts the book and commentary panes in their places (replacing the empty
  // panels). A pane counts as loaded when it is installed and the registry
  // has modules of its kind; only then can it be shown.
  void InstallResourcePanes(QWidget* book_pane, QWidget* commentary_pane);
  bool BookLoaded() const;
  bool CommentaryLoaded() const;

  // Pane procedures.
  void HidePane(TPane pane);
  bool PaneVisible(TPane pane) const;
  int VisiblePaneCount() const;
  void TogglePane(TPane pane);
  void ViewAll();
  void RestoreDefaultSizes();
  void ChangeFontSizes(int step);

  // The QuickJump box's Enter: false when the text was not understood (the
  // message was shown).
  bool QuickJump(const std::string& text);

  // The Bible search command: the dialog, repeated until a search finds
  // verses or the dialog is cancelled.
  void SearchBible();
  // Steps after the dialog's OK: false when a message was shown and the
  // dialog should come back.
  bool RunSearchFromDialog();

  TSettings& Settings() { return settings_; }
  const TModuleRegistry& Registry() const { return registry_; }
  TFrameBibleView* BiblePane() const { return bible_pane_; }
  TFrameVerseListView* VerseListPane() const { return verse_list_pane_; }
  TSearchBibleDlg* SearchDialog() const { return search_dlg_; }
  QLineEdit* QuickJumpBox() const { return quick_jump_; }
  bool SettingsLoaded() const { return settings_loaded_; }
  bool StartupInProgress() const { return startup_in_progress_; }
  QString StatusText() const;
  void SetStatusText(const std::string& text);

  // Captures the window state into the settings (the close handler's
  // steps) and saves them when start-up finished.
  void CaptureAndSave();

  // Commands.
  QAction* ActionSearchBible;
  QAction* ActionExit;
  QAction* ActionMainCopy;
  QAction* ActionViewVerseList;
  QAction* ActionViewBible;
  QAction* ActionViewAll;
  QAction* ActionRestoreSizes;
  QAction* ActionFontPlus;
  QAction* ActionFontMinus;
  QAction* ActionFocusQuickJump;
  QAction* ActionFocusVL;
  QAction* ActionFocusBible;
  QAction* ActionNextBible;
  QAction* ActionPrevBible;
  QAction* ActionOpenHelp;
  QAction* ActionAbout;

  void UpdateActions();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildModuleMenus();
  void ApplyProportions();
  void StoreProportion(QSplitter* splitter);
  void SelectBibleOffset(int step);
  QWidget* PanelOf(TPane pane) const;
  void FillCompareMenu(QMenu* menu, const TQMBibleModule* current, bool enabled,
                       const std::function<void(int)>& on_pick);

  TSettings settings_;
  TModuleRegistry registry_;
  std::unique_ptr<TBookmarkModel> bookmarks_;
  TMainWindowOptions options_;
  std::unique_ptr<TSystemClock> system_clock_;
  const TClock* clock_;

  QSplitter* splitter_lr_ = nullptr;
  QSplitter* panel_left_ = nullptr;   // SplitterVD inside
  QSplitter* panel_right_ = nullptr;  // SplitterBC inside
  QWidget* panel_dictionary_ = nullptr;
  QWidget* panel_commentary_ = nullptr;
  TFrameBibleView* bible_pane_ = nullptr;
  TFrameVerseListView* verse_list_pane_ = nullptr;
  TSearchBibleDlg* search_dlg_ = nullptr;
  QLineEdit* quick_jump_ = nullptr;
  QMenu* menu_verse_list_ = nullptr;
  QMenu* menu_bible_ = nullptr;
  QMenu* compare_verse_list_ = nullptr;
  QMenu* compare_bible_ = nullptr;
  QList<QAction*> bible_items_;       // "&Bible" module items
  QList<QAction*> verse_list_items_;  // "&Verse List" module items

  bool startup_in_progress_ = true;
  bool settings_loaded_ = false;
  bool applying_sizes_ = false;
  bool book_installed_ = false;
  bool commentary_installed_ = false;
};

}  // namespace qm::gui
