// TPaneLayout: where the four panes stand and how much room each gets. Two
// columns side by side in a splitter ("SplitterLR"): the verse list over
// the book pane on the left ("PanelLeft"), the Bible pane over the
// commentary pane on the right ("PanelRight"), each column a splitter too.
//
// A column is hidden when both its panes are. The three proportions of the
// settings (LeftPanelPct: left column of the width; LeftTopPct: verse list
// of the left height; RightBottomPct: commentary pane of the right height)
// size the splitters whenever the layout changes, and follow the user's
// splitter moves. Sizes are rounded to the nearest integer, halves to even.
//
// The layout shows and hides; whether a pane may be shown (its modules are
// loaded, start-up is over) is the main window's decision. The panes and
// the settings are not owned; Widget() is the main window's central widget.
#pragma once

#include <array>

#include "gui/panes/pane_host.h"

class QSplitter;
class QWidget;

namespace qm {
struct TSettings;
}

namespace qm::gui {

class TPaneLayout {
 public:
  // REQUIRES: the four panes have no parent yet (the layout's splitters
  // adopt them).
  TPaneLayout(TSettings& settings, QWidget* verse_list, QWidget* bible, QWidget* book, QWidget* commentary);
  TPaneLayout(const TPaneLayout&) = delete;
  TPaneLayout& operator=(const TPaneLayout&) = delete;

  // The outer splitter, to become the central widget.
  QWidget* Widget() const;
  QWidget* PanelOf(TPane pane) const;

  // Shown: the pane and its column are not hidden.
  bool Visible(TPane pane) const;
  int VisibleCount() const;

  // The pane and its column shown, then the proportions applied.
  void Show(TPane pane);
  // The pane hidden, its column too when it is left empty, then the
  // proportions applied.
  void Hide(TPane pane);
  // Hides the columns whose panes are both hidden (after start-up decided
  // which panes show).
  void HideEmptyColumns();

  // Sizes the splitters of the visible columns and panes from the settings.
  void ApplyProportions();
  // The three proportions back to their defaults (not applied).
  void ResetProportions();

  // A pane's Maximize command: the pane to show, then the three to hide in
  // this order.
  static const std::array<TPane, 4>& MaximizeOrder(TPane pane);

 private:
  static bool IsLeft(TPane pane) { return pane == TPane::kVerseList || pane == TPane::kBook; }
  QSplitter* ColumnOf(TPane pane) const { return IsLeft(pane) ? left_ : right_; }
  void StoreProportion(QSplitter* splitter);

  TSettings& settings_;
  std::array<QWidget*, 4> panes_;  // by TPane
  QSplitter* outer_;
  QSplitter* left_;
  QSplitter* right_;
  bool applying_ = false;
};

}  // namespace qm::gui
