// The search of the active book or commentary (Find First / Find Next): the
// dialog TDlgSearchResource and TResourceSearchUi, which runs the core's
// search (core/search/text_search.h) with it, message boxes and the pane.
//
// One dialog serves both commands and keeps its text and check box for the
// whole run. The pane is reached through TResourceSearchPane, filled in by
// the main window from the book or commentary pane; FindInHtmlView does the
// pane's part of a find on its THtmlView.
//
// Progress: the scan reports every unit; the status bar gets a new text at
// most every kStatusPaintIntervalMs so that painting does not dominate a
// long scan. Clearing the status always goes through.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <string>

#include "core/search/text_search.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qm::gui {

class THtmlView;

class TDlgSearchResource : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgSearchResource(QWidget* parent = nullptr);

  // Shows the dialog modally (caption set by the command) and returns the
  // button and the controls' state.
  TFindRequest Ask(const std::string& caption);
  // The button that closed the dialog last.
  TFindButton Button() const { return button_; }

  QLineEdit* EditFindText;
  QCheckBox* CheckBoxCase;
  QPushButton* ButtonFindFirst;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TFindButton button_ = TFindButton::kCancel;
};

// What the search needs of the book or commentary pane.
struct TResourceSearchPane {
  std::function<int()> current_place;                                 // entry number / verse position
  std::function<bool(const std::string&, bool)> find_in_shown_text;  // after the caret; selects
  std::function<void(int)> show_unit;                                 // ShowEntry(i, 0) / ShowVerseHere(i)
};

class TResourceSearchUi : public QObject, private TTextSearchHost {
  Q_OBJECT

 public:
  static constexpr int kStatusPaintIntervalMs = 50;

  // set_status shows a text in the main window's status bar and paints it at
  // once ("" clears).
  TResourceSearchUi(QWidget* window, std::function<void(const std::string&)> set_status);

  TDlgSearchResource* Dialog() const { return dialog_; }

  // ActionSearchDictionary / ActionSearchCommentary: the dialog until Cancel.
  void SearchBook(const TQMDictionaryModule& book, const TResourceSearchPane& pane);
  void SearchCommentary(const TQMCommentaryModule& commentary, const TResourceSearchPane& pane);

  // Tests answer the dialog and the Yes/No question instead of a user.
  std::function<TFindRequest(const std::string& caption)> dialog_override;
  std::function<bool(const std::string& question)> question_override;

 private:
  void Run(const TSearchableResource& resource, const TResourceSearchPane& pane);

  // TTextSearchHost
  TFindRequest ShowFindDialog(const std::string& caption) override;
  void ProcessMessages() override;
  void ShowInformation(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void SetStatus(const std::string& text) override;
  int CurrentPlace() override;
  bool FindInShownText(const std::string& text, bool case_sensitive) override;
  void ShowUnit(int unit) override;

  QWidget* window_;
  std::function<void(const std::string&)> set_status_;
  TDlgSearchResource* dialog_;
  const TResourceSearchPane* pane_ = nullptr;
  QElapsedTimer status_timer_;
};

// Finds text after the caret of an HTML view (case as chosen), selecting it
// and scrolling it into view. True when found.
bool FindInHtmlView(THtmlView& view, const std::string& text, bool case_sensitive);

}  // namespace qm::gui
