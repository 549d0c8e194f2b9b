// TMainWindow: the main window. It runs start-up (settings, modules, panes,
// restored state), arranges the four panes in two columns with splitters
// (verse list over book pane on the left, Bible pane over commentary pane on
// the right) through TPaneLayout, carries the menus, the tool bar with the QuickJump box and the
// status bar, and owns the command table. At close it asks the editor first,
// then captures the window state and saves the settings once.
//
// The main window wires the panes and the secondary windows (editor, topic
// guide, copy/export/print, book and commentary search, bookmarks,
// devotionals, user modules, help) to each other and to the commands; the
// work itself is theirs. It owns the module registry and the settings
// object; panes and windows hold references and are destroyed before them.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "core/shell/bookmarks.h"
#include "core/shell/clock.h"
#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "gui/panes/pane_host.h"

namespace qm {
struct TTopicAction;
}

class QAction;
class QLineEdit;
class QMenu;

namespace qm::gui {

class TBookmarkCommands;
class TDevotionalCommands;
class TEditorForm;
class TExportUi;
class TFrameBibleView;
class TFrameCommentView;
class TFrameDictView;
class TFrameVerseListView;
class TQtSettingsStore;
class TResourceSearchUi;
class TSearchBibleDlg;
class TSearchProgressWindow;
class TTopicGuideForm;
class TUserModuleCommands;
class TPreferencesCommand;
class TNoteSetImportCommand;
class TSwordModuleCommands;
class TPaneLayout;

struct TMainWindowOptions {
  std::string program_folder;         // the module library (or the one folder of --home)
  std::string data_folder;            // the per-user data folder; empty: program_folder
  TQtSettingsStore* store = nullptr;  // required
  TMessageSink* sink = nullptr;       // start-up and settings messages; required
  const TClock* clock = nullptr;      // null: the system clock
  bool splash = true;
};

class TMainWindow : public QMainWindow, public TPaneHost {
  Q_OBJECT

 public:
  explicit TMainWindow(const TMainWindowOptions& options);
  ~TMainWindow() override;
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // Start-up. False when it ended with a message (missing required file);
  // the window must then be closed without being shown.
  bool Startup();
  // Shows the window as the settings say (maximised or at the saved
  // geometry).
  void ShowAsLastClosed();

  // TPaneHost
  void ShowPane(TPane pane) override;
  void MaximizePane(TPane pane) override;
  bool CanMaximizePane(TPane pane) const override;
  const TQMBibleModule* CurrentBible() const override;
  int CurrentVerse() const override;
  void GoToVerse(int verse, bool mark) override;
  void ShowVerseList(const TVerseList& verses, const std::string& description) override;
  void ShowBookEntry(const TQMDictionaryModule* book, int entry, int highlight_verse) override;
  TBookmarkPlaces BookmarkPlaces() const override;
  void SetQuickJumpText(const std::string& text) override;
  void SearchBibleFor(const std::string& text, const TQMBibleModule* preset) override;
  TBookmarkModel* Bookmarks() override { return bookmarks_.get(); }
  void SetStatusText(const std::string& text) override;
  void CopyText(const std::string& text) override;
  bool TopicGuideAvailable() const override;
  void OpenTopicGuide(const std::string& text) override;
  void ShowCommentary(int j, int position, const std::string& select) override;
  void OpenBookLink(int j, int verse) override;
  bool CanOpenEditor() const override;
  void EditResource(TQMDictionaryModule* book, int entry) override;
  void EditResource(TQMCommentaryModule* commentary, int position) override;

  // Whether the registry has books / commentaries: only then can their pane
  // be shown and their commands run.
  bool BookLoaded() const;
  bool CommentaryLoaded() const;

  // Pane procedures.
  void HidePane(TPane pane);
  bool PaneVisible(TPane pane) const;
  int VisiblePaneCount() const;
  void TogglePane(TPane pane);
  void ViewAll();
  void RestoreDefaultSizes();
  void ChangeFontSizes(int step);

