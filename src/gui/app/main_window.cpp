/*
 * Builds the program's main window: it creates the four panes, the secondary windows and the
 * commands, then wires the commands into actions, a tool bar and menus. The constructor only
 * builds. Startup then loads settings and modules and restores the panes, and main calls
 * ShowAsLastClosed after that; ShowPane does nothing until Startup ends. Adding or removing a
 * module goes through OpenNewModule and CloseModule, which rebuild the per-module menu items so
 * that item i stays matched to registry index i. UpdateActions recomputes every command's enabled
 * and checked state from the registry, the layout and settings_, and closing the window saves
 * settings_ once through CaptureAndSave.
 */
#include "gui/app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/render/text_ops.h"
#include "core/search/bible_search.h"
#include "core/search/bible_search_command.h"
#include "core/search/topic_guide.h"
#include "core/shell/help_topics.h"
#include "core/shell/quick_jump.h"
#include "core/util/ansi.h"
#include "core/util/script_fonts.h"
#include "gui/app/pane_layout.h"
#include "gui/app/qt_settings_store.h"
#include "gui/dialogs/bookmark_dialog.h"
#include "gui/dialogs/devotional_dialog.h"
#include "gui/dialogs/editor_window.h"
#include "gui/dialogs/export_dialogs.h"
#include "gui/dialogs/find_dialog.h"
#include "gui/dialogs/install_modules_dialog.h"
#include "gui/dialogs/new_module_dialog.h"
#include "gui/dialogs/note_set_import_ui.h"
#include "gui/dialogs/sword_modules_dialog.h"
#include "gui/dialogs/preferences_dialog.h"
#include "gui/dialogs/search_dialogs.h"
#include "gui/html/screen_theme.h"
#include "gui/dialogs/topic_guide_window.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/book_pane.h"
#include "gui/panes/commentary_pane.h"
#include "gui/panes/frame_resource_view.h"
#include "gui/panes/frame_text_view.h"
#include "gui/panes/verse_list_pane.h"
#include "gui/widgets/help_window.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

namespace {

// Caption and hint are UTF-8. A null hint leaves the tooltip and status tip unset, and an empty
// key sequence leaves the action without a shortcut. The parent owns the returned action.
QAction* MakeAction(QObject* parent, const char* caption, const char* hint, const QKeySequence& key = {}) {
  auto* a = new QAction(QString::fromUtf8(caption), parent);
  if (hint != nullptr) {
    a->setToolTip(QString::fromUtf8(hint));
    a->setStatusTip(QString::fromUtf8(hint));
  }
  if (!key.isEmpty()) a->setShortcut(key);
  return a;
}

// A View menu item that runs a pane's own Maximize command under its key.
QAction* AddMaximizeItem(QMenu* menu, const char* caption, Qt::Key key, QAction* pane_action) {
  // The item's key is Shift plus the key of the matching View toggle (F9 to F12). Triggering the
  // item triggers the pane's own action, so the pane's own code does the maximizing.
  QAction* item = menu->addAction(QString::fromUtf8(caption));
  item->setShortcut(QKeySequence(Qt::SHIFT | key));
  QObject::connect(item, &QAction::triggered, pane_action, &QAction::trigger);
  return item;
}

// The marks of the "&Commentary" items: a note where the commentary has a
// comment on the pane's verse, an empty square otherwise.
QIcon CommentMarkIcon(bool has_comment) {
  // A 16×16 transparent pixmap with antialiasing off, so the one-pixel outline and lines stay
  // sharp. Both marks use the same 10×13 frame, so the two icons line up in the menu.
  QPixmap pix(16, 16);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(0x40, 0x40, 0x40));
  if (has_comment) {
    p.setBrush(QColor(0xFF, 0xF3, 0xB0));
    // Three short rules inside the frame mark it as a note.
    p.drawRect(3, 1, 10, 13);
    for (int y : {4, 7, 10}) p.drawLine(5, y, 11, y);
  } else {
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawRect(3, 1, 10, 13);
  }
  return QIcon(pix);
}

}  // namespace

// The window uses options_.clock when one is given; otherwise it owns a system clock. clock_ must
// be set before the Bible pane and the devotional commands, which hold a reference to *clock_.
TMainWindow::TMainWindow(const TMainWindowOptions& options) : options_(options) {
  if (options_.clock == nullptr) system_clock_ = std::make_unique<TSystemClock>();
  clock_ = options_.clock ? options_.clock : system_clock_.get();
  bookmarks_ = std::make_unique<TBookmarkModel>(settings_.Bookmarks);
  setWindowTitle(QString::fromLatin1(kMainWindowCaption));
  setMinimumSize(200, 200);
  resize(1000, 700);

  // The four panes are created before layout_, which takes all of them. They hold references to
  // settings_ and registry_, so those members must outlive the panes (see the destructor).
  bible_pane_ = new TFrameBibleView(settings_, registry_, *this, *clock_);
  verse_list_pane_ = new TFrameVerseListView(settings_, registry_, *this);
  books_ = new TFrameDictView(settings_, registry_, *this);
  comments_ = new TFrameCommentView(settings_, registry_, *this);

  // The layout owns the splitter widget that becomes the central widget, so the panes end up as
  // its children.
  layout_ = std::make_unique<TPaneLayout>(settings_, verse_list_pane_, bible_pane_, books_, comments_);
  // Until start-up knows which modules there are.
  books_->hide();
  comments_->hide();
  // The central widget is the layout's own widget. The destructor deletes it explicitly.
  setCentralWidget(layout_->Widget());

  // The secondary windows, once for the run.
  search_dlg_ = new TSearchBibleDlg(settings_, registry_, this);
  // Evaluated each time the dialog asks, so it always reports the Bible the pane shows at that
  // moment.
  search_dlg_->BiblePaneBible = [this] { return bible_pane_->CurrentBible(); };
  // The editor is a top-level window held by unique_ptr rather than a Qt child. ConnectFrames
  // connects to it, so it must exist before that call.
  editor_ = std::make_unique<TEditorForm>(settings_, registry_);
  topic_guide_ = new TTopicGuideForm(settings_, registry_, this);
  topic_guide_->open_result = [this](const TTopicAction& action) { OpenTopicResult(action); };
  // repaint paints the status bar at once, so the text is visible even while a long command keeps
  // the event loop busy.
  resource_search_ = new TResourceSearchUi(this, [this](const std::string& text) {
    SetStatusText(text);
    statusBar()->repaint();
  });
  // The module commands call back into OpenNewModule and CloseModule. Those return an empty string
  // on success and a message for the user otherwise.
  user_modules_ = new TUserModuleCommands(registry_, this);
  user_modules_->OnModuleCreated = [this](const std::string& path) { return OpenNewModule(path); };
  sword_modules_ = new TSwordModuleCommands(registry_, this);
  sword_modules_->OnModuleAdded = [this](const std::string& path) { return OpenNewModule(path); };
  sword_modules_->OnModuleRemoving = [this](const std::string& path) { return CloseModule(path); };
  bookmark_commands_ = new TBookmarkCommands(*bookmarks_, registry_, *this, this);
  devotionals_ = new TDevotionalCommands(registry_, *clock_, *this, this);

  // The order matters. ConnectFrames needs editor_. BuildToolBar and BuildMenus place the actions
  // that BuildActions creates. BuildMenus also needs bookmark_commands_, user_modules_ and
  // sword_modules_, which are created above.
  ConnectFrames();
  BuildActions();
  BuildToolBar();
  BuildMenus();
  statusBar()->setSizeGripEnabled(true);

  // Preferences announce which panes' display changed; each redraws itself.
  prefs_command_ = new TPreferencesCommand(settings_, registry_, this, [this](const TPrefsRedraw& r) {
    // Which colours follow the theme depends on the colour settings.
    ApplyScreenTheme(settings_);
    // The flags are passed in the order verse list, Bible, book, commentary, the same order
    // ChangeFontSizes uses.
    registry_.Notices.AnnounceDisplaySettingsChanged({r.verse_list, r.bible, r.book, r.commentary});
    UpdateActions();
  });
  // Needs menu_file_ and file_exit_separator_, which BuildMenus creates, so it must run after
  // BuildMenus.
  InstallPreferencesCommand(prefs_command_->ActionPrefs);
  import_command_ = new TNoteSetImportCommand(registry_, this,
                                              [this](const std::string& s) { SetStatusText(s); });
  import_command_->OnModuleImported = [this](const std::string& path) { return OpenNewModule(path); };
  // Appends the import item to the User menu, after the separator that BuildMenus left as that
  // menu's last item.
  InstallImportCommand(import_command_->ActionImport3x);
}

TMainWindow::~TMainWindow() {
  // Panes and windows refer to the modules and the settings: they go while
  // those still exist.
  editor_.reset();
  // Without this, the panes would be deleted by the QWidget base destructor, which runs only after
  // members such as registry_ and settings_ are destroyed.
  delete takeCentralWidget();
}

