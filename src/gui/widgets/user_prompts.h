// TUserPrompts: the questions the book and commentary panes and the editor
// ask the user (yes/no questions, a line of text, a choice from a list),
// behind one interface so that tests can answer them. Plain messages go
// through gui/widgets/messages.h, which has its own test hook. Like those
// message boxes, the prompts sit among the widgets so that panes and dialogs
// both reach them without panes depending on dialogs.
//
// Prompts() is the installed implementation, or the one that shows real
// dialogs when none is installed. Texts are Windows-1252, "\n" line breaks.
#pragma once

#include <QDialog>
#include <QInputDialog>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QWidget;

namespace qm::gui {

class TUserPrompts {
 public:
  enum class TAnswer { kYes, kNo, kCancel };

  virtual ~TUserPrompts() = default;

  // A question with Yes and No (and Cancel when with_cancel), shown with the
  // warning icon when warning is set, else the question icon.
  virtual TAnswer Ask(QWidget* parent, const std::string& text, bool warning, bool with_cancel) = 0;
  // An input box; *value holds the starting text and receives the answer.
  // False when cancelled (*value unchanged).
  virtual bool InputText(QWidget* parent, const std::string& caption, const std::string& prompt,
                         std::string* value) = 0;
  // The resource-link dialog: one of items (the first preselected), or -1
  // when cancelled.
  virtual int ChooseItem(QWidget* parent, const std::string& caption, const std::vector<std::string>& items) = 0;
};

// A one-line input dialog (not yet shown) with the caption, prompt and
// starting text, at least as wide as its caption needs in a title bar so
// the window manager does not cut the title short.
std::unique_ptr<QInputDialog> MakeInputDialog(QWidget* parent, const QString& caption, const QString& prompt,
                                              const QString& text);
// The width a window needs to show this title in full in its title bar
// (the title, a margin for the bar's buttons and icon).
int WidthForTitle(const QString& title);

// nullptr restores the dialogs.
void SetPrompts(TUserPrompts* prompts);
TUserPrompts& Prompts();

// TDlgResourceLink: a list of entry titles with OK (default) and Cancel; a
// double click on an item presses OK.
class TDlgResourceLink : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgResourceLink(QWidget* parent = nullptr);
  QListWidget* ListBox() const { return list_; }

 private:
  QListWidget* list_;
};

}  // namespace qm::gui
