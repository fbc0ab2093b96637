#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace korva {

// One open serial port: the operating-system seam of the serial transport.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // The number of received bytes waiting in the input queue.
  virtual std::size_t BytesWaiting() = 0;
  // Drops whatever has been received and not read yet.
  virtual void DiscardInput() = 0;
  // Reads exactly `into.size()` bytes, all of them already queued.
  virtual bool Read(std::span<std::uint8_t> into) = 0;
  // False when the byte could not be handed to the port within the time limit.
  virtual bool Write(std::uint8_t byte, std::chrono::milliseconds timeLimit) = 0;
};

}  // namespace korva
