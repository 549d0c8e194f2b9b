// Entry of every GUI test program: the tests drive real widgets, so they
// need the program's application object; the offscreen platform is used
// unless the caller chose another one.
#include "gui/app/application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  qm::gui::TApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
