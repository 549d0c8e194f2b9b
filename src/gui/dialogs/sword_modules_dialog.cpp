/*
 * Lets the user convert modules from a folder into the data folder and remove modules added that
 * way, driving an external converter program in two ways. LoadList waits for the converter's
 * "list" output, parses each tab-separated line into a tree row under a heading per kind, and
 * gives check boxes only to rows whose status is "ready". StartConversion launches "add" through
 * runner_, which reports asynchronously: each LineRead goes to ReadLine, which moves the progress
 * bar, writes the log and hands each written file to OnModuleAdded; Finished goes to OnFinished
 * for the summary and the ConversionFinished signal. UpdateButtons locks the tree, filter and
 * buttons whenever runner_ is busy. TSwordModuleCommands opens a new dialog for each Add command,
 * and for removal matches recorded added files against open modules, asks, lets OnModuleRemoving
 * release the file, then deletes it and its record.
 */
#include "gui/dialogs/sword_modules_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "core/shell/added_modules.h"
#include "core/shell/module_registry.h"
#include "gui/html/html_text.h"
#include "gui/widgets/messages.h"
#include "core/util/ansi.h"

namespace qm::gui {
namespace {

// Used only in the log message shown when no converter path was given.
constexpr const char* kConverterName = "quillmere-convert";

// Column indexes of the tree; kName also carries each module row's check box.
enum Column { kName, kLanguage, kStatus, kDescription };

}  // namespace

// runner_ is created with this dialog as its parent, so the runner is destroyed together with the
// dialog.
TAddModulesDlg::TAddModulesDlg(std::string converter, std::string program_folder, QWidget* parent)
    : QDialog(parent),
      converter_(std::move(converter)),
      program_folder_(std::move(program_folder)),
      runner_(new TConverterRunner(this)) {
  setWindowTitle(QStringLiteral("Add Modules"));
  resize(760, 520);
  Filter = new QLineEdit(this);
  Filter->setPlaceholderText(QStringLiteral("Filter by name, language or description"));
  Filter->setClearButtonEnabled(true);
  Tree = new QTreeWidget(this);
  Tree->setColumnCount(4);
  Tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Language"), QStringLiteral("Status"),
                         QStringLiteral("Description")});
  Tree->setRootIsDecorated(true);
  Tree->header()->setStretchLastSection(true);
  LabelFolder = new QLabel(this);
  LabelFolder->setTextFormat(Qt::PlainText);
  ButtonLook = new QPushButton(QStringLiteral("Look in folder..."), this);
  Progress = new QProgressBar(this);
  Progress->setRange(0, 100);
  Progress->setValue(0);
  Log = new QPlainTextEdit(this);
  Log->setReadOnly(true);
  Log->setMaximumBlockCount(500);
  Log->setFixedHeight(90);
  ButtonAdd = new QPushButton(QStringLiteral("Add"), this);
  ButtonClose = new QPushButton(QStringLiteral("Close"), this);

  auto* top = new QHBoxLayout;
  top->addWidget(Filter, 1);
  top->addWidget(ButtonLook);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Progress, 1);
  buttons->addWidget(ButtonAdd);
  buttons->addWidget(ButtonClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(LabelFolder);
  layout->addWidget(Tree, 1);
  layout->addWidget(Log);
  layout->addLayout(buttons);

  connect(Filter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
  connect(ButtonLook, &QPushButton::clicked, this, [this] { LookInFolder(); });
  connect(ButtonAdd, &QPushButton::clicked, this, [this] { StartConversion(); });
  // While converting, Close acts as Cancel and leaves the dialog open; a second press after the
  // run ends accepts.
  connect(ButtonClose, &QPushButton::clicked, this, [this] {
    if (Running()) CancelConversion();
    else accept();
  });
  // A change of check state emits itemChanged, so Add becomes enabled as soon as one ready row is
  // checked.
  connect(Tree, &QTreeWidget::itemChanged, this, [this] { UpdateButtons(); });
  connect(runner_, &TConverterRunner::LineRead, this, &TAddModulesDlg::ReadLine);
  connect(runner_, &TConverterRunner::Finished, this, &TAddModulesDlg::OnFinished);
  UpdateButtons();
}

// The runner, a child, ends a conversion still running.
TAddModulesDlg::~TAddModulesDlg() = default;

// The tree is cleared and folder_ stored before the listing, so a failed listing leaves an empty
// tree and a later Add still uses this folder.
bool TAddModulesDlg::LoadList(const QString& folder) {
  Tree->clear();
  folder_ = folder;
  LabelFolder->setText(folder.isEmpty() ? QStringLiteral("SWORD modules in the standard folders")
                                        : QStringLiteral("SWORD modules in ") + folder);
  if (converter_.empty()) {
    Log->appendPlainText(QStringLiteral("The module converter %1 is not installed beside Quillmere; "
                                        "SWORD modules can not be added.")
                             .arg(kConverterName));
    UpdateButtons();
    return false;
  }
  QStringList args{QStringLiteral("list"), QStringLiteral("--machine")};
  if (!folder.isEmpty()) args << QStringLiteral("--from") << folder;
  const TConverterListing list = RunConverterListing(QString::fromStdString(converter_), args, 120000);
  if (!list.Ok) {
    Log->appendPlainText(QStringLiteral("The SWORD modules could not be listed: ") +
                         (list.Errors.isEmpty() ? list.ErrorString : list.Errors));
    UpdateButtons();
    return false;
  }
  std::map<QString, QTreeWidgetItem*> kinds;
  const QStringList& lines = list.Lines;
  for (const QString& line : lines) {
    // Fields are name, kind, language, status, description; lines with fewer than five are
    // skipped. For example "ABC\tBibles\ten\tready\ttext" puts a checkable row ABC under the
    // heading "Bibles".
    const QStringList f = line.split('\t');
    if (f.size() < 5) continue;
    // A reference into the map: the first line of a kind creates its heading, and later lines
    // reuse it, so headings keep the order of first appearance.
    QTreeWidgetItem*& heading = kinds[f[1]];
    if (heading == nullptr) {
      heading = new QTreeWidgetItem(Tree, {f[1]});
      heading->setFlags(Qt::ItemIsEnabled);
      heading->setFirstColumnSpanned(true);
    }
    auto* item = new QTreeWidgetItem(heading, {f[0], f[2], f[3], f[4]});
    // Rows that are not ready are selectable but not enabled or checkable, so they appear greyed
    // and CheckedNames never returns them.
    const bool ready = f[3] == QLatin1String("ready");
    item->setFlags(ready ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable
                         : Qt::ItemIsSelectable);
    if (ready) item->setCheckState(kName, Qt::Unchecked);
    item->setToolTip(kStatus, PlainToolTip(f[3]));
    item->setToolTip(kDescription, PlainToolTip(f[4]));
  }
  // Headings sort in the order listed (Bibles first), modules by name.
  Tree->expandAll();
  // Only the first three columns are sized; the description column stretches as the header's last
  // section.
  for (int c = 0; c < 3; ++c) Tree->resizeColumnToContents(c);
  // An empty but successful listing still returns true, with this note in the log.
  if (lines.isEmpty()) Log->appendPlainText(QStringLiteral("No SWORD modules found here."));
  ApplyFilter();
  UpdateButtons();
  return true;
}

// Case-insensitive substring match over all four columns; empty text shows every row, and a
// heading hides when none of its rows match. Hidden rows keep their check state.
void TAddModulesDlg::ApplyFilter() {
  const QString text = Filter->text().trimmed();
  for (int k = 0; k < Tree->topLevelItemCount(); ++k) {
    QTreeWidgetItem* heading = Tree->topLevelItem(k);
    bool any = false;
    for (int i = 0; i < heading->childCount(); ++i) {
      QTreeWidgetItem* item = heading->child(i);
      bool match = text.isEmpty();
      for (int c = 0; c < 4 && !match; ++c) match = item->text(c).contains(text, Qt::CaseInsensitive);
      item->setHidden(!match);
      any = any || match;
    }
    heading->setHidden(!any);
  }
}

// Matches by name across all headings, so a name listed under two kinds is set in both places;
// rows that are not ready are left alone.
void TAddModulesDlg::SetChecked(const QString& name, bool checked) {
  for (int k = 0; k < Tree->topLevelItemCount(); ++k) {
    QTreeWidgetItem* heading = Tree->topLevelItem(k);
    for (int i = 0; i < heading->childCount(); ++i) {
      QTreeWidgetItem* item = heading->child(i);
      if (item->text(kName) == name && (item->flags() & Qt::ItemIsUserCheckable)) {
        item->setCheckState(kName, checked ? Qt::Checked : Qt::Unchecked);
      }
    }
  }
}

// Walks every heading in tree order, including rows hidden by the filter.
QStringList TAddModulesDlg::CheckedNames() const {
  QStringList names;
  for (int k = 0; k < Tree->topLevelItemCount(); ++k) {
    QTreeWidgetItem* heading = Tree->topLevelItem(k);
    for (int i = 0; i < heading->childCount(); ++i) {
      QTreeWidgetItem* item = heading->child(i);
      if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(kName) == Qt::Checked) {
        names << item->text(kName);
      }
    }
  }
  return names;
}

