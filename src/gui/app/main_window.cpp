#include "gui/app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <cstdlib>

#include "core/refs/reference_parser.h"
#include "core/render/text_ops.h"
#include "core/search/bible_search.h"
#include "core/util/ansi.h"
#include "gui/app/qt_settings_store.h"
#include "gui/dialogs/search_dialogs.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/frame_text_view.h"
#include "gui/panes/verse_list_pane.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

namespace {

// Sizes from proportions are rounded to the nearest integer, halves to even.
int RoundSize(double v) { return static_cast<int>(std::nearbyint(v)); }

QAction* MakeAction(QObject* parent, const char* caption, const char* hint, const QKeySequence& key = {}) {
  auto* a = new QAction(QString::fromUtf8(caption), parent);
  if (hint != nullptr) {
    a->setToolTip(QString::fromUtf8(hint));
    a->setStatusTip(QString::fromUtf8(hint));
  }
  if (!key.isEmpty()) a->setShortcut(key);
  return a;
}

}  // namespace

TMainWindow::TMainWindow(const TMainWindowOptions& options) : options_(options) {
  if (options_.clock == nullptr) system_clock_ = std::make_unique<TSystemClock>();
  clock_ = options_.clock ? options_.clock : system_clock_.get();
  bookmarks_ = std::make_unique<TBookmarkModel>(settings_.Bookmarks);
  setWindowTitle(QStringLiteral("Quillmere 4.1"));
  setMinimumSize(200, 200);
  resize(1000, 700);

  bible_pane_ = new TFrameBibleView(settings_, registry_, *this, *clock_);
  verse_list_pane_ = new TFrameVerseListView(settings_, registry_, *this);
  panel_dictionary_ = new QWidget;
  panel_dictionary_->setObjectName(QStringLiteral("PanelDictionary"));
  panel_commentary_ = new QWidget;
  panel_commentary_->setObjectName(QStringLiteral("PanelCommentary"));

  splitter_lr_ = new QSplitter(Qt::Horizontal, this);
  splitter_lr_->setObjectName(QStringLiteral("SplitterLR"));
  splitter_lr_->setChildrenCollapsible(false);
  panel_left_ = new QSplitter(Qt::Vertical);
  panel_left_->setObjectName(QStringLiteral("PanelLeft"));
  panel_left_->setChildrenCollapsible(false);
  panel_right_ = new QSplitter(Qt::Vertical);
  panel_right_->setObjectName(QStringLiteral("PanelRight"));
  panel_right_->setChildrenCollapsible(false);
  panel_left_->addWidget(verse_list_pane_);
  panel_left_->addWidget(panel_dictionary_);
  panel_right_->addWidget(bible_pane_);
  panel_right_->addWidget(panel_commentary_);
  splitter_lr_->addWidget(panel_left_);
  splitter_lr_->addWidget(panel_right_);
  for (QWidget* w : {static_cast<QWidget*>(panel_left_), static_cast<QWidget*>(panel_right_),
                     static_cast<QWidget*>(verse_list_pane_), static_cast<QWidget*>(bible_pane_)}) {
    w->setMinimumSize(50, 50);
  }
  panel_dictionary_->hide();
  panel_commentary_->hide();
  setCentralWidget(splitter_lr_);
  for (QSplitter* s : {splitter_lr_, panel_left_, panel_right_}) {
    connect(s, &QSplitter::splitterMoved, this, [this, s] { StoreProportion(s); });
  }

  // Verse labels and "Next Chapter" move the Bible pane; a label clicked in
  // the verse list is selected there too.
  for (TFrameTextView* frame : {bible_pane_->Frame(), verse_list_pane_->Frame()}) {
    connect(frame, &TFrameTextView::VerseLinkClicked, this, [this](int verse, bool select) {
      bible_pane_->ShowVerse(verse);
      if (select) bible_pane_->Frame()->GoToVerse(verse);
    });
  }

  search_dlg_ = new TSearchBibleDlg(settings_, registry_, this);
  search_dlg_->BiblePaneBible = [this] { return bible_pane_->CurrentBible(); };

  BuildActions();
  BuildToolBar();
  BuildMenus();
  statusBar()->setSizeGripEnabled(true);
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::BuildActions() {
  ActionSearchBible = MakeAction(this, "Search &Bible...", "Search Bible", QKeySequence(Qt::Key_F2));
  ActionSearchBible->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  ActionSearchBible->setIconText(QStringLiteral("Search"));
  ActionExit = MakeAction(this, "Exit", "Exit Quillmere");
  ActionMainCopy = MakeAction(this, "Copy Selected Text", "Copy selected text", QKeySequence(Qt::CTRL | Qt::Key_C));
  ActionMainCopy->setIconText(QStringLiteral("Copy"));
  ActionViewVerseList = MakeAction(this, "Verse List", "Toggle Show Verse List", QKeySequence(Qt::Key_F9));
  ActionViewBible = MakeAction(this, "Bible", "Toggle Show Bible", QKeySequence(Qt::Key_F10));
  ActionViewVerseList->setCheckable(true);
  ActionViewBible->setCheckable(true);
  ActionViewAll = MakeAction(this, "View All", "View all available displays", QKeySequence(Qt::ALT | Qt::Key_A));
  ActionRestoreSizes = MakeAction(this, "Restore Default Sizes", "Restores display windows to default sizes",
                                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
  ActionFontPlus = MakeAction(this, "Increase Font Sizes", "Increase font sizes",
                              QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
  ActionFontMinus = MakeAction(this, "Decrease Font Sizes", "Decrease font sizes",
                               QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
  ActionFocusQuickJump = MakeAction(this, "QuickJump", nullptr, QKeySequence(Qt::ALT | Qt::Key_G));
  ActionFocusVL = MakeAction(this, "Focus Verse List", nullptr, QKeySequence(Qt::ALT | Qt::Key_1));
  ActionFocusBible = MakeAction(this, "Focus Bible", nullptr, QKeySequence(Qt::ALT | Qt::Key_2));
  ActionNextBible = MakeAction(this, "Next Bible", nullptr, QKeySequence(Qt::ALT | Qt::Key_Right));
  ActionPrevBible = MakeAction(this, "Previous Bible", nullptr, QKeySequence(Qt::ALT | Qt::Key_Left));
  ActionOpenHelp = MakeAction(this, "Open Help", "Open Help File", QKeySequence(Qt::Key_F1));
  ActionAbout = MakeAction(this, "About Quillmere", "View About Box");
  // Commands without a menu item still answer their keys.
  addActions({ActionFocusQuickJump, ActionFocusVL, ActionFocusBible, ActionNextBible, ActionPrevBible});

  connect(ActionSearchBible, &QAction::triggered, this, &TMainWindow::SearchBible);
  connect(ActionExit, &QAction::triggered, this, &QWidget::close);
  connect(ActionMainCopy, &QAction::triggered, this, [] {
    if (auto* view = qobject_cast<THtmlView*>(QApplication::focusWidget())) view->CopySelection();
  });
  connect(ActionViewVerseList, &QAction::triggered, this, [this] { TogglePane(TPane::kVerseList); });
  connect(ActionViewBible, &QAction::triggered, this, [this] { TogglePane(TPane::kBible); });
  connect(ActionViewAll, &QAction::triggered, this, &TMainWindow::ViewAll);
  connect(ActionRestoreSizes, &QAction::triggered, this, &TMainWindow::RestoreDefaultSizes);
  connect(ActionFontPlus, &QAction::triggered, this, [this] { ChangeFontSizes(1); });
  connect(ActionFontMinus, &QAction::triggered, this, [this] { ChangeFontSizes(-1); });
  connect(ActionFocusQuickJump, &QAction::triggered, this, [this] {
    quick_jump_->setFocus();
    quick_jump_->selectAll();
  });
  connect(ActionFocusVL, &QAction::triggered, this, [this] {
    ShowPane(TPane::kVerseList);
    verse_list_pane_->Frame()->View()->setFocus();
  });
  connect(ActionFocusBible, &QAction::triggered, this, [this] {
    ShowPane(TPane::kBible);
    bible_pane_->Frame()->View()->setFocus();
  });
  connect(ActionNextBible, &QAction::triggered, this, [this] { SelectBibleOffset(1); });
  connect(ActionPrevBible, &QAction::triggered, this, [this] { SelectBibleOffset(-1); });
  connect(ActionOpenHelp, &QAction::triggered, this, [this] { ShowHelpTopic(this, "Zuvirudo10"); });
  connect(ActionAbout, &QAction::triggered, this, [this] {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About Quillmere"),
                    QStringLiteral("<h2>Quillmere 4</h2><p>Release Version 4.1.2001.10.15</p>"), QMessageBox::Ok, this);
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box.exec();
  });
}

void TMainWindow::BuildToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("ToolBar"));
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(ActionMainCopy);
  bar->addSeparator();
  verse_list_pane_->ActionCopyAll->setIconText(QStringLiteral("Copy List"));
  verse_list_pane_->ActionCopyRefs->setIconText(QStringLiteral("Copy Refs"));
  bar->addAction(verse_list_pane_->ActionCopyAll);
  bar->addAction(verse_list_pane_->ActionCopyRefs);
  bar->addSeparator();
  bar->addAction(ActionSearchBible);
  bar->addSeparator();
  bar->addAction(ActionViewVerseList);
  bar->addAction(ActionViewBible);
  bar->addSeparator();
  bar->addAction(ActionViewAll);
  bar->addSeparator();
  quick_jump_ = new QLineEdit(bar);
  quick_jump_->setObjectName(QStringLiteral("EditQuickJump"));
  quick_jump_->setToolTip(QStringLiteral("QuickJump to Verse (type reference) (Alt+G)"));
  quick_jump_->setPlaceholderText(QStringLiteral("QuickJump"));
  quick_jump_->setFixedWidth(200);
  quick_jump_->installEventFilter(this);
  bar->addWidget(quick_jump_);
  connect(quick_jump_, &QLineEdit::returnPressed, this, [this] { QuickJump(DisplayToAnsi(quick_jump_->text())); });
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == quick_jump_ && e->type() == QEvent::FocusIn) {
    QTimer::singleShot(0, quick_jump_, &QLineEdit::selectAll);
  }
  return QMainWindow::eventFilter(watched, e);
}

void TMainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(ActionExit);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(ActionMainCopy);
  edit->addAction(verse_list_pane_->ActionCopyAll);
  QAction* refs = edit->addAction(QStringLiteral("Copy All References from Verse List"));
  refs->setShortcut(verse_list_pane_->ActionCopyRefs->shortcut());
  refs->setShortcutContext(Qt::WidgetShortcut);  // the pane's own action owns the key
  connect(refs, &QAction::triggered, verse_list_pane_->ActionCopyRefs, &QAction::trigger);
  QAction* bible_all = edit->addAction(QStringLiteral("Copy All Verses from Bible View"));
  bible_all->setShortcut(bible_pane_->ActionCopyAllVerses->shortcut());
  bible_all->setShortcutContext(Qt::WidgetShortcut);
  connect(bible_all, &QAction::triggered, bible_pane_->ActionCopyAllVerses, &QAction::trigger);
  connect(edit, &QMenu::aboutToShow, this, [this, refs, bible_all] {
    UpdateActions();
    refs->setEnabled(verse_list_pane_->ActionCopyRefs->isEnabled());
    bible_all->setEnabled(bible_pane_->ActionCopyAllVerses->isEnabled());
  });

  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  search->addAction(ActionSearchBible);

  menu_verse_list_ = menuBar()->addMenu(QStringLiteral("&Verse List"));
  menu_verse_list_->addSeparator();
  compare_verse_list_ = menu_verse_list_->addMenu(QStringLiteral("Compare Version"));
  menu_verse_list_->addSeparator();
  menu_verse_list_->addAction(verse_list_pane_->ActionToggleFootnotes);
  menu_verse_list_->addAction(verse_list_pane_->ActionToggleCommentaryLinks);
  menu_verse_list_->addAction(verse_list_pane_->ActionToggleDictionaryLinks);
  connect(menu_verse_list_, &QMenu::aboutToShow, this, [this] {
    verse_list_pane_->UpdateActions();
    for (int i = 0; i < verse_list_items_.size(); ++i) {
      verse_list_items_[i]->setChecked(registry_.Bibles[static_cast<size_t>(i)].get() == verse_list_pane_->Bible());
    }
    FillCompareMenu(compare_verse_list_, verse_list_pane_->CompareBible(), registry_.Bibles.size() >= 2,
                    [this](int pos) {
                      verse_list_pane_->SetCompareBible(pos < 0 ? nullptr : registry_.Bibles[static_cast<size_t>(pos)].get());
                      verse_list_pane_->Refresh();
                    });
  });

  menu_bible_ = menuBar()->addMenu(QStringLiteral("&Bible"));
  menu_bible_->addSeparator();
  compare_bible_ = menu_bible_->addMenu(QStringLiteral("Compare Version"));
  menu_bible_->addSeparator();
  menu_bible_->addAction(bible_pane_->ActionToggleFootnotes);
  menu_bible_->addAction(bible_pane_->ActionToggleCommentaryLinks);
  menu_bible_->addAction(bible_pane_->ActionToggleDictionaryLinks);
  menu_bible_->addSeparator();
  menu_bible_->addAction(bible_pane_->ActionToggleParaMode);
  menu_bible_->addSeparator();
  menu_bible_->addAction(bible_pane_->ActionProverb);
  connect(menu_bible_, &QMenu::aboutToShow, this, [this] {
    bible_pane_->UpdateActions();
    for (int i = 0; i < bible_items_.size(); ++i) {
      bible_items_[i]->setChecked(registry_.Bibles[static_cast<size_t>(i)].get() == bible_pane_->CurrentBible());
    }
    FillCompareMenu(compare_bible_, bible_pane_->CompareBible(),
                    registry_.Bibles.size() >= 2 && !settings_.BibleView.ParaMode,
                    [this](int pos) { bible_pane_->SetCompareVersion(pos); });
  });

  QMenu* view = menuBar()->addMenu(QStringLiteral("Vie&w"));
  view->addAction(ActionViewVerseList);
  view->addAction(ActionViewBible);
  view->addSeparator();
  view->addAction(ActionViewAll);
  view->addSeparator();
  QAction* max_vl = view->addAction(QStringLiteral("Maximize Verse List View"));
  max_vl->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
  connect(max_vl, &QAction::triggered, verse_list_pane_->ActionMax, &QAction::trigger);
  QAction* max_bible = view->addAction(QStringLiteral("Maximize Bible View"));
  max_bible->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
  connect(max_bible, &QAction::triggered, bible_pane_->ActionMax, &QAction::trigger);
  view->addSeparator();
  view->addAction(ActionRestoreSizes);
  view->addSeparator();
  view->addAction(ActionFontPlus);
  view->addAction(ActionFontMinus);
  connect(view, &QMenu::aboutToShow, this, [this, max_vl, max_bible] {
    UpdateActions();
    max_vl->setEnabled(CanMaximizePane(TPane::kVerseList));
    max_bible->setEnabled(CanMaximizePane(TPane::kBible));
  });

  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  help->addAction(ActionOpenHelp);
  help->addSeparator();
  help->addAction(ActionAbout);
  for (QMenu* m : {file, edit, search, view, help}) {
    connect(m, &QMenu::aboutToShow, this, &TMainWindow::UpdateActions);
  }
}

