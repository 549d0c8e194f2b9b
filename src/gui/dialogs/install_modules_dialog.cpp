/*
 * Lists module sources and their modules by running an external converter program, and starts
 * install, update and remove runs through it. Short commands (sources, available, installed,
 * add-source, remove-source) run synchronously in RunListing and return tab-separated lines. Long
 * runs go through StartRun on the TConverterRunner: its LineRead signal feeds ReadLine with
 * progress and file lines, and its Finished signal lands in Finished, which reports to the
 * callbacks and reloads. Reload refills the sources and then FillModules refills the tree for the
 * current source; ApplyFilter hides rows and UpdateButtons enables controls from the visible
 * checked rows and the busy state.
 */
#include "gui/dialogs/install_modules_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "core/shell/module_registry.h"
#include "core/shell/remote_warning.h"
#include "gui/html/html_text.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/user_prompts.h"

namespace qm::gui {
namespace {

// A synchronous listing is given 60000 ms, one minute.
constexpr int kListingTimeoutMs = 60000;
constexpr const char* kAllKinds = "All kinds";
constexpr const char* kAllLanguages = "All languages";

// Below one MB the size is rounded up to whole KB: 1536 bytes gives (1536 + 1023) / 1024 = 2 KB,
// and 0 gives 0 KB. From one MB up it has one decimal: 3670016 bytes gives 3.5 MB.
QString SizeText(unsigned long long bytes) {
  if (bytes >= 1024 * 1024) return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + " MB";
  return QString::number((bytes + 1023) / 1024) + " KB";
}

}  // namespace

TInstallModulesDlg::TInstallModulesDlg(std::string data_folder, QWidget* parent)
    : QDialog(parent), data_folder_(std::move(data_folder)), runner_(new TConverterRunner(this)) {
  setWindowTitle(QStringLiteral("Install Modules"));
  // program_ stays empty when no converter is found. RunListing checks for that before running
  // anything.
  program_ = QString::fromStdString(FindConverterProgram());

  SourceList = new QListWidget(this);
  AddSourceBtn = new QPushButton(QStringLiteral("Add Source..."), this);
  RemoveSourceBtn = new QPushButton(QStringLiteral("Remove Source"), this);
  RefreshBtn = new QPushButton(QStringLiteral("Refresh"), this);
  RefreshBtn->setToolTip(QStringLiteral("Fetch the list of modules the selected source offers"));
  SourceListBtn = new QPushButton(QStringLiteral("Update Source List"), this);
  SourceListBtn->setToolTip(QStringLiteral("Add the repositories of the master repository list"));

  FilterEdit = new QLineEdit(this);
  FilterEdit->setPlaceholderText(QStringLiteral("Filter by name or description"));
  FilterEdit->setClearButtonEnabled(true);
  KindCombo = new QComboBox(this);
  KindCombo->addItems({kAllKinds, "Bible", "Commentary", "Dictionary", "Book"});
  LanguageCombo = new QComboBox(this);
  LanguageCombo->addItem(kAllLanguages);
  ModuleTree = new QTreeWidget(this);
  ModuleTree->setRootIsDecorated(false);
  ModuleTree->setHeaderLabels({"Module", "Kind", "Language", "Version", "Installed", "Description"});
  ModuleTree->header()->setStretchLastSection(true);
  ModuleTree->setSortingEnabled(true);
  ModuleTree->sortByColumn(kName, Qt::AscendingOrder);

  InstallBtn = new QPushButton(QStringLiteral("Install"), this);
  UpdateBtn = new QPushButton(QStringLiteral("Update"), this);
  RemoveBtn = new QPushButton(QStringLiteral("Remove"), this);
  Progress = new QProgressBar(this);
  // A range of 0 to 1000 lets progress move in tenths of a percent.
  Progress->setRange(0, 1000);
  Progress->setValue(0);
  StatusLabel = new QLabel(this);
  StatusLabel->setTextFormat(Qt::PlainText);
  StatusLabel->setWordWrap(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);

  auto* sources = new QVBoxLayout;
  sources->addWidget(new QLabel(QStringLiteral("Sources:"), this));
  sources->addWidget(SourceList, 1);
  for (QPushButton* b : {RefreshBtn, AddSourceBtn, RemoveSourceBtn, SourceListBtn}) sources->addWidget(b);
  auto* filters = new QHBoxLayout;
  filters->addWidget(FilterEdit, 1);
  filters->addWidget(KindCombo);
  filters->addWidget(LanguageCombo);
  auto* modules = new QVBoxLayout;
  modules->addLayout(filters);
  modules->addWidget(ModuleTree, 1);
  auto* actions = new QHBoxLayout;
  for (QPushButton* b : {InstallBtn, UpdateBtn, RemoveBtn}) actions->addWidget(b);
  actions->addStretch(1);
  modules->addLayout(actions);
  auto* top = new QHBoxLayout;
  top->addLayout(sources, 1);
  top->addLayout(modules, 3);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Progress, 1);
  bottom->addWidget(CancelBtn);
  bottom->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(StatusLabel);
  layout->addLayout(bottom);
  resize(900, 520);

