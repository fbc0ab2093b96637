#pragma once

#include <QLockFile>
#include <QString>

#include "platform/notifier.h"

namespace korva {

inline constexpr const char* kAnotherInstanceMessage =
    "Another instance of KORVA TAV is already running on this computer";

// Holds a per-user lock for as long as the program runs; a second start finds it taken. A lock left
// behind by a crashed run is recognised as stale and taken over.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& lockPath = DefaultLockPath());
  bool IsFirst() const { return first_; }

  static QString DefaultLockPath();

 private:
  QLockFile lock_;
  bool first_;
};

// Tells the user when another instance already runs; true when this start must end.
bool RefuseSecondInstance(const SingleInstance& instance, Notifier& notifier);

}  // namespace korva
