/*
 * Builds the Set Bookmark dialog and the thirty-one bookmark actions, and connects them to the
 * settings model, the module registry and the pane host. TDlgBookmark is filled by Prepare from
 * texts the model produces, run modally, and read back with Choice. TBookmarkCommands owns the
 * actions and the menu. Opening the menu refreshes the Go captions and enabled states, and each
 * Set or Clear refreshes the captions afterwards. Following a slot asks the model for a target,
 * using the loaded commentary and book abbreviations, and then moves the matching pane.
 */
#include "gui/dialogs/bookmark_dialog.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/shell/module_registry.h"
#include "gui/html/html_text.h"
#include "gui/panes/pane_host.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

namespace {

// Slots in menu order: bookmarks 1 to 9, then 10 (slot 0).
constexpr int kMenuOrder[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

// Slot n maps to digit n, so slot 0 gets Ctrl+0 and Ctrl+Shift+0 even though it is listed last in
// the menu, as bookmark 10.
Qt::Key DigitKey(int slot) { return static_cast<Qt::Key>(Qt::Key_0 + slot); }

}  // namespace

TDlgBookmark::TDlgBookmark(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Set Bookmark"));
  LabelSetNo = new QLabel(this);
  QFont bold = LabelSetNo->font();
  bold.setBold(true);
  LabelSetNo->setFont(bold);
  LabelCurrently = new QLabel(this);
  // With plain text, labels built from module titles are shown literally and never read as
  // rich-text markup.
  LabelSetNo->setTextFormat(Qt::PlainText);
  LabelCurrently->setTextFormat(Qt::PlainText);
  auto* group = new QGroupBox(QStringLiteral(" Set To: "), this);
  auto* group_layout = new QVBoxLayout(group);
  const char* designed[3] = {"Passage", "Commentary", "Dictionary"};
  for (int i = 0; i < 3; ++i) {
    RadioItems[i] = new QRadioButton(QString::fromLatin1(designed[i]), group);
    group_layout->addWidget(RadioItems[i]);
  }
  // Passage starts checked so a new dialog always has a choice; Prepare then applies the model's
  // preselection.
  RadioItems[0]->setChecked(true);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelSetNo);
  layout->addWidget(LabelCurrently);
  layout->addWidget(group);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "Zuvirudo110"); });
}

void TDlgBookmark::Prepare(const TBookmarkDialog& texts) {
  LabelSetNo->setText(AnsiToDisplay(texts.set_no));
  LabelCurrently->setText(AnsiToDisplay(texts.currently));
  for (int i = 0; i < 3; ++i) {
    // Item texts are places, not mnemonics: a "&" in a title stays visible.
    QString text = AnsiToDisplay(texts.items[static_cast<size_t>(i)]);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    RadioItems[i]->setText(text);
  }
  // SetChoice ignores an item outside 0..2, so the radio button checked before stays checked.
  SetChoice(texts.selected);
}

int TDlgBookmark::Choice() const {
  for (int i = 0; i < 3; ++i) {
    if (RadioItems[i]->isChecked()) return i;
  }
  // Reached only when no radio button is checked; the -1 is passed on as the choice to the model's
  // ApplyDialog.
  return -1;
}

void TDlgBookmark::SetChoice(int item) {
  if (item >= 0 && item < 3) RadioItems[item]->setChecked(true);
}

