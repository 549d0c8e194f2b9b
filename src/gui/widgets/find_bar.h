// TFindBar: find in the page shown by a text display, as a web browser's find
// bar does it: a text box, "Previous" and "Next", "Highlight All", the match
// count and a close button, in one row below the display.
//
// Install puts Ctrl+F on the widget that holds the display (the shortcut
// works while the focus is anywhere inside it): the bar appears with its
// text selected. Typing finds the first match from the top of the page;
// Enter and "Next" go to the next match, Shift+Enter and "Previous" to the
// one before, both wrapping around. The current match is selected in the
// display (so Ctrl+C copies it); "Highlight All" marks every match. Escape
// (in the bar or the display) or the close button hides the bar, clears the
// marks and gives the focus back to the display. Matching ignores case.
//
// When the display loads another page while the bar is open, the matches
// are found again in the new page (none is current until Next).
#pragma once

#include <QList>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTimer;

namespace qm::gui {

class TFindBar : public QWidget {
  Q_OBJECT

 public:
  // view: the display searched (not owned; outlives the bar).
  explicit TFindBar(QTextEdit* view, QWidget* parent = nullptr);

  // Adds the Ctrl+F and Escape commands to holder (the widget around the
  // display and the bar).
  void Install(QWidget* holder);

  // Ctrl+F: shows the bar, focuses the text box and selects its text.
  void Open();
  // Escape: hides the bar, clears the marks, focuses the display.
  void Close();
  // Move to the next or previous match (wrapping); false when there is none.
  bool FindNext();
  bool FindPrevious();

  int MatchCount() const { return static_cast<int>(matches_.size()); }

  // Run before every search, e.g. to complete a page that is still loading
  // so that the whole of it is searched. Set by the owner.
  std::function<void()> BeforeSearch;
  // 0-based index of the selected match, -1 for none.
  int CurrentMatch() const { return current_; }

  QLineEdit* EditFind;
  QToolButton* ButtonPrevious;
  QToolButton* ButtonNext;
  QCheckBox* CheckHighlightAll;
  QLabel* LabelCount;
  QToolButton* ButtonClose;
  QAction* ActionFind;   // Ctrl+F
  QAction* ActionClose;  // Escape, enabled while the bar shows

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Search();
  void Select(int index);
  void UpdateMarks();
  void UpdateCount();

  QTextEdit* view_;
  QList<QTextCursor> matches_;
  int current_ = -1;
  QTimer* reload_timer_;
};

}  // namespace qm::gui
