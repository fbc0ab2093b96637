#pragma once

#include <memory>
#include <string>

#include "link/serial_port.h"

namespace korva {

// What opening a serial port came to: the open port, or the system's error number and text.
struct SerialOpenOutcome {
  std::unique_ptr<SerialPort> Port;
  int ErrorCode = 0;
  std::string ErrorText;
};

// Opens a serial port by path, blocking until the system answers: the operating-system seam of the
// serial open. It runs on a worker thread, which is abandoned when the open takes too long.
class SerialPortOpener {
 public:
  virtual ~SerialPortOpener() = default;
  virtual SerialOpenOutcome Open(const std::string& path) = 0;
};

}  // namespace korva
