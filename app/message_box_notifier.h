#pragma once

#include <QMessageBox>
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
  // The session is ending: a box opened from now on would wait for a user who has gone.
  void EndSession() { ended_ = true; }

 private:
  void Show(QMessageBox::Icon icon, const QString& caption, const std::string& text) const;

  QWidget* parent_;
  bool ended_ = false;
};

}  // namespace korva
