#pragma once

#include <QEventLoop>
#include <QTimer>

#include "platform/virtual_clock.h"

namespace korva::testkit {

// Time that the test owns, as on the manual clock, but each wait also lets a millisecond of real time
// pass in the event loop, so that a real server on loopback can answer a request in the meantime.
class NetworkClock final : public VirtualClock {
 public:
  void WaitSeconds(double seconds) override {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
    VirtualClock::WaitSeconds(seconds);
  }
};

}  // namespace korva::testkit
