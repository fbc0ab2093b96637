#pragma once

#include <QWidget>

#include "platform/notifier.h"

namespace korva {

// Modal message boxes with one OK button; they return once the user has closed them.
class MessageBoxNotifier final : public Notifier {
 public:
  explicit MessageBoxNotifier(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void ShowInformation(const std::string& text) override;
  void ShowError(const std::string& text) override;

 private:
  QWidget* parent_;
};

}  // namespace korva