void TMainWindow::ConnectFrames() {
  // The links of the Bible text in both Bible frames: verse labels move the
  // Bible pane (a label clicked in the verse list is selected there too);
  // Strong's numbers and double-click look-ups open the book pane; commentary
  // and book links their panes; edit links the editor.
  for (TFrameTextView* frame : {bible_pane_->Frame(), verse_list_pane_->Frame()}) {
    // The same handlers serve both frames. A verse link from either frame moves the Bible pane
    // through GoToVerse with mark set.
    connect(frame, &TFrameTextView::VerseLinkClicked, this, &TMainWindow::GoToVerse);
    // Both lexicon entries and look-ups open the book pane at the given entry with no verse
    // highlighted (0).
    connect(frame, &TFrameTextView::LexiconEntryRequested, this,
            [this](const TQMDictionaryModule* lexicon, int entry) { books_->ShowBookEntry(lexicon, entry, 0); });
    connect(frame, &TFrameTextView::LookupRequested, this,
            [this](const TQMDictionaryModule* book, int entry) { books_->ShowBookEntry(book, entry, 0); });
    connect(frame, &TFrameTextView::BookLinkClicked, this, [this](int j, int verse) { OpenBookLink(j, verse); });
    connect(frame, &TFrameTextView::CommentaryLinkClicked, this,
            [this](int j, int position) { ShowCommentary(j, position, {}); });
    connect(frame, &TFrameTextView::EditLinkClicked, this,
            [this](int j, int position) { editor_->EditEditableCommentary(j, position); });
  }
  // The panes offer their edit commands only while the editor is closed.
  connect(editor_.get(), &TEditorForm::OpenChanged, this, [this] {
    // Refreshes only the book and commentary panes, whose edit commands depend on whether the
    // editor is open.
    books_->UpdateActions();
    comments_->UpdateActions();
  });
}

void TMainWindow::CreateExportUi() {
  // Creates the export UI at most once, and only after the registry has a reference Bible. Until
  // then the export actions stay disabled in UpdateActions and their handlers do nothing.
  if (export_ui_ != nullptr || registry_.ReferenceBible == nullptr) return;
  TExportUiHooks hooks;
  // Every hook captures this. The panes they reach live as long as the window.
  hooks.set_status = [this](const std::string& text) {
    SetStatusText(text);
    statusBar()->repaint();
  };
  hooks.copy_text = [this](const std::string& text) { CopyText(text); };
  hooks.show_verse_list = [this](const TVerseList& verses, const std::string& description) {
    ShowVerseList(verses, description);
  };
  hooks.bible_pane_bible = [this] { return bible_pane_->CurrentBible(); };
  hooks.bible_pane_versions = [this] { return bible_pane_->ShownVersions(); };
  // The hooks are moved into the export UI, which keeps them.
  export_ui_ = new TExportUi(settings_, registry_, this, std::move(hooks));
}