  // Changing the source while a run is busy does not refill the tree. UpdateButtons also disables
  // the list during a run.
  connect(SourceList, &QListWidget::currentRowChanged, this, [this] {
    if (!Busy()) FillModules();
  });
  connect(FilterEdit, &QLineEdit::textChanged, this, &TInstallModulesDlg::ApplyFilter);
  connect(KindCombo, &QComboBox::currentIndexChanged, this, &TInstallModulesDlg::ApplyFilter);
  connect(LanguageCombo, &QComboBox::currentIndexChanged, this, &TInstallModulesDlg::ApplyFilter);
  // itemChanged fires when a check box is toggled, so the buttons follow the checks. FillModules
  // blocks this signal while it builds the rows.
  connect(ModuleTree, &QTreeWidget::itemChanged, this, &TInstallModulesDlg::UpdateButtons);
  connect(RefreshBtn, &QPushButton::clicked, this, &TInstallModulesDlg::RefreshSource);
  connect(SourceListBtn, &QPushButton::clicked, this, &TInstallModulesDlg::RefreshSourceList);
  connect(AddSourceBtn, &QPushButton::clicked, this, &TInstallModulesDlg::AskNewSource);
  connect(RemoveSourceBtn, &QPushButton::clicked, this, &TInstallModulesDlg::RemoveSource);
  connect(InstallBtn, &QPushButton::clicked, this, &TInstallModulesDlg::InstallChecked);
  connect(UpdateBtn, &QPushButton::clicked, this, &TInstallModulesDlg::UpdateChecked);
  connect(RemoveBtn, &QPushButton::clicked, this, &TInstallModulesDlg::RemoveChecked);
  connect(CancelBtn, &QPushButton::clicked, this, &TInstallModulesDlg::CancelRun);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
  connect(runner_, &TConverterRunner::LineRead, this, &TInstallModulesDlg::ReadLine);
  connect(runner_, &TConverterRunner::Finished, this, &TInstallModulesDlg::Finished);
  UpdateButtons();
}

bool TInstallModulesDlg::Busy() const { return runner_->Running(); }

QString TInstallModulesDlg::CurrentSource() const {
  QListWidgetItem* item = SourceList->currentItem();
  // UserRole holds the bare source name. The shown text may carry " (not refreshed)".
  return item == nullptr ? QString() : item->data(Qt::UserRole).toString();
}

QStringList TInstallModulesDlg::CheckedModules() const {
  QStringList out;
  for (int i = 0; i < ModuleTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ModuleTree->topLevelItem(i);
    // Rows hidden by the filter are left out even when checked, so Install acts only on what the
    // user can see.
    if (item->checkState(kName) == Qt::Checked && !item->isHidden()) out << item->text(kName);
  }
  return out;
}

QStringList TInstallModulesDlg::BaseArguments() const {
  // These options are appended after the command and its own arguments.
  return {"--machine", "--home", QString::fromStdString(data_folder_)};
}

