#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace korva {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal, so the window and the tool end through their
// event loop and every file is flushed and closed. BlockTerminationSignals must run before any thread
// starts: a thread started earlier leaves the signals unblocked, and one delivered to it still ends the
// process at once.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  TerminationSignals();
  ~TerminationSignals() override;

  static void BlockTerminationSignals();

 signals:
  void Received();

 private:
  int descriptor_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace korva
