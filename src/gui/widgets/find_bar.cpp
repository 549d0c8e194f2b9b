/*
 * A find bar over a QTextEdit: Search collects a cursor for every match of the typed text, Select
 * makes one of them the view's selection, and UpdateMarks and UpdateCount show the marks and the
 * count. matches_ and current_ are the shared state; Search resets current_ to -1, and FindNext
 * and FindPrevious search first when there are no matches yet. A zero-delay timer runs the search
 * again after the view's document changes while the bar is visible.
 */
#include "gui/widgets/find_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include "gui/html/screen_theme.h"

namespace qm::gui {

TFindBar::TFindBar(QTextEdit* view, QWidget* parent) : QWidget(parent), view_(view) {
  EditFind = new QLineEdit(this);
  EditFind->setPlaceholderText(QStringLiteral("Find in page"));
  EditFind->setClearButtonEnabled(true);
  ButtonPrevious = new QToolButton(this);
  ButtonPrevious->setText(QStringLiteral("Previous"));
  ButtonPrevious->setToolTip(QStringLiteral("Previous match (Shift+Enter)"));
  ButtonNext = new QToolButton(this);
  ButtonNext->setText(QStringLiteral("Next"));
  ButtonNext->setToolTip(QStringLiteral("Next match (Enter)"));
  CheckHighlightAll = new QCheckBox(QStringLiteral("Highlight All"), this);
  LabelCount = new QLabel(this);
  ButtonClose = new QToolButton(this);
  // A text glyph: it takes the palette's text colour in every theme.
  ButtonClose->setText(QStringLiteral("\u2715"));
  ButtonClose->setToolTip(QStringLiteral("Close the find bar (Escape)"));
  ButtonClose->setAutoRaise(true);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(EditFind, 1);
  layout->addWidget(ButtonPrevious);
  layout->addWidget(ButtonNext);
  layout->addWidget(CheckHighlightAll);
  layout->addWidget(LabelCount);
  layout->addWidget(ButtonClose);

  ActionFind = new QAction(QStringLiteral("Find in Page"), this);
  ActionFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  // WidgetWithChildrenShortcut limits each shortcut to the widget the action is installed on and
  // the widgets inside it.
  ActionFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  ActionClose = new QAction(QStringLiteral("Close Find Bar"), this);
  ActionClose->setShortcut(QKeySequence(Qt::Key_Escape));
  ActionClose->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Escape is enabled only while the bar shows; Open and Close switch it.
  ActionClose->setEnabled(false);

  reload_timer_ = new QTimer(this);
  reload_timer_->setSingleShot(true);
  // A zero-interval single-shot timer folds the several contentsChanged signals of one load into a
  // single search, run once control returns to the event loop.
  reload_timer_->setInterval(0);

  connect(ActionFind, &QAction::triggered, this, &TFindBar::Open);
  connect(ActionClose, &QAction::triggered, this, &TFindBar::Close);
  connect(ButtonClose, &QToolButton::clicked, this, &TFindBar::Close);
  connect(ButtonNext, &QToolButton::clicked, this, &TFindBar::FindNext);
  connect(ButtonPrevious, &QToolButton::clicked, this, &TFindBar::FindPrevious);
  connect(EditFind, &QLineEdit::textEdited, this, [this] {
    Search();
    // Typing searches again and selects the first match, so the count reads "1 of n" at once.
    if (!matches_.isEmpty()) Select(0);
  });
  connect(CheckHighlightAll, &QCheckBox::toggled, this, &TFindBar::UpdateMarks);
  // A page loads in steps (a "Loading..." text, then the page): the matches
  // are found once it is complete.
  connect(view_->document(), &QTextDocument::contentsChanged, this, [this] {
    if (isVisible()) reload_timer_->start();
  });
  connect(reload_timer_, &QTimer::timeout, this, &TFindBar::Search);
  // The filter sees Enter in the text box before QLineEdit handles it.
  EditFind->installEventFilter(this);
  hide();
}

void TFindBar::Install(QWidget* holder) {
  holder->addAction(ActionFind);
  holder->addAction(ActionClose);
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditFind && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (key->modifiers() & Qt::ShiftModifier) {
        FindPrevious();
      } else {
        FindNext();
      }
      // Returning true consumes the key so that the line edit does not act on it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFindBar::Open() {
  show();
  ActionClose->setEnabled(true);
  EditFind->setFocus(Qt::ShortcutFocusReason);
  EditFind->selectAll();
  // Searching at once counts the matches of the text kept from the last time the bar was open.
  Search();
}

void TFindBar::Close() {
  hide();
  ActionClose->setEnabled(false);
  // Stopping the timer drops a search still pending from a page change.
  reload_timer_->stop();
  matches_.clear();
  current_ = -1;
  view_->setExtraSelections({});
  view_->setFocus(Qt::OtherFocusReason);
}

void TFindBar::Search() {
  if (BeforeSearch) BeforeSearch();
  matches_.clear();
  current_ = -1;
  const QString text = EditFind->text();
  if (!text.isEmpty()) {
    QTextDocument* doc = view_->document();
    // QTextDocument::find with no flags ignores case; each search starts at the end of the
    // previous match, so the matches come in document order and never overlap.
    QTextCursor c = doc->find(text, 0);
    while (!c.isNull()) {
      matches_.append(c);
      c = doc->find(text, c);
    }
  }
  UpdateMarks();
  UpdateCount();
}

void TFindBar::Select(int index) {
  current_ = index;
  // index must be within matches_; the cursor holds the match as its selection, so the view shows
  // it selected and Ctrl+C copies it.
  view_->setTextCursor(matches_[index]);
  view_->ensureCursorVisible();
  UpdateMarks();
  UpdateCount();
}

bool TFindBar::FindNext() {
  if (matches_.isEmpty()) Search();
  if (matches_.isEmpty()) return false;
  // Wraps around: with 3 matches the next after index 2 is (2 + 1) % 3 = 0; with none current it
  // is the first.
  Select(current_ < 0 ? 0 : (current_ + 1) % MatchCount());
  return true;
}

bool TFindBar::FindPrevious() {
  if (matches_.isEmpty()) Search();
  if (matches_.isEmpty()) return false;
  // With none current or at the first match it goes to the last: with 3 matches, from 0 to 2.
  Select(current_ <= 0 ? MatchCount() - 1 : current_ - 1);
  return true;
}

void TFindBar::UpdateMarks() {
  QList<QTextEdit::ExtraSelection> marks;
  if (CheckHighlightAll->isChecked()) {
    // A soft mark that keeps the page's text colours readable; the current
    // match is the selection itself.
    const bool dark = ScreenTheme() == TTheme::kDark;
    QTextCharFormat mark;
    // The mark colour is chosen for a dark or a light screen theme.
    mark.setBackground(dark ? QColor(0x5C, 0x4B, 0x00) : QColor(0xFF, 0xE8, 0x7C));
    // Without Highlight All the list stays empty, which clears earlier marks from the view.
    for (const QTextCursor& c : matches_) marks.append({c, mark});
  }
  view_->setExtraSelections(marks);
}

void TFindBar::UpdateCount() {
  // Empty text shows nothing; otherwise the label reads "No matches", the total while none is
  // current, or the current position such as "2 of 5".
  if (EditFind->text().isEmpty()) {
    LabelCount->clear();
  } else if (matches_.isEmpty()) {
    LabelCount->setText(QStringLiteral("No matches"));
  } else if (current_ < 0) {
    LabelCount->setText(matches_.size() == 1 ? QStringLiteral("1 match")
                                             : QStringLiteral("%1 matches").arg(matches_.size()));
  } else {
    LabelCount->setText(QStringLiteral("%1 of %2").arg(current_ + 1).arg(matches_.size()));
  }
}

}  // namespace qm::gui
