// The help window and the About box. The help pages (src/gui/help, see
// core/shell/help_topics.h) are compiled into the program as Qt resources
// under ":/help/", so help works wherever the program runs from.
//
// THelpWindow shows one page at a time in a QTextBrowser with Contents,
// Back and Forward; links between pages stay in the window, web links open
// in the desktop's browser. ShowHelpTopic (gui/widgets/messages.h) decides
// whether one is shown modelessly (one window for the run, above the main
// window) or modally over a dialog that is open.
#pragma once

#include <QDialog>
#include <QUrl>
#include <string>

class QPushButton;
class QTextBrowser;

namespace qm::gui {

// "qrc:/help/<file>".
QUrl HelpPageUrl(const std::string& file);
// Whether the program carries the page.
bool HelpPageExists(const std::string& file);

class THelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit THelpWindow(QWidget* parent = nullptr);

  // Shows a page of the help folder ("Zuvirudo90.html", "index.html").
  void ShowPage(const std::string& file);
  // The file name of the page shown ("" before the first).
  std::string CurrentPage() const;

  QTextBrowser* Browser;
  QPushButton* ButtonContents;
  QPushButton* ButtonBack;
  QPushButton* ButtonForward;
  QPushButton* ButtonClose;

 private:
  void SourceChanged();
};

// The About box: the product picture and about.html (version and the
// licences of the texts of the standard library), with OK. Pages it links
// to open in help; web addresses in the browser.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QTextBrowser* Browser;
  QPushButton* OKBtn;
};

// The modeless help window of the run, created under the top-level window
// of parent on first use; null until then and after its owner closed.
THelpWindow* SharedHelpWindow(QWidget* parent);
THelpWindow* ExistingHelpWindow();
// Closes the modeless help window if it is open (the main window's close).
void CloseHelpWindow();

}  // namespace qm::gui
