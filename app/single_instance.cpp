#include "app/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace korva {
namespace {

// A running instance answers within milliseconds; one that hangs must not hold the second start long.
constexpr int kRequestLimitMs = 1000;

QString RuntimeFolder() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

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
  return QDir(RuntimeFolder()).filePath(QStringLiteral("korva-tav.lock"));
}

QString DefaultInstanceSocketPath() {
  return QDir(RuntimeFolder()).filePath(QStringLiteral("korva-tav.socket"));
}

// The window comes forward first, so the message is seen over it.
bool RefuseSecondInstance(const SingleInstance& instance, Notifier& notifier, const QString& socketPath) {
  if (instance.IsFirst()) return false;
  AskToBringToFront(socketPath);
  notifier.ShowError(kAnotherInstanceMessage);
  return true;
}

InstanceListener::InstanceListener(const QString& socketPath, QObject* parent) : QObject(parent) {
  QLocalServer::removeServer(socketPath);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &InstanceListener::Accept);
  server_.listen(socketPath);
}

// The request may arrive with the connection or after it, and the sender may be gone by then.
void InstanceListener::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    const auto read = [this, socket] {
      if (!socket->canReadLine()) return;
      if (socket->readLine().trimmed() == kBringToFrontRequest) emit BringToFrontRequested();
      socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    read();
  }
}

bool AskToBringToFront(const QString& socketPath) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(kRequestLimitMs)) return false;
  socket.write(QByteArray(kBringToFrontRequest) + '\n');
  const bool sent = socket.waitForBytesWritten(kRequestLimitMs);
  socket.disconnectFromServer();
  return sent;
}

}  // namespace korva
