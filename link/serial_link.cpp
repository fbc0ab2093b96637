#include "link/serial_link.h"

#include <algorithm>
#include <vector>

namespace korva {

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
