// The bookmarks of the main window: TDlgBookmark ("Set Bookmark"), which
// offers the place each of the Bible, commentary and book panes shows, and
// TBookmarkCommands, the ten Go, ten Set and ten Clear commands, Clear All
// and the "Book&marks" menu that lists them. The slots themselves live in
// the settings (TBookmarkModel, core/shell/bookmarks.h).
//
// Go commands are evaluated when the menu opens: an unused slot, or one
// whose commentary or book is not loaded, shows disabled there. Their keys
// (Ctrl+1 .. Ctrl+0) stay live and do nothing for such a slot.
#pragma once

#include <QDialog>
#include <QObject>

#include "core/shell/bookmarks.h"

class QAction;
class QLabel;
class QMenu;
class QRadioButton;

namespace qm {
class TModuleRegistry;
}

namespace qm::gui {

class TPaneHost;

class TDlgBookmark : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgBookmark(QWidget* parent = nullptr);

  // Labels, radio items and the preselected item.
  void Prepare(const TBookmarkDialog& texts);
  // The checked radio item (0 passage, 1 commentary, 2 book entry).
  int Choice() const;
  void SetChoice(int item);

  QLabel* LabelSetNo;
  QLabel* LabelCurrently;
  QRadioButton* RadioItems[3];
};

class TBookmarkCommands : public QObject {
  Q_OBJECT

 public:
  // window: the main window (parent of the dialog and the menu); host: what
  // moves the Bible, commentary and book panes and tells what they show.
  TBookmarkCommands(TBookmarkModel& model, const TModuleRegistry& registry, TPaneHost& host, QWidget* window);

  QAction* ActionGoBookmark[10];     // index = slot; captions set by UpdateActions
  QAction* ActionSetBookmark[10];
  QAction* ActionClearBookmark[10];
  QAction* ActionClearAllBookmarks;
  QMenu* Menu() const { return menu_; }
  TDlgBookmark* Dialog() const { return dialog_; }

  // Go captions and enabled states (the Bookmarks menu calls it on opening).
  void UpdateActions();
  // Go captions only (after a slot changed; the main window may call it
  // after the panes' own Set Bookmark commands).
  void UpdateCaptions();

  // What the three panes show now, for the dialog.
  TBookmarkPlaces CurrentPlaces() const;
  // Go: the Bible pane, commentary pane or book pane moves to the slot's
  // place (the commentary and book panes are shown); false when the slot
  // leads nowhere in this run.
  bool GoBookmark(int slot);
  // Set: the dialog for the slot; true when the slot was changed.
  bool SetBookmark(int slot);
  void ClearBookmark(int slot);
  void ClearAllBookmarks();

 private:
  TBookmarkModel& model_;
  const TModuleRegistry& registry_;
  TPaneHost& host_;
  QWidget* window_;
  TDlgBookmark* dialog_;
  QMenu* menu_;
};

}  // namespace qm::gui
