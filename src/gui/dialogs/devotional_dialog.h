// The devotionals: TDlgDevotionPick ("Select Devotional": month, day and
// morning or evening) and TDevotionalCommands, the Devotional menu's three
// commands. A reading shows its passage in the Bible pane and its text, the
// comment of the "SME" commentary at that verse, in the commentary pane with
// the reading's heading ("MM/DD/AM") selected.
#pragma once

#include <QDialog>
#include <QObject>

class QAction;
class QListWidget;
class QMenu;

namespace qm {
class TClock;
class TModuleRegistry;
class TSortedStringList;
}  // namespace qm

namespace qm::gui {

class TPaneHost;

class TDlgDevotionPick : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgDevotionPick(QWidget* parent = nullptr);

  // Before each showing: the first time in a run today's month and day and
  // "Morning" are selected; later showings keep the last choice.
  void PrepareShow(const TSortedStringList& devotions, const TClock& clock);
  // The day list for the selected month: as many days as the index has
  // readings for it; the first selected.
  void FillDays();

  int Month() const;  // 1..12, 0 when none is selected
  int Day() const;    // 1..N, 0 when none is selected
  bool Morning() const;

  QListWidget* ListBoxMonth;
  QListWidget* ListBoxDay;
  QListWidget* ListBoxAMPM;

 private:
  const TSortedStringList* devotions_ = nullptr;
};

class TDevotionalCommands : public QObject {
  Q_OBJECT

 public:
  // host: what moves the Bible pane and the commentary pane.
  TDevotionalCommands(const TModuleRegistry& registry, const TClock& clock, TPaneHost& host, QWidget* window);

  QAction* ActionMornDevotion;  // "This Morning's Devotion"
  QAction* ActionEveDevotion;   // "This Evening's Devotion"
  QAction* ActionPickDevotion;  // "Select a Day/Time..."
  TDlgDevotionPick* Dialog() const { return dialog_; }

  // The "Devotional" menu: the three commands, a separator and the Bible
  // pane's "Today's Proverb" (when given). Enabled only when the index has
  // readings and a commentary "SME" is loaded; call once the modules are
  // open.
  QMenu* BuildMenu(QAction* proverb);
  void UpdateMenuState();

  // The reading of a date and time; false when the index has none.
  bool ShowDevotion(int month, int day, bool morning);
  bool ShowToday(bool morning);
  // The picker, then the chosen reading.
  bool PickDevotion();

 private:
  const TModuleRegistry& registry_;
  const TClock& clock_;
  TPaneHost& host_;
  TDlgDevotionPick* dialog_;
  QMenu* menu_ = nullptr;
};

}  // namespace qm::gui
