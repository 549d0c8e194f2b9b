// The desktop side of adding modules from SWORD module collections (the
// modules other open-source Bible programs use): "Add Modules..." and
// "Remove Module...".
//
// The conversion runs in a child process, the converter program
// "quillmere-convert" beside the program ("list --machine" and "add
// --machine", one tab-separated line per module and per progress step).
// A child keeps libsword out of the desktop program and its package, keeps
// the window responsive without worker threads, and contains a SWORD
// module that is damaged beyond what the converter checks: the worst it
// can do is end the child. Cancel ends the child with SIGTERM; the
// converter then removes what the module being converted had written.
//
// TAddModulesDlg lists the modules found (name, language, status,
// description, grouped by kind under one heading each), filters them by a
// text, looks in another folder ("Look in folder..."), and converts the
// checked ready ones with a progress bar and Cancel. Each module written
// is handed to OnModuleAdded at once, so it appears in the menus and tabs
// while the others are still converted.
//
// TSwordModuleCommands owns ActionAddModules and ActionRemoveModule, which
// the main window puts in its User menu. Remove Module offers only the
// modules recorded as added (core/shell/added_modules.h), never the
// library's own; after asking, OnModuleRemoving lets the program close the
// module, then its file and record entry go.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "gui/widgets/converter_runner.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {
class TModuleRegistry;
}

namespace qm::gui {

class TAddModulesDlg : public QDialog {
  Q_OBJECT

 public:
  // converter: the converter program; program_folder: where modules are
  // written (the per-user data folder).
  TAddModulesDlg(std::string converter, std::string program_folder, QWidget* parent = nullptr);
  ~TAddModulesDlg() override;

  // Lists the modules of folder (empty: the standard SWORD folders),
  // waiting for the converter. False, with the reason in the log, when it
  // failed.
  bool LoadList(const QString& folder);

  // Checks the module of that name (when it is ready).
  void SetChecked(const QString& name, bool checked);
  // The names of the checked modules.
  QStringList CheckedNames() const;

  // Starts converting the checked modules; false when none is checked or
  // a conversion runs.
  bool StartConversion();
  bool Running() const;
  // Stops the conversion: the child removes its unfinished file and ends.
  void CancelConversion();

  // Called with the full path of each module file written; returns "" or
  // why the program could not open it.
  std::function<std::string(const std::string& path)> OnModuleAdded;

  // Closing the window while converting cancels first.
  void reject() override;

  QLineEdit* Filter;
  QTreeWidget* Tree;  // kind headings, modules below them
  QPushButton* ButtonLook;
  QPushButton* ButtonAdd;
  QPushButton* ButtonClose;  // "Cancel" while converting
  QProgressBar* Progress;
  QLabel* LabelFolder;
  QPlainTextEdit* Log;

 Q_SIGNALS:
  // A conversion ended: the number of modules written and whether it was
  // cancelled or failed.
  void ConversionFinished(int written, bool stopped);

 private:
  void ApplyFilter();
  void ReadLine(const QStringList& fields);
  void OnFinished();
  void UpdateButtons();
  void LookInFolder();

  std::string converter_;
  std::string program_folder_;
  QString folder_;
  TConverterRunner* runner_;
  int written_ = 0;
  int count_ = 0;
};

class TSwordModuleCommands : public QObject {
  Q_OBJECT

 public:
  TSwordModuleCommands(TModuleRegistry& registry, QWidget* parent);

  QAction* ActionAddModules;    // "Add Modules..."
  QAction* ActionRemoveModule;  // "Remove Module..."

  std::function<std::string(const std::string& path)> OnModuleAdded;
  // Lets the program give up the module of that file; "" when it did,
  // else why not (the module is kept).
  std::function<std::string(const std::string& path)> OnModuleRemoving;

  // The modules Remove Module offers: full paths of the recorded added
  // modules that are open, with a caption each ("Bible NASB - New ...").
  std::vector<std::pair<std::string, std::string>> RemovableModules() const;
  // Removes one of them after OnModuleRemoving agreed: the file and its
  // record entry go. "" or the reason it failed.
  std::string RemoveModule(const std::string& path);

 private:
  void AddModulesExecute();
  void RemoveModuleExecute();

  TModuleRegistry& registry_;
  QWidget* parent_;
};

}  // namespace qm::gui
