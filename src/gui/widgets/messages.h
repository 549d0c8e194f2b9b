// Message boxes of the program, in one place so that tests can answer them.
//
// Information shows a text with "OK" and, when a help topic is given, a
// "Help" button that opens the topic (and comes back to the box). Error and
// Information messages go to the installed hook instead when one is set
// (tests record them; nothing is shown then).
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace qm::gui {

// Windows-1252 text, "\n" line breaks.
void ShowInformation(QWidget* parent, const std::string& text, const char* help_topic = nullptr);
void ShowError(QWidget* parent, const std::string& text);

// nullptr removes the hook.
void SetMessageHook(std::function<void(const std::string& text)> hook);

// Opens a help topic by name ("Zuvirudo90"): a short help text of the
// program for the topics it knows.
void ShowHelpTopic(QWidget* parent, const std::string& topic);

// The help text of a topic, empty for an unknown one.
std::string HelpTopicText(const std::string& topic);

}  // namespace qm::gui