void TMainWindow::FillCompareMenu(QMenu* menu, const TQMBibleModule* current, bool enabled,
                                  const std::function<void(int)>& on_pick) {
  menu->clear();
  menu->setEnabled(enabled);
  if (!enabled) return;
  QAction* none = menu->addAction(QStringLiteral("None"));
  connect(none, &QAction::triggered, this, [on_pick] { on_pick(-1); });
  for (size_t i = 0; i < registry_.Bibles.size(); ++i) {
    const TQMBibleModule* b = registry_.Bibles[i].get();
    QAction* a = menu->addAction(AnsiToDisplay(b->GetBibleAbbrev() + "\t" + b->GetBibleTitle()));
    a->setCheckable(true);
    a->setChecked(b == current);
    const int pos = static_cast<int>(i);
    connect(a, &QAction::triggered, this, [on_pick, pos] { on_pick(pos); });
  }
}

void TMainWindow::BuildModuleMenus() {
  for (QAction* a : bible_items_) delete a;
  for (QAction* a : verse_list_items_) delete a;
  bible_items_.clear();
  verse_list_items_.clear();
  QAction* bible_first = menu_bible_->actions().value(0);
  QAction* list_first = menu_verse_list_->actions().value(0);
  for (size_t i = 0; i < registry_.Bibles.size(); ++i) {
    const TQMBibleModule* b = registry_.Bibles[i].get();
    const QString caption = AnsiToDisplay(b->GetBibleAbbrev() + "\t" + b->GetBibleTitle());
    auto* bible_item = new QAction(caption, menu_bible_);
    bible_item->setCheckable(true);
    menu_bible_->insertAction(bible_first, bible_item);
    connect(bible_item, &QAction::triggered, this, [this, b] {
      ShowPane(TPane::kBible);
      if (b != bible_pane_->CurrentBible()) bible_pane_->SelectBible(b);
    });
    bible_items_.append(bible_item);
    auto* list_item = new QAction(caption, menu_verse_list_);
    list_item->setCheckable(true);
    menu_verse_list_->insertAction(list_first, list_item);
    connect(list_item, &QAction::triggered, this, [this, b] {
      if (b == verse_list_pane_->Bible()) {
        ShowPane(TPane::kVerseList);
      } else {
        verse_list_pane_->SetBible(b);
        verse_list_pane_->Refresh();
      }
    });
    verse_list_items_.append(list_item);
  }
}

