/*
 * Builds and starts a main window the way the program does, without the splash screen.
 */
#include "support/main_window_start.h"

#include "gui/app/main_window.h"

namespace qm::testing {

bool StartMainWindow(std::unique_ptr<TMainWindow>* window, const std::string& program_folder, TQtSettingsStore* store,
                     TMessageSink* sink, const TClock* clock) {
  // The old window is destroyed before the new one is made, so two windows are never alive at
  // once.
  window->reset();
  gui::TMainWindowOptions o;
  o.program_folder = program_folder;
  o.store = store;
  o.sink = sink;
  o.clock = clock;
  o.splash = false;
  *window = std::make_unique<TMainWindow>(o);
  return (*window)->Startup();
}

}  // namespace qm::testing
