#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "link/clock.h"
#include "link/link_state.h"
#include "link/serial_port.h"

namespace korva {

inline constexpr std::size_t kSerialRxBufferSize = 256;
inline constexpr std::uint8_t kSerialPollByte = 0xFF;
// The Linkora Varu answers a poll byte with two leading bytes, the 40-byte frame and more; an answer
// of 43 bytes or fewer is not complete yet and stays queued for the next poll.
inline constexpr std::size_t kSerialAnswerThreshold = 43;
inline constexpr double kSerialAnswerWaitSeconds = 1.0;
// A poll byte that the port does not take within this time is given up, so the poll cannot hang.
inline constexpr std::chrono::milliseconds kSerialWriteTimeLimit{500};

// The serial link to a Linkora Varu over its Bluetooth serial port.
class SerialLink {
 public:
  SerialLink(LinkState& linkState, Clock& clock) : linkState_(linkState), clock_(clock) {}

  // The port that the open hands over; any previous one is closed.
  void Adopt(std::unique_ptr<SerialPort> port) { port_ = std::move(port); }

  bool SerialHandleValid() const { return port_ != nullptr; }
  void CloseSerialPort();
  bool PollSerialPort();

  std::array<std::uint8_t, kSerialRxBufferSize> SerialRxBuffer{};
  std::array<std::uint8_t, 41> BluetoothRxBlock{};
  std::string BluetoothPortName;
  std::string SerialPortStatusText;

 private:
  LinkState& linkState_;
  Clock& clock_;
  std::unique_ptr<SerialPort> port_;
};

}  // namespace korva
