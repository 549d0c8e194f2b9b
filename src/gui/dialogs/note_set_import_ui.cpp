/*
 * Supplies the desktop half of the note set import: a progress window and a command that serves as
 * the core import's host. ActionImport3xExecute asks the introduction question, sets the status
 * text and lets the user choose a file; ImportFile then fills a TImportEnvironment from the
 * registry and calls qm::ImportNoteSet with the command itself as host. The host methods forward
 * to the progress window and the shared name dialog while the import runs. The progress window
 * keeps the program responsive by running pending events at most every kRefreshMs, and Abort,
 * Escape and close all just raise its flag, which AbortRequested reports.
 */
#include "gui/dialogs/note_set_import_ui.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/shell/module_registry.h"
#include "gui/dialogs/new_module_dialog.h"
#include "gui/html/html_text.h"
#include "gui/widgets/messages.h"
#include "core/util/ansi.h"

namespace qm::gui {

// ---- The progress window ---------------------------------------------------

TFormImportProgress::TFormImportProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QString::fromLatin1(kImportProgressCaption));
  // Events let through by RunMessages can therefore reach only this window, not the main window or
  // the modules being read.
  setWindowModality(Qt::ApplicationModal);
  LabelPass = new QLabel(this);
  LabelProg = new QLabel(this);
  LabelPass->setTextFormat(Qt::PlainText);
  LabelProg->setTextFormat(Qt::PlainText);
  LabelWait = new QLabel(QString::fromLatin1(kImportPleaseWait), this);
  PBar = new QProgressBar(this);
  PBar->setTextVisible(false);
  ButtonAbort = new QPushButton(QString::fromLatin1(kImportAbortCaption), this);
  // Keeps Return from pressing Abort as this dialog's only button.
  ButtonAbort->setAutoDefault(false);

  auto* labels = new QHBoxLayout;
  labels->addWidget(LabelPass, 1);
  labels->addWidget(LabelProg);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(LabelWait, 1);
  bottom->addWidget(ButtonAbort);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(labels);
  layout->addWidget(PBar);
  layout->addLayout(bottom);
  setMinimumWidth(360);

  // Abort only raises the flag; the import notices it through AbortRequested.
  connect(ButtonAbort, &QPushButton::clicked, this, [this] { aborted_ = true; });
}

void TFormImportProgress::Start() {
  // An abort left over from the previous import must not stop this one.
  aborted_ = false;
  LabelPass->clear();
  LabelProg->clear();
  // An empty bar until the first pass sets a range.
  PBar->setRange(0, 1);
  PBar->setValue(0);
  show();
  raise();
  // Progress and AbortRequested throttle against this timer, so it is started when the window
  // shows.
  since_messages_.start();
}

void TFormImportProgress::Finish() { hide(); }

void TFormImportProgress::RunMessages() {
  // Lets repaints and Abort clicks be handled; restarting the timer opens a new kRefreshMs
  // interval.
  QCoreApplication::processEvents();
  since_messages_.restart();
}

void TFormImportProgress::BeginPass(const std::string& text, int max) {
  LabelPass->setText(AnsiToDisplay(text));
  LabelProg->clear();
  // For example, max 250 gives a range of 1 to 250 starting at 1; max 0 or below falls back to the
  // empty 0..1 bar.
  if (max > 0) {
    PBar->setRange(1, max);
    PBar->setValue(1);
  } else {
    PBar->setRange(0, 1);
    PBar->setValue(0);
  }
  // Makes the pass's first Progress call show even if it comes within kRefreshMs of the pass
  // starting.
  first_step_ = true;
  Q_EMIT PassStarted(LabelPass->text());
  RunMessages();
}

