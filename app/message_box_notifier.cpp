/*
 * Turns the program's information and error texts into modal OK boxes over the current parent
 * widget; once EndSession has been called, each request returns at once and shows nothing.
 */
#include "app/message_box_notifier.h"

#include <QMessageBox>

namespace korva {
namespace {

// The program's texts break their lines with a lone carriage return.
QString DisplayText(const std::string& text) { return QString::fromStdString(text).replace(u'\r', u'\n'); }

}  // namespace

void MessageBoxNotifier::Show(QMessageBox::Icon icon, const QString& caption, const std::string& text) const {
  if (ended_) return;
  QMessageBox box(icon, caption, DisplayText(text), QMessageBox::Ok, parent_);
  // exec runs a nested event loop and returns only when the user closes the box.
  box.exec();
}

void MessageBoxNotifier::ShowInformation(const std::string& text) {
  Show(QMessageBox::Information, QStringLiteral("Information"), text);
}

void MessageBoxNotifier::ShowError(const std::string& text) {
  Show(QMessageBox::Critical, QStringLiteral("Error"), text);
}

}  // namespace korva
