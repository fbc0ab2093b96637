#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "link/linkora_device.h"
#include "link/serial_port.h"
#include "link/serial_port_opener.h"
#include "link/tty_serial_port.h"
#include "platform/clock.h"

namespace korva {

// The Linkora Varu answers a poll byte with two leading bytes, the 40-byte frame and more; an answer
// of 43 bytes or fewer is incomplete and does not count.
inline constexpr std::size_t kSerialAnswerThreshold = 43;
inline constexpr double kSerialAnswerWaitSeconds = 1.0;
// A poll byte that the port does not take within this time is given up, so the poll cannot hang.
inline constexpr std::chrono::milliseconds kSerialWriteTimeLimit{500};
// An open that has not finished by then is abandoned, so the blocked user interface is free again.
inline constexpr std::chrono::milliseconds kSerialOpenTimeLimit{5000};

// The serial link to a Linkora Varu over its Bluetooth serial port.
class SerialLink {
 public:
  // The opener is shared with the open's worker, so that an abandoned open can still finish with it.
  explicit SerialLink(Clock& clock,
                      std::shared_ptr<SerialPortOpener> opener = std::make_shared<TtySerialPortOpener>(),
                      std::chrono::milliseconds openTimeLimit = kSerialOpenTimeLimit)
      : clock_(clock), opener_(std::move(opener)), openTimeLimit_(openTimeLimit) {}

  // The port that the open hands over; any previous one is closed.
  void Adopt(std::unique_ptr<SerialPort> port) { port_ = std::move(port); }

  bool SerialHandleValid() const { return port_ != nullptr; }
  // Opens the port, blocking for at most the open time limit without processing events.
  bool OpenSerialPort(const std::string& portName);
  void CloseSerialPort() { port_.reset(); }
  // Sends the poll byte and takes the answer: the reply kind 0 and the 40 frame bytes, or nothing when
  // no complete answer came.
  std::optional<VaruBlock> PollSerialPort();

  // "Port= <name>" after a good open, the system's reason after a failed one, empty after a time-out.
  const std::string& SerialPortStatusText() const { return statusText_; }

 private:
  Clock& clock_;
  std::shared_ptr<SerialPortOpener> opener_;
  std::chrono::milliseconds openTimeLimit_;
  std::unique_ptr<SerialPort> port_;
  std::string statusText_;
};

}  // namespace korva
