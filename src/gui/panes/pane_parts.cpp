#include "gui/panes/pane_parts.h"

#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace qm::gui {

void TPaneTabBar::ReplaceTabs(const std::vector<TPaneTab>& tabs) {
  filling_ = true;
  measured_.clear();
  while (count() > 0) removeTab(0);
  for (const TPaneTab& tab : tabs) {
    const int i = addTab(tab.caption);
    setTabToolTip(i, tab.hint);
    setTabData(i, tab.data);
  }
  filling_ = false;
  measured_.clear();
  // Measure every tab again with the bar's own rules (setting the icon size
  // marks the layout stale), and let the pane's layout ask for the bar's
  // size again: tabs added while the pane is hidden do not tell it.
  setIconSize(iconSize());
  updateGeometry();
}

QSize TPaneTabBar::tabSizeHint(int index) const {
  if (!filling_) return QTabBar::tabSizeHint(index);
  // The bar asks for every tab at each insertion; a caption's size does not
  // change while the bar fills.
  const QString caption = tabText(index);
  auto it = measured_.constFind(caption);
  if (it != measured_.constEnd()) return it.value();
  const QSize size = QTabBar::tabSizeHint(index);
  measured_.insert(caption, size);
  return size;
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
