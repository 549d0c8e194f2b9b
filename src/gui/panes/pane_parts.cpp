#include "gui/panes/pane_parts.h"

#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace qm::gui {

QTabBar* MakePaneTabs(QWidget* pane) {
  auto* tabs = new QTabBar(pane);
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
