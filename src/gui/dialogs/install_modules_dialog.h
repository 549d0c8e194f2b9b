// "Install Modules...": modules from remote SWORD repositories, downloaded,
// converted and installed into the per-user data folder.
//
// The work is done by a child process, quillmere-convert (its "sources",
// "refresh", "available", "install", "update" and "remove" commands with
// --machine), so the window stays responsive, libsword stays out of the
// program, and Cancel simply stops the child (which cleans up after
// itself). Listing commands run to completion at once; refresh, install,
// update and remove report progress lines into the progress bar.
//
// Before the first command that goes online the user is asked to confirm
// the warning about downloading from the internet (through Prompts(), so
// tests can answer); the child remembers a yes.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>

#include "gui/widgets/converter_runner.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {
class TModuleRegistry;
}

namespace qm::gui {

class TInstallModulesDlg : public QDialog {
  Q_OBJECT

 public:
  // Column order of ModuleTree.
  enum Column { kName, kKind, kLanguage, kVersion, kInstalled, kDescription };

  // data_folder: the per-user data folder the modules go to.
  TInstallModulesDlg(std::string data_folder, QWidget* parent);

  // The converter program; default FindConverterProgram().
  void SetConverterProgram(const QString& path) { program_ = path; }
  // Called with the full path of each module file installed; returns "" or
  // why it could not be opened in the running program.
  std::function<std::string(const std::string& path)> OnModuleInstalled;
  // Called with the full path of each module file about to be removed, so
  // the program lets go of it; returns "" or why it cannot be removed now
  // (nothing is removed then).
  std::function<std::string(const std::string& path)> OnModuleRemoving;

  // Re-reads the sources and the catalogue of the selected source.
  void Reload();
  bool Busy() const;
  // The source selected in SourceList ("" when none).
  QString CurrentSource() const;
  // The names of the checked modules.
  QStringList CheckedModules() const;
  // The last error reported (plain text), "" after a success.
  const QString& LastError() const { return last_error_; }

  // Commands, as the buttons run them.
  void RefreshSource();
  void RefreshSourceList();
  void AddSource(const QString& name, const QString& url);
  void RemoveSource();
  void InstallChecked();
  void UpdateChecked();
  void RemoveChecked();
  void CancelRun();

  QListWidget* SourceList;
  QPushButton* AddSourceBtn;
  QPushButton* RemoveSourceBtn;
  QPushButton* RefreshBtn;
  QPushButton* SourceListBtn;
  QLineEdit* FilterEdit;
  QComboBox* KindCombo;
  QComboBox* LanguageCombo;
  QTreeWidget* ModuleTree;
  QPushButton* InstallBtn;
  QPushButton* UpdateBtn;
  QPushButton* RemoveBtn;
  QProgressBar* Progress;
  QLabel* StatusLabel;
  QPushButton* CancelBtn;
  QPushButton* CloseBtn;

 Q_SIGNALS:
  // A long command ended (ok: exit status 0).
  void RunFinished(bool ok);

 protected:
  void closeEvent(class QCloseEvent* event) override;

 private:
  QStringList BaseArguments() const;
  // Runs a listing command to the end; its output lines, or empty with the
  // error shown.
  QStringList RunListing(const QStringList& args);
  // Starts a long command; online ones ask the warning first. False when
  // not started.
  bool StartRun(const QStringList& args, bool online, const QString& status);
  bool ConfirmOnline();
  void ReadLine(const QStringList& fields);
  void Finished();
  void ShowFailure(const QString& text);
  void FillModules();
  void ApplyFilter();
  void UpdateButtons();
  void AskNewSource();

  std::string data_folder_;
  QString program_;
  TConverterRunner* runner_;
  QString last_error_;
  QStringList installed_files_;
  bool confirmed_ = false;
  struct Row {
    QString name, kind, language, version, installed, state, description;
  };
  std::vector<Row> rows_;
};

// Adds "Install Modules..." to menu; new module files are opened through
// open_module, files about to be removed closed through close_module. The
// dialog is created on first use.
QAction* AddInstallModulesCommand(QMenu* menu, const TModuleRegistry& registry, QWidget* window,
                                  std::function<std::string(const std::string& path)> open_module,
                                  std::function<std::string(const std::string& path)> close_module);

}  // namespace qm::gui
