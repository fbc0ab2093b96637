/*
 * Writes the consent question from the regulator number and the list of changes, then shows it in
 * a modal message box with Allow and Refuse buttons. The answer is true only when the owner clicks
 * Allow.
 */
#include "support/window/settings_write_consent_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace korva {

QString SettingsWriteConsentBox::QuestionText(int regulator, const std::vector<SettingsChange>& changes) {
  QString text = QStringLiteral("The support technician wants to write new settings into regulator #%1.\n\n")
                     .arg(regulator);
  // An empty change list still produces a question, so the owner learns that the write would
  // change nothing.
  if (changes.empty()) text += QStringLiteral("No setting would change.\n");
  for (const SettingsChange& change : changes) {
    // Each change takes one line: a change named A going from 1 to 2 reads "A: 1 → 2".
    text += QStringLiteral("%1: %2 \u2192 %3\n")
                .arg(QString::fromStdString(change.Name), QString::fromStdString(change.Before),
                     QString::fromStdString(change.After));
  }
  return text + QStringLiteral("\nAllow the regulator's settings to be changed?");
}

// Refusing is the default: Enter or Escape leave the regulator as it is.
bool SettingsWriteConsentBox::AllowSettingsWrite(int regulator, const std::vector<SettingsChange>& changes) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("KORVA-TAV Remote Support"),
                  QuestionText(regulator, changes), QMessageBox::NoButton, parent_);
  box.setObjectName(QStringLiteral("SettingsWriteConsentBox"));
  QPushButton* allow = box.addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
  QPushButton* refuse = box.addButton(QStringLiteral("Refuse"), QMessageBox::RejectRole);
  allow->setObjectName(QStringLiteral("AllowButton"));
  refuse->setObjectName(QStringLiteral("RefuseButton"));
  box.setDefaultButton(refuse);
  box.setEscapeButton(refuse);
  box.exec();
  // Any outcome but a click on Allow returns false, and that includes Escape or Enter on the
  // default button.
  return box.clickedButton() == allow;
}

}  // namespace korva