void TFormImportProgress::Progress(int position, const std::string& label) {
  // Throttled calls are dropped, label included: with updates every 10 ms, the ones at 10, 20 and
  // 30 ms after the last event run show nothing, and the one at 40 ms shows its own values.
  if (!first_step_ && since_messages_.isValid() && since_messages_.elapsed() < kRefreshMs) return;
  first_step_ = false;
  // Out-of-range positions are pinned, e.g. 0 on a 1..250 bar shows 1, 300 shows 250.
  PBar->setValue(std::clamp(position, PBar->minimum(), PBar->maximum()));
  LabelProg->setText(AnsiToDisplay(label));
  RunMessages();
}

bool TFormImportProgress::AbortRequested() {
  // Polled in tight loops, so events run only when not yet aborted and kRefreshMs has passed, or
  // the timer was never started.
  if (!aborted_ && (!since_messages_.isValid() || since_messages_.elapsed() >= kRefreshMs)) RunMessages();
  return aborted_;
}

// QDialog::reject is not called, so Escape never closes the window.
void TFormImportProgress::reject() { aborted_ = true; }

void TFormImportProgress::closeEvent(QCloseEvent* e) {
  // Only Finish hides the window; closing it asks for the abort.
  aborted_ = true;
  // Ignoring the event keeps the window up; only Finish hides it.
  e->ignore();
}

// ---- The command -----------------------------------------------------------

TNoteSetImportCommand::TNoteSetImportCommand(const TModuleRegistry& registry, QWidget* window,
                                             TStatusHandler set_status)
    : QObject(window),
      registry_(registry),
      window_(window),
      set_status_(std::move(set_status)),
      name_dialog_(new TImportNameDlg(nullptr, window)),
      progress_(new TFormImportProgress(window)) {
  ActionImport3x = new QAction(QString::fromLatin1(kImportCommandCaption), this);
  ActionImport3x->setObjectName(QStringLiteral("ActionImport3x"));
  const QString hint = QStringLiteral("Import a Note Set from Quillmere 3.x into a Quillmere 4 Commentary Module");
  ActionImport3x->setToolTip(hint);
  ActionImport3x->setStatusTip(hint);
  // The tooltip and status tip share one text.
  connect(ActionImport3x, &QAction::triggered, this, &TNoteSetImportCommand::ActionImport3xExecute);
}

QString TNoteSetImportCommand::StartFolder() {
  return QString::fromStdString(NoteSetStartFolder(DefaultNoteSetFolders(), QDir::homePath().toStdString()));
}

QString TNoteSetImportCommand::FileFilter() {
  // "Description|*.NMI" becomes "Description (*.NMI *.nmi)": file names on
  // this system tell the letter cases apart.
  const QString filter = QString::fromLatin1(kImportFileDialogFilter);
  // For example "Note Sets|*.NMI" becomes "Note Sets (*.NMI *.nmi)".
  const qsizetype bar = filter.indexOf(QLatin1Char('|'));
  const QString pattern = filter.mid(bar + 1);
  return filter.left(bar) + QStringLiteral(" (") + pattern + QLatin1Char(' ') + pattern.toLower() +
         QLatin1Char(')');
}

bool TNoteSetImportCommand::AskIntro() {
  // A test hook replaces the message box entirely.
  if (intro_override) return intro_override();
  QMessageBox box(QMessageBox::Information, QStringLiteral("Quillmere 4"), AnsiToDisplay(kImportIntroMessage),
                  QMessageBox::Ok | QMessageBox::Cancel, window_);
  box.setDefaultButton(QMessageBox::Ok);
  // Anything but OK, including closing the box, ends the command before the status text is set.
  return box.exec() == QMessageBox::Ok;
}

bool TNoteSetImportCommand::ChooseFile(QString* file) {
  const QString start = StartFolder();
  // The start folder is computed before the override, so tests receive the same folder the dialog
  // would open.
  if (file_dialog_override) return file_dialog_override(start, file);
  QFileDialog dialog(window_, QString::fromLatin1(kImportFileDialogTitle), start, FileFilter());
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // An accepted dialog with no selection is treated like Cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  *file = dialog.selectedFiles().front();
  return true;
}

