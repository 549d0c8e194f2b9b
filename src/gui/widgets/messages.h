// Message boxes of the program, in one place so that tests can answer them,
// and the entry to the help pages.
//
// Information shows a text with "OK" and, when a help topic is given that
// the program has a page for (FindHelpTopic, core/shell/help_topics.h), a
// "Help" button that opens the page and comes back to the box. Error and
// Information messages go to the installed hook instead when one is set
// (tests record them; nothing is shown then).
#pragma once

#include <functional>
#include <string>

class QString;
class QWidget;

namespace qm::gui {

// Windows-1252 text, "\n" line breaks.
void ShowInformation(QWidget* parent, const std::string& text, const char* help_topic = nullptr);
void ShowError(QWidget* parent, const std::string& text);

// Message boxes lay their text out as plain text: module titles, book
// names and reasons come from files, and rich text would make the widget
// load the resources its markup names.

// A tooltip showing text literally. Tooltips have no text format of their
// own: text that looks like markup is escaped into a rich-text paragraph.
QString PlainToolTip(const QString& text);

// Runs a command that reads module files. Module files are checked section
// by section on first use, so any such read may throw a module error (a
// clear message naming the file); it is shown with ShowError and false is
// returned. True when the command finished.
bool RunReportingFailure(QWidget* parent, const std::function<void()>& command);

// nullptr removes the hook.
void SetMessageHook(std::function<void(const std::string& text)> hook);

// Opens the help page of a topic ("Zuvirudo90", or a page's stem such as
// "reading"); a topic without a page opens the contents. While a modal
// dialog is open the page is shown in a modal help window over it (a
// modeless one could not be used until the dialog closes); otherwise in the
// one modeless help window of the run (gui/widgets/help_window.h).
void ShowHelpTopic(QWidget* parent, const std::string& topic);

// The About box, modal.
void ShowAboutBox(QWidget* parent);

}  // namespace qm::gui
