/*
 * A dialog that shows a Signal K preference for editing beside the live status of a connection.
 * The constructor fills the check box and fields from the preference, and follows the connection's
 * StatusChanged into the status label. It enables the server and token fields only while
 * publishing is checked. Chosen reads the controls back as a preference. accept refuses to close
 * while publishing is on with a server that SignalKServerProblem rejects, and shows the problem
 * instead.
 */
#include "signalk/window/signalk_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korva {

TSignalKForm::TSignalKForm(const SignalKPreference& preference, const SignalKConnection& connection,
                           QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("SignalKForm"));
  setWindowTitle(QStringLiteral("KORVA-TAV Signal K"));

  PublishCheck = new QCheckBox(QStringLiteral("Publish the readings to a Signal K server"), this);
  PublishCheck->setObjectName(QStringLiteral("PublishCheck"));
  PublishCheck->setChecked(preference.Publish);
  ServerEdit = new QLineEdit(preference.Server, this);
  ServerEdit->setObjectName(QStringLiteral("ServerEdit"));
  ServerEdit->setPlaceholderText(QStringLiteral("ws://localhost:3000"));
  TokenEdit = new QLineEdit(preference.Token, this);
  TokenEdit->setObjectName(QStringLiteral("TokenEdit"));
  // The token shows masked except while the user is editing it.
  TokenEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
  TokenEdit->setPlaceholderText(QStringLiteral("only if the server asks for one"));
  ProblemLabel = new QLabel(this);
  ProblemLabel->setObjectName(QStringLiteral("ProblemLabel"));
  ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));
  ProblemLabel->hide();
  StatusLabel = new QLabel(connection.Status(), this);
  StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
  StatusLabel->setWordWrap(true);
  // The label keeps following the connection while the dialog is open. Because the label is the
  // receiver, Qt ends the link when the dialog destroys the label.
  connect(&connection, &SignalKConnection::StatusChanged, StatusLabel, &QLabel::setText);

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Server:"), ServerEdit);
  fields->addRow(QStringLiteral("Access token:"), TokenEdit);
  fields->addRow(QStringLiteral("Status:"), StatusLabel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PublishCheck);
  layout->addLayout(fields);
  layout->addWidget(ProblemLabel);
  layout->addWidget(buttons);

  connect(PublishCheck, &QCheckBox::toggled, this, &TSignalKForm::ShowEnabledFields);
  // Called once here so the fields match the starting check state, since toggled fires only on a
  // change.
  ShowEnabledFields();
  setMinimumWidth(420);
}

SignalKPreference TSignalKForm::Chosen() const {
  // The server is trimmed, so stray spaces neither fail the address check nor count as a changed
  // server in Apply. The token is kept exactly as typed.
  return {PublishCheck->isChecked(), ServerEdit->text().trimmed(), TokenEdit->text()};
}

// Publishing to an address that cannot work is not accepted; turning publishing off always is.
void TSignalKForm::accept() {
  const SignalKPreference chosen = Chosen();
  const auto problem = chosen.Publish ? SignalKServerProblem(chosen.Server) : std::nullopt;
  // Hides the label again once an earlier problem has been corrected.
  ProblemLabel->setVisible(problem.has_value());
  if (problem) {
    ProblemLabel->setText(*problem);
    ServerEdit->setFocus();
    return;
  }
  QDialog::accept();
}

void TSignalKForm::ShowEnabledFields() {
  ServerEdit->setEnabled(PublishCheck->isChecked());
  TokenEdit->setEnabled(PublishCheck->isChecked());
}

}  // namespace korva
