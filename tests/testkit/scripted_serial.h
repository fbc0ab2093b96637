#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "link/serial_port.h"
#include "platform/virtual_clock.h"

namespace korva::testkit {

// The receiving side of a serial line: bytes arrive in the queue while the poll waits.
struct LineScript {
  std::deque<std::uint8_t> queue;
  std::vector<std::uint8_t> sent;
  std::vector<std::uint8_t> arrivingOnWait;
  bool readFails = false;
  // A failing write takes nothing and sends nothing back; with a clock, it holds for its time limit.
  bool writeFails = false;
  VirtualClock* writeClock = nullptr;
};

class ScriptedSerialPort final : public SerialPort {
 public:
  explicit ScriptedSerialPort(std::shared_ptr<LineScript> line) : line_(std::move(line)) {}
  std::size_t BytesWaiting() override { return line_->queue.size(); }
  void DiscardInput() override { line_->queue.clear(); }
  bool Read(std::span<std::uint8_t> into) override {
    for (auto& byte : into) {
      byte = line_->queue.front();
      line_->queue.pop_front();
    }
    return !line_->readFails;
  }
  bool Write(std::uint8_t byte, std::chrono::milliseconds timeLimit) override {
    if (line_->writeFails) {
      if (line_->writeClock != nullptr) line_->writeClock->Advance(timeLimit);
      return false;
    }
    line_->sent.push_back(byte);
    line_->queue.insert(line_->queue.end(), line_->arrivingOnWait.begin(), line_->arrivingOnWait.end());
    return true;
  }

 private:
  std::shared_ptr<LineScript> line_;
};

}  // namespace korva::testkit
