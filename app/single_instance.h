#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <string>

#include "platform/notifier.h"

namespace korva {

inline constexpr const char* kAnotherInstanceMessage =
    "Another instance of KORVA TAV is already running on this computer";

// Holds a per-user lock for as long as the program runs; a second start finds it taken. A lock left
// behind by a crashed run is recognised as stale and taken over. A lock that cannot be taken for any
// other reason (an unwritable runtime folder) must not keep the window from opening: the program then
// runs without the guard.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& lockPath = DefaultLockPath());
  // False only when a live instance holds the lock.
  bool IsFirst() const { return first_; }
  // Why the lock could not be taken when no other instance holds it; empty when all is well.
  const std::string& Problem() const { return problem_; }

  static QString DefaultLockPath();

 private:
  QLockFile lock_;
  bool first_ = true;
  std::string problem_;
};

// The local socket the running instance listens on, beside the lock.
QString DefaultInstanceSocketPath();

// Tells the user when another instance already runs, and asks that one to bring its window to the
// front; true when this start must end.
bool RefuseSecondInstance(const SingleInstance& instance, Notifier& notifier,
                          const QString& socketPath = DefaultInstanceSocketPath());

// What a later start sends, one line, to have the running window brought to the front.
inline constexpr const char* kBringToFrontRequest = "bring-to-front";

// The running instance's end of the local socket: it answers later starts' requests. Only the
// holder of the lock listens, so a socket file left behind by a crashed run is taken over.
class InstanceListener : public QObject {
  Q_OBJECT

 public:
  explicit InstanceListener(const QString& socketPath = DefaultInstanceSocketPath(),
                            QObject* parent = nullptr);
  bool IsListening() const { return server_.isListening(); }

 signals:
  void BringToFrontRequested();

 private:
  void Accept();

  QLocalServer server_;
};

// A later start's request to the running instance; false when no instance took it within a second.
bool AskToBringToFront(const QString& socketPath = DefaultInstanceSocketPath());

}  // namespace korva
