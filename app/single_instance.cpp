#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace korva {

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath), first_(lock_.tryLock(0)) {}

QString SingleInstance::DefaultLockPath() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  const QString folder = runtime.isEmpty() ? QDir::tempPath() : runtime;
  return QDir(folder).filePath(QStringLiteral("korva-tav.lock"));
}

bool RefuseSecondInstance(const SingleInstance& instance, Notifier& notifier) {
  if (instance.IsFirst()) return false;
  notifier.ShowError(kAnotherInstanceMessage);
  return true;
}

}  // namespace korva
