/*
 * The dialog implementation of TUserPrompts, and the choice between it and an installed one:
 * Prompts returns the object given to SetPrompts when there is one, else a function-local
 * TDialogPrompts. The dialogs convert texts with AnsiToDisplay for display and DisplayToAnsi on
 * the way back. InputText builds its dialog with MakeInputDialog, which widens the prompt by
 * WidthForTitle; ChooseItem fills a TDlgResourceLink.
 */
#include "gui/widgets/user_prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

#include "gui/html/html_text.h"

namespace qm::gui {

namespace {

const char kProductTitle[] = "Quillmere 4";

class TDialogPrompts : public TUserPrompts {
 public:
  TAnswer Ask(QWidget* parent, const std::string& text, bool warning, bool with_cancel) override {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (with_cancel) buttons |= QMessageBox::Cancel;
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, QString::fromLatin1(kProductTitle),
                    AnsiToDisplay(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // exec returns the standard button that closed the box.
    switch (box.exec()) {
      case QMessageBox::Yes: return TAnswer::kYes;
      case QMessageBox::No: return TAnswer::kNo;
      // Any other result (Cancel or closing the box) is kCancel when Cancel is offered, and kNo
      // otherwise.
      default: return with_cancel ? TAnswer::kCancel : TAnswer::kNo;
    }
  }

  bool InputText(QWidget* parent, const std::string& caption, const std::string& prompt,
                 std::string* value) override {
    const auto dialog = MakeInputDialog(parent, AnsiToDisplay(caption), AnsiToDisplay(prompt), AnsiToDisplay(*value));
    // On rejection *value is left as it was.
    if (dialog->exec() != QDialog::Accepted) return false;
    *value = DisplayToAnsi(dialog->textValue());
    return true;
  }

  int ChooseItem(QWidget* parent, const std::string& caption, const std::vector<std::string>& items) override {
    TDlgResourceLink dlg(parent);
    dlg.setWindowTitle(AnsiToDisplay(caption));
    for (const std::string& item : items) dlg.ListBox()->addItem(AnsiToDisplay(item));
    // With no items there is no current row, so even OK returns -1.
    if (!items.empty()) dlg.ListBox()->setCurrentRow(0);
    if (dlg.exec() != QDialog::Accepted) return -1;
    // The rows were added in the order of items, so the row is an index into items.
    return dlg.ListBox()->currentRow();
  }
};

// The installed pointer is not owned here; whoever calls SetPrompts keeps the object alive.
TUserPrompts*& Installed() {
  static TUserPrompts* installed = nullptr;
  return installed;
}

}  // namespace

int WidthForTitle(const QString& title) {
  // Title bars usually draw in a bold face a little larger than the
  // application font, with the icon and three buttons beside the text.
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.2);
  // The 160 pixels cover the icon and buttons of the bar: a title 400 pixels wide in the enlarged
  // bold face gives 560.
  return QFontMetrics(font).horizontalAdvance(title) + 160;
}

std::unique_ptr<QInputDialog> MakeInputDialog(QWidget* parent, const QString& caption, const QString& prompt,
                                              const QString& text) {
  auto dialog = std::make_unique<QInputDialog>(parent);
  dialog->setWindowTitle(caption);
  dialog->setLabelText(prompt);
  dialog->setInputMode(QInputDialog::TextInput);
  dialog->setTextValue(text);
  // The dialog's layout fixes its size from its contents, so the width goes
  // on the prompt.
  // The prompt may hold a module's name: shown as plain text.
  if (auto* label = dialog->findChild<QLabel*>()) {
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(WidthForTitle(caption));
  }
  return dialog;
}

void SetPrompts(TUserPrompts* prompts) { Installed() = prompts; }

TUserPrompts& Prompts() {
  static TDialogPrompts dialogs;
  // The built-in dialogs are made on the first call and are used again after SetPrompts(nullptr).
  return Installed() != nullptr ? *Installed() : dialogs;
}

TDlgResourceLink::TDlgResourceLink(QWidget* parent) : QDialog(parent), list_(new QListWidget(this)) {
  setWindowTitle(QStringLiteral("Reference"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The click that starts a double click has already made the item current, so ChooseItem reads
  // the item that was double-clicked.
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

}  // namespace qm::gui
