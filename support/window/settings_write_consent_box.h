#pragma once

#include <QWidget>

#include "support/support_conversation.h"

namespace korva {

// Asks the boat owner, in a message box over the support window, whether the technician's settings may
// be written, showing the regulator and every field that would change.
class SettingsWriteConsentBox final : public SettingsWriteConsent {
 public:
  explicit SettingsWriteConsentBox(QWidget* parent) : parent_(parent) {}

  bool AllowSettingsWrite(int regulator, const std::vector<SettingsChange>& changes) override;

  static QString QuestionText(int regulator, const std::vector<SettingsChange>& changes);

 private:
  QWidget* parent_;
};

}  // namespace korva
