/*
 * Builds the one name dialog shared by new user commentaries, new user books and imported note
 * sets, and the two create commands that drive it. Each command points the dialog at the
 * registry's module names, prepares its caption and label, runs it modally and, only when it is
 * accepted, creates the module under the data folder's "User/" folder. OKBtnClick is the gate: it
 * writes the checker's adjusted names back into the edits and keeps the dialog open until the
 * check passes. Announce then hands the new file's path to OnModuleCreated and reports either
 * success or why the module did not open.
 */
#include "gui/dialogs/new_module_dialog.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/shell/module_registry.h"
#include "core/shell/new_module_names.h"
#include "gui/html/html_text.h"
#include "gui/widgets/messages.h"
#include "core/util/ansi.h"

namespace qm::gui {

TImportNameDlg::TImportNameDlg(const TSortedStringList* module_names, QWidget* parent)
    : QDialog(parent), module_names_(module_names) {
  setWindowTitle(QStringLiteral("New Note Set Title"));
  LabelOldName = new QLabel(this);
  LabelOldName->setTextFormat(Qt::PlainText);
  EditNewName = new QLineEdit(this);
  EditNewName->setMaxLength(static_cast<int>(kNewModuleTitleMaxLength));
  EditNewAbbreviation = new QLineEdit(this);
  EditNewAbbreviation->setMaxLength(static_cast<int>(kNewModuleAbbrevMaxLength));
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  HelpBtn = new QPushButton(QStringLiteral("Help"), this);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("New Title:"), EditNewName);
  form->addRow(QStringLiteral("New Abbreviation:"), EditNewAbbreviation);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelOldName);
  layout->addLayout(form);
  layout->addLayout(buttons);

  // OK goes through OKBtnClick rather than straight to accept, so the dialog closes only after the
  // names pass the check; Cancel rejects at once.
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "Zuvirudo120"); });
}

void TImportNameDlg::Prepare(const std::string& caption, const std::string& label) {
  setWindowTitle(AnsiToDisplay(caption));
  LabelOldName->setText(AnsiToDisplay(label));
  // The edits are emptied here, so a caller that proposes names, such as the import's AskNames,
  // must fill them after Prepare.
  EditNewName->clear();
  EditNewAbbreviation->clear();
  EditNewName->setFocus();
}

std::string TImportNameDlg::Title() const { return DisplayToAnsi(EditNewName->text()); }

std::string TImportNameDlg::Abbreviation() const { return DisplayToAnsi(EditNewAbbreviation->text()); }

bool TImportNameDlg::OKBtnClick() {
  std::string title = Title();
  std::string abbreviation = Abbreviation();
  // The checker may change both names through the pointers, and they are written back so the user
  // sees exactly what was checked.
  std::string message = CheckNewModuleNames(&title, &abbreviation, module_names_);
  EditNewName->setText(AnsiToDisplay(title));
  EditNewAbbreviation->setText(AnsiToDisplay(abbreviation));
  // Trailing blanks are trimmed so that a message of only whitespace counts as success: "Title in
  // use.\n" becomes "Title in use.", while " \n" makes find_last_not_of return npos and erase(0)
  // leaves "".
  const size_t end = message.find_last_not_of(" \t\r\n");
  message.erase(end == std::string::npos ? 0 : end + 1);
  if (!message.empty()) {
    ShowError(this, message);
    return false;
  }
  accept();
  return true;
}

TUserModuleCommands::TUserModuleCommands(const TModuleRegistry& registry, QWidget* window)
    : QObject(window), registry_(registry), window_(window), dialog_(new TImportNameDlg(nullptr, window)) {
  ActionNewCommentary = new QAction(QStringLiteral("Create New User Commentary..."), this);
  ActionNewBook = new QAction(QStringLiteral("Create New User Book..."), this);
  connect(ActionNewCommentary, &QAction::triggered, this, &TUserModuleCommands::NewCommentary);
  connect(ActionNewBook, &QAction::triggered, this, &TUserModuleCommands::NewBook);
}

// DataFolder is joined as it stands, so it must already end in a separator for "User/" to land
// inside it.
std::string TUserModuleCommands::UserFolder() const { return registry_.DataFolder + "User/"; }

void TUserModuleCommands::NewCommentary() {
  dialog_->SetModuleNames(&registry_.AllModuleNames);
  dialog_->Prepare("Create User Commentary", "Specify commentary title and abbreviation.");
  // Cancel or closing the dialog returns without creating anything.
  if (dialog_->exec() != QDialog::Accepted) return;
  CreateCommentary(dialog_->Title(), dialog_->Abbreviation());
}

void TUserModuleCommands::NewBook() {
  dialog_->SetModuleNames(&registry_.AllModuleNames);
  dialog_->Prepare("Create User Book", "Specify book title and abbreviation.");
  if (dialog_->exec() != QDialog::Accepted) return;
  CreateBook(dialog_->Title(), dialog_->Abbreviation());
}

bool TUserModuleCommands::CreateCommentary(const std::string& title, const std::string& abbreviation) {
  std::string error;
  if (!CreateUserCommentary(title, abbreviation, UserFolder(), &error)) {
    // Gives the fixed text alone when the creator reported no detail, otherwise the fixed text, a
    // blank line, then the detail.
    ShowError(window_, error.empty() ? std::string(kCommentaryErrorMessage) : kCommentaryErrorMessage + ("\n\n" + error));
    return false;
  }
  // The file is named from the abbreviation, with ".qmc" for a commentary and ".qmk" for a book.
  Announce(UserModulePath(UserFolder(), abbreviation, ".qmc"), kCommentaryCreatedMessage);
  return true;
}

bool TUserModuleCommands::CreateBook(const std::string& title, const std::string& abbreviation) {
  std::string error;
  if (!CreateUserBook(title, abbreviation, UserFolder(), &error)) {
    ShowError(window_, error.empty() ? std::string(kBookErrorMessage) : kBookErrorMessage + ("\n\n" + error));
    return false;
  }
  Announce(UserModulePath(UserFolder(), abbreviation, ".qmk"), kBookCreatedMessage);
  return true;
}

void TUserModuleCommands::Announce(const std::string& path, const char* created_message) {
  // An unset OnModuleCreated counts as opened, so the created message still shows.
  const std::string error = OnModuleCreated ? OnModuleCreated(path) : std::string();
  if (error.empty()) {
    ShowInformation(window_, created_message);
  } else {
    // The message reads kNotOpenedMessage, then the path, a blank line and the reason.
    ShowError(window_, kNotOpenedMessage + PathForMessage(path) + "\n\n" + error);
  }
}

}  // namespace qm::gui
