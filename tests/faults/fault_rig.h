#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "acquisition/acquisition_cycle.h"
#include "logging/data_logger.h"
#include "sim/simulated_bluetooth_port.h"
#include "sim/simulated_linkora.h"
#include "tests/testkit/bluetooth_fakes.h"
#include "tests/testkit/manual_clock.h"

namespace korva::faults {

// The HID seam between the program and the simulated Linkora, watched: how long the program lets each
// read wait, how many exchanges it makes, and which settings commands reach the device. A strike can be
// armed to fall just before the nth report written from then on.
class WatchedHid final : public HidBackend {
 public:
  explicit WatchedHid(sim::SimulatedLinkora& linkora) : linkora_(linkora) {}

  std::optional<std::vector<HidDeviceInfo>> EnumerateDevices() override {
    return linkora_.EnumerateDevices();
  }
  HidOpenOutcome Open(const std::string& path) override;

  void StrikeBefore(int reports, std::function<void()> strike);
  bool Struck() const { return !strike_; }

  int Exchanges = 0;
  int SettingsCommands = 0;
  std::chrono::milliseconds LongestReadLimit{0};
  // The reply kind of the last answer to a read-block command that came, whatever else it held.
  std::optional<std::uint8_t> LastReplyKind;

 private:
  class Handle;
  void BeforeWrite(const HidReport& report);
  void AfterRead(bool arrived, const HidReport& report, std::chrono::milliseconds limit);

  sim::SimulatedLinkora& linkora_;
  std::uint8_t lastCommand_ = 0;
  int reportsToStrike_ = 0;
  std::function<void()> strike_;
};

// The same for the serial seam: how long the program lets each poll byte's write wait.
class WatchedSerial final : public SerialPortOpener {
 public:
  explicit WatchedSerial(std::shared_ptr<sim::SimulatedBluetoothPort> port) : port_(std::move(port)) {}

  SerialOpenOutcome Open(const std::string& path) override;

  std::chrono::milliseconds LongestWriteLimit{0};

 private:
  class Handle;

  std::shared_ptr<sim::SimulatedBluetoothPort> port_;
};

// The program's acquisition as main composes it, on the manual clock, against the simulated Linkora on
// USB and its Bluetooth side, with a data log written on the clock's four-second beat. The Linkora is
// unplugged for a Bluetooth rig, so that discovery goes on to the paired Linkora Varu.
struct FaultRig {
  FaultRig(std::string_view scenario, LinkKind link);

  // One tick of the cycle, then the time to the next one; a data log row when one is due.
  void Tick();
  // The regulator settings procedure as the window runs it: the cycle paused around the transfer.
  bool TransferSettings(bool write, int regulator);
  // The data log as it stands on disk.
  QString LogPath() const { return Directory.filePath("faults.log"); }

  const LinkKind Link;
  testkit::ManualClock Clock;
  sim::SimulatedLinkora Linkora;
  std::shared_ptr<sim::SimulatedBluetoothPort> BluetoothPort;
  WatchedHid Hid{Linkora};
  std::shared_ptr<WatchedSerial> Serial;
  testkit::ListedRadios Radios;
  testkit::MemoryKeyTree Ports;
  testkit::RecordingNotifier Messages;
  LinkoraSession Session;
  AcquisitionCycle Cycle{Session};
  QTemporaryDir Directory;
  DataLogger Logger;
  int RowsWritten = 0;
  std::optional<TelemetrySample> Published;
  std::chrono::milliseconds NextRow{kDataLoggingInterval};
};

}  // namespace korva::faults