  // After the display settings changed (preferences, font sizes): every
  // pane takes its record again and redraws in place.
  void ApplyDisplaySettings();
  // View > Theme: stores the choice (kThemeLight, kThemeDark or
  // kThemeFollowSystem), recolours the program and redraws every pane.
  void SetTheme(int32_t choice);

  // Opens a book (".qmk") or commentary (".qmc") file made while the
  // program runs (a new user module): it joins the menus and the tabs at
  // once and is shown in its pane; the panes keep their places. Returns ""
  // or the reason the file could not be opened (nothing changed then).
  std::string OpenNewModule(const std::string& path);
  // Lets every pane and window give up the module of that file and takes it
  // out of the registry; "" when done, else why not (the editor has it
  // open, or it is the reference Bible).
  std::string CloseModule(const std::string& path);

  // The QuickJump box's Enter: false when the text was not understood (the
  // message was shown).
  bool QuickJump(const std::string& text);

  // A topic guide result: the Bible, commentary or book pane moves to it.
  void OpenTopicResult(const TTopicAction& action);
  // Search Active Book / Search Active Commentary (Find First / Find Next)
  // over the book or commentary of the pane's current tab.
  void SearchActiveBook();
  void SearchActiveCommentary();

  // Places kept for commands whose windows are built elsewhere: the
  // preferences command goes into "&File" above Exit, the note set import
  // into "User" below the separator. Each may be installed once; the menu
  // item appears only then (no dead entries).
  void InstallPreferencesCommand(QAction* action);
  void InstallImportCommand(QAction* action);

  // The Bible search command: the dialog, repeated until a search finds
  // verses or the dialog is cancelled.
  void SearchBible();
  // Steps after the dialog's OK, run by TBibleSearchCommand with this
  // window as its host: false when a message was shown or the search was
  // cancelled, and the dialog should come back. The search runs with a
  // TSearchProgressWindow (Cancel stops it).
  bool RunSearchFromDialog();
  // Test hook: told of each search's progress window before it runs.
  std::function<void(TSearchProgressWindow*)> OnSearchProgressShown;

  TSettings& Settings() { return settings_; }
  const TModuleRegistry& Registry() const { return registry_; }
  TFrameBibleView* BiblePane() const { return bible_pane_; }
  TFrameVerseListView* VerseListPane() const { return verse_list_pane_; }
  TSearchBibleDlg* SearchDialog() const { return search_dlg_; }
  TFrameDictView* BookPane() const { return books_; }
  TFrameCommentView* CommentaryPane() const { return comments_; }
  TEditorForm* Editor() const { return editor_.get(); }
  TTopicGuideForm* TopicGuide() const { return topic_guide_; }
  // Null until start-up finished (it needs the reference Bible).
  TExportUi* ExportUi() const { return export_ui_; }
  TResourceSearchUi* ResourceSearch() const { return resource_search_; }
  TUserModuleCommands* UserModules() const { return user_modules_; }
  TNoteSetImportCommand* ImportCommand() const { return import_command_; }
  TSwordModuleCommands* SwordModules() const { return sword_modules_; }
  TBookmarkCommands* BookmarkCommands() const { return bookmark_commands_; }
  TDevotionalCommands* Devotionals() const { return devotionals_; }
  QMenu* BookMenu() const { return menu_book_; }
  QMenu* CommentaryMenu() const { return menu_commentary_; }
  QMenu* UserMenu() const { return menu_user_; }
  QLineEdit* QuickJumpBox() const { return quick_jump_; }
  bool SettingsLoaded() const { return settings_loaded_; }
  bool StartupInProgress() const { return startup_in_progress_; }
  QString StatusText() const;

  // Captures the window state into the settings (the close handler's
  // steps) and saves them when start-up finished.
  void CaptureAndSave();

