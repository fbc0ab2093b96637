#include "platform/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>

namespace korva {
namespace {

// Each signal that ends a session arrives as one Received through the event loop, not as the default
// action that would kill the test.
TEST(TerminationSignalsTest, EachEndingSignalArrivesThroughTheEventLoop) {
  TerminationSignals::BlockTerminationSignals();
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    TerminationSignals termination;
    int received = 0;
    QObject::connect(&termination, &TerminationSignals::Received, [&] { ++received; });
    raise(number);
    EXPECT_EQ(received, 0) << "delivered only by the event loop";
    const QDeadlineTimer deadline(5000);
    while (received == 0 && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(received, 1);
  }
}

}  // namespace
}  // namespace korva
