// The Bible search dialog (TSearchBibleDlg), its word list (TDlgWordList),
// its custom range dialog (TSetSearchRangeDlg) and the verse range selector
// they use (TFrameSelectVerseRange).
//
// The dialogs are created once and keep their controls' state between
// showings; the range and PresetBible live in the search dialog for the
// whole run (not persisted). Verse arithmetic comes from the modules.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "core/search/bible_search.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressDialog;
class QPushButton;

namespace qm {
class TModuleRegistry;
class TQMBibleModule;
struct TSettings;
}  // namespace qm

namespace qm::gui {

// Two verse positions, each as book, chapter and verse lists.
class TFrameSelectVerseRange : public QWidget {
  Q_OBJECT

 public:
  explicit TFrameSelectVerseRange(QWidget* parent = nullptr);

  void SetRange(const TQMBibleModule* bible, int first, int last);
  void SetFirst(int verse);
  void SetLast(int verse);
  int FirstVerse() const { return first_; }
  int LastVerse() const { return last_; }

  QComboBox* ComboBoxFirstBook;
  QComboBox* ComboBoxFirstChapter;
  QComboBox* ComboBoxFirstVerse;
  QComboBox* ComboBoxLastBook;
  QComboBox* ComboBoxLastChapter;
  QComboBox* ComboBoxLastVerse;

 private:
  void Show(int verse, QComboBox* book, QComboBox* chapter, QComboBox* verse_box);
  void UserChanged(QComboBox* sender);

  const TQMBibleModule* bible_ = nullptr;
  int first_ = 0;
  int last_ = 0;
  bool filling_ = false;
};

class TSetSearchRangeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSetSearchRangeDlg(QWidget* parent = nullptr);
  TFrameSelectVerseRange* FrameSV;
};

class TDlgWordList : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgWordList(QWidget* parent = nullptr);

  // Lists the Bible's words unless they are listed already.
  void SetBible(const TQMBibleModule& bible);
  const std::string& ChosenWord() const { return chosen_; }
  const std::string& ListedAbbrev() const { return abbrev_; }
  QListWidget* List() const { return list_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QListWidget* list_;
  std::string chosen_;
  std::string abbrev_;
};

class TSearchBibleDlg : public QDialog {
  Q_OBJECT

 public:
  TSearchBibleDlg(TSettings& settings, const TModuleRegistry& registry, QWidget* parent = nullptr);

  // The Bible of the Bible pane (SearchBibleDefault 1).
  std::function<const TQMBibleModule*()> BiblePaneBible;
  // Set by a caller before showing; consumed by every showing.
  const TQMBibleModule* PresetBible = nullptr;

  // The form-show steps: history list, Bible choice, range repair, footnote
  // check box, range text, focus. Run before every showing.
  void PrepareShow();

  const TQMBibleModule* SelectedBible() const;
  void SetSearchText(const std::string& text);
  std::string SearchText() const;
  int SearchMode() const;
  void SetSearchMode(int mode);
  bool CaseSensitive() const;
  bool ExcludeFootnotes() const;
  int RangeFirst() const { return range_first_; }
  int RangeLast() const { return range_last_; }
  void SetRange(int first, int last);
  std::string RangeText() const;

  // The range buttons and the word list, as their clicks run them.
  void OldTestament();
  void NewTestament();
  void AllBooks();
  void ChooseBook(int book);
  // Fills the Book... menu: "Old Testament" and "New Testament" submenus of
  // the selected Bible's short book titles, each choosing its book.
  void FillBookMenu();
  void CustomRange();
  void WordList();
  // Adds a word chosen in the word list to the search text.
  void AppendWord(const std::string& word);

  QComboBox* ComboBoxSearchKeys;
  QComboBox* ComboBoxVersion;
  QCheckBox* CheckBoxCaseSensitive;
  QCheckBox* CheckBoxExcludeFootnotes;
  QLabel* LabelRange;
  QMenu* PopupMenuBook;
  TDlgWordList* WordListDialog;
  TSetSearchRangeDlg* RangeDialog;

 private:
  void BibleChanged();
  void UpdateRangeLabel();

  TSettings& settings_;
  const TModuleRegistry& registry_;
  QButtonGroup* mode_group_;
  QPushButton* book_button_;
  int range_first_ = 0;
  int range_last_ = 0;
};

// The progress of a running Bible search: a modal window "Searching..."
// with a progress bar and a Cancel button. It appears only when the search
// runs longer than a moment; while it is up, pending window messages run
// between steps of the search so the window paints and Cancel works.
class TSearchProgressWindow : public SearchProgress {
 public:
  explicit TSearchProgressWindow(QWidget* parent);
  ~TSearchProgressWindow() override;
  TSearchProgressWindow(const TSearchProgressWindow&) = delete;
  TSearchProgressWindow& operator=(const TSearchProgressWindow&) = delete;

  // False once Cancel was pressed.
  bool Continue(int64_t done, int64_t total) override;

  QProgressDialog* Dialog() const { return dialog_; }

 private:
  QProgressDialog* dialog_;
  QElapsedTimer since_update_;
};

}  // namespace qm::gui
