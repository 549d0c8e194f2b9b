/*
 * Turns any exception that escapes Qt's event dispatch into a stderr line plus an error box, and
 * treats the event as unhandled by returning false.
 */
#include "gui/app/application.h"

#include <cstdio>
#include <exception>

#include "gui/widgets/messages.h"

namespace qm::gui {

namespace {

bool reporting = false;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportEscapedError(e.what());
  } catch (...) {
    ReportEscapedError("Unexpected internal error.");
  }
  return false;
}

void TApplication::ReportEscapedError(const std::string& text) {
  std::fprintf(stderr, "quillmere: %s\n", text.c_str());
  // Set only while ShowError runs, so a failure raised during that call is written to stderr and
  // shows no second box.
  if (reporting) return;
  reporting = true;
  try {
    ShowError(activeWindow(), text);
  } catch (...) {
  }
  reporting = false;
}

}  // namespace qm::gui
