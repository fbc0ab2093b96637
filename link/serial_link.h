#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "link/clock.h"
#include "link/link_state.h"
#include "link/linkora_device.h"
#include "link/serial_port.h"
#include "link/serial_port_opener.h"
#include "link/tty_serial_port.h"

namespace korva {

inline constexpr std::size_t kSerialRxBufferSize = 256;
// The Linkora Varu answers a poll byte with two leading bytes, the 40-byte frame and more; an answer
// of 43 bytes or fewer is not complete yet and stays queued for the next poll.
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
  SerialLink(LinkState& linkState, Clock& clock,
             std::shared_ptr<SerialPortOpener> opener = std::make_shared<TtySerialPortOpener>(),
             std::chrono::milliseconds openTimeLimit = kSerialOpenTimeLimit)
      : linkState_(linkState), clock_(clock), opener_(std::move(opener)), openTimeLimit_(openTimeLimit) {}

  // The port that the open hands over; any previous one is closed.
  void Adopt(std::unique_ptr<SerialPort> port) { port_ = std::move(port); }

  bool SerialHandleValid() const { return port_ != nullptr; }
  // Opens BluetoothPortName, blocking for at most the open time limit without processing events.
  bool OpenSerialPort();
  void CloseSerialPort();
  bool PollSerialPort();

  std::array<std::uint8_t, kSerialRxBufferSize> SerialRxBuffer{};
  std::array<std::uint8_t, 41> BluetoothRxBlock{};
  std::string BluetoothPortName;
  std::string SerialPortStatusText;

 private:
  LinkState& linkState_;
  Clock& clock_;
  std::shared_ptr<SerialPortOpener> opener_;
  std::chrono::milliseconds openTimeLimit_;
  std::unique_ptr<SerialPort> port_;
};

}  // namespace korva