void TMainWindow::BuildActions() {
  // Each command is created here with its caption, hint and key. Its handler is connected further
  // down, and its enabled state comes from UpdateActions.
  ActionSearchBible = MakeAction(this, "Search &Bible...", "Search Bible", QKeySequence(Qt::Key_F2));
  ActionSearchBible->setIconText(QStringLiteral("Search"));
  ActionSearchDictionary =
      MakeAction(this, "Search Active Boo&k...", "Search active book", QKeySequence(Qt::Key_F3));
  ActionSearchDictionary->setIconText(QStringLiteral("Search Book"));
  ActionSearchCommentary =
      MakeAction(this, "Search Active &Commentary...", "Search active commentary", QKeySequence(Qt::Key_F4));
  ActionSearchCommentary->setIconText(QStringLiteral("Search Comm."));
  ActionTopicGuide = MakeAction(this, "Topic Guide...", "Open Topic Guide", QKeySequence(Qt::ALT | Qt::Key_T));
  ActionTopicGuide->setIconText(QStringLiteral("Topic Guide"));
  ActionExit = MakeAction(this, "Exit", "Exit Quillmere");
  ActionExportVerses = MakeAction(this, "Export Verses to File...", "Export some verses to a file");
  ActionPrintVerses = MakeAction(this, "Print Verse(s)...", "Print some verses");
  ActionPrintPreview = MakeAction(this, "Print Preview...", "Preview the printing of some verses");
  ActionPrintCommentary = MakeAction(this, "Print Range of Comments...", nullptr);
  ActionPrintDict = MakeAction(this, "Print Range of Book Entries...", nullptr);
  ActionPrintSetup = MakeAction(this, "Printer Setup...", "Set up printing options");
  ActionMainCopy = MakeAction(this, "Copy Selected Text", "Copy selected text", QKeySequence(Qt::CTRL | Qt::Key_C));
  ActionMainCopy->setIconText(QStringLiteral("Copy"));
  ActionCopyVerses = MakeAction(this, "Copy Verse(s)...", "Copy some verses...", QKeySequence(Qt::Key_F5));
  ActionCopyVerses->setIconText(QStringLiteral("Copy Verses"));
  ActionConfigureFormat = MakeAction(this, "Configure Copy/Export Formatting",
                                     "Configure formatting for export and copy options");
  ActionCopyCommentRange =
      MakeAction(this, "Copy Range of Comments...", "Copy a range of comments from the active commentary.");
  // The command's caption is "Copy a Range of Book Entries..."; its menu
  // item reads "Copy Range of Book Entries...".
  ActionCopyBookRange =
      MakeAction(this, "Copy Range of Book Entries...", "Copy a range of entries from the active book");
  // This icon text is only used where the action shows as a tool button.
  ActionCopyBookRange->setIconText(QStringLiteral("Copy a Range of Book Entries..."));
  ActionPopVerseList = MakeAction(this, "Display Verse(s)...", "Displays a verse or verses you specify",
                                  QKeySequence(Qt::SHIFT | Qt::Key_F5));
  ActionViewVerseList = MakeAction(this, "Verse List", "Toggle Show Verse List", QKeySequence(Qt::Key_F9));
  ActionViewBible = MakeAction(this, "Bible", "Toggle Show Bible", QKeySequence(Qt::Key_F10));
  ActionViewDict = MakeAction(this, "Books", "Toggle Show Book", QKeySequence(Qt::Key_F11));
  ActionViewComment = MakeAction(this, "Commentaries", "Toggle Show Commentary", QKeySequence(Qt::Key_F12));
  // The check marks of these toggles are rewritten by UpdateActions from the layout. A toggle that
  // TogglePane refuses therefore gets its old mark back on the next update.
  for (QAction* a : {ActionViewVerseList, ActionViewBible, ActionViewDict, ActionViewComment}) a->setCheckable(true);
  ActionViewAll = MakeAction(this, "View All", "View all available displays", QKeySequence(Qt::ALT | Qt::Key_A));
  ActionRestoreSizes = MakeAction(this, "Restore Default Sizes", "Restores display windows to default sizes",
                                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
  ActionFontPlus = MakeAction(this, "Increase Font Sizes", "Increase font sizes",
                              QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
  ActionFontMinus = MakeAction(this, "Decrease Font Sizes", "Decrease font sizes",
                               QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
  ActionThemeLight = MakeAction(this, "Light", "Light colours");
  ActionThemeDark = MakeAction(this, "Dark", "Light text on a dark background");
  ActionThemeSystem = MakeAction(this, "Follow System", "Dark when the desktop is dark");
  // An action group is exclusive by default, so at most one theme item is checked. UpdateActions
  // sets which one from settings_.Theme.
  auto* themes = new QActionGroup(this);
  // Each pair maps a menu item to the value stored in settings_.Theme when it is chosen.
  const std::pair<QAction*, int32_t> theme_choices[] = {
      {ActionThemeLight, kThemeLight}, {ActionThemeDark, kThemeDark}, {ActionThemeSystem, kThemeFollowSystem}};
  for (const auto& [action, choice] : theme_choices) {
    action->setCheckable(true);
    themes->addAction(action);
    // Before C++20 a structured binding cannot be captured by name, so choice is copied through an
    // init-capture.
    connect(action, &QAction::triggered, this, [this, choice = choice] { SetTheme(choice); });
  }
  ActionFocusQuickJump = MakeAction(this, "QuickJump", nullptr, QKeySequence(Qt::ALT | Qt::Key_G));
  ActionFocusVL = MakeAction(this, "Focus Verse List", nullptr, QKeySequence(Qt::ALT | Qt::Key_1));
  ActionFocusBible = MakeAction(this, "Focus Bible", nullptr, QKeySequence(Qt::ALT | Qt::Key_2));
  ActionFocusBook = MakeAction(this, "Focus Book", nullptr, QKeySequence(Qt::ALT | Qt::Key_3));
  ActionFocusComment = MakeAction(this, "Focus Commentary", nullptr, QKeySequence(Qt::ALT | Qt::Key_4));
  ActionNextBible = MakeAction(this, "Next Bible", nullptr, QKeySequence(Qt::ALT | Qt::Key_Right));
  ActionPrevBible = MakeAction(this, "Previous Bible", nullptr, QKeySequence(Qt::ALT | Qt::Key_Left));
  ActionOpenHelp = MakeAction(this, "Open Help", "Open Help File", QKeySequence(Qt::Key_F1));
  ActionAbout = MakeAction(this, "About Quillmere", "View About Box");
  // Commands without a menu item still answer their keys.
  addActions({ActionFocusQuickJump, ActionFocusVL, ActionFocusBible, ActionFocusBook, ActionFocusComment,
              ActionNextBible, ActionPrevBible});

  // Each command's handler is connected here. Shortcuts of actions that are only added to the
  // window need the addActions call above to fire.
  connect(ActionSearchBible, &QAction::triggered, this, &TMainWindow::SearchBible);
  connect(ActionSearchDictionary, &QAction::triggered, this, &TMainWindow::SearchActiveBook);
  connect(ActionSearchCommentary, &QAction::triggered, this, &TMainWindow::SearchActiveCommentary);
  connect(ActionTopicGuide, &QAction::triggered, this, [this] {
    topic_guide_->show();
    topic_guide_->raise();
    topic_guide_->activateWindow();
  });
  connect(ActionExit, &QAction::triggered, this, &QWidget::close);
  connect(ActionMainCopy, &QAction::triggered, this, [] {
    // Copies from whichever HTML view has keyboard focus. With focus anywhere else the command
    // does nothing.
    if (auto* view = qobject_cast<THtmlView*>(QApplication::focusWidget())) view->CopySelection();
  });

  // Copy, export and print: the commands of TExportUi, which exists once
  // start-up has opened the reference Bible.
  auto export_command = [this](QAction* action, void (TExportUi::*slot)()) {
    // The export UI is looked up when the action fires, not when it is connected, because it is
    // created later, in Startup.
    connect(action, &QAction::triggered, this, [this, slot] {
      if (export_ui_ != nullptr) (export_ui_->*slot)();
    });
  };
  export_command(ActionCopyVerses, &TExportUi::CopyVerses);
  export_command(ActionExportVerses, &TExportUi::ExportVerses);
  export_command(ActionPrintVerses, &TExportUi::PrintVerses);
  export_command(ActionPrintPreview, &TExportUi::PreviewVerses);
  export_command(ActionPopVerseList, &TExportUi::DisplayVerses);
  export_command(ActionConfigureFormat, &TExportUi::ConfigureFormat);
  export_command(ActionPrintSetup, &TExportUi::PrintSetup);
  connect(ActionCopyCommentRange, &QAction::triggered, this, [this] {
    // The range commands get the module the pane shows at trigger time.
    if (export_ui_ != nullptr) export_ui_->CopyCommentRange(comments_->CurrentCommentary());
  });
  connect(ActionPrintCommentary, &QAction::triggered, this, [this] {
    if (export_ui_ != nullptr) export_ui_->PrintCommentRange(comments_->CurrentCommentary());
  });
  connect(ActionCopyBookRange, &QAction::triggered, this, [this] {
    if (export_ui_ != nullptr) export_ui_->CopyBookRange(books_->CurrentBook());
  });
  connect(ActionPrintDict, &QAction::triggered, this, [this] {
    if (export_ui_ != nullptr) export_ui_->PrintBookRange(books_->CurrentBook());
  });

  // Showing, hiding and the rule that one pane always stays are left to TogglePane.
  connect(ActionViewVerseList, &QAction::triggered, this, [this] { TogglePane(TPane::kVerseList); });
  connect(ActionViewBible, &QAction::triggered, this, [this] { TogglePane(TPane::kBible); });
  connect(ActionViewDict, &QAction::triggered, this, [this] { TogglePane(TPane::kBook); });
  connect(ActionViewComment, &QAction::triggered, this, [this] { TogglePane(TPane::kCommentary); });
  connect(ActionViewAll, &QAction::triggered, this, &TMainWindow::ViewAll);
  connect(ActionRestoreSizes, &QAction::triggered, this, &TMainWindow::RestoreDefaultSizes);
  connect(ActionFontPlus, &QAction::triggered, this, [this] { ChangeFontSizes(1); });
  connect(ActionFontMinus, &QAction::triggered, this, [this] { ChangeFontSizes(-1); });
  connect(ActionFocusQuickJump, &QAction::triggered, this, [this] {
    // quick_jump_ is created later, in BuildToolBar. The lambda only uses it when the action
    // fires.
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
  connect(ActionFocusBook, &QAction::triggered, this, [this] {
    // A book pane with no books loaded can't be shown or focused. ShowPane refuses it too, but
    // this guard also keeps focus where it is.
    if (!BookLoaded()) return;
    ShowPane(TPane::kBook);
    books_->Frame()->View()->setFocus();
  });
  connect(ActionFocusComment, &QAction::triggered, this, [this] {
    if (!CommentaryLoaded()) return;
    ShowPane(TPane::kCommentary);
    comments_->Frame()->View()->setFocus();
  });
  // Cycles through the Bibles in registry order and wraps at both ends (see SelectBibleOffset).
  connect(ActionNextBible, &QAction::triggered, this, [this] { SelectBibleOffset(1); });
  connect(ActionPrevBible, &QAction::triggered, this, [this] { SelectBibleOffset(-1); });
  connect(ActionOpenHelp, &QAction::triggered, this, [this] { ShowHelpTopic(this, "index"); });
  connect(ActionAbout, &QAction::triggered, this, [this] { ShowAboutBox(this); });
}

// Text-only buttons, in a bar that can't be moved, so the layout is the same on every run.
void TMainWindow::BuildToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("ToolBar"));
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  // Buttons show each action's icon text, which is why several actions get a short icon text.
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(ActionMainCopy);
  bar->addSeparator();
  // Short labels for the verse list pane's copy commands on the tool bar. Changing an action's
  // icon text here also affects any other place that shows it as a button.
  verse_list_pane_->ActionCopyAll->setIconText(QStringLiteral("Copy List"));
  verse_list_pane_->ActionCopyRefs->setIconText(QStringLiteral("Copy Refs"));
  bar->addAction(ActionCopyVerses);
  bar->addAction(verse_list_pane_->ActionCopyAll);
  bar->addAction(verse_list_pane_->ActionCopyRefs);
  bar->addSeparator();
  bar->addAction(ActionSearchBible);
  bar->addAction(ActionSearchDictionary);
  bar->addAction(ActionSearchCommentary);
  bar->addSeparator();
  bar->addAction(ActionTopicGuide);
  bar->addSeparator();
  bar->addAction(ActionViewVerseList);
  bar->addAction(ActionViewBible);
  bar->addAction(ActionViewDict);
  bar->addAction(ActionViewComment);
  bar->addSeparator();
  bar->addAction(ActionViewAll);
  // The QuickJump box sits in a bar of its own at the end of the row, so
  // that a narrow window folds the command buttons away (into the bar's
  // extension menu) but never the box.
  QToolBar* jump_bar = addToolBar(QStringLiteral("QuickJump"));
  // Object names let QMainWindow's saved state tell the two bars apart.
  jump_bar->setObjectName(QStringLiteral("QuickJumpBar"));
  jump_bar->setMovable(false);
  quick_jump_ = new QLineEdit(jump_bar);
  quick_jump_->setObjectName(QStringLiteral("EditQuickJump"));
  quick_jump_->setToolTip(QStringLiteral("QuickJump to Verse (type reference) (Alt+G)"));
  quick_jump_->setPlaceholderText(QStringLiteral("QuickJump"));
  quick_jump_->setFixedWidth(160);
  // Watched in eventFilter, so the box selects all its text whenever it gains focus.
  quick_jump_->installEventFilter(this);
  jump_bar->addWidget(quick_jump_);
  // The bar's minimum width is the box's width, so a narrow window never squeezes the box.
  jump_bar->setMinimumWidth(jump_bar->sizeHint().width());
  // The typed text is converted from display text to the modules' encoding before it is parsed.
  connect(quick_jump_, &QLineEdit::returnPressed, this, [this] { QuickJump(DisplayToAnsi(quick_jump_->text())); });
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* e) {
  // The selection is made on the next turn of the event loop, so it runs after the event that gave
  // the focus has been handled. Selecting at once could be undone by that handling, such as the
  // click placing the cursor.
  if (watched == quick_jump_ && e->type() == QEvent::FocusIn) {
    // The event is passed on, never eaten: the box still gets its focus-in.
    QTimer::singleShot(0, quick_jump_, &QLineEdit::selectAll);
  }
  return QMainWindow::eventFilter(watched, e);
}

// File menu: Preferences is inserted later, before the separator kept in file_exit_separator_.
void TMainWindow::BuildMenus() {
  menu_file_ = menuBar()->addMenu(QStringLiteral("&File"));
  menu_file_->addAction(ActionExportVerses);
  menu_file_->addSeparator();
  menu_file_->addAction(ActionPrintVerses);
  menu_file_->addAction(ActionPrintPreview);
  menu_file_->addAction(ActionPrintCommentary);
  menu_file_->addAction(ActionPrintDict);
  menu_file_->addSeparator();
  menu_file_->addAction(ActionPrintSetup);
  // Kept as the anchor that InstallPreferencesCommand inserts before.
  file_exit_separator_ = menu_file_->addSeparator();
  menu_file_->addAction(ActionExit);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(ActionMainCopy);
  edit->addAction(ActionCopyVerses);
  edit->addAction(verse_list_pane_->ActionCopyAll);
  // A menu copy of the verse list pane's Copy References command. It shows the same key and
  // triggers the pane's action.
  QAction* refs = edit->addAction(QStringLiteral("Copy All References from Verse List"));
  // Copies the pane's key only so the menu displays it.
  refs->setShortcut(verse_list_pane_->ActionCopyRefs->shortcut());
  // A widget-context shortcut only fires while the menu itself has focus. Two window-wide actions
  // on one key would be ambiguous in Qt, and neither would fire.
  refs->setShortcutContext(Qt::WidgetShortcut);  // the pane's own action owns the key
  connect(refs, &QAction::triggered, verse_list_pane_->ActionCopyRefs, &QAction::trigger);
  QAction* bible_all = edit->addAction(QStringLiteral("Copy All Verses from Bible View"));
  bible_all->setShortcut(bible_pane_->ActionCopyAllVerses->shortcut());
  bible_all->setShortcutContext(Qt::WidgetShortcut);
  connect(bible_all, &QAction::triggered, bible_pane_->ActionCopyAllVerses, &QAction::trigger);
  edit->addSeparator();
  edit->addAction(ActionConfigureFormat);
  edit->addSeparator();
  edit->addAction(ActionCopyCommentRange);
  edit->addAction(ActionCopyBookRange);
  // Just before the Edit menu opens, its entries are refreshed, and the two copy items take the
  // enabled state of the pane actions they forward to.
  connect(edit, &QMenu::aboutToShow, this, [this, refs, bible_all] {
    UpdateActions();
    refs->setEnabled(verse_list_pane_->ActionCopyRefs->isEnabled());
    bible_all->setEnabled(bible_pane_->ActionCopyAllVerses->isEnabled());
  });

  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  search->addAction(ActionSearchBible);
  search->addAction(ActionSearchDictionary);
  search->addAction(ActionSearchCommentary);
  search->addSeparator();
  search->addAction(ActionTopicGuide);

  menu_verse_list_ = menuBar()->addMenu(QStringLiteral("&Verse List"));
  // This separator is the menu's first action. BuildModuleMenus inserts the per-Bible items before
  // it.
  menu_verse_list_->addSeparator();
  compare_verse_list_ = menu_verse_list_->addMenu(QStringLiteral("Compare Version"));
  menu_verse_list_->addSeparator();
  menu_verse_list_->addAction(ActionPopVerseList);
  menu_verse_list_->addSeparator();
  menu_verse_list_->addAction(verse_list_pane_->ActionToggleFootnotes);
  menu_verse_list_->addAction(verse_list_pane_->ActionToggleCommentaryLinks);
  menu_verse_list_->addAction(verse_list_pane_->ActionToggleDictionaryLinks);
  connect(menu_verse_list_, &QMenu::aboutToShow, this, [this] {
    verse_list_pane_->UpdateActions();
    for (int i = 0; i < verse_list_items_.size(); ++i) {
      // Item i is checked when registry_.Bibles[i] is the verse list's Bible. This holds only if
      // BuildModuleMenus ran after the last change to registry_.Bibles.
      verse_list_items_[i]->setChecked(registry_.Bibles[static_cast<size_t>(i)].get() == verse_list_pane_->Bible());
    }
    // The Compare Version submenu is refilled on every opening, from the pane's current state.
    verse_list_pane_->FillCompareMenu(compare_verse_list_);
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
    bible_pane_->FillCompareMenu(compare_bible_);
  });

  menu_book_ = menuBar()->addMenu(QStringLiteral("Boo&k"));
  menu_book_->addSeparator();
  menu_book_->addAction(books_->ActionEditEntry);
  menu_book_->addAction(books_->ActionNewEntry);
  menu_book_->addAction(books_->ActionDeleteEntry);
  connect(menu_book_, &QMenu::aboutToShow, this, [this] {
    books_->UpdateActions();
    // Only the item of the book the pane shows gets a check mark.
    const TQMDictionaryModule* current = books_->CurrentBook();
    for (int i = 0; i < book_items_.size(); ++i) {
      book_items_[i]->setChecked(registry_.Books[static_cast<size_t>(i)].get() == current);
    }
  });

  menu_commentary_ = menuBar()->addMenu(QStringLiteral("&Commentary"));
  menu_commentary_->addSeparator();
  menu_commentary_->addAction(comments_->ActionEditComment);
  connect(menu_commentary_, &QMenu::aboutToShow, this, [this] {
    comments_->UpdateActions();
    const TQMCommentaryModule* current = comments_->CurrentCommentary();
    const int position = comments_->CommentVerse();
    // Built once, on the first opening, when the application object already exists. Later openings
    // reuse them.
    static const QIcon with = CommentMarkIcon(true), without = CommentMarkIcon(false);
    for (int i = 0; i < commentary_items_.size(); ++i) {
      const TQMCommentaryModule* c = registry_.Commentaries[static_cast<size_t>(i)].get();
      commentary_items_[i]->setChecked(c == current);
      // A commentary gets the note mark only when the pane shows a verse (position >= 0) and that
      // commentary has a comment on it. Otherwise it gets the empty square.
      commentary_items_[i]->setIcon(position >= 0 && c->HasComment(position) ? with : without);
    }
  });

  // The bookmark commands supply their own menu.
  menuBar()->addMenu(bookmark_commands_->Menu());
  // Their keys work with the menu closed.
  for (int slot = 0; slot < 10; ++slot) {
    // Ten slots, each with go, set and clear actions. They are also added to the window so their
    // keys work with the menu closed.
    addAction(bookmark_commands_->ActionGoBookmark[slot]);
    addAction(bookmark_commands_->ActionSetBookmark[slot]);
    addAction(bookmark_commands_->ActionClearBookmark[slot]);
  }
  addAction(bookmark_commands_->ActionClearAllBookmarks);

  menu_view_ = menuBar()->addMenu(QStringLiteral("Vie&w"));
  menu_view_->addAction(ActionViewVerseList);
  menu_view_->addAction(ActionViewBible);
  menu_view_->addAction(ActionViewDict);
  menu_view_->addAction(ActionViewComment);
  menu_view_->addSeparator();
  menu_view_->addAction(ActionViewAll);
  menu_view_->addSeparator();
  // Each Maximize item is enabled on opening from CanMaximizePane.
  QAction* max_vl = AddMaximizeItem(menu_view_, "Maximize Verse List View", Qt::Key_F9, verse_list_pane_->ActionMax);
  QAction* max_bible = AddMaximizeItem(menu_view_, "Maximize Bible View", Qt::Key_F10, bible_pane_->ActionMax);
  QAction* max_book = AddMaximizeItem(menu_view_, "Maximize Book View", Qt::Key_F11, books_->ActionMax);
  QAction* max_comment =
      AddMaximizeItem(menu_view_, "Maximize Commentary View", Qt::Key_F12, comments_->ActionMax);
  menu_view_->addSeparator();
  menu_view_->addAction(ActionRestoreSizes);
  menu_view_->addSeparator();
  menu_view_->addAction(ActionFontPlus);
  menu_view_->addAction(ActionFontMinus);
  menu_view_->addSeparator();
  QMenu* theme = menu_view_->addMenu(QStringLiteral("&Theme"));
  theme->addAction(ActionThemeLight);
  theme->addAction(ActionThemeDark);
  theme->addAction(ActionThemeSystem);
  // The View menu also refreshes the enabled state of its four Maximize items.
  connect(menu_view_, &QMenu::aboutToShow, this, [this, max_vl, max_bible, max_book, max_comment] {
    UpdateActions();
    max_vl->setEnabled(CanMaximizePane(TPane::kVerseList));
    max_bible->setEnabled(CanMaximizePane(TPane::kBible));
    max_book->setEnabled(CanMaximizePane(TPane::kBook));
    max_comment->setEnabled(CanMaximizePane(TPane::kCommentary));
  });

  menu_user_ = menuBar()->addMenu(QStringLiteral("User"));
  menu_user_->addAction(user_modules_->ActionNewCommentary);
  menu_user_->addAction(user_modules_->ActionNewBook);
  menu_user_->addSeparator();
  menu_user_->addAction(sword_modules_->ActionAddModules);
  menu_user_->addAction(sword_modules_->ActionRemoveModule);
  // Installing modules uses the same open and close callbacks as the other module commands, so the
  // menus and panes are updated the same way.
  AddInstallModulesCommand(
      menu_user_, registry_, this, [this](const std::string& p) { return OpenNewModule(p); },
      [this](const std::string& p) { return CloseModule(p); });
  // The note set import goes below this separator (InstallImportCommand).
  user_import_separator_ = menu_user_->addSeparator();

  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  help->addAction(ActionOpenHelp);
  help->addSeparator();
  help->addAction(ActionAbout);
  // These menus have no pane-specific items, so refreshing the shared action states when they open
  // is enough.
  for (QMenu* m : {menu_file_, edit, search, menu_view_, help}) {
    connect(m, &QMenu::aboutToShow, this, &TMainWindow::UpdateActions);
  }
}

void TMainWindow::InstallPreferencesCommand(QAction* action) {
  // Installs at most once, and a null action does nothing.
  if (action == nullptr || ActionPrefs != nullptr) return;
  ActionPrefs = action;
  // Gives "Printer Setup, separator, Preferences, separator, Exit": the action goes before the
  // exit separator, and insertSeparator then adds a separator before the action.
  menu_file_->insertAction(file_exit_separator_, action);
  menu_file_->insertSeparator(action);
}

// Installs at most once, and a null action does nothing.
void TMainWindow::InstallImportCommand(QAction* action) {
  if (action == nullptr || ActionImport3x != nullptr) return;
  ActionImport3x = action;
  // Appended at the end of the User menu, below its last separator.
  menu_user_->addAction(action);
}

void TMainWindow::BuildModuleMenus() {
  // Deleting an action also removes it from the menus that show it, so the old items vanish before
  // the new ones are added.
  for (QAction* a : bible_items_) delete a;
  for (QAction* a : verse_list_items_) delete a;
  bible_items_.clear();
  verse_list_items_.clear();
  // The first action is the separator placed in BuildMenus. Inserting every item before it keeps
  // registry order above the separator.
  QAction* bible_first = menu_bible_->actions().value(0);
  QAction* list_first = menu_verse_list_->actions().value(0);
  for (size_t i = 0; i < registry_.Bibles.size(); ++i) {
    const TQMBibleModule* b = registry_.Bibles[i].get();
    // The tab splits the abbreviation and the title into the menu's two columns.
    const QString caption = AnsiToDisplay(b->GetBibleAbbrev() + "\t" + b->GetBibleTitle());
    auto* bible_item = new QAction(caption, menu_bible_);
    bible_item->setCheckable(true);
    menu_bible_->insertAction(bible_first, bible_item);
    // Captures the module pointer. CloseModule rebuilds these items whenever a Bible is removed,
    // so no item outlives its module.
    connect(bible_item, &QAction::triggered, this, [this, b] {
      ShowPane(TPane::kBible);
      if (b != bible_pane_->CurrentBible()) bible_pane_->SelectBible(b);
    });
    bible_items_.append(bible_item);
    auto* list_item = new QAction(caption, menu_verse_list_);
    list_item->setCheckable(true);
    menu_verse_list_->insertAction(list_first, list_item);
    connect(list_item, &QAction::triggered, this, [this, b] {
      // Choosing the list's current Bible only shows the verse list. Another Bible is set and
      // redrawn without showing the pane.
      if (b == verse_list_pane_->Bible()) {
        ShowPane(TPane::kVerseList);
      } else {
        verse_list_pane_->SetBible(b);
        verse_list_pane_->Refresh();
      }
    });
    verse_list_items_.append(list_item);
  }
  // A Bible change rebuilds the book and commentary items too, so one call refreshes every
  // per-module menu.
  BuildResourceMenus();
}

// Captures the registry index as the tab index. This relies on the pane's tab i showing
// registry_.Books[i] (or Commentaries[i]).
void TMainWindow::BuildResourceMenus() {
  for (QAction* a : book_items_) delete a;
  for (QAction* a : commentary_items_) delete a;
  book_items_.clear();
  commentary_items_.clear();
  // Same anchoring as for the Bibles: the first action of the menu, before its edit commands.
  QAction* book_first = menu_book_->actions().value(0);
  for (size_t i = 0; i < registry_.Books.size(); ++i) {
    const TQMDictionaryModule* b = registry_.Books[i].get();
    auto* item = new QAction(AnsiToDisplay(b->GetAbbreviation() + " - " + b->GetTitle()), menu_book_);
    item->setCheckable(true);
    menu_book_->insertAction(book_first, item);
    const int tab = static_cast<int>(i);
    connect(item, &QAction::triggered, this, [this, tab] {
      ShowPane(TPane::kBook);
      // Only switches tabs when needed, so choosing the book already shown does not reload it.
      if (books_->Tabs()->currentIndex() != tab) books_->Tabs()->setCurrentIndex(tab);
    });
    book_items_.append(item);
  }
  QAction* commentary_first = menu_commentary_->actions().value(0);
  for (size_t i = 0; i < registry_.Commentaries.size(); ++i) {
    const TQMCommentaryModule* c = registry_.Commentaries[i].get();
    auto* item = new QAction(AnsiToDisplay(c->GetAbbreviation() + " - " + c->GetTitle()), menu_commentary_);
    item->setCheckable(true);
    menu_commentary_->insertAction(commentary_first, item);
    const int tab = static_cast<int>(i);
    connect(item, &QAction::triggered, this, [this, tab] {
      ShowPane(TPane::kCommentary);
      if (comments_->Tabs()->currentIndex() != tab) comments_->Tabs()->setCurrentIndex(tab);
    });
    commentary_items_.append(item);
  }
  // A kind with no modules gets a disabled menu.
  menu_book_->setEnabled(BookLoaded());
  menu_commentary_->setEnabled(CommentaryLoaded());
}

bool TMainWindow::Startup() {
  // While set, ShowPane ignores requests, so restoring the panes' texts can't show panes that were
  // hidden at the last close or have no modules.
  startup_in_progress_ = true;
  LoadSettings(settings_, *options_.store);
  ApplyScreenTheme(settings_);
  // An empty data folder falls back to the program folder.
  const TProgramFolders folders{options_.program_folder,
                                options_.data_folder.empty() ? options_.program_folder : options_.data_folder};
  // A registry that fails to load leaves Startup here with false, and main ends the program.
  if (!registry_.Load(folders, *options_.sink)) return false;
  ApplyLinkExclusions(settings_, registry_);
  // A pane without modules stays hidden, as do the panes that were hidden
  // at the last close.
  books_->setHidden(!BookLoaded() || !settings_.ViewDict);
  // A pane stays hidden when its kind has no modules, or when the settings say it was hidden.
  comments_->setHidden(!CommentaryLoaded() || !settings_.ViewComment);
  if (!settings_.ViewVerseList) verse_list_pane_->hide();
  bible_pane_->SetUp();
  // The places each pane reopens on, computed from the loaded settings and the registry.
  const TRestoredState restored = RestoreState(settings_, registry_, *clock_);
  // Each pane comes up on its own: a module found damaged on first use is
  // reported and the other panes still show their text.
  RunReportingFailure(this, [&] {
    // Each RunReportingFailure block is separate, so a failure in one pane is reported and the
    // others still come up.
    bible_pane_->SelectBible(registry_.Bibles[static_cast<size_t>(restored.bible)].get());
    bible_pane_->ShowVerse(restored.starting_verse);
  });
  if (BookLoaded()) {
    RunReportingFailure(this, [&] {
      books_->SetBooks();
      // An out-of-range restored book leaves the pane's default book. The restored entry is still
      // shown.
      if (restored.book >= 0 && restored.book < static_cast<int>(registry_.Books.size())) {
        books_->ShowBook(registry_.Books[static_cast<size_t>(restored.book)].get());
      }
      books_->ShowEntry(restored.book_entry, 0);
    });
  }
  if (CommentaryLoaded()) {
    RunReportingFailure(this, [&] {
      comments_->SetCommentaries();
      // A negative restored commentary index becomes 0, the first commentary.
      comments_->ShowComment(std::max(restored.commentary, 0), restored.commentary_position, false);
    });
  }
  verse_list_pane_->SetUp();
  // Must follow the registry load: CreateExportUi needs the reference Bible.
  CreateExportUi();
  BuildModuleMenus();
  // The Devotional menu stands between Bookmarks and View.
  menuBar()->insertMenu(menu_view_->menuAction(), devotionals_->BuildMenu(bible_pane_->ActionProverb));
  // From here CaptureAndSave and ApplyDisplaySettings work, and ShowPane accepts requests again.
  settings_loaded_ = true;
  startup_in_progress_ = false;
  // The verse list is filled after the other panes are up and the flags are cleared.
  verse_list_pane_->Refresh();
  // Columns left empty by hidden panes are removed before the proportions are applied.
  layout_->HideEmptyColumns();
  layout_->ApplyProportions();
  UpdateActions();
  // This program edits the user modules: a save a crash cut short left its
  // work files, which go now.
  registry_.RemoveStaleWorkFiles();
  // Runs last, so the notice sits beside a window that is fully set up.
  ShowStartupProblems();
  return true;
}

// Returns an empty string on success, or a message for the caller to show. The extension decides
// the kind of module.
std::string TMainWindow::OpenNewModule(const std::string& path) {
  std::string error;
  // Lower-cased, so ".QMK" is accepted like ".qmk".
  const std::string extension = AnsiLowerCase(std::filesystem::path(path).extension().string());
  if (extension == ".qmk") {
    // The registry announces the new module: the panes take it in.
    TQMDictionaryModule* book = registry_.AddBook(path, &error);
    // The registry's message is returned as is, and nothing else changes.
    if (book == nullptr) return error;
    BuildResourceMenus();
    books_->ShowBookEntry(book, 0, 0);
  } else if (extension == ".qmc") {
    // The new commentary opens at the pane's verse. With no verse shown, it opens one before the
    // Bible pane's top verse, never below 0: a top verse of 1 gives 0, and of 10 gives 9.
    const int position = comments_->CommentVerse() >= 0 ? comments_->CommentVerse()
                                                        : std::max(bible_pane_->TopVerse() - 1, 0);
    TQMCommentaryModule* commentary = registry_.AddCommentary(path, &error);
    if (commentary == nullptr) return error;
    BuildResourceMenus();
    // Finds the tab index of the new commentary in registry order. The loop's last match wins, and
    // 0 is kept if none matches.
    int tab = 0;
    for (size_t i = 0; i < registry_.Commentaries.size(); ++i) {
      if (registry_.Commentaries[i].get() == commentary) tab = static_cast<int>(i);
    }
    ShowPane(TPane::kCommentary);
    comments_->ShowComment(tab, position, true);
  } else if (extension == ".qmb") {
    // A Bible also appears in the Bible and Verse List menus, so every per-module menu is rebuilt.
    if (!registry_.AddModule(path, &error)) return error;
    BuildModuleMenus();
  } else {
    // Any other extension is refused before the registry is touched.
    return "not a Bible (.qmb), book (.qmk) or commentary (.qmc) file";
  }
  UpdateActions();
  return {};
}

std::string TMainWindow::CloseModule(const std::string& path) {
  // Refuses while the editor has this module open, and leaves everything unchanged.
  if (editor_->isVisible() && ((editor_->EditedCommentary() != nullptr &&
                                editor_->EditedCommentary()->FileName() == path) ||
                               (editor_->EditedBook() != nullptr && editor_->EditedBook()->FileName() == path))) {
    return "The module is open in the editor. Finish editing before removing it.";
  }
  // The reference Bible is the fallback the Bible panes switch to below, so it can never be
  // removed.
  if (registry_.ReferenceBible != nullptr && registry_.ReferenceBible->FileName() == path) {
    return "The KJV module can not be removed.";
  }
  // Matches a module by file name. A null module never matches.
  auto of = [&path](const auto* module) { return module != nullptr && module->FileName() == path; };
  // Each pane leaves the module before it is removed, so no pane holds a pointer to a closed
  // module.
  if (of(bible_pane_->CurrentBible())) bible_pane_->SelectBible(registry_.ReferenceBible);
  if (of(bible_pane_->CompareBible())) bible_pane_->SetCompareVersion(-1);
  if (of(verse_list_pane_->Bible())) verse_list_pane_->SetBible(registry_.ReferenceBible);
  if (of(verse_list_pane_->CompareBible())) verse_list_pane_->SetCompareBible(nullptr);
  // Taken before removal: afterwards the panes get the same module back, or nullptr when it was
  // the removed one.
  const TQMDictionaryModule* book = books_->CurrentBook();
  const TQMCommentaryModule* commentary = comments_->CurrentCommentary();
  const bool book_gone = of(book), commentary_gone = of(commentary);
  // The path is checked against the open modules only here, after the panes have been switched.
  if (!registry_.RemoveModule(path)) return PathForMessage(path) + " is not an open module";
  // The resource panes rebuild their tabs from the registry and keep the module they showed where
  // it still exists.
  books_->BooksChanged(book_gone ? nullptr : book);
  comments_->CommentariesChanged(commentary_gone ? nullptr : commentary);
  BuildModuleMenus();
  bible_pane_->ForcedRedraw();
  verse_list_pane_->Refresh();
  UpdateActions();
  return {};
}

// Files skipped at start-up are named once, in a notice at the foot of the
// window that the user can open for details or dismiss; nothing stops the
// start.
void TMainWindow::ShowStartupProblems() {
  // An empty notice means no problems, and nothing is added.
  const std::string text = StartupProblemsNotice(registry_.Problems());
  if (text.empty()) return;
  // Paths are the system's (UTF-8); the reasons name them and are ASCII
  // otherwise.
  const QString full = QString::fromUtf8(text.c_str());
  // Only the file names, without folders, are listed on the status bar. The full text is in the
  // tooltip and in Details.
  QStringList names;
  for (const TModuleProblem& p : registry_.Problems()) {
    names << QString::fromUtf8(std::filesystem::path(p.file).filename().string().c_str());
  }
  // The notice is a widget owned by the status bar, holding a label and two buttons.
  auto* notice = new QWidget(statusBar());
  notice->setObjectName("startupProblemsNotice");
  auto* layout = new QHBoxLayout(notice);
  layout->setContentsMargins(0, 0, 0, 0);
  // The first line of the notice followed by the names, e.g. two skipped files a/x.qmk and b/y.qmc
  // give "<first line> x.qmk, y.qmc".
  auto* label = new QLabel(full.section('\n', 0, 0) + " " + names.join(", "), notice);
  // Plain text, so file names are never read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setToolTip(PlainToolTip(full));
  auto* details = new QToolButton(notice);
  details->setText(tr("Details..."));
  auto* dismiss = new QToolButton(notice);
  dismiss->setText(tr("Dismiss"));
  layout->addWidget(label);
  layout->addWidget(details);
  layout->addWidget(dismiss);
  connect(details, &QToolButton::clicked, this, [this, full] {
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), full, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  });
  // Dismiss deletes the notice on the next event-loop turn, which also removes it from the status
  // bar.
  connect(dismiss, &QToolButton::clicked, notice, &QObject::deleteLater);
  // As a permanent widget it is not covered by status messages from showMessage.
  statusBar()->addPermanentWidget(notice);
}

void TMainWindow::ShowAsLastClosed() {
  // Without a store, or when it holds no geometry, the first-run size below is used.
  const QByteArray geometry = options_.store ? options_.store->LoadGeometry() : QByteArray();
  if (!geometry.isEmpty()) {
    restoreGeometry(geometry);
  } else if (const QScreen* screen = QApplication::primaryScreen()) {
    // First run: room for the four panes and the whole tool bar, within the
    // screen.
    const QRect free = screen->availableGeometry();
    // 90% of the free screen, capped at 1200×800. A 1366×728 free area gives min(1200, 1229) by
    // min(800, 655), that is 1200×655.
    resize(std::min(1200, free.width() * 9 / 10), std::min(800, free.height() * 9 / 10));
    // Moves the window so its centre sits on the free area's centre. The frame is not counted.
    move(free.center() - rect().center());
  }
  // A window closed maximized reopens maximized. Its restored normal geometry is kept for
  // un-maximizing.
  if (settings_.ClosedMaximized) showMaximized();
  else show();
}

// ---- panes

bool TMainWindow::PaneVisible(TPane pane) const { return layout_ != nullptr && layout_->Visible(pane); }

// Without a layout no pane counts as visible.
int TMainWindow::VisiblePaneCount() const { return layout_ != nullptr ? layout_->VisibleCount() : 0; }

// A kind counts as loaded when the registry holds at least one module of it. Menus, actions and
// ShowPane all check this.
bool TMainWindow::BookLoaded() const { return !registry_.Books.empty(); }

bool TMainWindow::CommentaryLoaded() const { return !registry_.Commentaries.empty(); }

void TMainWindow::ShowPane(TPane pane) {
  // Ignored during Startup (see startup_in_progress_).
  if (startup_in_progress_) return;
  // Book and commentary panes are never shown without a module to show.
  if (pane == TPane::kBook && !BookLoaded()) return;
  if (pane == TPane::kCommentary && !CommentaryLoaded()) return;
  layout_->Show(pane);
  UpdateActions();
}

void TMainWindow::HidePane(TPane pane) {
  layout_->Hide(pane);
  UpdateActions();
}

void TMainWindow::TogglePane(TPane pane) {
  if (!PaneVisible(pane)) {
    ShowPane(pane);
    return;
  }
  // Keeps at least one pane visible. When the pane being hidden is the only one, the Bible pane is
  // shown first, or the verse list when the Bible pane is the one being hidden. If that show is
  // refused, the count stays at 1 and nothing is hidden.
  if (VisiblePaneCount() == 1) ShowPane(pane == TPane::kBible ? TPane::kVerseList : TPane::kBible);
  // Re-read after the show above: with only the Bible visible, toggling it shows the verse list
  // (count 2), then hides the Bible.
  if (VisiblePaneCount() > 1) HidePane(pane);
}

void TMainWindow::MaximizePane(TPane pane) {
  const auto& order = TPaneLayout::MaximizeOrder(pane);
  // Shows the first pane of the layout's order, and hides the other three only if that pane is now
  // visible.
  ShowPane(order[0]);
  if (!PaneVisible(order[0])) return;
  for (int i = 1; i < 4; ++i) HidePane(order[i]);
}

bool TMainWindow::CanMaximizePane(TPane pane) const {
  // A resource pane can be maximized only with a module loaded, and only when it is hidden or
  // shares the window with another pane.
  if (pane == TPane::kBook || pane == TPane::kCommentary) {
    const bool loaded = pane == TPane::kBook ? BookLoaded() : CommentaryLoaded();
    return loaded && (!PaneVisible(pane) || VisiblePaneCount() >= 2);
  }
  // The Bible and verse list panes can be maximized unless each is already the only visible pane.
  return !(PaneVisible(pane) && VisiblePaneCount() <= 1);
}

void TMainWindow::ViewAll() {
  // ShowPane skips resource panes without modules, so View All shows only the panes that can show
  // something.
  for (TPane p : {TPane::kBible, TPane::kVerseList, TPane::kBook, TPane::kCommentary}) ShowPane(p);
}

void TMainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  // The proportions are reapplied on every resize, so the panes keep their shares as the window
  // changes size.
  if (layout_ != nullptr) layout_->ApplyProportions();
}

void TMainWindow::RestoreDefaultSizes() {
  // Resets the stored shares first, then shows every pane that can be shown, then lays them out.
  layout_->ResetProportions();
  ShowPane(TPane::kBible);
  ShowPane(TPane::kVerseList);
  ShowPane(TPane::kBook);
  ShowPane(TPane::kCommentary);
  layout_->ApplyProportions();
}

void TMainWindow::ChangeFontSizes(int step) {
  bool bible = false, list = false;
  // A size moves by step only while it stays within kMinFontSize and kMaxFontSize. The lambda
  // returns whether it changed.
  auto change = [step](int32_t& size) {
    if ((step > 0 && size < kMaxFontSize) || (step < 0 && size > kMinFontSize)) {
      size += step;
      return true;
    }
    return false;
  };
  bible = change(settings_.BibleView.MainSize);
  list = change(settings_.VerseListView.MainSize);
  const bool book = change(settings_.DictView.MainSize);
  const bool commentary = change(settings_.CommentView.MainSize);
  // Only panes whose size changed are flagged. With step +1, a Bible size already at the maximum
  // and a smaller list size give bible false and list true.
  registry_.Notices.AnnounceDisplaySettingsChanged({list, bible, book, commentary});
  UpdateActions();
}

void TMainWindow::ApplyDisplaySettings() {
  // Does nothing before Startup has loaded the settings.
  if (!settings_loaded_) return;
  registry_.Notices.AnnounceDisplaySettingsChanged(TDisplayChange{});
  UpdateActions();
}

// Stores the choice and redraws. The choice is saved with the other settings when the window
// closes.
void TMainWindow::SetTheme(int32_t choice) {
  settings_.Theme = choice;
  ApplyScreenTheme(settings_);
  ApplyDisplaySettings();
}

void TMainWindow::SelectBibleOffset(int step) {
  const int n = static_cast<int>(registry_.Bibles.size());
  // With fewer than two Bibles there is nothing to step to.
  if (n < 2) return;
  // A current Bible not found in the registry counts as index 0.
  int current = 0;
  for (int i = 0; i < n; ++i) {
    if (registry_.Bibles[static_cast<size_t>(i)].get() == bible_pane_->CurrentBible()) current = i;
  }
  // The double modulo keeps the index in range for negative steps: n = 3, current 0, step -1 gives
  // ((-1 % 3) + 3) % 3 = 2, the last Bible.
  bible_pane_->SelectBible(registry_.Bibles[static_cast<size_t>(((current + step) % n + n) % n)].get());
}

// Recomputes every command's check and enabled state from settings_, the layout, the registry and
// the focus, then asks each pane and the bookmark commands to do the same.
void TMainWindow::UpdateActions() {
  ActionThemeLight->setChecked(settings_.Theme == kThemeLight);
  ActionThemeDark->setChecked(settings_.Theme == kThemeDark);
  ActionThemeSystem->setChecked(settings_.Theme == kThemeFollowSystem);
  const bool book = BookLoaded();
  const bool commentary = CommentaryLoaded();
  ActionViewVerseList->setChecked(PaneVisible(TPane::kVerseList));
  ActionViewBible->setChecked(PaneVisible(TPane::kBible));
  ActionViewDict->setChecked(PaneVisible(TPane::kBook));
  ActionViewComment->setChecked(PaneVisible(TPane::kCommentary));
  // View All is enabled while fewer panes are visible than can be shown: 2, plus 1 each for books
  // and commentaries. With books loaded, no commentaries and 3 panes visible, 3 < 3 disables it.
  ActionViewAll->setEnabled(VisiblePaneCount() < 2 + (book ? 1 : 0) + (commentary ? 1 : 0));
  for (QAction* a : {ActionSearchDictionary, ActionViewDict, ActionCopyBookRange, ActionPrintDict, ActionFocusBook}) {
    a->setEnabled(book);
  }
  for (QAction* a : {ActionSearchCommentary, ActionViewComment, ActionCopyCommentRange, ActionPrintCommentary,
                     ActionFocusComment}) {
    a->setEnabled(commentary);
  }
  ActionTopicGuide->setEnabled(TopicGuideAvailable());
  const bool exporting = export_ui_ != nullptr;
  for (QAction* a : {ActionCopyVerses, ActionExportVerses, ActionPrintVerses, ActionPrintPreview, ActionPopVerseList,
                     ActionConfigureFormat, ActionPrintSetup}) {
    a->setEnabled(exporting);
  }
  // True when any of the four panes' sizes satisfies pred. The font commands stay enabled while at
  // least one size can still move.
  auto any = [this](auto pred) {
    return pred(settings_.BibleView.MainSize) || pred(settings_.VerseListView.MainSize) ||
           pred(settings_.DictView.MainSize) || pred(settings_.CommentView.MainSize);
  };
  ActionFontPlus->setEnabled(any([](int s) { return s < kMaxFontSize; }));
  ActionFontMinus->setEnabled(any([](int s) { return s > kMinFontSize; }));
  // Copy is enabled only when the focused widget is an HTML view with a selection.
  const auto* view = qobject_cast<THtmlView*>(QApplication::focusWidget());
  ActionMainCopy->setEnabled(view != nullptr && view->HasSelection());
  ActionNextBible->setEnabled(registry_.Bibles.size() >= 2);
  ActionPrevBible->setEnabled(registry_.Bibles.size() >= 2);
  bible_pane_->UpdateActions();
  verse_list_pane_->UpdateActions();
  books_->UpdateActions();
  comments_->UpdateActions();
  bookmark_commands_->UpdateCaptions();
}

// ---- QuickJump

bool TMainWindow::QuickJump(const std::string& raw) {
  // Blank input succeeds and does nothing.
  if (Trim(raw).empty()) return true;
  const TQMBibleModule* bible = bible_pane_->CurrentBible();
  const TQMBibleModule* ref = registry_.ReferenceBible;
  if (bible == nullptr || ref == nullptr) return false;
  // References are read relative to the Bible pane's current verse, using the pane's Bible and the
  // reference Bible.
  const TQuickJump jump = ParseQuickJump(raw, bible_pane_->CurrentVerse(), *bible, *ref);
  // An unrecognised reference is reported, and its text is selected so typing replaces it.
  if (!jump.recognized) {
    ShowInformation(this, kUnrecognizedReferenceMessage);
    quick_jump_->selectAll();
    return false;
  }
  // A recognised result with no positive verse moves nothing.
  if (jump.verse > 0) GoToVerse(jump.verse, true);
  quick_jump_->selectAll();
  return true;
}

void TMainWindow::SetQuickJumpText(const std::string& text) { quick_jump_->setText(AnsiToDisplay(text)); }

// ---- search

void TMainWindow::SearchBibleFor(const std::string& text, const TQMBibleModule* preset) {
  // Loads the text and the preset Bible into the dialog, then runs the normal search loop.
  search_dlg_->SetSearchText(text);
  search_dlg_->PresetBible = preset;
  SearchBible();
}

void TMainWindow::SearchBible() {
  // Reopens the dialog for as long as the search command returns false, so the request can be
  // corrected. Cancelling the dialog ends the loop.
  for (;;) {
    search_dlg_->PrepareShow();
    if (search_dlg_->exec() != QDialog::Accepted) return;
    if (RunSearchFromDialog()) return;
  }
}

bool TMainWindow::RunSearchFromDialog() {
  // The windows the search command reaches.
  class Host : public TBibleSearchHost {
   public:
    // Adapts the window to the search command's host interface. It lives only for this one search.
    explicit Host(TMainWindow* w) : w_(w) {}
    void ShowInformation(const std::string& text, const char* help_topic) override {
      gui::ShowInformation(w_, text, help_topic);
    }
    void ShowError(const std::string& text) override { gui::ShowError(w_, text); }
    void SetStatus(const std::string& text) override {
      w_->SetStatusText(text);
      w_->statusBar()->repaint();
    }
    SearchOutcome RunWithProgress(const std::function<SearchOutcome(SearchProgress*)>& search) override {
      // The progress window exists only while the search runs.
      TSearchProgressWindow progress(w_);
      // Hands the progress window to an observer, if one is set, before the search starts.
      if (w_->OnSearchProgressShown) w_->OnSearchProgressShown(&progress);
      return search(&progress);
    }
    void ShowSearchResult(const TQMBibleModule& bible, const TVerseList& verses, const TKeyArray& keys,
                          const std::string& description, bool case_sensitive) override {
      // Results go to the verse list, shown in the Bible that was searched.
      w_->verse_list_pane_->SetBible(&bible);
      w_->verse_list_pane_->ShowVerseList(verses, keys, description, case_sensitive);
    }

   private:
    TMainWindow* w_;
  } host(this);
  // The request is read from the dialog's current state.
  TBibleSearchRequest request;
  request.typed = search_dlg_->SearchText();
  request.bible = search_dlg_->SelectedBible();
  request.mode = search_dlg_->SearchMode();
  request.case_sensitive = search_dlg_->CaseSensitive();
  request.include_footnotes = !search_dlg_->ExcludeFootnotes();
  request.range_first = search_dlg_->RangeFirst();
  request.range_last = search_dlg_->RangeLast();
  // The command's result decides whether SearchBible reopens the dialog.
  return TBibleSearchCommand(settings_, host).Run(request);
}

// ---- status, clipboard, close

QString TMainWindow::StatusText() const { return statusBar()->currentMessage(); }

void TMainWindow::SetStatusText(const std::string& text) {
  // An empty text clears the message rather than showing a blank one.
  if (text.empty()) statusBar()->clearMessage();
  else statusBar()->showMessage(AnsiToDisplay(text));
}

void TMainWindow::CopyText(const std::string& text) {
  // Hebrew and Greek font runs become real letters.
  QApplication::clipboard()->setText(QString::fromStdString(ScriptRunsToUtf8(text)));
}

void TMainWindow::CaptureAndSave() {
  // Before Startup completes, and after the first save at close, nothing is saved.
  if (!settings_loaded_) return;
  // A non-positive current verse keeps the last saved verse.
  settings_.LastBibleVerse = bible_pane_->CurrentVerse() > 0 ? bible_pane_->CurrentVerse() : settings_.LastBibleVerse;
  settings_.ViewVerseList = PaneVisible(TPane::kVerseList);
  settings_.ViewBible = PaneVisible(TPane::kBible);
  // A kind with no modules this run is saved as visible, so its stored choice is not lost while
  // its modules are missing.
  settings_.ViewDict = !BookLoaded() || PaneVisible(TPane::kBook);
  settings_.ViewComment = !CommentaryLoaded() || PaneVisible(TPane::kCommentary);
  settings_.ClosedMaximized = isMaximized();
  // A pane that shows no verse or entry stores the place it would open on.
  const int comment_verse =
      comments_->CommentVerse() >= 0 ? comments_->CommentVerse() : std::max(settings_.LastBibleVerse - 1, 0);
  // A pane with no module passes nullptr. Book entry -1 is saved as 0.
  settings_.ActiveResources =
      CaptureActiveResources(bible_pane_->CurrentBible() ? bible_pane_->CurrentBible()->GetBibleAbbrev() : "",
                             CommentaryLoaded() ? comments_->CurrentCommentary() : nullptr, comment_verse,
                             BookLoaded() ? books_->CurrentBook() : nullptr, std::max(books_->CurrentEntry(), 0));
  CaptureLinkExclusions(settings_, registry_);
  // The geometry is saved only if the settings were saved.
  if (SaveSettings(settings_, *options_.store, options_.sink)) {
    options_.store->SaveGeometry(saveGeometry());
  }
}

void TMainWindow::closeEvent(QCloseEvent* e) {
  // The editor first: unsaved text is saved, dropped or keeps the program
  // open, as the user chooses.
  if (editor_->isVisible() && !editor_->AskToClose()) {
    // The editor vetoed the close: the window stays open and nothing is saved.
    e->ignore();
    return;
  }
  // The other windows close before saving, so the save sees the final state.
  topic_guide_->close();
  CloseHelpWindow();
  // Runs once here. Clearing settings_loaded_ below makes any later call do nothing.
  CaptureAndSave();
  settings_loaded_ = false;  // saved once
  QMainWindow::closeEvent(e);
}

// ---- topic guide, commentary and book targets

bool TMainWindow::TopicGuideAvailable() const { return BookLoaded() || CommentaryLoaded(); }

// Hands the text to the topic guide, which runs its own search.
void TMainWindow::OpenTopicGuide(const std::string& text) { topic_guide_->SearchFor(text); }

void TMainWindow::ShowCommentary(int j, int position, const std::string& select) {
  if (!CommentaryLoaded()) return;
  ShowPane(TPane::kCommentary);
  // A negative index shows the pane's current commentary at the position. Otherwise commentary j
  // is shown.
  if (j < 0) comments_->ShowCommentHere(position);
  else comments_->ShowComment(j, position, false);
  // After the comment is shown, the given text is searched for in it.
  if (!select.empty()) comments_->FindText(select);
}

// Ignored when no books are loaded.
void TMainWindow::OpenBookLink(int j, int verse) {
  if (BookLoaded()) books_->OpenBookLink(j, verse);
}

// ---- navigation between the panes

const TQMBibleModule* TMainWindow::CurrentBible() const { return bible_pane_->CurrentBible(); }

// The Bible pane's verse is the program's current verse for the other windows.
int TMainWindow::CurrentVerse() const { return bible_pane_->CurrentVerse(); }

void TMainWindow::GoToVerse(int verse, bool mark) {
  bible_pane_->ShowVerse(verse);
  // mark also moves the Bible frame itself to the verse.
  if (mark) bible_pane_->Frame()->GoToVerse(verse);
}

// No search keys and case-insensitive, as for a list that did not come from a search.
void TMainWindow::ShowVerseList(const TVerseList& verses, const std::string& description) {
  verse_list_pane_->ShowVerseList(verses, {}, description, false);
}

void TMainWindow::ShowBookEntry(const TQMDictionaryModule* book, int entry, int highlight_verse) {
  if (BookLoaded()) books_->ShowBookEntry(book, entry, highlight_verse);
}

// Each pane adds its own place, in the order Bible, commentary, book.
TBookmarkPlaces TMainWindow::BookmarkPlaces() const {
  TBookmarkPlaces places;
  bible_pane_->AddBookmarkPlace(&places);
  comments_->AddBookmarkPlace(&places);
  books_->AddBookmarkPlace(&places);
  return places;
}

// Only one edit at a time: the editor can be opened while it is hidden.
bool TMainWindow::CanOpenEditor() const { return editor_ != nullptr && !editor_->isVisible(); }

// The editor's own checks decide whether the entry can be edited.
void TMainWindow::EditResource(TQMDictionaryModule* book, int entry) { editor_->EditResource(book, entry); }

void TMainWindow::EditResource(TQMCommentaryModule* commentary, int position) {
  editor_->EditResource(commentary, position);
}

void TMainWindow::OpenTopicResult(const TTopicAction& action) {
  switch (action.kind) {
    case TTopicTarget::kBook:
      // Out-of-range module indices are ignored for every kind of target.
      if (action.module >= 0 && action.module < static_cast<int>(registry_.Books.size())) {
        books_->ShowBookEntry(registry_.Books[static_cast<size_t>(action.module)].get(), action.position,
                              action.ref_verse);
      }
      break;
    case TTopicTarget::kBible:
      if (action.module >= 0 && action.module < static_cast<int>(registry_.Bibles.size())) {
        ShowPane(TPane::kBible);
        bible_pane_->SelectBible(registry_.Bibles[static_cast<size_t>(action.module)].get());
        GoToVerse(action.position, true);
      }
      break;
    case TTopicTarget::kCommentary:
      if (action.module >= 0 && action.module < static_cast<int>(registry_.Commentaries.size())) {
        ShowCommentary(action.module, action.position, {});
      }
      break;
  }
}

// ---- book and commentary text search

void TMainWindow::SearchActiveBook() {
  // Without a current book nothing happens.
  const TQMDictionaryModule* book = BookLoaded() ? books_->CurrentBook() : nullptr;
  if (book == nullptr) return;
  // Callbacks through which the search drives the book pane: where it stands, a find in the shown
  // text, and showing an entry.
  TResourceSearchPane pane;
  pane.current_place = [this] { return books_->CurrentEntry(); };
  pane.find_in_shown_text = [this](const std::string& text, bool case_sensitive) {
    return FindInHtmlView(*books_->Frame()->View(), text, case_sensitive);
  };
  // Shows the pane before moving to the entry, so a hidden pane comes up with the hit.
  pane.show_unit = [this](int entry) {
    ShowPane(TPane::kBook);
    books_->ShowEntry(entry, 0);
  };
  resource_search_->SearchBook(*book, pane);
}

void TMainWindow::SearchActiveCommentary() {
  // Without a current commentary nothing happens.
  const TQMCommentaryModule* commentary = CommentaryLoaded() ? comments_->CurrentCommentary() : nullptr;
  if (commentary == nullptr) return;
  TResourceSearchPane pane;
  // For a commentary, the place is the verse position the pane shows.
  pane.current_place = [this] { return comments_->CommentVerse(); };
  pane.find_in_shown_text = [this](const std::string& text, bool case_sensitive) {
    return FindInHtmlView(*comments_->Frame()->View(), text, case_sensitive);
  };
  pane.show_unit = [this](int position) {
    ShowPane(TPane::kCommentary);
    comments_->ShowCommentHere(position);
  };
  resource_search_->SearchCommentary(*commentary, pane);
}

}  // namespace qm::gui