bool TAddModulesDlg::Running() const { return runner_->Running(); }

// Builds, for example, "add --machine --home <data folder> --from <folder> A B"; the --from pair
// is added only when a folder was chosen.
bool TAddModulesDlg::StartConversion() {
  const QStringList names = CheckedNames();
  if (names.isEmpty() || Running() || converter_.empty()) return false;
  QStringList args{QStringLiteral("add"), QStringLiteral("--machine"), QStringLiteral("--home"),
                   QString::fromStdString(program_folder_)};
  if (!folder_.isEmpty()) args << QStringLiteral("--from") << folder_;
  args << names;
  // Reset before starting because ReadLine counts the "ok" lines of this run, and count_ is the
  // denominator of the closing summary.
  written_ = 0;
  count_ = static_cast<int>(names.size());
  Progress->setValue(0);
  Log->appendPlainText(QStringLiteral("Converting %1 module(s)...").arg(count_));
  runner_->Start(QString::fromStdString(converter_), args);
  UpdateButtons();
  return true;
}

void TAddModulesDlg::CancelConversion() {
  if (!Running()) return;
  Log->appendPlainText(QStringLiteral("Cancelling..."));
  runner_->Cancel();
}

// Escape and the window's close button land here; while converting they only cancel and the dialog
// stays open.
void TAddModulesDlg::reject() {
  if (Running()) {
    CancelConversion();
    return;
  }
  QDialog::reject();
}

