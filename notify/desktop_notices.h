#pragma once

#include <QString>

namespace korva {

// One desktop notification: a heading and the status line it tells of.
struct DesktopNotice {
  QString Summary;
  QString Body;

  bool operator==(const DesktopNotice&) const = default;
};

// Where desktop notifications go: the desktop's notification service, or a test's list.
class DesktopNotices {
 public:
  virtual ~DesktopNotices() = default;
  virtual void Post(const DesktopNotice& notice) = 0;
};

}  // namespace korva
