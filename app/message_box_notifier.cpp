#include "app/message_box_notifier.h"

#include <QMessageBox>

namespace korva {
namespace {

// The program's texts break their lines with a lone carriage return.
QString DisplayText(const std::string& text) { return QString::fromStdString(text).replace(u'\r', u'\n'); }

void Show(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const std::string& text) {
  QMessageBox box(icon, caption, DisplayText(text), QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

void MessageBoxNotifier::ShowInformation(const std::string& text) {
  Show(parent_, QMessageBox::Information, QStringLiteral("Information"), text);
}

void MessageBoxNotifier::ShowError(const std::string& text) {
  Show(parent_, QMessageBox::Critical, QStringLiteral("Error"), text);
}

}  // namespace korva
