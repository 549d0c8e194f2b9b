// The main window's start-up as the program runs it, for the GUI tests and
// benchmarks: no splash screen, settings in the given store, start-up
// messages to the given sink.
#pragma once

#include <memory>
#include <string>

namespace qm {
class TClock;
class TMessageSink;
}  // namespace qm

namespace qm::gui {
class TMainWindow;
class TQtSettingsStore;
}  // namespace qm::gui

namespace qm::testing {

using gui::TMainWindow;
using gui::TQtSettingsStore;

// Ends *window if there is one, makes a new main window over program_folder
// (clock null: the system clock) and runs its start-up. False when start-up
// ended with a message; the window is kept, not shown, for the test to look
// at. REQUIRES: store and sink outlive the window.
bool StartMainWindow(std::unique_ptr<TMainWindow>* window, const std::string& program_folder, TQtSettingsStore* store,
                     TMessageSink* sink, const TClock* clock = nullptr);

}  // namespace qm::testing