void TAddModulesDlg::ReadLine(const QStringList& f) {
  // A progress line is "progress", module index, module count, percent and label; module 1 of 4 at
  // 50% gives (100 + 50) / 4 = 37. A count below 1 is raised to 1, so the division never divides
  // by zero.
  if (f.value(0) == QLatin1String("progress") && f.size() >= 5) {
    // The bar covers all modules: each takes an equal share.
    const int index = f[1].toInt(), count = std::max(f[2].toInt(), 1), percent = f[3].toInt();
    Progress->setValue((index * 100 + percent) / count);
    Progress->setFormat(f[4] + QStringLiteral(": %p%"));
  } else if (f.value(0) == QLatin1String("ok") && f.size() >= 3) {
    Log->appendPlainText(f.value(3, f[1]));
    ++written_;
    if (OnModuleAdded) {
      const std::string why = OnModuleAdded(f[2].toStdString());
      if (!why.empty()) {
        Log->appendPlainText(f[1] + QStringLiteral(" was written but could not be opened: ") +
                             AnsiToDisplay(why));
      }
    }
  } else if (f.value(0) == QLatin1String("failed") && f.size() >= 3) {
    Log->appendPlainText(f[1] + QStringLiteral(": ") + f[2]);
  }
}

// A cancelled run is not reported as a crash; the bar drops to 0 when the run was cancelled or not
// Ok, else fills to 100, and the signal is emitted only after the buttons are unlocked again.
void TAddModulesDlg::OnFinished() {
  const bool cancelled = runner_->Cancelled();
  const bool crashed = runner_->Crashed() && !cancelled;
  if (runner_->FailedToStart()) {
    Log->appendPlainText(QStringLiteral("The module converter could not be started: ") + runner_->ErrorString());
  } else if (crashed) {
    Log->appendPlainText(QStringLiteral("The module converter stopped unexpectedly; ") + runner_->Errors());
  }
  const bool stopped = cancelled || !runner_->Ok();
  Log->appendPlainText(cancelled ? QStringLiteral("Cancelled: %1 of %2 module(s) added.").arg(written_).arg(count_)
                                  : QStringLiteral("%1 of %2 module(s) added.").arg(written_).arg(count_));
  Progress->setFormat(QStringLiteral("%p%"));
  Progress->setValue(stopped ? 0 : 100);
  UpdateButtons();
  Q_EMIT ConversionFinished(written_, stopped);
}