TBookmarkCommands::TBookmarkCommands(TBookmarkModel& model, const TModuleRegistry& registry, TPaneHost& host,
                                     QWidget* window)
    : QObject(window),
      model_(model),
      registry_(registry),
      host_(host),
      window_(window),
      dialog_(new TDlgBookmark(window)) {
  menu_ = new QMenu(QStringLiteral("Book&marks"), window);
  for (int slot = 0; slot < 10; ++slot) {
    ActionGoBookmark[slot] = new QAction(this);
    ActionGoBookmark[slot]->setShortcut(QKeySequence(Qt::CTRL | DigitKey(slot)));
    ActionSetBookmark[slot] = new QAction(AnsiToDisplay(TBookmarkModel::SetCaption(slot)), this);
    ActionSetBookmark[slot]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | DigitKey(slot)));
    ActionClearBookmark[slot] = new QAction(AnsiToDisplay(TBookmarkModel::ClearCaption(slot)), this);
    connect(ActionGoBookmark[slot], &QAction::triggered, this, [this, slot] { GoBookmark(slot); });
    connect(ActionSetBookmark[slot], &QAction::triggered, this, [this, slot] { SetBookmark(slot); });
    connect(ActionClearBookmark[slot], &QAction::triggered, this, [this, slot] { ClearBookmark(slot); });
  }
  ActionClearAllBookmarks = new QAction(AnsiToDisplay(TBookmarkModel::ClearAllCaption()), this);
  connect(ActionClearAllBookmarks, &QAction::triggered, this, &TBookmarkCommands::ClearAllBookmarks);

  // Each list runs 1..9 and then 0, so the menu reads bookmark 1 first and bookmark 10 last, while
  // the action arrays stay indexed by slot.
  for (int slot : kMenuOrder) menu_->addAction(ActionGoBookmark[slot]);
  menu_->addSeparator();
  for (int slot : kMenuOrder) menu_->addAction(ActionSetBookmark[slot]);
  menu_->addSeparator();
  QMenu* clear = menu_->addMenu(QStringLiteral("Clear Bookmark"));
  for (int slot : kMenuOrder) clear->addAction(ActionClearBookmark[slot]);
  clear->addSeparator();
  clear->addAction(ActionClearAllBookmarks);
  // Each time the menu is about to open, the model sets the Go actions' enabled states.
  connect(menu_, &QMenu::aboutToShow, this, &TBookmarkCommands::UpdateActions);
  // Closed, the keys of every Go command stay live; following an unusable
  // slot does nothing.
  connect(menu_, &QMenu::aboutToHide, this, [this] {
    for (QAction* a : ActionGoBookmark) a->setEnabled(true);
  });
  UpdateCaptions();
}

void TBookmarkCommands::UpdateCaptions() {
  for (int slot = 0; slot < 10; ++slot) ActionGoBookmark[slot]->setText(AnsiToDisplay(model_.GoCaption(slot)));
}

void TBookmarkCommands::UpdateActions() {
  UpdateCaptions();
  // The abbreviation lists are fetched once and shared by all ten slot checks.
  const std::vector<std::string> commentaries = registry_.CommentaryAbbrevList();
  const std::vector<std::string> books = registry_.BookAbbrevList();
  for (int slot = 0; slot < 10; ++slot) {
    ActionGoBookmark[slot]->setEnabled(model_.GoEnabled(slot, commentaries, books));
  }
}

TBookmarkPlaces TBookmarkCommands::CurrentPlaces() const { return host_.BookmarkPlaces(); }

bool TBookmarkCommands::GoBookmark(int slot) {
  // The model resolves the slot against the commentaries and books loaded now; a kNone result
  // makes Go return false.
  const TBookmarkTarget t = model_.Follow(slot, registry_.CommentaryAbbrevList(), registry_.BookAbbrevList());
  switch (t.kind) {
    case TBookmarkTarget::kBibleVerse:
      host_.GoToVerse(t.verse_index, false);
      return true;
    case TBookmarkTarget::kComment:
      host_.ShowCommentary(t.commentary, t.verse_position, {});
      return true;
    case TBookmarkTarget::kBookEntry: {
      // The book index comes from the model and is checked against the loaded books before it
      // indexes Books.
      if (t.book < 0 || t.book >= static_cast<int>(registry_.Books.size())) return false;
      const TQMDictionaryModule* book = registry_.Books[static_cast<size_t>(t.book)].get();
      host_.ShowBookEntry(book, book->IndexOfTitle(t.entry_title), 0);
      return true;
    }
    case TBookmarkTarget::kNone: break;
  }
  return false;
}

bool TBookmarkCommands::SetBookmark(int slot) {
  // Without a reference Bible, neither the dialog texts nor the new slot value can be computed, so
  // nothing is shown.
  if (registry_.ReferenceBible == nullptr) return false;
  // The places are read once and given to both PrepareDialog and ApplyDialog, so the stored place
  // is the one the dialog offered.
  const TBookmarkPlaces places = CurrentPlaces();
  dialog_->Prepare(model_.PrepareDialog(slot, places, *registry_.ReferenceBible));
  if (dialog_->exec() != QDialog::Accepted) return false;
  const bool changed = model_.ApplyDialog(slot, dialog_->Choice(), places, *registry_.ReferenceBible);
  // Captions are refreshed even when the model reports that nothing changed.
  UpdateCaptions();
  return changed;
}

void TBookmarkCommands::ClearBookmark(int slot) {
  // Only the captions are refreshed at once; enabled states wait until the menu next opens.
  model_.Clear(slot);
  UpdateCaptions();
}

void TBookmarkCommands::ClearAllBookmarks() {
  model_.ClearAll();
  UpdateCaptions();
}

}  // namespace qm::gui
