/*
 * Test helpers that act on live Qt widgets: answering modal dialogs from a timer while a blocking
 * call runs, and finding and clicking links in an HTML view through its text document.
 */
#include "support/ui_driver.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "gui/html/html_view.h"

namespace qm::testing {

int WithModalSteps(const std::function<void()>& fn, std::vector<std::function<bool(QWidget*)>> steps) {
  size_t done = 0;
  QTimer timer;
  timer.setInterval(20);
  // The timer fires only while fn runs an event loop; each tick hands the current modal widget to
  // one step and moves on only when that step returns true.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || done >= steps.size()) return;
    if (steps[done](modal)) ++done;
  });
  timer.start();
  fn();
  timer.stop();
  return static_cast<int>(done);
}

int LinkPosition(gui::THtmlView* view, const QString& prefix) {
  for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().anchorHref().startsWith(prefix)) return it.fragment().position();
    }
  }
  return -1;
}

bool ClickLink(gui::THtmlView* view, const QString& prefix) {
  const int pos = LinkPosition(view, prefix);
  if (pos < 0) return false;
  QTextCursor c(view->document());
  // One character into the link, so the cursor rectangle lies inside it rather than on its left
  // edge.
  c.setPosition(pos + 1);
  const QRect r = view->cursorRect(c);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 1, r.center().y()));
  return true;
}

}  // namespace qm::testing
