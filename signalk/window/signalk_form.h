#pragma once

#include <QDialog>

#include "signalk/signalk_connection.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace korva {

// The window's Signal K preference: whether to publish, the server and its token, and how the
// publishing stands right now. OK applies and stores what was chosen; Cancel changes nothing.
class TSignalKForm : public QDialog {
  Q_OBJECT

 public:
  TSignalKForm(const SignalKPreference& preference, const SignalKConnection& connection,
               QWidget* parent = nullptr);

  SignalKPreference Chosen() const;

  void accept() override;

 private:
  void ShowEnabledFields();

  QCheckBox* PublishCheck = nullptr;
  QLineEdit* ServerEdit = nullptr;
  QLineEdit* TokenEdit = nullptr;
  QLabel* ProblemLabel = nullptr;
  QLabel* StatusLabel = nullptr;
};

}  // namespace korva
