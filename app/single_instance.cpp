#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace korva {

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath) {
  if (lock_.tryLock(0)) return;
  // QLockFile's error codes do not say why its file could not be made; the failed open's errno does.
  const int reason = errno;
  if (lock_.error() == QLockFile::LockFailedError) {
    first_ = false;
    return;
  }
  problem_ = "cannot take the single-instance lock " + lockPath.toStdString() + ": " + std::strerror(reason) +
             "; running without it";
}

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