// Every failure shows the error and returns an empty list. Success clears last_error_, so callers
// can read last_error_ to tell whether the last listing failed.
QStringList TInstallModulesDlg::RunListing(const QStringList& args) {
  if (program_.isEmpty()) {
    ShowFailure(QStringLiteral("Modules cannot be installed: the module installer quillmere-convert is not "
                               "installed."));
    return {};
  }
  const TConverterListing run = RunConverterListing(program_, args + BaseArguments(), kListingTimeoutMs);
  if (!run.Started) {
    ShowFailure("The module installer " + program_ + " cannot be started: " + run.ErrorString);
    return {};
  }
  if (!run.Ok) {
    QString err = run.Errors;
    // The program's name prefix is stripped from its messages before they are shown.
    err.remove(QStringLiteral("quillmere-convert: "));
    ShowFailure(err.isEmpty() ? "The module installer failed." : err);
    return {};
  }
  last_error_.clear();
  return run.Lines;
}

// Source lines are "source", name, address and a third field; an empty third field marks the
// source as not refreshed. A "confirmed" line restores the user's earlier consent to going online.
void TInstallModulesDlg::Reload() {
  const QString selected = CurrentSource();
  const QStringList lines = RunListing({"sources"});
  // Blocking signals stops each rebuilt row from triggering FillModules through currentRowChanged.
  // FillModules runs once at the end instead.
  QSignalBlocker block(SourceList);
  SourceList->clear();
  for (const QString& line : lines) {
    const QStringList f = line.split('\t');
    if (f.size() >= 2 && f[0] == "confirmed") confirmed_ = f[1] == "true";
    if (f.size() < 4 || f[0] != "source") continue;
    auto* item = new QListWidgetItem(f[3].isEmpty() ? f[1] + " (not refreshed)" : f[1], SourceList);
    item->setData(Qt::UserRole, f[1]);
    item->setToolTip(f[2]);
    if (f[1] == selected) SourceList->setCurrentItem(item);
  }
  // If the earlier selection no longer exists, the first source is chosen.
  if (SourceList->currentItem() == nullptr && SourceList->count() > 0) SourceList->setCurrentRow(0);
  FillModules();
}

void TInstallModulesDlg::FillModules() {
  rows_.clear();
  const QString source = CurrentSource();
  if (!source.isEmpty()) {
    for (const QString& line : RunListing({"available", source})) {
      const QStringList f = line.split('\t');
      // Module lines need at least 9 fields, and field 1 is not used. Fields 2 to 7 fill the row
      // in order, and everything from field 8 onward is rejoined with tabs, so a description
      // containing tabs survives.
      if (f.size() < 9 || f[0] != "module") continue;
      rows_.push_back(Row{f[2], f[3], f[4], f[5], f[6], f[7], f.mid(8).join('\t')});
    }
  }
  // Blocked so that setting check states does not call UpdateButtons once per row.
  QSignalBlocker block(ModuleTree);
  ModuleTree->clear();
  std::set<QString> languages;
  for (const Row& r : rows_) {
    auto* item = new QTreeWidgetItem(ModuleTree);
    item->setText(kName, r.name);
    item->setText(kKind, r.kind);
    item->setText(kLanguage, r.language);
    item->setText(kVersion, r.version);
    item->setText(kInstalled, r.state == "update" ? r.installed + " (update)" : r.installed);
    item->setText(kDescription, r.description);
    // The module's state is stored on the name cell, where UpdateButtons and UpdateChecked read
    // it.
    item->setData(kName, Qt::UserRole, r.state);
    // Locked rows are disabled and given no check box, so they can never be checked.
    if (r.state == "locked") {
      item->setToolTip(kName, QStringLiteral("Locked with a cipher key: cannot be installed"));
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    } else {
      item->setCheckState(kName, Qt::Unchecked);
    }
    if (!r.language.isEmpty()) languages.insert(r.language);
  }
  // The chosen language is kept across refills when it still exists. Otherwise findText gives -1
  // and the max picks index 0, "All languages".
  const QString language = LanguageCombo->currentText();
  {
    // Blocked so that rebuilding the combo does not run ApplyFilter halfway. ApplyFilter runs
    // explicitly at the end.
    QSignalBlocker block_languages(LanguageCombo);
    LanguageCombo->clear();
    LanguageCombo->addItem(kAllLanguages);
    for (const QString& l : languages) LanguageCombo->addItem(l);
    LanguageCombo->setCurrentIndex(std::max(0, LanguageCombo->findText(language)));
  }
  ModuleTree->resizeColumnToContents(kName);
  ApplyFilter();
}

