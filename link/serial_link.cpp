#include "link/serial_link.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korva {
namespace {

// The open's result, shared between the waiting link and its worker. Whichever lets go of it last
// closes a port that nobody adopted, so an abandoned worker cleans up after itself.
struct OpenAttempt {
  std::mutex Mutex;
  std::condition_variable Finished;
  bool Done = false;
  SerialOpenOutcome Outcome;
};

void SerialOpenWorker(std::shared_ptr<SerialPortOpener> opener, std::string path,
                      std::shared_ptr<OpenAttempt> attempt) {
  SerialOpenOutcome outcome = opener->Open(path);
  const std::lock_guard lock(attempt->Mutex);
  attempt->Outcome = std::move(outcome);
  attempt->Done = true;
  attempt->Finished.notify_one();
}

// Nothing when the open did not finish in time; the worker is then left to end on its own.
std::optional<SerialOpenOutcome> OpenWithin(const std::shared_ptr<SerialPortOpener>& opener,
                                            const std::string& path, std::chrono::milliseconds timeLimit) {
  auto attempt = std::make_shared<OpenAttempt>();
  std::thread(SerialOpenWorker, opener, path, attempt).detach();
  std::unique_lock lock(attempt->Mutex);
  if (!attempt->Finished.wait_for(lock, timeLimit, [&attempt] { return attempt->Done; })) return std::nullopt;
  return std::move(attempt->Outcome);
}

std::string WithoutTrailingBlanksAndStops(std::string text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

bool SerialLink::OpenSerialPort() {
  SerialPortStatusText.clear();
  std::optional<SerialOpenOutcome> outcome = OpenWithin(opener_, BluetoothPortName, openTimeLimit_);
  if (!outcome) return false;
  if (!outcome->Port) {
    SerialPortStatusText = "Error #" + std::to_string(outcome->ErrorCode) + " while opening Bluetooth port " +
                           BluetoothPortName + "\r" + WithoutTrailingBlanksAndStops(outcome->ErrorText);
    return false;
  }
  Adopt(std::move(outcome->Port));
  SerialPortStatusText = "Port= " + BluetoothPortName;
  return SerialHandleValid();
}

void SerialLink::CloseSerialPort() {
  port_.reset();
  linkState_.BluetoothConnected = false;
}

bool SerialLink::PollSerialPort() {
  SerialRxBuffer.fill(0);
  if (!SerialHandleValid()) return false;
  SerialRxBuffer[0] = kSerialPollByte;
  port_->Write(kSerialPollByte, kSerialWriteTimeLimit);
  clock_.WaitSeconds(kSerialAnswerWaitSeconds);
  // The port may have been closed while events ran during the wait.
  if (!SerialHandleValid()) return false;
  const std::size_t waiting = port_->BytesWaiting();
  if (waiting <= kSerialAnswerThreshold) return false;
  // Everything queued is read, so nothing stale prefixes the next answer; only the buffer's worth is kept.
  std::vector<std::uint8_t> received(waiting);
  const bool ok = port_->Read(received);
  std::copy_n(received.begin(), std::min(waiting, SerialRxBuffer.size()), SerialRxBuffer.begin());
  std::copy_n(SerialRxBuffer.begin() + 2, BluetoothRxBlock.size() - 1, BluetoothRxBlock.begin() + 1);
  return ok;
}

}  // namespace korva