bool TMainWindow::Startup() {
  startup_in_progress_ = true;
  LoadSettings(settings_, *options_.store);
  if (!registry_.Load(options_.program_folder, *options_.sink)) return false;
  ApplyLinkExclusions(settings_, registry_);
  // A pane without modules (or not built) stays hidden, as do the panes
  // that were hidden at the last close.
  panel_dictionary_->setHidden(!BookLoaded() || !settings_.ViewDict);
  panel_commentary_->setHidden(!CommentaryLoaded() || !settings_.ViewComment);
  if (!settings_.ViewVerseList) verse_list_pane_->hide();
  bible_pane_->SetUp();
  const TRestoredState restored = RestoreState(settings_, registry_, *clock_);
  bible_pane_->SelectBible(registry_.Bibles[static_cast<size_t>(restored.bible)].get());
  bible_pane_->ShowVerse(restored.starting_verse);
  verse_list_pane_->SetUp();
  BuildModuleMenus();
  settings_loaded_ = true;
  startup_in_progress_ = false;
  verse_list_pane_->Refresh();
  if (verse_list_pane_->isHidden() && panel_dictionary_->isHidden()) panel_left_->hide();
  if (panel_commentary_->isHidden() && bible_pane_->isHidden()) panel_right_->hide();
  ApplyProportions();
  UpdateActions();
  return true;
}

