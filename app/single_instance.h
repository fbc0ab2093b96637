#pragma once

#include <QLockFile>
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

// Tells the user when another instance already runs; true when this start must end.
bool RefuseSecondInstance(const SingleInstance& instance, Notifier& notifier);

}  // namespace korva
