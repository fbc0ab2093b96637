#pragma once

#include <QDBusConnection>

#include "notify/desktop_notices.h"

namespace korva {

// Desktop notifications through the freedesktop notification service on a D-Bus. Each notice is sent
// without waiting for the answer, so neither a missing bus nor a missing or hung service can hold the
// window: the notice is then simply not shown.
class SessionBusNotices final : public DesktopNotices {
 public:
  explicit SessionBusNotices(QDBusConnection bus = QDBusConnection::sessionBus());
  void Post(const DesktopNotice& notice) override;

 private:
  QDBusConnection bus_;
};

}  // namespace korva
