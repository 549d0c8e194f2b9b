// TMessageSink: where the shell sends the messages the user must see
// (start-up stops, a settings store that cannot be written). The desktop
// program shows them in message boxes, the command-line program prints them
// to standard error, tests collect them.
#pragma once

#include <string>
#include <vector>

namespace qm {

class TMessageSink {
 public:
  virtual ~TMessageSink() = default;
  // text is Windows-1252, lines separated by "\n".
  virtual void ShowMessage(const std::string& text) = 0;
};

// Keeps every message in order.
class TMessageList : public TMessageSink {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

}  // namespace qm
