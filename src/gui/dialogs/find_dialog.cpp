/*
 * Builds the Find dialog and the host object through which the core text search drives it.
 * TResourceSearchUi creates one TDlgSearchResource in its constructor and reuses it, so the find
 * text and case box persist from one Ask to the next. Run points pane_ at the caller's pane for
 * exactly one TResourceTextSearch run, which receives this object as its TTextSearchHost and calls
 * back for the dialog, message boxes, status text and the pane's callbacks. Outside a run pane_ is
 * null, so the pane methods return 0 or false or do nothing. FindInHtmlView is a helper a pane can
 * use to fill in its find_in_shown_text callback.
 */
#include "gui/dialogs/find_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

// ---- TDlgSearchResource

TDlgSearchResource::TDlgSearchResource(QWidget* parent) : QDialog(parent) {
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Find text:"), this));
  EditFindText = new QLineEdit(this);
  EditFindText->setMinimumWidth(240);
  row->addWidget(EditFindText, 1);
  left->addLayout(row);
  CheckBoxCase = new QCheckBox(QStringLiteral("Case Sensitive"), this);
  left->addWidget(CheckBoxCase);
  left->addStretch(1);
  layout->addLayout(left, 1);

  auto* buttons = new QVBoxLayout;
  ButtonFindFirst = new QPushButton(QStringLiteral("Find &First"), this);
  OKBtn = new QPushButton(QStringLiteral("Find &Next"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  HelpBtn = new QPushButton(QStringLiteral("Help"), this);
  OKBtn->setDefault(true);
  for (QPushButton* b : {ButtonFindFirst, OKBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  // Each find button records which one closed the dialog before accept(), so Ask can report it.
  // Cancel only rejects and leaves button_ as Ask set it.
  connect(ButtonFindFirst, &QPushButton::clicked, this, [this] {
    button_ = TFindButton::kFindFirst;
    accept();
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    button_ = TFindButton::kFindNext;
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kResourceSearchHelpTopic); });
}

void TDlgSearchResource::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Focus is set after the base showEvent, so the text field has keyboard focus each time the
  // dialog appears.
  EditFindText->setFocus();
}

TFindRequest TDlgSearchResource::Ask(const std::string& caption) {
  setWindowTitle(AnsiToDisplay(caption));
  button_ = TFindButton::kCancel;
  EditFindText->setFocus();
  // Any rejection (Cancel, Escape, closing the window) is reported as kCancel, whatever button_
  // held.
  if (exec() != QDialog::Accepted) button_ = TFindButton::kCancel;
  // The text and case flag are returned for every button, Cancel included; the caller decides by
  // the button.
  return TFindRequest{button_, DisplayToAnsi(EditFindText->text()), CheckBoxCase->isChecked()};
}

// ---- TResourceSearchUi

TResourceSearchUi::TResourceSearchUi(QWidget* window, std::function<void(const std::string&)> set_status)
    : QObject(window), window_(window), set_status_(std::move(set_status)), dialog_(new TDlgSearchResource(window)) {}

void TResourceSearchUi::SearchBook(const TQMDictionaryModule& book, const TResourceSearchPane& pane) {
  Run(TSearchableResource(book), pane);
}

void TResourceSearchUi::SearchCommentary(const TQMCommentaryModule& commentary, const TResourceSearchPane& pane) {
  Run(TSearchableResource(commentary), pane);
}

void TResourceSearchUi::Run(const TSearchableResource& resource, const TResourceSearchPane& pane) {
  pane_ = &pane;
  // pane_ must be set before the search starts, because the host's pane methods reach the pane
  // only through it.
  TResourceTextSearch search(resource, *this);
  search.Run();
  // The pane struct belongs to the caller and is only valid during this call, so the pointer is
  // cleared afterwards.
  pane_ = nullptr;
}

TFindRequest TResourceSearchUi::ShowFindDialog(const std::string& caption) {
  // A set override answers instead of the modal exec, so tests never block.
  if (dialog_override) return dialog_override(caption);
  return dialog_->Ask(caption);
}

void TResourceSearchUi::ProcessMessages() { QApplication::processEvents(); }

void TResourceSearchUi::ShowInformation(const std::string& text) {
  gui::ShowInformation(window_, text, kResourceSearchHelpTopic);
}

bool TResourceSearchUi::AskYesNo(const std::string& text) {
  if (question_override) return question_override(text);
  // Plain-text format keeps the question from being read as rich text. Yes is the default, so
  // Enter answers Yes.
  QMessageBox box(QMessageBox::Information, QStringLiteral("Quillmere 4"), AnsiToDisplay(text),
                  QMessageBox::Yes | QMessageBox::No, window_);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void TResourceSearchUi::SetStatus(const std::string& text) {
  if (!set_status_) return;
  // Every text goes to the status bar; a progress text is painted only when
  // the last one is old enough (set_status paints, which is the slow part).
  if (!text.empty() && status_timer_.isValid() && status_timer_.elapsed() < kStatusPaintIntervalMs) return;
  set_status_(text);
  if (text.empty()) status_timer_.invalidate();
  else status_timer_.start();
}

// Returns 0 when there is no pane or it has no current_place callback.
int TResourceSearchUi::CurrentPlace() { return pane_ && pane_->current_place ? pane_->current_place() : 0; }

bool TResourceSearchUi::FindInShownText(const std::string& text, bool case_sensitive) {
  return pane_ && pane_->find_in_shown_text && pane_->find_in_shown_text(text, case_sensitive);
}

void TResourceSearchUi::ShowUnit(int unit) {
  if (pane_ && pane_->show_unit) pane_->show_unit(unit);
}

// Empty flags mean a case-insensitive match. The view's find decides success, and only a found
// match is scrolled into view.
bool FindInHtmlView(THtmlView& view, const std::string& text, bool case_sensitive) {
  QTextDocument::FindFlags flags;
  if (case_sensitive) flags |= QTextDocument::FindCaseSensitively;
  if (!view.find(AnsiToDisplay(text), flags)) return false;
  view.ensureCursorVisible();
  return true;
}

}  // namespace qm::gui
