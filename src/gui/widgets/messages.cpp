#include "gui/widgets/messages.h"

#include <QMessageBox>
#include <QPushButton>

#include "gui/html/html_text.h"

namespace qm::gui {

namespace {

std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

const char kProductTitle[] = "Quillmere 4";

}  // namespace

void SetMessageHook(std::function<void(const std::string&)> hook) { Hook() = std::move(hook); }

void ShowInformation(QWidget* parent, const std::string& text, const char* help_topic) {
  if (Hook()) {
    Hook()(text);
    return;
  }
  for (;;) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kProductTitle), AnsiToDisplay(text),
                    QMessageBox::Ok, parent);
    QPushButton* help = help_topic ? box.addButton(QMessageBox::Help) : nullptr;
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (help == nullptr || box.clickedButton() != help) return;
    ShowHelpTopic(parent, help_topic);
  }
}

void ShowError(QWidget* parent, const std::string& text) {
  if (Hook()) {
    Hook()(text);
    return;
  }
  QMessageBox::critical(parent, QString::fromLatin1(kProductTitle), AnsiToDisplay(text));
}

std::string HelpTopicText(const std::string& topic) {
  if (topic == "Zuvirudo90") {
    return "Searching the Bible\n\n"
           "Type one or more words separated by spaces, without punctuation, and choose how they must "
           "occur: all of the words in a verse, any of them, only one of them, or the exact phrase.\n\n"
           "Wildcards: love* finds words that begin with love, *eth words that end with eth, *ight* words "
           "that contain ight.\n\n"
           "Strong's numbers: H430 or G25 finds the verses that carry that number (choose a Bible with "
           "Strong's Links).\n\n"
           "The range buttons limit the search to the Old or New Testament, one book or any custom range. "
           "Word List shows every word of the chosen Bible.";
  }
  if (topic == "Zuvirudo10") {
    return "Quillmere 4\n\n"
           "Type a reference such as John 3:16 into the QuickJump box (Alt+G) and press Enter. "
           "Ctrl+Page Down and Ctrl+Page Up move by chapter, Ctrl+End and Ctrl+Home by book, Ctrl+Down "
           "and Ctrl+Up by verse.\n\n"
           "F2 searches a Bible; the results appear in the verse list, where a click on a reference shows "
           "the verse in the Bible pane. Point at a Strong's number to read its definition.\n\n"
           "F9 and F10 show and hide the verse list and the Bible pane; Ctrl+] and Ctrl+[ change the "
           "font sizes.";
  }
  return "";
}

void ShowHelpTopic(QWidget* parent, const std::string& topic) {
  std::string text = HelpTopicText(topic);
  if (text.empty()) text = "No help is available on this topic.";
  if (Hook()) {
    Hook()(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quillmere 4 Help"), AnsiToDisplay(text), QMessageBox::Ok,
                  parent);
  box.exec();
}

}  // namespace qm::gui
