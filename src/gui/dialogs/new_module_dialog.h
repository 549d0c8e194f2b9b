// TImportNameDlg: the name dialog for a new user commentary, a new user
// book or an imported note set: a title (at most 45 characters) and an
// abbreviation (at most 7). OK checks both (core/shell/new_module_names.h)
// and closes only when they are acceptable; otherwise it shows why and
// stays open.
//
// TUserModuleCommands: "Create New User Commentary..." and "Create New User
// Book...", which ask for the names, create the empty module in the
// program folder's "User" folder and hand its path to OnModuleCreated, which
// opens it in the running program.
#pragma once

#include <QDialog>
#include <QObject>
#include <functional>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {
class TModuleRegistry;
class TSortedStringList;
}  // namespace qm

namespace qm::gui {

class TImportNameDlg : public QDialog {
  Q_OBJECT

 public:
  // module_names: titles and abbreviations of every loaded module (may be
  // null: nothing is in use).
  explicit TImportNameDlg(const TSortedStringList* module_names, QWidget* parent = nullptr);

  void SetModuleNames(const TSortedStringList* module_names) { module_names_ = module_names; }
  // Caption and the label above the edits; the edits are emptied.
  void Prepare(const std::string& caption, const std::string& label);

  // Windows-1252.
  std::string Title() const;
  std::string Abbreviation() const;

  // OK: trims both edits, shows what is wrong and returns false, or accepts
  // the dialog and returns true.
  bool OKBtnClick();

  QLabel* LabelOldName;
  QLineEdit* EditNewName;
  QLineEdit* EditNewAbbreviation;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

 private:
  const TSortedStringList* module_names_;
};

class TUserModuleCommands : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kCommentaryCreatedMessage =
      "User commentary module created.\n\nTHIS MODULE IS NOW AVAILABLE IN QUILLMERE 4.\n"
      "YOU CAN ACCESS OR EDIT THE NEW MODULE AT ONCE, WITHOUT RESTARTING QUILLMERE 4.";
  static constexpr const char* kBookCreatedMessage =
      "User book module created.\n\nTHIS MODULE IS NOW AVAILABLE IN QUILLMERE 4.\n"
      "YOU CAN ACCESS OR EDIT THE NEW MODULE AT ONCE, WITHOUT RESTARTING QUILLMERE 4.";
  // Created but not opened: the path and the reason follow.
  static constexpr const char* kNotOpenedMessage = "The new module was created but could not be opened: ";
  static constexpr const char* kCommentaryErrorMessage = "Error creating user commentary.";
  static constexpr const char* kBookErrorMessage = "Error creating user book.";

  // window: the dialogs' parent (the main window).
  TUserModuleCommands(const TModuleRegistry& registry, QWidget* window);

  QAction* ActionNewCommentary;
  QAction* ActionNewBook;
  TImportNameDlg* NameDialog() const { return dialog_; }

  // The two commands: the dialog, then the module.
  void NewCommentary();
  void NewBook();
  // Opens a module file just created (its full path) in the running
  // program; returns "" or the reason it could not be opened. Unset, the
  // module is only created.
  std::function<std::string(const std::string& path)> OnModuleCreated;

  // After the dialog's OK: creates the module in the User folder, opens it
  // through OnModuleCreated and shows the outcome. True when created.
  bool CreateCommentary(const std::string& title, const std::string& abbreviation);
  bool CreateBook(const std::string& title, const std::string& abbreviation);

 private:
  std::string UserFolder() const;
  // Opens the created module and shows created_message, or why it did not
  // open.
  void Announce(const std::string& path, const char* created_message);

  const TModuleRegistry& registry_;
  QWidget* window_;
  TImportNameDlg* dialog_;
};

}  // namespace qm::gui
