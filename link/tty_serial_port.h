#pragma once

#include <string>

#include "link/serial_port.h"
#include "link/serial_port_opener.h"

namespace korva {

// A serial port on an open TTY file descriptor, which it owns and closes.
class TtySerialPort final : public SerialPort {
 public:
  explicit TtySerialPort(int descriptor) : descriptor_(descriptor) {}
  ~TtySerialPort() override;
  TtySerialPort(const TtySerialPort&) = delete;
  TtySerialPort& operator=(const TtySerialPort&) = delete;

  std::size_t BytesWaiting() override;
  void DiscardInput() override;
  bool Read(std::span<std::uint8_t> into) override;
  bool Write(std::uint8_t byte, std::chrono::milliseconds timeLimit) override;

 private:
  int descriptor_;
};

// Opens a TTY by path (the rfcomm TTY of a Bluetooth device, a pseudo-terminal for the simulator)
// and sets the line to 115200 baud, 8 data bits, no parity, one stop bit, raw.
class TtySerialPortOpener final : public SerialPortOpener {
 public:
  SerialOpenOutcome Open(const std::string& path) override;
};

}  // namespace korva
