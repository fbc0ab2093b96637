/*
 * Simulates a Bluetooth serial port behind the serial port opener. The opener and every handle use
 * one Shared record. The opener holds it through a shared_ptr and the handles through a weak_ptr,
 * so a handle that outlives the opener simply fails. Each byte written is answered at once by the
 * simulated Linkora, and the answer is queued in that handle's own buffer for Read. Vanish and
 * Return switch Present, and Return also advances Appearance, so no handle opened before a Vanish
 * works again.
 */
#include "sim/simulated_bluetooth_port.h"

#include <cerrno>
#include <deque>
#include <system_error>

namespace korva::sim {

struct SimulatedBluetoothPort::Shared {
  Shared(const Clock& clock, const Scenario& scenario) : Linkora(clock, scenario, BluetoothFault::None) {}

  BluetoothLinkora Linkora;
  bool Present = true;
  // Counts the times the port came back; a handle serves only the appearance it was opened in.
  int Appearance = 0;
  int Opens = 0;
};

class SimulatedBluetoothPort::Handle final : public SerialPort {
 public:
  explicit Handle(const std::shared_ptr<Shared>& shared) : shared_(shared), appearance_(shared->Appearance) {}

  std::size_t BytesWaiting() override { return Live() ? received_.size() : 0; }
  void DiscardInput() override { received_.clear(); }

  bool Read(std::span<std::uint8_t> into) override {
    // Reading is all or nothing: a request for more bytes than are queued returns false and takes
    // nothing.
    if (!Live() || into.size() > received_.size()) return false;
    for (auto& byte : into) {
      byte = received_.front();
      received_.pop_front();
    }
    return true;
  }

  // The timeout is ignored because the answer is produced during the write itself.
  bool Write(std::uint8_t byte, std::chrono::milliseconds) override {
    if (!Live()) return false;
    const std::vector<std::uint8_t> answer = shared_.lock()->Linkora.Answer(std::span(&byte, 1));
    received_.insert(received_.end(), answer.begin(), answer.end());
    return true;
  }

 private:
  bool Live() const {
    const auto shared = shared_.lock();
    return shared && shared->Present && shared->Appearance == appearance_;
  }

  std::weak_ptr<Shared> shared_;
  const int appearance_;
  std::deque<std::uint8_t> received_;
};

SimulatedBluetoothPort::SimulatedBluetoothPort(const Clock& clock, const Scenario& scenario)
    : shared_(std::make_shared<Shared>(clock, scenario)) {}

SimulatedBluetoothPort::~SimulatedBluetoothPort() = default;

SerialOpenOutcome SimulatedBluetoothPort::Open(const std::string& path) {
  // Counts every open attempt, including those that fail.
  ++shared_->Opens;
  if (path != kBluetoothPortPath || !shared_->Present) {
    return {nullptr, ENOENT, std::generic_category().message(ENOENT)};
  }
  return {std::make_unique<Handle>(shared_), 0, {}};
}

void SimulatedBluetoothPort::Vanish() { shared_->Present = false; }

void SimulatedBluetoothPort::Return() {
  // Return on a port that is already present does nothing, so its handles stay live; Appearance
  // advances only when the port comes back after a Vanish.
  if (shared_->Present) return;
  shared_->Present = true;
  ++shared_->Appearance;
}

void SimulatedBluetoothPort::SetFault(BluetoothFault fault) { shared_->Linkora.SetFault(fault); }

int SimulatedBluetoothPort::Opens() const { return shared_->Opens; }

}  // namespace korva::sim