void TInstallModulesDlg::ApplyFilter() {
  const QString text = FilterEdit->text().trimmed();
  // Index 0 is the "All" entry and means no restriction.
  const QString kind = KindCombo->currentIndex() > 0 ? KindCombo->currentText() : QString();
  const QString language = LanguageCombo->currentIndex() > 0 ? LanguageCombo->currentText() : QString();
  for (int i = 0; i < ModuleTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ModuleTree->topLevelItem(i);
    // For example, with kind "Bible", all languages and text "king", a row is shown if its kind is
    // Bible and its name or description contains "king" in any case.
    bool shown = (kind.isEmpty() || item->text(kKind) == kind) &&
                 (language.isEmpty() || item->text(kLanguage) == language) &&
                 (text.isEmpty() || item->text(kName).contains(text, Qt::CaseInsensitive) ||
                  item->text(kDescription).contains(text, Qt::CaseInsensitive));
    item->setHidden(!shown);
  }
  UpdateButtons();
}

void TInstallModulesDlg::UpdateButtons() {
  const bool busy = Busy();
  bool any = false, installed = false, update = false;
  for (int i = 0; i < ModuleTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ModuleTree->topLevelItem(i);
    if (item->isHidden() || item->checkState(kName) != Qt::Checked) continue;
    any = true;
    const QString state = item->data(kName, Qt::UserRole).toString();
    // "Installed" comes from a non-empty Installed column, "update" from the stored state.
    installed = installed || !item->text(kInstalled).isEmpty();
    update = update || state == "update";
  }
  InstallBtn->setEnabled(!busy && any);
  UpdateBtn->setEnabled(!busy && update);
  RemoveBtn->setEnabled(!busy && installed);
  for (QWidget* w : std::initializer_list<QWidget*>{RefreshBtn, AddSourceBtn, SourceListBtn, SourceList}) {
    w->setEnabled(!busy);
  }
  RemoveSourceBtn->setEnabled(!busy && !CurrentSource().isEmpty());
  // Refresh also needs at least one source, which overrides the plain busy setting made just
  // above.
  RefreshBtn->setEnabled(!busy && SourceList->count() > 0);
  CancelBtn->setEnabled(busy);
}

// Consent is remembered in confirmed_, which Reload can also set from the listing, so the warning
// appears at most once per dialog.
bool TInstallModulesDlg::ConfirmOnline() {
  if (confirmed_) return true;
  if (Prompts().Ask(this, kRemoteSourcesWarning, true, false) != TUserPrompts::TAnswer::kYes) return false;
  confirmed_ = true;
  return true;
}

bool TInstallModulesDlg::StartRun(const QStringList& args, bool online, const QString& status) {
  if (Busy()) return false;
  if (online && !ConfirmOnline()) return false;
  QStringList all = args + BaseArguments();
  if (online) all << "--yes";  // the user has just agreed, or had before
  // Cleared so that Finished reports only files from this run.
  installed_files_.clear();
  StatusLabel->setText(status);
  // A range of 0 to 0 shows an indeterminate bar.
  Progress->setRange(0, 0);  // busy until the first progress line
  runner_->Start(program_, all);
  UpdateButtons();
  return true;
}

