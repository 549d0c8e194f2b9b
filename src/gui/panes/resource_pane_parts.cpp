/*
 * Helpers the book and commentary panes build their tool bars and menus from: hinted actions,
 * history buttons, a combo box with a hook before its list drops down, a row count for that list,
 * an Enter-key filter, Copy All and the Go to Bible Passage submenu. None of them keeps state;
 * each works only on the widgets and callbacks passed in.
 */
#include "gui/panes/resource_pane_parts.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/modules/bible_module.h"
#include "core/render/link_target.h"
#include "core/shell/bookmarks.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/pane_host.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

namespace {

// Parented to the watched widget, so Qt deletes the filter together with it.
class TEnterFilter : public QObject {
 public:
  TEnterFilter(QObject* parent, std::function<void()> on_enter) : QObject(parent), on_enter_(std::move(on_enter)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        on_enter_();
        // Returning true consumes the key so the widget never sees Return or Enter; every other
        // event goes on to the base filter.
        return true;
      }
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void()> on_enter_;
};

}  // namespace

QAction* MakePaneAction(QObject* parent, const char* caption, const char* hint) {
  auto* a = new QAction(QString::fromUtf8(caption), parent);
  if (hint != nullptr) SetHint(a, hint);
  return a;
}

void SetHint(QAction* action, const std::string& hint) {
  action->setToolTip(PlainToolTip(AnsiToDisplay(hint)));
  action->setStatusTip(AnsiToDisplay(hint));
}

void ShowShortcutOnly(QAction* action, const QKeySequence& key) {
  action->setShortcut(key);
  // With WidgetShortcut the key fires only while the widget the action is added to has focus.
  action->setShortcutContext(Qt::WidgetShortcut);
}

QToolButton* MakeHistoryButton(QWidget* parent, QAction* action, QMenu* menu) {
  auto* b = new QToolButton(parent);
  b->setDefaultAction(action);
  b->setMenu(menu);
  // MenuButtonPopup: a click on the button runs the action and the arrow opens the history list.
  b->setPopupMode(QToolButton::MenuButtonPopup);
  return b;
}

void TDropDownCombo::showPopup() {
  // Runs first, so anything it changes applies to this drop-down.
  if (before_popup) before_popup();
  QComboBox::showPopup();
}

int DropDownRows(const THtmlView* view, const QComboBox* combo) {
  const QFontMetrics fm(view->document()->defaultFont());
  const int row = std::abs(fm.height()) + 2;
  // A view not yet laid out falls back to ten combo-box heights. Example: a font height of 16
  // gives rows of 18, so a 300-pixel view gives 300 / 18 = 16 rows, and a 25-pixel combo box gives
  // 250 / 18 = 13.
  const int height = view->height() > 0 ? view->height() : combo->height() * 10;
  return std::max(1, height / std::max(row, 1));
}

void InstallEnterHandler(QWidget* widget, std::function<void()> on_enter) {
  if (widget != nullptr) widget->installEventFilter(new TEnterFilter(widget, std::move(on_enter)));
}

void CopyAllText(THtmlView* view) {
  view->selectAll();
  view->CopySelection();
  QTextCursor c = view->textCursor();
  c.clearSelection();
  view->setTextCursor(c);
}

bool FillGoBibleMenu(QMenu* menu, const std::string& link, const TQMBibleModule* reference, TPaneHost& host) {
  menu->clear();
  TLinkTarget t;
  // The menu is cleared before this check, so every false return leaves it empty.
  if (reference == nullptr || !SplitLinkTarget(link, &t) || t.Scheme != "vrl") return false;
  int count = 0;
  for (std::string_view item : SplitVerseLinkList(t.Data)) {
    // Only items that gave a verse are counted, so skipped items do not use up the limit.
    if (count >= 101) break;
    const int verse = VerseLinkItemStart(item, reference->VerseCount());
    if (verse <= 0) continue;
    QAction* a = menu->addAction(AnsiToDisplay(VerseCaption(*reference, verse, true)));
    // The verse is captured by value, and the menu as context ends the connection with the menu.
    QObject::connect(a, &QAction::triggered, menu, [&host, verse] { host.GoToVerse(verse, true); });
    ++count;
  }
  return count > 0;
}

}  // namespace qm::gui
