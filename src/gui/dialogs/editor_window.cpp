/*
 * Provides a separate editor window that edits one commentary comment or one book entry at a time.
 * EditResource refuses while an edit is open. Otherwise it reads the stored text, converts it to
 * an editable form and shows it. Save converts the text back, writes it through the module and
 * announces the change through the registry so the panes can react. commentary_, book_ and
 * position_ record what is being edited. closing_ keeps Save from closing the window again when it
 * runs from the close prompt.
 */
#include "gui/dialogs/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <cstdio>

#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/render/editable_text.h"
#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/user_prompts.h"

namespace qm::gui {

namespace {

// Caption and hint are UTF-8. The hint serves as both tooltip and status text. An empty key leaves
// the action without a shortcut.
QAction* MakeAction(QObject* parent, const char* caption, const char* hint, const QKeySequence& key = {}) {
  auto* a = new QAction(QString::fromUtf8(caption), parent);
  a->setToolTip(QString::fromUtf8(hint));
  a->setStatusTip(QString::fromUtf8(hint));
  if (!key.isEmpty()) a->setShortcut(key);
  return a;
}

// The memo's text in the editable form with CR LF line ends; false with
// *refused set when it holds a character the stored text cannot.
bool MemoText(const QPlainTextEdit* memo, std::string* out, QString* refused) {
  std::string lf;
  // DisplayToEditable yields LF-only text; a CR is then put before each LF, so "a\nb" becomes
  // "a\r\nb".
  if (!DisplayToEditable(memo->toPlainText(), &lf, refused)) return false;
  std::string& text = *out;
  text.clear();
  // The extra sixteenth allows for the added CRs; for example, 1600 bytes reserve 1700.
  text.reserve(lf.size() + lf.size() / 16);
  for (char c : lf) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return true;
}

std::string TrimLineBreaks(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t first = s.find_first_not_of(blanks);
  // Text made only of blanks trims to empty; otherwise both ends are cut, so "\r\n abc \r\n" gives
  // "abc".
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// Qt::Window makes the editor a top-level window even though it has a parent.
TEditorForm::TEditorForm(const TSettings& settings, const TModuleRegistry& registry, QWidget* parent)
    : QMainWindow(parent, Qt::Window), settings_(settings), registry_(registry) {
  setObjectName(QStringLiteral("EditorForm"));
  setWindowTitle(QStringLiteral("Editor"));
  resize(560, 420);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo"));
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setCentralWidget(memo_);
  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(status_, 1);
  statusBar()->setSizeGripEnabled(true);

  ActionSave = MakeAction(this, "Save", "Save Changes", QKeySequence(Qt::CTRL | Qt::Key_S));
  ActionCancel = MakeAction(this, "Cancel", "Cancel Changes");
  ActionCopy = MakeAction(this, "Copy", "Copy to Clipboard", QKeySequence(Qt::CTRL | Qt::Key_C));
  ActionCut = MakeAction(this, "Cut", "Cut to Clipboard", QKeySequence(Qt::CTRL | Qt::Key_X));
  ActionPaste = MakeAction(this, "Paste", "Paste from Clipboard", QKeySequence(Qt::CTRL | Qt::Key_V));
  ActionHelp = MakeAction(this, "Help", "Help");
  // The memo has the same keys built in; the window's actions take them so
  // that the buttons and the keys do the same thing.
  for (QAction* a : {ActionCopy, ActionCut, ActionPaste}) a->setShortcutContext(Qt::WindowShortcut);

  QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(ActionSave);
  bar->addAction(ActionCancel);
  bar->addSeparator();
  bar->addAction(ActionCopy);
  bar->addAction(ActionCut);
  bar->addAction(ActionPaste);
  bar->addSeparator();
  bar->addAction(ActionHelp);

  connect(ActionSave, &QAction::triggered, this, [this] { Save(); });
  connect(ActionCancel, &QAction::triggered, this, &QWidget::close);
  connect(ActionCopy, &QAction::triggered, memo_, &QPlainTextEdit::copy);
  connect(ActionCut, &QAction::triggered, memo_, &QPlainTextEdit::cut);
  connect(ActionPaste, &QAction::triggered, memo_, &QPlainTextEdit::paste);
  connect(ActionHelp, &QAction::triggered, this, [this] { ShowHelpTopic(this, "Zuvirudo150"); });
  // UpdateActions reruns on modification, selection and clipboard changes, so the buttons follow
  // the memo and the system clipboard.
  connect(memo_, &QPlainTextEdit::modificationChanged, this, &TEditorForm::UpdateActions);
  connect(memo_, &QPlainTextEdit::copyAvailable, this, &TEditorForm::UpdateActions);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TEditorForm::UpdateActions);
  UpdateActions();
}

void TEditorForm::UpdateActions() {
  ActionSave->setEnabled(memo_->document()->isModified());
  const bool selected = memo_->textCursor().hasSelection();
  ActionCopy->setEnabled(selected);
  ActionCut->setEnabled(selected);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // Paste is enabled only while the clipboard holds text.
  ActionPaste->setEnabled(data != nullptr && data->hasText());
}

QString TEditorForm::StatusText() const { return status_->text(); }

void TEditorForm::SetStatus(const std::string& text) {
  status_->setText(AnsiToDisplay(text));
  // The repaint makes "Saving..." visible before the save blocks the event loop.
  if (isVisible()) status_->repaint();
}

bool TEditorForm::BeginEdit() {
  // closing_ is reset for each new edit so that a later Save closes the window again.
  closing_ = false;
  // Only one edit can be open at a time: a visible editor is brought forward and the new request
  // is refused.
  if (isVisible()) {
    ShowInformation(this, kAlreadyEditingMessage);
    raise();
    activateWindow();
    return false;
  }
  // Editing needs the reference Bible, which the text conversions and the verse captions use.
  return registry_.ReferenceBible != nullptr;
}

void TEditorForm::LoadText(const std::string& stored, const TPropertiesResourceView& view) {
  QFont font(AnsiToDisplay(view.MainFont));
  if (view.MainSize > 0) font.setPointSize(view.MainSize);
  memo_->setFont(font);
  QPalette pal = memo_->palette();
  pal.setColor(QPalette::Base, SettingsColor(view.BackgroundColor));
  pal.setColor(QPalette::Text, SettingsColor(view.TextColor));
  memo_->setPalette(pal);
  // The stored text is converted to the editable form, split into lines and tidied, then rejoined
  // with LF before the display conversion.
  std::vector<std::string> lines = TextToLines(ToEditableText(stored, *registry_.ReferenceBible));
  TidyEditorLines(&lines);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  memo_->setPlainText(EditableToDisplay(text));
  // Clearing the modified flag after loading keeps Save disabled and the close prompt silent until
  // the user types.
  memo_->document()->setModified(false);
  memo_->moveCursor(QTextCursor::Start);
  UpdateActions();
}

void TEditorForm::EditResource(TQMCommentaryModule* commentary, int position) {
  if (commentary == nullptr || !BeginEdit()) return;
  std::string stored;
  try {
    // A missing comment is edited as empty text; a read error is shown and the editor stays as it
    // was.
    if (commentary->HasComment(position)) stored = commentary->GetComment(position);
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return;
  }
  commentary_ = commentary;
  book_ = nullptr;
  position_ = position;
  const TQMBibleModule& ref = *registry_.ReferenceBible;
  int book = 0, chapter = 0, verse = 0;
  // GetVerseRef is given position + 1, so a commentary position is one less than the Bible's verse
  // index.
  ref.GetVerseRef(position + 1, book, chapter, verse);
  // Long titles are cut to fit the 300-byte caption.
  char caption[300];
  std::snprintf(caption, sizeof caption, "Editing %s on %s %d:%d - Quillmere 4",
                commentary->GetAbbreviation().c_str(), ref.GetLongBookTitle(book).c_str(), chapter, verse);
  setWindowTitle(AnsiToDisplay(caption));
  LoadText(stored, settings_.CommentView);
  show();
  raise();
  activateWindow();
}

void TEditorForm::EditResource(TQMDictionaryModule* book, int entry) {
  if (book == nullptr || !BeginEdit()) return;
  // An entry outside the book's title list is ignored without a message.
  if (entry < 0 || entry >= static_cast<int>(book->Titles().size())) return;
  std::string stored;
  try {
    stored = book->GetEntryText(entry);
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return;
  }
  commentary_ = nullptr;
  book_ = book;
  position_ = entry;
  setWindowTitle(AnsiToDisplay("Editing " + book->Titles()[static_cast<size_t>(entry)] + " in " +
                               book->GetAbbreviation() + " - Quillmere 4"));
  LoadText(stored, settings_.DictView);
  show();
  raise();
  activateWindow();
}

void TEditorForm::EditEditableCommentary(int j, int position) {
  if (j < 0 || j >= static_cast<int>(registry_.EditableCommentaries.size())) return;
  EditResource(registry_.EditableCommentaries[static_cast<size_t>(j)], position);
}

bool TEditorForm::Save() {
  // There is nothing to save unless an EditResource call set a module and the reference Bible is
  // still loaded.
  if ((commentary_ == nullptr && book_ == nullptr) || registry_.ReferenceBible == nullptr) return false;
  const TQMBibleModule& ref = *registry_.ReferenceBible;
  std::string text;
  QString refused;
  if (!MemoText(memo_, &text, &refused)) {
    // Nothing is saved and the text stays as typed; the character is
    // selected so that it can be replaced at once.
    QTextCursor found = memo_->document()->find(refused);
    int line = 0, column = 0;
    if (!found.isNull()) {
      memo_->setTextCursor(found);
      line = found.blockNumber() + 1;
      column = found.selectionStart() - found.block().position() + 1;
    }
    const std::u32string cps = refused.toStdU32String();
    char message[400];
    std::snprintf(message, sizeof message, kUnstorableCharacterMessage,
                  static_cast<unsigned>(cps.empty() ? 0 : cps.front()), line, column);
    ShowError(this, message);
    return false;
  }
  text = TrimLineBreaks(text);
  // Empty text skips the conversion and is saved as empty.
  if (!text.empty()) text = FromEditableText(text, ref);
  SetStatus("Saving...");
  bool saved = false;
  std::string reason;
  try {
    // Exactly one of commentary_ and book_ is set here. Both a false result and an exception count
    // as a failure, and an exception also supplies the reason.
    saved = commentary_ != nullptr ? commentary_->SaveComment(position_, text, ref) : book_->SaveEntry(position_, text);
  } catch (const std::exception& e) {
    reason = e.what();
  }
  SetStatus("");
  if (!saved) {
    // The writers leave the file as it was; the text stays here so that it
    // can be saved elsewhere or after the cause is fixed.
    ShowError(this, reason.empty() ? std::string(kSaveFailedMessage) : "Unable to save changes.\n\n" + reason);
    return false;
  }
  // The panes decide for themselves what the saved text means to them.
  TModuleChange change;
  change.what = TModuleChange::TWhat::kEntrySaved;
  change.book = book_;
  change.commentary = commentary_;
  change.position = position_;
  registry_.Notices.AnnounceModuleChanged(change);
  // Clearing the memo and its modified flag lets the close below pass CloseQuery without asking
  // again.
  memo_->clear();
  memo_->document()->setModified(false);
  // When Save runs from the close prompt, the window is already closing and is not closed a second
  // time.
  if (!closing_) close();
  return true;
}

bool TEditorForm::CloseQuery() {
  // Set before asking, so that a Save chosen here leaves the closing to the close event.
  closing_ = true;
  if (!memo_->document()->isModified()) return true;
  switch (Prompts().Ask(this, kSaveQuestion, true, true)) {
    case TUserPrompts::TAnswer::kCancel: return false;
    // A failed save returns false, keeping the window open with the typed text.
    case TUserPrompts::TAnswer::kYes: return Save();
    case TUserPrompts::TAnswer::kNo: return true;
  }
  return false;
}

// Returns true when no editor is open or it closed; a Cancel at the prompt, or a failed save,
// leaves it visible and returns false.
bool TEditorForm::AskToClose() {
  if (!isVisible()) return true;
  raise();
  activateWindow();
  close();
  return !isVisible();
}

void TEditorForm::closeEvent(QCloseEvent* e) {
  if (!CloseQuery()) {
    e->ignore();
    return;
  }
  e->accept();
  QMainWindow::closeEvent(e);
}

void TEditorForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // OpenChanged fires on every show and hide, so listeners can track whether an edit is open.
  Q_EMIT OpenChanged(true);
}

void TEditorForm::hideEvent(QHideEvent* e) {
  QMainWindow::hideEvent(e);
  Q_EMIT OpenChanged(false);
}

}  // namespace qm::gui