void TInstallModulesDlg::ReadLine(const QStringList& f) {
  // A progress line carries done, total, bytes, size and a text. For example, done 1, total 4,
  // 524288 of 1048576 bytes gives part 0.5 and a value of 1000 × 1.5 / 4 = 375, with "(module 2 of
  // 4, 512 KB of 1.0 MB)". Total is at least 1 so the division is safe, and part is capped at 1.
  if (f.size() >= 6 && f[0] == "progress") {
    const int done = f[1].toInt(), total = std::max(1, f[2].toInt());
    const unsigned long long bytes = f[3].toULongLong(), size = f[4].toULongLong();
    double part = size > 0 ? static_cast<double>(bytes) / static_cast<double>(size) : 0.0;
    Progress->setRange(0, 1000);
    Progress->setValue(static_cast<int>(1000.0 * (done + std::min(part, 1.0)) / total));
    QString text = f.mid(5).join('\t');
    text += QString(" (module %1 of %2").arg(std::min(done + 1, total)).arg(total);
    if (size > 0) text += ", " + SizeText(bytes) + " of " + SizeText(size);
    StatusLabel->setText(text + ")");
  } else if (f.size() >= 2 && f[0] == "file") {
    // A file line's path is rejoined with tabs in case the path contains them.
    installed_files_ << f.mid(1).join('\t');
  }
}

void TInstallModulesDlg::Finished() {
  const bool ok = runner_->Ok();
  const bool failed_to_start = runner_->FailedToStart();
  Progress->setRange(0, 1000);
  Progress->setValue(ok ? 1000 : 0);

  QStringList notes;
  // Each installed file is handed to OnModuleInstalled. A non-empty answer lists the file as one
  // that is shown only after a restart.
  for (const QString& file : installed_files_) {
    if (!OnModuleInstalled) break;
    std::string why = OnModuleInstalled(file.toStdString());
    if (!why.empty()) notes << file;
  }
  // Reload runs before the result is shown, so the Installed column is current. Its listings clear
  // last_error_, so the failure branches below set it again through ShowFailure.
  Reload();
  if (ok) {
    last_error_.clear();
    QString text = QStringLiteral("Done.");
    if (!notes.isEmpty()) text += " Shown after Quillmere restarts: " + notes.join(", ");
    StatusLabel->setText(text);
  } else if (failed_to_start) {
    ShowFailure("The module installer " + program_ + " cannot be started.");
  } else {
    QString err = runner_->Errors();
    err.remove(QStringLiteral("quillmere-convert: "));
    // A failed run with no error text is reported as Cancelled.
    ShowFailure(err.isEmpty() ? QStringLiteral("Cancelled.") : err);
  }
  UpdateButtons();
  Q_EMIT RunFinished(ok);
}

void TInstallModulesDlg::ShowFailure(const QString& text) {
  // last_error_ holds the latest failure text for callers such as AddSource.
  last_error_ = text;
  StatusLabel->setText(text);
  ShowError(this, DisplayToAnsi(text));
}

void TInstallModulesDlg::RefreshSource() {
  const QString source = CurrentSource();
  QStringList args{"refresh"};
  if (!source.isEmpty()) args << source;
  // With no source selected, refresh is sent without a name and the status says every source.
  StartRun(args, true, "Fetching the catalogue of " + (source.isEmpty() ? QStringLiteral("every source") : source));
}

void TInstallModulesDlg::RefreshSourceList() {
  StartRun({"sources", "--update"}, true, QStringLiteral("Fetching the master repository list"));
}

void TInstallModulesDlg::AskNewSource() {
  std::string name, url = "https://";
  if (!Prompts().InputText(this, "Add Source", "Name of the source:", &name) || name.empty()) return;
  if (!Prompts().InputText(this, "Add Source", "Address of the repository (http://, https:// or ftp://):", &url)) {
    return;
  }
  AddSource(QString::fromStdString(name), QString::fromStdString(url));
}

void TInstallModulesDlg::AddSource(const QString& name, const QString& url) {
  if (Busy()) return;
  RunListing({"add-source", name, url});
  // Saved because Reload's listings clear last_error_ on success. It is restored afterwards, so an
  // add-source failure stays visible to the caller.
  const QString error = last_error_;
  Reload();
  for (int i = 0; i < SourceList->count(); ++i) {
    if (SourceList->item(i)->data(Qt::UserRole).toString() == name) SourceList->setCurrentRow(i);
  }
  if (!error.isEmpty()) last_error_ = error;
}

