#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <optional>
#include <string>

namespace korva {

// Standard input as lines, as they are typed, without holding up the event loop.
class TerminalLines : public QObject {
  Q_OBJECT

 public:
  TerminalLines();

  // Waits, keeping the event loop running, for the next whole line; nothing once input has closed.
  std::optional<std::string> NextLine();
  bool Closed() const { return closed_; }

 signals:
  void LineTyped(const std::string& line);
  void InputClosed();

 private:
  void ReadAvailable();
  void Deliver();

  QSocketNotifier notifier_;
  std::string buffer_;
  bool closed_ = false;
  bool awaited_ = false;
  std::optional<std::string> awaitedLine_;
};

}  // namespace korva
