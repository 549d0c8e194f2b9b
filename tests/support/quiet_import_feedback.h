// An import feedback for tests that only care about the errors: passes and
// progress are ignored, nothing asks to stop, error messages are collected.
#pragma once

#include <string>

#include "core/shell/note_set_import.h"

namespace qm::testing {

class QuietImportFeedback : public TImportFeedback {
 public:
  void BeginPass(const std::string&, int) override {}
  void Progress(int, const std::string&) override {}
  bool AbortRequested() override { return false; }
  void ShowError(const std::string& message) override { errors += message; }

  std::string errors;  // every error shown, run together
};

}  // namespace qm::testing