void TMainWindow::ShowAsLastClosed() {
  const QByteArray geometry = options_.store ? options_.store->LoadGeometry() : QByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  if (settings_.ClosedMaximized) showMaximized();
  else show();
}

// ---- panes

QWidget* TMainWindow::PanelOf(TPane pane) const {
  switch (pane) {
    case TPane::kVerseList: return verse_list_pane_;
    case TPane::kBible: return bible_pane_;
    case TPane::kBook: return panel_dictionary_;
    case TPane::kCommentary: return panel_commentary_;
  }
  return nullptr;
}

bool TMainWindow::PaneVisible(TPane pane) const {
  if (panel_left_ == nullptr || panel_right_ == nullptr) return false;  // still being built
  QWidget* w = PanelOf(pane);
  QWidget* column = (pane == TPane::kVerseList || pane == TPane::kBook) ? static_cast<QWidget*>(panel_left_)
                                                                         : static_cast<QWidget*>(panel_right_);
  return !w->isHidden() && !column->isHidden();
}

int TMainWindow::VisiblePaneCount() const {
  int n = 0;
  for (TPane p : {TPane::kVerseList, TPane::kBible, TPane::kBook, TPane::kCommentary}) n += PaneVisible(p) ? 1 : 0;
  return n;
}

void TMainWindow::InstallResourcePanes(QWidget* book_pane, QWidget* commentary_pane) {
  auto replace = [](QSplitter* column, int index, QWidget*& slot, QWidget* pane) {
    if (pane == nullptr) return false;
    pane->setMinimumSize(50, 50);
    const bool hidden = slot->isHidden();
    delete column->replaceWidget(index, pane);
    slot = pane;
    pane->setHidden(hidden);
    return true;
  };
  book_installed_ = replace(panel_left_, 1, panel_dictionary_, book_pane) || book_installed_;
  commentary_installed_ = replace(panel_right_, 1, panel_commentary_, commentary_pane) || commentary_installed_;
}

bool TMainWindow::BookLoaded() const { return book_installed_ && !registry_.Books.empty(); }

bool TMainWindow::CommentaryLoaded() const { return commentary_installed_ && !registry_.Commentaries.empty(); }

void TMainWindow::ShowPane(TPane pane) {
  if (startup_in_progress_) return;
  if (pane == TPane::kBook && !BookLoaded()) return;
  if (pane == TPane::kCommentary && !CommentaryLoaded()) return;
  QSplitter* column = (pane == TPane::kVerseList || pane == TPane::kBook) ? panel_left_ : panel_right_;
  if (column->isHidden()) column->show();
  PanelOf(pane)->show();
  ApplyProportions();
  UpdateActions();
}

void TMainWindow::HidePane(TPane pane) {
  PanelOf(pane)->hide();
  const bool left = pane == TPane::kVerseList || pane == TPane::kBook;
  if (left && verse_list_pane_->isHidden() && panel_dictionary_->isHidden()) panel_left_->hide();
  if (!left && bible_pane_->isHidden() && panel_commentary_->isHidden()) panel_right_->hide();
  ApplyProportions();
  UpdateActions();
}

