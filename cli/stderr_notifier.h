#pragma once

#include <cstdio>

#include "platform/notifier.h"

namespace korva {

// The command-line tool's voice: each message on standard error, its carriage returns as line breaks.
class StderrNotifier final : public Notifier {
 public:
  void ShowInformation(const std::string& text) override { Print(text); }
  void ShowError(const std::string& text) override { Print(text); }

 private:
  static void Print(std::string text) {
    for (char& c : text) {
      if (c == '\r') c = '\n';
    }
    std::fprintf(stderr, "%s\n", text.c_str());
  }
};

}  // namespace korva
