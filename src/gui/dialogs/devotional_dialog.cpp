/*
 * Builds the devotional picker and the three devotional commands, and turns a date and time of day
 * into pane moves. The picker's day list depends on the selected month and on the index given to
 * PrepareShow, so PrepareShow runs before each exec. Every command ends in ShowDevotion. It looks
 * the reading up in the registry's index and moves the Bible pane to its verse. When the
 * devotional commentary is loaded, it also shows that commentary at the verse with the reading's
 * key.
 */
#include "gui/dialogs/devotional_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shell/clock.h"
#include "core/shell/devotions.h"
#include "core/shell/module_registry.h"
#include "gui/panes/pane_host.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

// Month names are added in order, so row r is month r+1; the day list stays empty until FillDays
// runs.
TDlgDevotionPick::TDlgDevotionPick(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Select Devotional"));
  ListBoxMonth = new QListWidget(this);
  for (const char* name : kMonthNames) ListBoxMonth->addItem(QString::fromLatin1(name));
  ListBoxDay = new QListWidget(this);
  ListBoxAMPM = new QListWidget(this);
  ListBoxAMPM->addItem(QStringLiteral("Morning"));
  ListBoxAMPM->addItem(QStringLiteral("Evening"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  auto* lists = new QHBoxLayout;
  // The stretch factors make the month and morning/evening lists twice as wide as the day list.
  lists->addWidget(ListBoxMonth, 2);
  lists->addWidget(ListBoxDay, 1);
  lists->addWidget(ListBoxAMPM, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "Zuvirudo160"); });
  connect(ListBoxMonth, &QListWidget::itemClicked, this, [this] { FillDays(); });
}

void TDlgDevotionPick::FillDays() {
  // The list is emptied first, so with no index yet, or no month selected (Month() is 0), it stays
  // empty.
  ListBoxDay->clear();
  const int month = Month();
  if (devotions_ == nullptr || month == 0) return;
  // Days are numbered 1..count without gaps; a month with no readings gives an empty list.
  const int days = DevotionDayCount(*devotions_, month);
  for (int d = 1; d <= days; ++d) ListBoxDay->addItem(QString::number(d));
  if (days > 0) ListBoxDay->setCurrentRow(0);
}

void TDlgDevotionPick::PrepareShow(const TSortedStringList& devotions, const TClock& clock) {
  // Only a pointer is kept, so the index passed in must outlive later FillDays calls made by month
  // clicks.
  devotions_ = &devotions;
  ListBoxMonth->setFocus();
  if (ListBoxMonth->currentRow() >= 0) return;
  const TDevotionPick pick = InitialDevotionPick(clock);
  ListBoxMonth->setCurrentRow(pick.month - 1);
  FillDays();
  // A day is selected only if the month has that many entries; for example, today the 31st in a
  // 30-entry month keeps day 1 selected.
  if (pick.day - 1 < ListBoxDay->count()) ListBoxDay->setCurrentRow(pick.day - 1);
  ListBoxAMPM->setCurrentRow(pick.morning ? 0 : 1);
}

int TDlgDevotionPick::Month() const { return ListBoxMonth->currentRow() + 1; }

int TDlgDevotionPick::Day() const { return ListBoxDay->currentRow() + 1; }

// Any row but Evening counts as morning, including no selection (row -1).
bool TDlgDevotionPick::Morning() const { return ListBoxAMPM->currentRow() != 1; }

TDevotionalCommands::TDevotionalCommands(const TModuleRegistry& registry, const TClock& clock, TPaneHost& host,
                                         QWidget* window)
    : QObject(window), registry_(registry), clock_(clock), host_(host), dialog_(new TDlgDevotionPick(window)) {
  ActionMornDevotion = new QAction(QStringLiteral("This Morning's Devotion"), this);
  ActionEveDevotion = new QAction(QStringLiteral("This Evening's Devotion"), this);
  ActionPickDevotion = new QAction(QStringLiteral("Select a Day/Time..."), this);
  connect(ActionMornDevotion, &QAction::triggered, this, [this] { ShowToday(true); });
  connect(ActionEveDevotion, &QAction::triggered, this, [this] { ShowToday(false); });
  connect(ActionPickDevotion, &QAction::triggered, this, &TDevotionalCommands::PickDevotion);
}

QMenu* TDevotionalCommands::BuildMenu(QAction* proverb) {
  menu_ = new QMenu(QStringLiteral("Devotional"), qobject_cast<QWidget*>(parent()));
  menu_->addAction(ActionMornDevotion);
  menu_->addAction(ActionEveDevotion);
  menu_->addAction(ActionPickDevotion);
  if (proverb != nullptr) {
    menu_->addSeparator();
    menu_->addAction(proverb);
  }
  UpdateMenuState();
  return menu_;
}

void TDevotionalCommands::UpdateMenuState() {
  const bool enabled = registry_.DevotionalMenuEnabled();
  // menu_ is null before BuildMenu runs; the actions are updated either way.
  if (menu_ != nullptr) menu_->setEnabled(enabled);
  for (QAction* a : {ActionMornDevotion, ActionEveDevotion, ActionPickDevotion}) a->setEnabled(enabled);
}

bool TDevotionalCommands::ShowDevotion(int month, int day, bool morning) {
  // This check also turns an empty picker selection (month or day 0) into false.
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  const auto reading = FindDevotionReading(registry_.DevotionList, month, day, morning);
  if (!reading) return false;
  host_.GoToVerse(reading->verse_index, true);
  const int sme = registry_.DevotionalCommentaryIndex();
  // The commentary position is one less than the reading's verse index. A negative commentary
  // index leaves only the Bible pane moved.
  if (sme >= 0) host_.ShowCommentary(sme, reading->verse_index - 1, reading->key);
  return true;
}

bool TDevotionalCommands::ShowToday(bool morning) {
  const TLocalDate today = clock_.Today();
  return ShowDevotion(today.month, today.day, morning);
}

bool TDevotionalCommands::PickDevotion() {
  // PrepareShow must come before exec so that the day list reflects the current index.
  dialog_->PrepareShow(registry_.DevotionList, clock_);
  if (dialog_->exec() != QDialog::Accepted) return false;
  return ShowDevotion(dialog_->Month(), dialog_->Day(), dialog_->Morning());
}

}  // namespace qm::gui
