/*
 * Places the four panes in two column splitters inside one outer splitter and keeps them sized
 * from the three proportions in TSettings. Show and Hide change what is visible and then call
 * ApplyProportions, which turns the stored fractions into pixel sizes. When the user drags a
 * handle, StoreProportion writes the new fraction back, so the next layout change keeps that size.
 * The settings record is shared with the rest of the program and read each time sizes are applied.
 */
#include "gui/app/pane_layout.h"

#include <QSplitter>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/shell/settings.h"

namespace qm::gui {

namespace {

// Sizes from proportions are rounded to the nearest integer, halves to even.
int RoundSize(double v) { return static_cast<int>(std::nearbyint(v)); }

QSplitter* MakeSplitter(Qt::Orientation orientation, const char* name) {
  auto* s = new QSplitter(orientation);
  s->setObjectName(QString::fromLatin1(name));
  // With collapsing off and the 50×50 minimum set in the constructor, a drag cannot shrink a pane
  // or column to nothing.
  s->setChildrenCollapsible(false);
  return s;
}

}  // namespace

TPaneLayout::TPaneLayout(TSettings& settings, QWidget* verse_list, QWidget* bible, QWidget* book,
                         QWidget* commentary)
    : settings_(settings), panes_{verse_list, bible, book, commentary} {
  outer_ = MakeSplitter(Qt::Horizontal, "SplitterLR");
  left_ = MakeSplitter(Qt::Vertical, "PanelLeft");
  right_ = MakeSplitter(Qt::Vertical, "PanelRight");
  left_->addWidget(verse_list);
  left_->addWidget(book);
  right_->addWidget(bible);
  right_->addWidget(commentary);
  outer_->addWidget(left_);
  outer_->addWidget(right_);
  // Each column also gets the minimum, so the outer splitter cannot squeeze a whole column away.
  for (QWidget* w : {static_cast<QWidget*>(left_), static_cast<QWidget*>(right_), verse_list, bible, book,
                     commentary}) {
    w->setMinimumSize(50, 50);
  }
  for (QSplitter* s : {outer_, left_, right_}) {
    // The splitter is the connection's context, so the handler goes away with the splitter; only
    // user drags emit splitterMoved.
    QObject::connect(s, &QSplitter::splitterMoved, s, [this, s] { StoreProportion(s); });
  }
}

QWidget* TPaneLayout::Widget() const { return outer_; }

QWidget* TPaneLayout::PanelOf(TPane pane) const { return panes_[static_cast<size_t>(pane)]; }

// The column is checked too, because isHidden reports only an explicit hide of the widget itself,
// and a pane inside a hidden column is not seen.
bool TPaneLayout::Visible(TPane pane) const { return !PanelOf(pane)->isHidden() && !ColumnOf(pane)->isHidden(); }

int TPaneLayout::VisibleCount() const {
  int n = 0;
  for (TPane p : {TPane::kVerseList, TPane::kBible, TPane::kBook, TPane::kCommentary}) n += Visible(p) ? 1 : 0;
  return n;
}

void TPaneLayout::Show(TPane pane) {
  QSplitter* column = ColumnOf(pane);
  // The column must be shown first, or the pane would stay unseen inside it.
  if (column->isHidden()) column->show();
  PanelOf(pane)->show();
  ApplyProportions();
}

void TPaneLayout::Hide(TPane pane) {
  PanelOf(pane)->hide();
  HideEmptyColumns();
  ApplyProportions();
}

void TPaneLayout::HideEmptyColumns() {
  if (PanelOf(TPane::kVerseList)->isHidden() && PanelOf(TPane::kBook)->isHidden()) left_->hide();
  if (PanelOf(TPane::kBible)->isHidden() && PanelOf(TPane::kCommentary)->isHidden()) right_->hide();
}

void TPaneLayout::ApplyProportions() {
  // A nested call while the sizes are being set returns at once.
  if (applying_) return;
  applying_ = true;
  const int client = outer_->width();
  if (!left_->isHidden() && !right_->isHidden()) {
    const int left = RoundSize(client * settings_.LeftPanelPct);
    // Example: width 1000, LeftPanelPct 0.45 and a 5-pixel handle give 450 for the left column and
    // 545 for the right; the max keeps the second size from going negative in a very narrow
    // window.
    outer_->setSizes({left, std::max(client - left - outer_->handleWidth(), 0)});
  }
  if (!PanelOf(TPane::kVerseList)->isHidden() && !PanelOf(TPane::kBook)->isHidden()) {
    const int h = left_->height();
    const int top = RoundSize(h * settings_.LeftTopPct);
    left_->setSizes({top, std::max(h - top - left_->handleWidth(), 0)});
  }
  if (!PanelOf(TPane::kBible)->isHidden() && !PanelOf(TPane::kCommentary)->isHidden()) {
    const int h = right_->height();
    const int bottom = RoundSize(h * settings_.RightBottomPct);
    // RightBottomPct sizes the lower pane, so the upper one gets the rest: height 600 at 0.45
    // gives a bottom of 270 and a top of 600 − 270 − handle.
    right_->setSizes({std::max(h - bottom - right_->handleWidth(), 0), bottom});
  }
  applying_ = false;
}

void TPaneLayout::ResetProportions() {
  settings_.RightBottomPct = 0.45;
  settings_.LeftPanelPct = 0.45;
  settings_.LeftTopPct = 0.45;
}

void TPaneLayout::StoreProportion(QSplitter* splitter) {
  const QList<int> sizes = splitter->sizes();
  // Each of these splitters is built with two children, so any other count leaves the settings
  // unchanged.
  if (sizes.size() != 2) return;
  if (splitter == outer_) {
    const int client = outer_->width();
    // A zero size or width leaves the stored fraction as it was, so a collapsed or unlaid-out
    // splitter never stores 0 and never divides by zero.
    if (client > 0 && sizes[0] > 0 && sizes[1] > 0) settings_.LeftPanelPct = double(sizes[0]) / client;
  } else if (splitter == left_) {
    const int h = left_->height();
    if (h > 0 && sizes[0] > 0 && sizes[1] > 0) settings_.LeftTopPct = double(sizes[0]) / h;
  } else if (splitter == right_) {
    const int h = right_->height();
    if (h > 0 && sizes[0] > 0 && sizes[1] > 0) settings_.RightBottomPct = double(sizes[1]) / h;
  }
}

const std::array<TPane, 4>& TPaneLayout::MaximizeOrder(TPane pane) {
  static const std::array<TPane, 4> kOrder[4] = {
      {TPane::kVerseList, TPane::kCommentary, TPane::kBook, TPane::kBible},
      {TPane::kBible, TPane::kCommentary, TPane::kBook, TPane::kVerseList},
      {TPane::kBook, TPane::kCommentary, TPane::kVerseList, TPane::kBible},
      {TPane::kCommentary, TPane::kBible, TPane::kBook, TPane::kVerseList},
  };
  // The rows follow the TPane order used for panes_, and each row starts with the pane itself.
  return kOrder[static_cast<int>(pane)];
}

}  // namespace qm::gui