void TMainWindow::TogglePane(TPane pane) {
  if (!PaneVisible(pane)) {
    ShowPane(pane);
    return;
  }
  if (VisiblePaneCount() == 1) ShowPane(pane == TPane::kBible ? TPane::kVerseList : TPane::kBible);
  if (VisiblePaneCount() > 1) HidePane(pane);
}

void TMainWindow::MaximizePane(TPane pane) {
  static const TPane kOrder[4][4] = {
      {TPane::kVerseList, TPane::kCommentary, TPane::kBook, TPane::kBible},
      {TPane::kBible, TPane::kCommentary, TPane::kBook, TPane::kVerseList},
      {TPane::kBook, TPane::kCommentary, TPane::kVerseList, TPane::kBible},
      {TPane::kCommentary, TPane::kBible, TPane::kBook, TPane::kVerseList},
  };
  const auto& order = kOrder[static_cast<int>(pane)];
  ShowPane(order[0]);
  if (!PaneVisible(order[0])) return;
  for (int i = 1; i < 4; ++i) HidePane(order[i]);
}

bool TMainWindow::CanMaximizePane(TPane pane) const {
  if (pane == TPane::kBook || pane == TPane::kCommentary) {
    const bool loaded = pane == TPane::kBook ? BookLoaded() : CommentaryLoaded();
    return loaded && (!PaneVisible(pane) || VisiblePaneCount() >= 2);
  }
  return !(PaneVisible(pane) && VisiblePaneCount() <= 1);
}

void TMainWindow::ViewAll() {
  for (TPane p : {TPane::kBible, TPane::kVerseList, TPane::kBook, TPane::kCommentary}) ShowPane(p);
}

void TMainWindow::ApplyProportions() {
  if (applying_sizes_) return;
  applying_sizes_ = true;
  const int client = splitter_lr_->width();
  if (!panel_left_->isHidden() && !panel_right_->isHidden()) {
    const int left = RoundSize(client * settings_.LeftPanelPct);
    splitter_lr_->setSizes({left, std::max(client - left - splitter_lr_->handleWidth(), 0)});
  }
  if (!verse_list_pane_->isHidden() && !panel_dictionary_->isHidden()) {
    const int h = panel_left_->height();
    const int top = RoundSize(h * settings_.LeftTopPct);
    panel_left_->setSizes({top, std::max(h - top - panel_left_->handleWidth(), 0)});
  }
  if (!bible_pane_->isHidden() && !panel_commentary_->isHidden()) {
    const int h = panel_right_->height();
    const int bottom = RoundSize(h * settings_.RightBottomPct);
    panel_right_->setSizes({std::max(h - bottom - panel_right_->handleWidth(), 0), bottom});
  }
  applying_sizes_ = false;
}

void TMainWindow::StoreProportion(QSplitter* splitter) {
  const QList<int> sizes = splitter->sizes();
  if (sizes.size() != 2) return;
  if (splitter == splitter_lr_) {
    const int client = splitter_lr_->width();
    if (client > 0 && sizes[0] > 0 && sizes[1] > 0) settings_.LeftPanelPct = double(sizes[0]) / client;
  } else if (splitter == panel_left_) {
    const int h = panel_left_->height();
    if (h > 0 && sizes[0] > 0 && sizes[1] > 0) settings_.LeftTopPct = double(sizes[0]) / h;
  } else if (splitter == panel_right_) {
    const int h = panel_right_->height();
    if (h > 0 && sizes[0] > 0 && sizes[1] > 0) settings_.RightBottomPct = double(sizes[1]) / h;
  }
}

void TMainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  ApplyProportions();
}

void TMainWindow::RestoreDefaultSizes() {
  settings_.RightBottomPct = 0.45;
  settings_.LeftPanelPct = 0.45;
  settings_.LeftTopPct = 0.45;
  ShowPane(TPane::kBible);
  ShowPane(TPane::kVerseList);
  ShowPane(TPane::kBook);
  ShowPane(TPane::kCommentary);
  ApplyProportions();
}

void TMainWindow::ChangeFontSizes(int step) {
  bool bible = false, list = false;
  auto change = [step](int32_t& size) {
    if ((step > 0 && size < 20) || (step < 0 && size > 6)) {
      size += step;
      return true;
    }
    return false;
  };
  bible = change(settings_.BibleView.MainSize);
  list = change(settings_.VerseListView.MainSize);
  change(settings_.DictView.MainSize);
  change(settings_.CommentView.MainSize);
  if (bible) bible_pane_->ForcedRedraw();
  if (list) verse_list_pane_->Refresh();
  UpdateActions();
}