void TNoteSetImportCommand::ActionImport3xExecute() {
  if (!AskIntro()) return;
  // Once set, the status text is cleared at the end on every path, including a cancelled file
  // dialog or a failed import.
  if (set_status_) set_status_(kImportRunningStatus);
  std::string path;
  if (ImportNoteSet(&path)) {
    // An unset OnModuleImported counts as opened.
    const std::string error = OnModuleImported ? OnModuleImported(path) : std::string();
    if (error.empty()) {
      ShowInformation(window_, ImportSuccessMessage(registry_.DataFolder));
    } else {
      gui::ShowError(window_, TUserModuleCommands::kNotOpenedMessage + PathForMessage(path) + "\n\n" + error);
    }
  }
  if (set_status_) set_status_("");
}

bool TNoteSetImportCommand::ImportNoteSet(std::string* module_path) {
  QString file;
  if (!ChooseFile(&file)) return false;
  TConvertReport report;
  // Any result other than kImported returns false and leaves *module_path unchanged.
  if (ImportFile(file, &report) != TImportResult::kImported) return false;
  if (module_path != nullptr) *module_path = report.module_path;
  return true;
}

TImportResult TNoteSetImportCommand::ImportFile(const QString& chosen_file, TConvertReport* report) {
  // The name the dialog proposes from, as the user sees it: the file system
  // gives it in its own encoding, the modules keep Windows-1252.
  display_name_ = DisplayToAnsi(QFileInfo(chosen_file).completeBaseName());
  TImportEnvironment env;
  env.program_folder = registry_.DataFolder;
  env.reference_bible = registry_.ReferenceBible;
  env.module_names = &registry_.AllModuleNames;
  // encodeName gives the path in the file system's own 8-bit encoding for the core's std::string
  // interface.
  const TImportResult result =
      qm::ImportNoteSet(QFile::encodeName(chosen_file).toStdString(), env, *this, report);
  display_name_.clear();
  return result;
}

// ---- The host --------------------------------------------------------------

void TNoteSetImportCommand::BeginPass(const std::string& text, int max) { progress_->BeginPass(text, max); }

void TNoteSetImportCommand::Progress(int position, const std::string& label) { progress_->Progress(position, label); }

bool TNoteSetImportCommand::AbortRequested() { return progress_->AbortRequested(); }

void TNoteSetImportCommand::ShowError(const std::string& message) {
  // Above the progress window while that is up (it stays on top).
  gui::ShowError(progress_->isVisible() ? static_cast<QWidget*>(progress_) : window_, message);
}

bool TNoteSetImportCommand::AskNames(const TImportNames& proposal, TImportNames* chosen) {
  // With a file name, the core's proposal is replaced: choosing "MyNotes.NMI" gives display_name_
  // "MyNotes", from which ProposeImportNames builds the title and abbreviation.
  const TImportNames names =
      display_name_.empty() ? proposal : ProposeImportNames(display_name_, &registry_.AllModuleNames);
  name_dialog_->SetModuleNames(&registry_.AllModuleNames);
  // Prepare empties the edits, so the proposals are written after it.
  name_dialog_->Prepare(kImportNameDialogCaption, names.old_name_label);
  name_dialog_->EditNewName->setText(AnsiToDisplay(names.title));
  name_dialog_->EditNewAbbreviation->setText(AnsiToDisplay(names.abbreviation));
  // On Cancel, *chosen is left untouched and false tells the core to stop.
  if (name_dialog_->exec() != QDialog::Accepted) return false;
  chosen->old_name_label = names.old_name_label;
  chosen->title = name_dialog_->Title();
  chosen->abbreviation = name_dialog_->Abbreviation();
  return true;
}

void TNoteSetImportCommand::SetImportRunning(bool running) {
  // Disabled so the menu cannot start a second import while RunMessages lets events through.
  ActionImport3x->setEnabled(!running);
  if (running) {
    progress_->Start();
  } else {
    progress_->Finish();
    // The status text is cleared here as well, so it does not outlive an import that ends through
    // the host.
    if (set_status_) set_status_("");
  }
}

}  // namespace qm::gui
