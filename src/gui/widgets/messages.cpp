/*
 * Routes the program's messages and help requests. ShowInformation and ShowError either hand their
 * text to the hook set by SetMessageHook or show a plain-text QMessageBox; one static hook serves
 * both kinds. ShowHelpTopic resolves a topic to a page file with PageOf and shows it in the shared
 * modeless help window, or in a modal window of its own while a modal dialog is up.
 * RunReportingFailure turns a std::exception from a command into an error message.
 */
#include "gui/widgets/messages.h"

#include <exception>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

#include "core/shell/help_topics.h"
#include "gui/html/html_text.h"
#include "gui/widgets/help_window.h"

namespace qm::gui {

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; while empty, real boxes are shown.
std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

const char kProductTitle[] = "Quillmere 4";

// A topic FindHelpTopic does not know falls back to the contents page, so a help request always
// opens some page.
std::string PageOf(const std::string& topic) {
  const THelpTopic* t = FindHelpTopic(topic);
  return t != nullptr ? t->file : kHelpContentsFile;
}

// A help window of its own, modal over whatever modal dialog is open (or
// over parent's window).
void ShowHelpModal(QWidget* parent, const std::string& topic) {
  // The active modal dialog comes first so that the help window stacks above it; without one,
  // parent's top-level window is used; with neither, the window has no parent.
  QWidget* over = QApplication::activeModalWidget();
  if (over == nullptr && parent != nullptr) over = parent->window();
  // A stack object: exec blocks until the user closes it, and it is destroyed on return.
  THelpWindow window(over);
  window.ShowPage(PageOf(topic));
  window.exec();
}

}  // namespace

void SetMessageHook(std::function<void(const std::string&)> hook) { Hook() = std::move(hook); }

void ShowInformation(QWidget* parent, const std::string& text, const char* help_topic) {
  if (Hook()) {
    Hook()(text);
    return;
  }
  // Worked out once, before the loop, so the Help button appears only when the topic has a page.
  const bool has_help = help_topic != nullptr && FindHelpTopic(help_topic) != nullptr;
  // Each pass shows a fresh box. OK or closing leaves the loop; Help shows the page and then loops
  // to show the box again.
  for (;;) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kProductTitle), AnsiToDisplay(text),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* help = has_help ? box.addButton(QMessageBox::Help) : nullptr;
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (help == nullptr || box.clickedButton() != help) return;
    // The box comes back after the page: read it modally so that the box
    // does not lock it.
    ShowHelpModal(parent, help_topic);
  }
}

void ShowError(QWidget* parent, const std::string& text) {
  if (Hook()) {
    Hook()(text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kProductTitle), AnsiToDisplay(text), QMessageBox::Ok,
                  parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString PlainToolTip(const QString& text) {
  // Text that Qt does not take for markup is returned as is. Otherwise it is escaped ("<b>"
  // becomes "&lt;b&gt;") inside a pre-wrap paragraph, which keeps its spaces and line breaks.
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void ShowHelpTopic(QWidget* parent, const std::string& topic) {
  // Checked first: a modeless window opened now could not be used until the modal dialog closes.
  if (QApplication::activeModalWidget() != nullptr) {
    ShowHelpModal(parent, topic);
    return;
  }
  THelpWindow* window = SharedHelpWindow(parent);
  window->ShowPage(PageOf(topic));
  // raise and activateWindow bring the shared window to the front when it was already open behind
  // others.
  window->show();
  window->raise();
  window->activateWindow();
}

void ShowAboutBox(QWidget* parent) {
  TAboutBox box(parent);
  box.exec();
}

bool RunReportingFailure(QWidget* parent, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const std::exception& e) {
    ShowError(parent, e.what());
    return false;
  }
}

}  // namespace qm::gui
