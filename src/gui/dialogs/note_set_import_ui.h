// The desktop side of "Import Quillmere 3.x Note Set": the command, the
// file dialog, the name dialog with its proposals, the progress window with
// its Abort button, and the messages. The import itself is
// core/shell/note_set_import.h; this file supplies its host.
//
// TFormImportProgress is the progress window: always on top, without
// title-bar buttons, and modal to the whole program while it is shown, so
// that the window messages it lets run between entries can reach only its
// Abort button (the modules the import reads stay as they are until it
// ends). Escape presses Abort as well.
//
// TNoteSetImportCommand owns ActionImport3x, which the main window puts in
// its "User" menu. The command asks the introduction question, shows the
// file dialog (starting in the first existing folder Quillmere 3.x used,
// else the user's home), the name dialog, then runs the import with the
// progress window; the new commentary is opened at the next start of the
// program. Errors and the success message go through
// gui/widgets/messages.h. Everything runs on the user-interface thread.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <string>

#include "core/shell/note_set_import.h"

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qm {
class TModuleRegistry;
}

namespace qm::gui {

class TImportNameDlg;

class TFormImportProgress : public QDialog {
  Q_OBJECT

 public:
  // How often, at most, the labels are repainted and window messages run
  // while entries are worked through.
  static constexpr int kRefreshMs = 40;

  explicit TFormImportProgress(QWidget* parent = nullptr);

  // Shows the window with the abort flag cleared.
  void Start();
  // Hides the window.
  void Finish();

  // A new pass: LabelPass shows text, the bar runs from 1 to max (an empty
  // bar when max is 0); window messages run once.
  void BeginPass(const std::string& text, int max);
  // The bar and LabelProg; repainted and window messages run on the pass's
  // first step and then at most every kRefreshMs.
  void Progress(int position, const std::string& label);
  // True once Abort was pressed; lets window messages run when they have not
  // for kRefreshMs, so that Abort is seen in stretches without progress.
  bool AbortRequested();

  // Escape: Abort; the window stays up until the import ends.
  void reject() override;

  QLabel* LabelPass;
  QLabel* LabelProg;
  QLabel* LabelWait;  // "Please Wait..."
  QProgressBar* PBar;
  QPushButton* ButtonAbort;

 Q_SIGNALS:
  // Emitted by BeginPass before window messages run.
  void PassStarted(const QString& text);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void RunMessages();

  bool aborted_ = false;
  bool first_step_ = true;
  QElapsedTimer since_messages_;
};

class TNoteSetImportCommand : public QObject, public TNoteSetImportHost {
  Q_OBJECT

 public:
  using TStatusHandler = std::function<void(const std::string& text)>;

  // window: the parent of the dialogs (the main window); set_status writes
  // the status bar's text ("" clears it). REQUIRES: registry loaded (its
  // ReferenceBible scans the references); it outlives the command.
  TNoteSetImportCommand(const TModuleRegistry& registry, QWidget* window, TStatusHandler set_status);
  TNoteSetImportCommand(const TNoteSetImportCommand&) = delete;
  TNoteSetImportCommand& operator=(const TNoteSetImportCommand&) = delete;

  // "Import Quillmere 3.x Note Set", disabled while an import runs.
  QAction* ActionImport3x;

  // Opens the commentary an import wrote (its path) in the running program;
  // returns "" or the reason it could not be opened.
  std::function<std::string(const std::string& path)> OnModuleImported;

  // The command: the introduction question (OK and Cancel), the status text,
  // ImportNoteSet, OnModuleImported, then the success message, or the error
  // naming the file and reason when the new commentary could not be opened.
  void ActionImport3xExecute();
  // The file dialog and the import of the chosen note set; true when a
  // commentary was written, its path then in *module_path when given.
  bool ImportNoteSet(std::string* module_path = nullptr);
  // The import of one chosen note set file (the name dialog onward).
  TImportResult ImportFile(const QString& chosen_file, TConvertReport* report = nullptr);

  // The folder the file dialog starts in.
  static QString StartFolder();
  // The dialog's filter, in the file dialog's form; it matches the
  // extension in either case.
  static QString FileFilter();

  TImportNameDlg* NameDialog() const { return name_dialog_; }
  TFormImportProgress* ProgressWindow() const { return progress_; }

  // Replace the introduction question and the file dialog (tests). The file
  // dialog override gets the starting folder and returns the chosen file,
  // or false for Cancel.
  std::function<bool()> intro_override;
  std::function<bool(const QString& start_folder, QString* file)> file_dialog_override;

  // TNoteSetImportHost.
  void BeginPass(const std::string& text, int max) override;
  void Progress(int position, const std::string& label) override;
  bool AbortRequested() override;
  void ShowError(const std::string& message) override;
  bool AskNames(const TImportNames& proposal, TImportNames* chosen) override;
  void SetImportRunning(bool running) override;

 private:
  bool AskIntro();
  bool ChooseFile(QString* file);

  const TModuleRegistry& registry_;
  QWidget* window_;
  TStatusHandler set_status_;
  TImportNameDlg* name_dialog_;
  TFormImportProgress* progress_;
  std::string display_name_;  // the chosen note set's name, Windows-1252
};

}  // namespace qm::gui
