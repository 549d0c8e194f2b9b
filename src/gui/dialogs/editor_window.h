// TEditorForm: the one window in which the user writes a comment of a user
// commentary or the text of an entry of a user book. It shows the stored
// text in its editable form (core/render/editable_text.h) and saves it back
// through the module's writer (SaveComment / SaveEntry).
//
// Only one text is edited at a time. Save writes and announces the saved
// text through the registry's change notices (its pane shows it, the Bible
// text panes that show links to it redraw). The window knows no pane: it
// signals OpenChanged when it opens or closes, since the panes offer their
// edit commands only while it is closed.
//
// What the user typed is never lost: when a save fails (a read-only module,
// a text too long for the format, a file-system error) the window says so
// and stays open with the text; the module file is left as it was (the
// writers guarantee that). Closing with unsaved changes asks first.
//
// Characters: the memo shows Hebrew and Greek runs of the stored text as
// Unicode letters, and Hebrew and Greek letters typed or pasted (from the
// Bible pane, say) are stored as such runs (gui/html/html_text.h). Any
// other character must be one of Windows-1252: Save refuses a text with a
// character outside it, names it and selects it, and saves nothing.
//
// Modules belong to the registry; the window keeps pointers while editing.
#pragma once

#include <QMainWindow>
#include <string>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace qm {
class TModuleRegistry;
class TQMCommentaryModule;
class TQMDictionaryModule;
struct TPropertiesResourceView;
struct TSettings;
}  // namespace qm

namespace qm::gui {

class TEditorForm : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr const char* kSaveFailedMessage =
      "Unable to save changes. Module file may be corrupt. It may be necessary to restart Quillmere.";
  static constexpr const char* kAlreadyEditingMessage =
      "You are already using the editor. You must finish your current editing before editing something else.";
  // Filled with the code point, its line and its column.
  static constexpr const char* kUnstorableCharacterMessage =
      "The character U+%04X in line %d, column %d cannot be saved: the text of this module holds "
      "Windows-1252 characters and Greek and Hebrew letters only.\n\nReplace or remove the "
      "character (it is selected), then save again. Nothing was saved.";
  static constexpr const char* kSaveQuestion = "Do you want to save your changes before closing?";

  TEditorForm(const TSettings& settings, const TModuleRegistry& registry, QWidget* parent = nullptr);
  TEditorForm(const TEditorForm&) = delete;
  TEditorForm& operator=(const TEditorForm&) = delete;

  // Starts editing a comment (verse position) or a book entry (entry
  // number); nothing for a null module.
  void EditResource(TQMCommentaryModule* commentary, int position);
  void EditResource(TQMDictionaryModule* book, int entry);
  // A Bible text "ec:" link: user commentary j of EditableCommentaries.
  void EditEditableCommentary(int j, int position);

  // Saves the text; true when saved (the window then closes unless a close
  // query came first), false when it failed (message shown, text kept).
  bool Save();
  // The close query: true when the window may close (no changes, saved, or
  // the user chose not to save). The main window asks it before closing
  // the program while the editor is visible.
  bool CloseQuery();
  // For the main window's close: brings the window to the front and closes
  // it if the user allows; true when it is hidden afterwards.
  bool AskToClose();

  QPlainTextEdit* Memo() const { return memo_; }
  const TQMCommentaryModule* EditedCommentary() const { return commentary_; }
  const TQMDictionaryModule* EditedBook() const { return book_; }
  int EditedPosition() const { return position_; }
  QString StatusText() const;

  QAction* ActionSave;
  QAction* ActionCancel;
  QAction* ActionCopy;
  QAction* ActionCut;
  QAction* ActionPaste;
  QAction* ActionHelp;

  void UpdateActions();

 Q_SIGNALS:
  // The window was shown (open) or hidden.
  void OpenChanged(bool open);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  bool BeginEdit();
  void LoadText(const std::string& stored, const TPropertiesResourceView& view);
  void SetStatus(const std::string& text);

  const TSettings& settings_;
  const TModuleRegistry& registry_;
  QPlainTextEdit* memo_;
  QLabel* status_;
  TQMCommentaryModule* commentary_ = nullptr;
  TQMDictionaryModule* book_ = nullptr;
  int position_ = -1;
  bool closing_ = false;
};

}  // namespace qm::gui
