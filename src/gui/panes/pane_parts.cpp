#include "gui/panes/pane_parts.h"

#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace qm::gui {

void TPaneTabBar::ReplaceTabs(const std::vector<TPaneTab>& tabs) {
  while (count() > 0) removeTab(0);
  filling_ = &tabs;
  measured_.assign(tabs.size(), QSize());
  measured_minimum_.assign(tabs.size(), QSize());
  for (const TPaneTab& tab : tabs) {
    const int i = addTab(tab.caption);
    setTabToolTip(i, tab.hint);
    setTabData(i, tab.data);
  }
  filling_ = nullptr;
  measured_.clear();
  measured_minimum_.clear();
  // Measure every tab again with the bar's own rules (setting the icon size
  // marks the layout stale), and let the pane's layout ask for the bar's
  // size again: tabs added while the pane is hidden do not tell it.
  setIconSize(iconSize());
  updateGeometry();
}

bool TPaneTabBar::Filling(int index) const {
  // Asked for every tab at each insertion: no more than an index check.
  return filling_ != nullptr && index >= 0 && index < count() && static_cast<size_t>(index) < measured_.size();
}

QSize TPaneTabBar::tabSizeHint(int index) const {
  // The bar asks for every tab at each insertion; tabs are only appended
  // while it fills, so a tab's size does not change meanwhile. The minimum
  // is measured through this with the caption shortened: not kept here.
  if (in_minimum_ || !Filling(index)) return QTabBar::tabSizeHint(index);
  const auto i = static_cast<size_t>(index);
  if (!measured_[i].isValid()) measured_[i] = QTabBar::tabSizeHint(index);
  return measured_[i];
}

QSize TPaneTabBar::minimumTabSizeHint(int index) const {
  if (!Filling(index)) return QTabBar::minimumTabSizeHint(index);
  const auto i = static_cast<size_t>(index);
  if (!measured_minimum_[i].isValid()) {
    in_minimum_ = true;
    measured_minimum_[i] = QTabBar::minimumTabSizeHint(index);
    in_minimum_ = false;
  }
  return measured_minimum_[i];
}

TPaneTabBar* MakePaneTabs(QWidget* pane) {
  auto* tabs = new TPaneTabBar(pane);
  tabs->setExpanding(false);
  tabs->setDocumentMode(true);
  return tabs;
}

QToolBar* MakePaneToolBar(QWidget* pane) {
  auto* bar = new QToolBar(pane);
  bar->setIconSize(QSize(16, 16));
  return bar;
}

QVBoxLayout* StackPaneParts(QWidget* pane, QTabBar* tabs, QToolBar* tool_bar, QWidget* display, QAction* maximize) {
  auto* spacer = new QWidget(pane);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tool_bar->addWidget(spacer);
  tool_bar->addAction(maximize);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabs);
  layout->addWidget(tool_bar);
  layout->addWidget(display, 1);
  return layout;
}

}  // namespace qm::gui
