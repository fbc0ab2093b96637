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

bool SerialLink::OpenSerialPort(const std::string& portName) {
  statusText_.clear();
  std::optional<SerialOpenOutcome> outcome = OpenWithin(opener_, portName, openTimeLimit_);
  if (!outcome) return false;
  if (!outcome->Port) {
    statusText_ = "Error #" + std::to_string(outcome->ErrorCode) + " while opening Bluetooth port " +
                  portName + "\r" + WithoutTrailingBlanksAndStops(outcome->ErrorText);
    return false;
  }
  Adopt(std::move(outcome->Port));
  statusText_ = "Port= " + portName;
  return SerialHandleValid();
}

std::optional<VaruBlock> SerialLink::PollSerialPort() {
  if (!SerialHandleValid()) return std::nullopt;
  // A late tail of an earlier answer must not pass for the start of this one.
  port_->DiscardInput();
  port_->Write(kSerialPollByte, kSerialWriteTimeLimit);
  clock_.WaitSeconds(kSerialAnswerWaitSeconds);
  // The port may have been closed while events ran during the wait.
  if (!SerialHandleValid()) return std::nullopt;
  const std::size_t waiting = port_->BytesWaiting();
  if (waiting <= kSerialAnswerThreshold) return std::nullopt;
  // Everything queued is read, so nothing stale prefixes the next answer; the frame follows two
  // leading bytes.
  std::vector<std::uint8_t> received(waiting);
  if (!port_->Read(received)) return std::nullopt;
  VaruBlock block{};
  std::copy_n(received.begin() + 2, block.size() - 1, block.begin() + 1);
  return block;
}

}  // namespace korva