void TMainWindow::SelectBibleOffset(int step) {
  const int n = static_cast<int>(registry_.Bibles.size());
  if (n < 2) return;
  int current = 0;
  for (int i = 0; i < n; ++i) {
    if (registry_.Bibles[static_cast<size_t>(i)].get() == bible_pane_->CurrentBible()) current = i;
  }
  bible_pane_->SelectBible(registry_.Bibles[static_cast<size_t>(((current + step) % n + n) % n)].get());
}

void TMainWindow::UpdateActions() {
  ActionViewVerseList->setChecked(PaneVisible(TPane::kVerseList));
  ActionViewBible->setChecked(PaneVisible(TPane::kBible));
  ActionViewAll->setEnabled(VisiblePaneCount() < 2 + (BookLoaded() ? 1 : 0) + (CommentaryLoaded() ? 1 : 0));
  auto any = [this](auto pred) {
    return pred(settings_.BibleView.MainSize) || pred(settings_.VerseListView.MainSize) ||
           pred(settings_.DictView.MainSize) || pred(settings_.CommentView.MainSize);
  };
  ActionFontPlus->setEnabled(any([](int s) { return s < 20; }));
  ActionFontMinus->setEnabled(any([](int s) { return s > 6; }));
  const auto* view = qobject_cast<THtmlView*>(QApplication::focusWidget());
  ActionMainCopy->setEnabled(view != nullptr && view->HasSelection());
  ActionNextBible->setEnabled(registry_.Bibles.size() >= 2);
  ActionPrevBible->setEnabled(registry_.Bibles.size() >= 2);
  bible_pane_->UpdateActions();
  verse_list_pane_->UpdateActions();
}

// ---- QuickJump

bool TMainWindow::QuickJump(const std::string& raw) {
  const std::string text(Trim(raw));
  if (text.empty()) return true;
  const TQMBibleModule* bible = bible_pane_->CurrentBible();
  const TQMBibleModule* ref = registry_.ReferenceBible;
  if (bible == nullptr || ref == nullptr) return false;
  int target = 0;
  bool ok = true;
  if (std::any_of(text.begin(), text.end(), [](char c) { return IsAsciiLetter(c); })) {
    int stop = 0;
    TVerseRangeList ranges;
    ParseVerseRefs(text, *bible, stop, ranges);
    if (ranges.empty()) ok = false;
    else target = ranges.front().StartVerse;
  } else {
    int book = 0, chapter = 0, verse = 0;
    ref->GetVerseRef(std::max(bible_pane_->CurrentVerse(), 1), book, chapter, verse);
    size_t sep = text.find(':');
    if (sep == std::string::npos) sep = text.find('.');
    int32_t n = 0;
    if (sep != std::string::npos) {
      if (!ParseLinkInt(std::string(Trim(text.substr(0, sep))), &n)) {
        ok = false;
      } else {
        chapter = n;
        int32_t v = 0;
        verse = ParseLinkInt(std::string(Trim(text.substr(sep + 1, 4))), &v) ? v : 1;
      }
    } else if (ParseLinkInt(text, &n)) {
      verse = std::abs(n);
    } else {
      ok = false;
    }
    if (ok) target = ref->GetVerseIndex(book, chapter, verse);
  }
  if (!ok) {
    ShowInformation(this, "Unrecognized reference.");
    quick_jump_->selectAll();
    return false;
  }
  if (target > 0) {
    bible_pane_->ShowVerse(target);
    bible_pane_->Frame()->GoToVerse(target);
  }
  quick_jump_->selectAll();
  return true;
}

void TMainWindow::SetQuickJumpText(const std::string& text) { quick_jump_->setText(AnsiToDisplay(text)); }

// ---- search

void TMainWindow::SearchBibleFor(const std::string& text, const TQMBibleModule* preset) {
  search_dlg_->SetSearchText(text);
  search_dlg_->PresetBible = preset;
  SearchBible();
}

void TMainWindow::SearchBible() {
  for (;;) {
    search_dlg_->PrepareShow();
    if (search_dlg_->exec() != QDialog::Accepted) return;
    if (RunSearchFromDialog()) return;
  }
}