void TInstallModulesDlg::RemoveSource() {
  const QString source = CurrentSource();
  if (Busy() || source.isEmpty()) return;
  // Removing a source is an offline listing and needs no confirmation.
  RunListing({"remove-source", source});
  Reload();
}

void TInstallModulesDlg::InstallChecked() {
  const QStringList names = CheckedModules();
  if (names.isEmpty() || CurrentSource().isEmpty()) return;
  StartRun(QStringList{"install", CurrentSource()} + names, true, "Installing " + names.join(", "));
}

void TInstallModulesDlg::UpdateChecked() {
  QStringList names;
  for (int i = 0; i < ModuleTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ModuleTree->topLevelItem(i);
    // Unlike CheckedModules, this loop also takes checked rows hidden by the filter.
    if (item->checkState(kName) == Qt::Checked && item->data(kName, Qt::UserRole).toString() == "update") {
      names << item->text(kName);
    }
  }
  if (names.isEmpty()) return;
  StartRun(QStringList{"update"} + names, true, "Updating " + names.join(", "));
}

void TInstallModulesDlg::RemoveChecked() {
  QStringList names;
  for (int i = 0; i < ModuleTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ModuleTree->topLevelItem(i);
    // Hidden checked rows are included here too.
    if (item->checkState(kName) == Qt::Checked && !item->text(kInstalled).isEmpty()) names << item->text(kName);
  }
  if (names.isEmpty() || Busy()) return;
  // The program lets go of the modules' files first.
  if (OnModuleRemoving) {
    // "installed" lines list a module name in field 1 and its files from field 3 on. Every file of
    // a chosen module is offered to OnModuleRemoving, and the first non-empty answer stops the
    // removal before any run starts.
    for (const QString& line : RunListing({"installed"})) {
      const QStringList f = line.split('\t');
      if (f.size() < 3 || f[0] != "installed" || !names.contains(f[1])) continue;
      for (const QString& file : f.mid(3)) {
        const std::string why = OnModuleRemoving(file.toStdString());
        if (!why.empty()) {
          ShowFailure(f[1] + " cannot be removed now: " + AnsiToDisplay(why));
          return;
        }
      }
    }
  }
  StartRun(QStringList{"remove"} + names, false, "Removing " + names.join(", "));
}

void TInstallModulesDlg::CancelRun() {
  if (Busy()) {
    StatusLabel->setText(QStringLiteral("Cancelling..."));
    runner_->Cancel();  // the installer stops and removes what it had begun
  }
}

// Closing during a run cancels it and waits up to 30 seconds, so the runner is not left mid-run
// when the dialog closes.
void TInstallModulesDlg::closeEvent(QCloseEvent* event) {
  if (Busy()) {
    CancelRun();
    runner_->WaitForFinished(30000);
  }
  QDialog::closeEvent(event);
}

// Each window keeps one dialog: findChild reuses an existing child, and only the first trigger
// creates it with the two callbacks. Reload runs before every exec, so the lists are current. The
// registry is captured by pointer, so it must outlive the action.
QAction* AddInstallModulesCommand(QMenu* menu, const TModuleRegistry& registry, QWidget* window,
                                  std::function<std::string(const std::string& path)> open_module,
                                  std::function<std::string(const std::string& path)> close_module) {
  QAction* action = menu->addAction(QStringLiteral("Install Modules..."));
  action->setToolTip(QStringLiteral("Download modules from remote repositories and install them"));
  const TModuleRegistry* reg = &registry;
  QObject::connect(action, &QAction::triggered, window, [reg, window, open_module, close_module] {
    auto* dialog = window->findChild<TInstallModulesDlg*>();
    if (dialog == nullptr) {
      dialog = new TInstallModulesDlg(reg->DataFolder, window);
      dialog->OnModuleInstalled = open_module;
      dialog->OnModuleRemoving = close_module;
    }
    dialog->Reload();
    dialog->exec();
  });
  return action;
}

}  // namespace qm::gui
