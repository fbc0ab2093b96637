#pragma once

#include <memory>
#include <string>

#include "link/serial_port_opener.h"
#include "platform/clock.h"
#include "sim/pty_linkora.h"
#include "sim/scenario.h"

namespace korva::sim {

inline constexpr const char* kBluetoothPortPath = "/dev/rfcomm0";

// The Linkora Varu's Bluetooth serial port on the serial seam, answering at once on the injected clock,
// so that a test needs neither a pseudo-terminal nor real time. The port can vanish, as an rfcomm TTY
// does when the radio link drops: its open handles fail for good, and opens fail until it is back.
class SimulatedBluetoothPort final : public SerialPortOpener {
 public:
  SimulatedBluetoothPort(const Clock& clock, const Scenario& scenario);
  ~SimulatedBluetoothPort() override;

  SerialOpenOutcome Open(const std::string& path) override;

  void Vanish();
  void Return();
  void SetFault(BluetoothFault fault);
  int Opens() const;

 private:
  struct Shared;
  class Handle;

  std::shared_ptr<Shared> shared_;
};

}  // namespace korva::sim