  // Commands.
  QAction* ActionSearchBible;
  QAction* ActionSearchDictionary;
  QAction* ActionSearchCommentary;
  QAction* ActionTopicGuide;
  QAction* ActionExit;
  QAction* ActionExportVerses;
  QAction* ActionPrintVerses;
  QAction* ActionPrintPreview;
  QAction* ActionPrintCommentary;
  QAction* ActionPrintDict;
  QAction* ActionPrintSetup;
  QAction* ActionMainCopy;
  QAction* ActionCopyVerses;
  QAction* ActionConfigureFormat;
  QAction* ActionCopyCommentRange;
  QAction* ActionCopyBookRange;
  QAction* ActionPopVerseList;
  QAction* ActionViewVerseList;
  QAction* ActionViewBible;
  QAction* ActionViewDict;
  QAction* ActionViewComment;
  QAction* ActionViewAll;
  QAction* ActionRestoreSizes;
  QAction* ActionFontPlus;
  QAction* ActionFontMinus;
  // View > Theme: "Light", "Dark", "Follow System" (one checked).
  QAction* ActionThemeLight;
  QAction* ActionThemeDark;
  QAction* ActionThemeSystem;
  QAction* ActionFocusQuickJump;
  QAction* ActionFocusVL;
  QAction* ActionFocusBible;
  QAction* ActionFocusBook;
  QAction* ActionFocusComment;
  QAction* ActionNextBible;
  QAction* ActionPrevBible;
  QAction* ActionOpenHelp;
  QAction* ActionAbout;
  // The preferences and note set import commands, once installed.
  QAction* ActionPrefs = nullptr;
  QAction* ActionImport3x = nullptr;

  void UpdateActions();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildModuleMenus();
  void BuildResourceMenus();
  void ConnectFrames();
  void CreateExportUi();
  void ShowStartupProblems();
  void SelectBibleOffset(int step);

  TSettings settings_;
  TModuleRegistry registry_;
  std::unique_ptr<TBookmarkModel> bookmarks_;
  TMainWindowOptions options_;
  std::unique_ptr<TSystemClock> system_clock_;
  const TClock* clock_;

  // Null until the panes exist.
  std::unique_ptr<TPaneLayout> layout_;
  TFrameBibleView* bible_pane_ = nullptr;
  TFrameVerseListView* verse_list_pane_ = nullptr;
  TFrameDictView* books_ = nullptr;        // PanelDictionary
  TFrameCommentView* comments_ = nullptr;  // PanelCommentary
  // No parent (a window of its own); destroyed before the registry.
  std::unique_ptr<TEditorForm> editor_;
  TSearchBibleDlg* search_dlg_ = nullptr;
  TTopicGuideForm* topic_guide_ = nullptr;
  TExportUi* export_ui_ = nullptr;
  TResourceSearchUi* resource_search_ = nullptr;
  TUserModuleCommands* user_modules_ = nullptr;
  TPreferencesCommand* prefs_command_ = nullptr;
  TNoteSetImportCommand* import_command_ = nullptr;
  TSwordModuleCommands* sword_modules_ = nullptr;
  TBookmarkCommands* bookmark_commands_ = nullptr;
  TDevotionalCommands* devotionals_ = nullptr;
  QLineEdit* quick_jump_ = nullptr;
  QMenu* menu_file_ = nullptr;
  QMenu* menu_verse_list_ = nullptr;
  QMenu* menu_bible_ = nullptr;
  QMenu* menu_book_ = nullptr;
  QMenu* menu_commentary_ = nullptr;
  QMenu* menu_view_ = nullptr;
  QMenu* menu_user_ = nullptr;
  QMenu* compare_verse_list_ = nullptr;
  QMenu* compare_bible_ = nullptr;
  QAction* file_exit_separator_ = nullptr;   // the preferences command goes above it
  QAction* user_import_separator_ = nullptr; // the import command goes below it
  QList<QAction*> bible_items_;       // "&Bible" module items
  QList<QAction*> verse_list_items_;  // "&Verse List" module items
  QList<QAction*> book_items_;        // "Boo&k" module items
  QList<QAction*> commentary_items_;  // "&Commentary" module items

  bool startup_in_progress_ = true;
  bool settings_loaded_ = false;
};

}  // namespace qm::gui
