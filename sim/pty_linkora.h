#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/charging_system.h"
#include "sim/scenario.h"

namespace korva::sim {

inline constexpr std::size_t kBluetoothAnswerSize = 44;

enum class BluetoothFault : std::uint8_t {
  None,
  Silent,   // poll bytes are taken, never answered
  Short,    // every answer lacks its last byte, so none is ever complete
  Garbage,  // every answer is noise of the full length (the same noise on every run)
};

// The Linkora Varu's Bluetooth side. Each poll byte gets the poll byte back, the reply kind of the
// telemetry frame (0, as on USB), the frame of the charging system, and the frame's 16-bit sum. Model
// time starts at the clock's time of construction.
class BluetoothLinkora {
 public:
  BluetoothLinkora(const Clock& clock, const Scenario& scenario, BluetoothFault fault);

  // What goes back for the bytes that arrived just now; bytes other than the poll byte are ignored.
  std::vector<std::uint8_t> Answer(std::span<const std::uint8_t> received);
  // From the next answer on.
  void SetFault(BluetoothFault fault) { fault_ = fault; }

 private:
  void AppendAnswer(std::vector<std::uint8_t>& answers);

  const Clock& clock_;
  const std::chrono::milliseconds start_;
  ChargingSystem model_;
  BluetoothFault fault_;
  std::minstd_rand noise_;
};

// A pseudo-terminal whose slave stands in for the rfcomm TTY of a Linkora Varu: clients open the
// slave by its path, as the program opens a Bluetooth port.
class PtyLinkora {
 public:
  PtyLinkora();
  ~PtyLinkora();
  PtyLinkora(const PtyLinkora&) = delete;
  PtyLinkora& operator=(const PtyLinkora&) = delete;

  // False when the system had no pseudo-terminal to give.
  bool Opened() const { return master_ >= 0; }
  std::string SlavePath() const;

  // Answers until `stopDescriptor` becomes readable. Clients may close the slave and open it again.
  void Serve(BluetoothLinkora& linkora, int stopDescriptor);

 private:
  enum class Traffic { Bytes, NoClient, Stop };
  Traffic Await(int stopDescriptor) const;
  bool Relay(BluetoothLinkora& linkora);

  int master_;
};

}  // namespace korva::sim