// Called after every state change; with no converter, Add and Look stay disabled whatever is
// checked.
void TAddModulesDlg::UpdateButtons() {
  const bool running = Running();
  ButtonAdd->setEnabled(!running && !converter_.empty() && !CheckedNames().isEmpty());
  ButtonLook->setEnabled(!running && !converter_.empty());
  Tree->setEnabled(!running);
  Filter->setEnabled(!running);
  ButtonClose->setText(running ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

void TAddModulesDlg::LookInFolder() {
  // The picker opens at the last folder, or at the home folder; cancelling it keeps the current
  // list.
  const QString start = folder_.isEmpty() ? QDir::homePath() : folder_;
  const QString folder = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Folder with SWORD modules (holding \"mods.d\")"), start);
  if (folder.isEmpty()) return;
  LoadList(folder);
}

TSwordModuleCommands::TSwordModuleCommands(TModuleRegistry& registry, QWidget* parent)
    : QObject(parent), registry_(registry), parent_(parent) {
  ActionAddModules = new QAction(QStringLiteral("Add Modules..."), this);
  ActionAddModules->setStatusTip(QStringLiteral("Add Bibles, commentaries, dictionaries and books from SWORD modules"));
  ActionRemoveModule = new QAction(QStringLiteral("Remove Module..."), this);
  ActionRemoveModule->setStatusTip(QStringLiteral("Remove a module you added"));
  connect(ActionAddModules, &QAction::triggered, this, [this] { AddModulesExecute(); });
  connect(ActionRemoveModule, &QAction::triggered, this, [this] { RemoveModuleExecute(); });
}

// A new dialog is made for each command. It is shown before LoadList so the window is visible
// while the listing is awaited, and exec then runs it modally. OnModuleAdded is copied at this
// point.
void TSwordModuleCommands::AddModulesExecute() {
  TAddModulesDlg dlg(FindConverterProgram(), registry_.DataFolder, parent_);
  dlg.OnModuleAdded = OnModuleAdded;
  dlg.show();
  dlg.LoadList(QString());
  dlg.exec();
}

// Record entries are relative to DataFolder and are joined by plain concatenation. A Bible counts
// only when its abbreviation equals its header abbreviation, and a recorded file that no open
// module uses is not offered.
std::vector<std::pair<std::string, std::string>> TSwordModuleCommands::RemovableModules() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& rel : ReadAddedModules(registry_.DataFolder)) {
    const std::string path = registry_.DataFolder + rel;
    for (const auto& b : registry_.Bibles) {
      if (b->FileName() == path && b->GetBibleAbbrev() == b->HeaderAbbrev()) {
        out.emplace_back(path, "Bible " + b->GetBibleAbbrev() + " - " + b->GetBibleTitle());
      }
    }
    for (const auto& b : registry_.Books) {
      if (b->FileName() == path) out.emplace_back(path, "Book " + b->GetAbbreviation() + " - " + b->GetTitle());
    }
    for (const auto& c : registry_.Commentaries) {
      if (c->FileName() == path) {
        out.emplace_back(path, "Commentary " + c->GetAbbreviation() + " - " + c->GetTitle());
      }
    }
  }
  return out;
}

// OnModuleRemoving runs first so the program can give up the file before it is deleted; its reason
// is returned unchanged. The record entry is dropped only after deletion reports no error, and
// substr relies on path beginning with DataFolder, as paths from RemovableModules do.
std::string TSwordModuleCommands::RemoveModule(const std::string& path) {
  if (OnModuleRemoving) {
    std::string why = OnModuleRemoving(path);
    if (!why.empty()) return why;
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) return "can not delete " + PathForMessage(path) + ": " + ec.message();
  ForgetAddedModule(registry_.DataFolder, path.substr(registry_.DataFolder.size()));
  return {};
}

void TSwordModuleCommands::RemoveModuleExecute() {
  const auto modules = RemovableModules();
  if (modules.empty()) {
    ShowInformation(parent_, "There are no added modules to remove. Modules that come with Quillmere can not be "
                             "removed here.");
    return;
  }
  QStringList captions;
  // Captions keep the order of modules, so the chosen caption's index selects the matching path.
  for (const auto& m : modules) captions << AnsiToDisplay(m.second);
  bool ok = false;
  const QString choice = QInputDialog::getItem(parent_, QStringLiteral("Remove Module"),
                                               QStringLiteral("Module to remove:"), captions, 0, false, &ok);
  if (!ok) return;
  const auto& chosen = modules[static_cast<size_t>(captions.indexOf(choice))];
  QMessageBox ask(QMessageBox::Question, QStringLiteral("Remove Module"),
                  QStringLiteral("Remove %1?\nIts file %2 is deleted.")
                      .arg(AnsiToDisplay(chosen.second), QString::fromStdString(chosen.first)),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  // Plain text, so module titles and paths are never read as rich-text markup.
  ask.setTextFormat(Qt::PlainText);
  if (ask.exec() != QMessageBox::Yes) return;
  const std::string why = RemoveModule(chosen.first);
  if (!why.empty()) ShowError(parent_, why);
}

}  // namespace qm::gui