bool TMainWindow::RunSearchFromDialog() {
  static const char kHelp[] = "Zuvirudo90";
  const std::string typed = search_dlg_->SearchText();
  const size_t first = typed.find_first_not_of(' ');
  const std::string text = first == std::string::npos ? std::string() : typed.substr(first);
  if (text.empty()) {
    ShowInformation(this,
                    "You did not enter any search words.\nIf you are having difficulty performing a search,\n"
                    "please click help for search instructions.",
                    kHelp);
    return false;
  }
  const TQMBibleModule* bible = search_dlg_->SelectedBible();
  if (bible == nullptr) return true;
  SetStatusText("Searching...");
  statusBar()->repaint();
  TVerseList verses;
  TKeyArray keys;
  const bool include_footnotes = !search_dlg_->ExcludeFootnotes();
  try {
    qm::SearchBible(*bible, text, search_dlg_->SearchMode(), &verses, &keys, search_dlg_->CaseSensitive(),
                include_footnotes, search_dlg_->RangeFirst(), search_dlg_->RangeLast());
  } catch (const std::exception& e) {
    SetStatusText("");
    ShowError(this, std::string("The search stopped at a damaged part of ") + bible->GetBibleAbbrev() + ": " +
                        e.what());
    return false;
  }
  SetStatusText("");
  if (verses.empty()) {
    ShowInformation(this,
                    "No verses found matching search parameters.\nIf you are having difficulty performing a "
                    "search,\nplease click help for search instructions.",
                    kHelp);
    return false;
  }
  const std::string description = bible->GetBibleAbbrev() + " search: " + text;
  if (include_footnotes) settings_.VerseListView.ShowFootnotes = true;
  verse_list_pane_->SetBible(bible);
  verse_list_pane_->ShowVerseList(verses, keys, description, search_dlg_->CaseSensitive());
  auto& history = settings_.SearchKeyHistory;
  history.erase(std::remove_if(history.begin(), history.end(),
                               [&](const std::string& h) { return AnsiSameText(h, text); }),
                history.end());
  history.insert(history.begin(), text);
  while (history.size() > 20) history.pop_back();
  return true;
}

// ---- status, clipboard, close

QString TMainWindow::StatusText() const { return statusBar()->currentMessage(); }

void TMainWindow::SetStatusText(const std::string& text) {
  if (text.empty()) statusBar()->clearMessage();
  else statusBar()->showMessage(AnsiToDisplay(text));
}

void TMainWindow::CopyText(const std::string& text) { QApplication::clipboard()->setText(AnsiToDisplay(text)); }

void TMainWindow::CaptureAndSave() {
  if (!settings_loaded_) return;
  settings_.LastBibleVerse = bible_pane_->CurrentVerse() > 0 ? bible_pane_->CurrentVerse() : settings_.LastBibleVerse;
  settings_.ViewVerseList = PaneVisible(TPane::kVerseList);
  settings_.ViewBible = PaneVisible(TPane::kBible);
  if (registry_.Books.empty()) settings_.ViewDict = true;
  else if (book_installed_) settings_.ViewDict = PaneVisible(TPane::kBook);
  if (registry_.Commentaries.empty()) settings_.ViewComment = true;
  else if (commentary_installed_) settings_.ViewComment = PaneVisible(TPane::kCommentary);
  settings_.ClosedMaximized = isMaximized();
  // Until the commentary and book panes exist, their items keep what the
  // last run stored, or name what those panes open on by default (the first
  // module, at the Bible pane's verse and at the first entry).
  const TQMCommentaryModule* commentary = registry_.Commentaries.empty() ? nullptr : registry_.Commentaries[0].get();
  const TQMDictionaryModule* book = registry_.Books.empty() ? nullptr : registry_.Books[0].get();
  std::vector<std::string> active =
      CaptureActiveResources(bible_pane_->CurrentBible() ? bible_pane_->CurrentBible()->GetBibleAbbrev() : "",
                             commentary, std::max(settings_.LastBibleVerse - 1, 0), book, 0);
  if (settings_.ActiveResources.size() == 5) {
    for (size_t i = 1; i < 5; ++i) active[i] = settings_.ActiveResources[i];
  }
  settings_.ActiveResources = active;
  CaptureLinkExclusions(settings_, registry_);
  if (SaveSettings(settings_, *options_.store, options_.sink)) {
    options_.store->SaveGeometry(saveGeometry());
  }
}

void TMainWindow::closeEvent(QCloseEvent* e) {
  CaptureAndSave();
  settings_loaded_ = false;  // saved once
  QMainWindow::closeEvent(e);
}

}  // namespace qm::gui
