/*
 * Implements the Topic Guide dialog. It builds its widgets, looks up the edit box's text through
 * SearchTopicGuide over the registry's modules, and shows the result nodes as top-level items,
 * each with one level of children. Every item stores the index of its result record in
 * kResultRole, and changing the current item passes that record's action to open_result. busy_ is
 * set for the whole of a search, so current-item changes caused by refilling the tree open
 * nothing. The last result stays in result_ while the window is hidden.
 */
#include "gui/dialogs/topic_guide_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "gui/html/html_text.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

namespace {
constexpr int kResultRole = Qt::UserRole + 1;  // index into the result records; -1 for groups
}  // namespace

TTopicGuideForm::TTopicGuideForm(const TSettings& settings, const TModuleRegistry& registry, QWidget* parent)
    : QDialog(parent), settings_(settings), registry_(registry) {
  setWindowTitle(QStringLiteral("Topic Guide"));
  setModal(false);
  setMinimumSize(320, 300);
  resize(400, 460);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter topic OR verse reference:"), this));
  auto* hint = new QLabel(QStringLiteral("(Verse reference must be complete, e.g. Ge 1:1 not Ge 1)"), this);
  hint->setWordWrap(true);  // the window may be narrower than the line
  layout->addWidget(hint);
  auto* row = new QHBoxLayout;
  EditTopic = new QLineEdit(this);
  EditTopic->setToolTip(QStringLiteral("Enter topic or fully formed verse reference to look up."));
  ButtonLookup = new QPushButton(QStringLiteral("Search"), this);
  // Search is the default button, so Enter anywhere in the dialog starts a look-up.
  ButtonLookup->setDefault(true);
  ButtonLookup->setAutoDefault(true);
  row->addWidget(EditTopic, 1);
  row->addWidget(ButtonLookup);
  layout->addLayout(row);

  TreeView = new QTreeWidget(this);
  TreeView->setHeaderHidden(true);
  TreeView->setColumnCount(1);
  TreeView->setIndentation(19);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setMouseTracking(true);  // hot-tracking
  TreeView->setStyleSheet(QStringLiteral("QTreeWidget::item:hover { text-decoration: underline; }"));
  layout->addWidget(TreeView, 1);

  auto* buttons = new QHBoxLayout;
  ButtonHelp = new QPushButton(QStringLiteral("Help"), this);
  ButtonDone = new QPushButton(QStringLiteral("Done"), this);
  // Help and Done must not become the default when they take focus, or Enter would stop meaning
  // Search.
  for (QPushButton* b : {ButtonHelp, ButtonDone}) b->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(ButtonHelp);
  buttons->addWidget(ButtonDone);
  layout->addLayout(buttons);

  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  layout->addWidget(StatusBar);

  connect(ButtonLookup, &QPushButton::clicked, this, &TTopicGuideForm::Search);
  connect(EditTopic, &QLineEdit::returnPressed, this, &TTopicGuideForm::Search);
  connect(ButtonDone, &QPushButton::clicked, this, &QDialog::close);
  connect(ButtonHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kTopicGuideHelpTopic); });
  connect(TreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeViewChange(current); });
}

void TTopicGuideForm::showEvent(QShowEvent* e) {
  // The window is centred on its parent only on the first show; later shows keep wherever the user
  // moved it.
  if (!placed_ && parentWidget() != nullptr) {
    const QRect p = parentWidget()->frameGeometry();
    move(p.center() - QPoint(width() / 2, height() / 2));
    placed_ = true;
  }
  // The tree's font is read from the settings at every show, so changes made while the window was
  // hidden take effect; a size of zero or less keeps the font's own size.
  QFont font(AnsiToDisplay(settings_.BibleView.MainFont));
  if (settings_.BibleView.MainSize > 0) font.setPointSize(settings_.BibleView.MainSize);
  TreeView->setFont(font);
  QDialog::showEvent(e);
  EditTopic->setFocus();
}

QString TTopicGuideForm::StatusText() const { return StatusBar->currentMessage(); }

void TTopicGuideForm::SetStatus(const std::string& text) {
  StatusBar->showMessage(AnsiToDisplay(text));
  // The search runs on the GUI thread and reports progress through this method, so the bar is
  // repainted at once rather than when the search returns.
  StatusBar->repaint();
}

void TTopicGuideForm::SearchFor(const std::string& text) {
  show();
  raise();
  activateWindow();
  EditTopic->setText(AnsiToDisplay(text));
  Search();
}

void TTopicGuideForm::Search() {
  const std::string text = DisplayToAnsi(EditTopic->text());
  const TTopicGuideSources sources = TTopicGuideSources::FromRegistry(registry_);
  // Guards TreeViewChange while FillTree clears and repopulates the tree, which changes the
  // current item.
  busy_ = true;
  TTopicGuideResult result =
      SearchTopicGuide(text, sources, [this](const std::string& status) { SetStatus(status); });
  // Nothing was searched, so the previous result and tree are left as they were.
  if (!result.searched) {
    busy_ = false;
    ShowInformation(this, kTopicGuideEmptyQueryMessage);
    return;
  }
  result_ = std::move(result);
  // The search may rewrite the query; the box is updated only when the text differs.
  if (result_.edit_text != text) EditTopic->setText(AnsiToDisplay(result_.edit_text));
  FillTree();
  SetStatus(result_.status);
  busy_ = false;
  // Selecting the query lets the next typing replace it.
  EditTopic->selectAll();
}

void TTopicGuideForm::FillTree() {
  // Updates are held off so the tree is not repainted once for each inserted item.
  TreeView->setUpdatesEnabled(false);
  TreeView->clear();
  QTreeWidgetItem* selected = nullptr;
  for (size_t i = 0; i < result_.nodes.size(); ++i) {
    const TTopicNode& node = result_.nodes[i];
    auto* item = new QTreeWidgetItem(TreeView, QStringList{AnsiToDisplay(node.caption)});
    item->setData(0, kResultRole, node.result);
    for (const TTopicNode& child : node.children) {
      auto* c = new QTreeWidgetItem(item, QStringList{AnsiToDisplay(child.caption)});
      c->setData(0, kResultRole, child.result);
    }
    // selected indexes the top-level nodes; -1 or any value outside them leaves no item selected.
    if (static_cast<int>(i) == result_.selected) selected = item;
  }
  if (selected != nullptr) {
    selected->setExpanded(true);
    TreeView->setCurrentItem(selected);  // a group: opens nothing
  }
  TreeView->setUpdatesEnabled(true);
}

void TTopicGuideForm::TreeViewChange(QTreeWidgetItem* item) {
  if (busy_ || item == nullptr) return;
  const int r = item->data(0, kResultRole).toInt();
  // Groups carry -1 and return here, as does any index outside the current results.
  if (r < 0 || static_cast<size_t>(r) >= result_.results.size()) return;
  // With no hook set, a selection does nothing.
  if (open_result) open_result(result_.ActionFor(r));
}

}  // namespace qm::gui
