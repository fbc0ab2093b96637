#pragma once

#include <string>

namespace korva {

// Where the program speaks to the user: message boxes in the window, standard error in the
// command-line tool. Multi-line texts separate their lines with a single carriage return.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void ShowInformation(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
};

}  // namespace korva
