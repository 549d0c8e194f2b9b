// The program's application object: a QApplication whose event dispatch is
// the last line of defence against a failure nobody nearer caught.
//
// An exception leaving a slot or an event handler would otherwise unwind
// through Qt's event loop and end the program. Module files are read on
// first use, so a damaged section can surface as a module error in any
// command long after start-up; here it becomes a message box (through
// ShowError, so tests record it) and the event is treated as not handled.
// While that box is open, further failures (a repaint of the same damaged
// text, say) go to stderr only, so one fault cannot stack up boxes.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

namespace qm::gui {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Reports an exception caught at the event loop; exposed so that code
  // running its own loop (or tests) reports the same way.
  static void ReportEscapedError(const std::string& text);
};

}  // namespace qm::gui
