#pragma once

#include <string>
#include <vector>

#include "platform/notifier.h"

namespace korva::testkit {

// Keeps what the program would have shown the user.
class RecordingNotifier final : public Notifier {
 public:
  void ShowInformation(const std::string& text) override { information.push_back(text); }
  void ShowError(const std::string& text) override { errors.push_back(text); }

  std::vector<std::string> information;
  std::vector<std::string> errors;
};

}  // namespace korva::testkit
