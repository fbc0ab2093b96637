#include "notify/session_bus_notices.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace korva {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kApplicationName = QStringLiteral("KORVA-TAV");
// The desktop entry's name and icon, so the desktop can group the notices under the program.
const QString kDesktopEntry = QStringLiteral("korva-tav");
// The service's default lifetime for a notice.
constexpr int kServerChosenExpiry = -1;

}  // namespace

SessionBusNotices::SessionBusNotices(QDBusConnection bus) : bus_(std::move(bus)) {}

void SessionBusNotices::Post(const DesktopNotice& notice) {
  if (!bus_.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  call << kApplicationName << 0U << kDesktopEntry << notice.Summary << notice.Body << QStringList{}
       << QVariantMap{{QStringLiteral("desktop-entry"), kDesktopEntry}} << kServerChosenExpiry;
  bus_.send(call);
}

}  // namespace korva
