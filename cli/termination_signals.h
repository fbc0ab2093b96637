#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace korva {

// Turns SIGINT and SIGTERM into a Qt signal, so the tool ends through its event loop and every file
// is flushed and closed. BlockTerminationSignals must run before any thread starts.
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
