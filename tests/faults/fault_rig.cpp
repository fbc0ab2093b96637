/*
 * Wraps the simulated Linkora's HID devices and the Bluetooth serial ports in handles that forward
 * every call and report to their owner. Through them the rig records read and write time limits,
 * exchange counts, settings commands and the last read-block reply kind. A strike can be armed to
 * run just before a chosen written report. FaultRig composes the clock, simulator, session,
 * acquisition cycle and data logger. Tick drives one cycle and writes a log row when one is due,
 * and TransferSettings pauses the cycle around a settings procedure.
 */
#include "tests/faults/fault_rig.h"

#include <algorithm>

namespace korva::faults {

class WatchedHid::Handle final : public HidDevice {
 public:
  Handle(WatchedHid& owner, std::unique_ptr<HidDevice> device) : owner_(owner), device_(std::move(device)) {}

  std::optional<HidAttributes> Attributes() override { return device_->Attributes(); }
  bool Write(const HidReport& report) override {
    owner_.BeforeWrite(report);
    return device_->Write(report);
  }
  bool Read(HidReport& report, std::chrono::milliseconds timeLimit) override {
    const bool arrived = device_->Read(report, timeLimit);
    // The time limit is recorded whether or not a report arrived, so reads that time out count
    // toward LongestReadLimit too.
    owner_.AfterRead(arrived, report, timeLimit);
    return arrived;
  }

 private:
  WatchedHid& owner_;
  std::unique_ptr<HidDevice> device_;
};

HidOpenOutcome WatchedHid::Open(const std::string& path) {
  HidOpenOutcome outcome = linkora_.Open(path);
  // Only a successful open is wrapped; a failed outcome is passed back unchanged.
  if (outcome.Device) outcome.Device = std::make_unique<Handle>(*this, std::move(outcome.Device));
  return outcome;
}

void WatchedHid::StrikeBefore(int reports, std::function<void()> strike) {
  reportsToStrike_ = reports;
  strike_ = std::move(strike);
}

void WatchedHid::BeforeWrite(const HidReport& report) {
  // The counter is post-decremented, so 0 strikes before the very next write and 2 lets two writes
  // pass before striking. Exchanging in a null clears strike_ before the call, so it fires once
  // and Struck turns true. Afterwards the short-circuit stops further decrements.
  if (strike_ && reportsToStrike_-- == 0) std::exchange(strike_, nullptr)();
  ++Exchanges;
  lastCommand_ = report[1];
  if (lastCommand_ == kVaruWriteBlockCommand || lastCommand_ == kLegacyWriteCommand) ++SettingsCommands;
}

void WatchedHid::AfterRead(bool arrived, const HidReport& report, std::chrono::milliseconds limit) {
  LongestReadLimit = std::max(LongestReadLimit, limit);
  // Only a reply that arrived to a read-block command updates the value; otherwise the earlier
  // kind stays.
  if (arrived && lastCommand_ == kVaruReadBlockCommand) LastReplyKind = report[2];
}

class WatchedSerial::Handle final : public SerialPort {
 public:
  Handle(WatchedSerial& owner, std::unique_ptr<SerialPort> port) : owner_(owner), port_(std::move(port)) {}

  std::size_t BytesWaiting() override { return port_->BytesWaiting(); }
  void DiscardInput() override { port_->DiscardInput(); }
  bool Read(std::span<std::uint8_t> into) override { return port_->Read(into); }
  bool Write(std::uint8_t byte, std::chrono::milliseconds timeLimit) override {
    owner_.LongestWriteLimit = std::max(owner_.LongestWriteLimit, timeLimit);
    return port_->Write(byte, timeLimit);
  }

 private:
  WatchedSerial& owner_;
  std::unique_ptr<SerialPort> port_;
};

// Runs on the open's worker thread while the program waits for it, so nothing else runs meanwhile.
SerialOpenOutcome WatchedSerial::Open(const std::string& path) {
  SerialOpenOutcome outcome = port_->Open(path);
  if (outcome.Port) outcome.Port = std::make_unique<Handle>(*this, std::move(outcome.Port));
  return outcome;
}

FaultRig::FaultRig(std::string_view scenario, LinkKind link)
    : Link(link),
      Linkora(Clock, *sim::ScenarioFromName(scenario)),
      BluetoothPort(std::make_shared<sim::SimulatedBluetoothPort>(Clock, *sim::ScenarioFromName(scenario))),
      Serial(std::make_shared<WatchedSerial>(BluetoothPort)),
      Session(Clock, LinkPlatform{Hid, Radios, Ports, Messages, Serial}) {
  if (link == LinkKind::Bluetooth) {
    Linkora.Unplug();
    Radios = testkit::ListedRadios({BluetoothRadio{{testkit::kPairedLinkora}}});
    testkit::BindLinkoraPort(Ports);
  }
  // Each published sample is kept for the tests' checks and also handed to the logger.
  QObject::connect(&Cycle, &AcquisitionCycle::SampleReady, [this](const TelemetrySample& sample) {
    Published = sample;
    Logger.Take(sample);
  });
  QObject::connect(&Logger, &DataLogger::RowWritten, [this] { ++RowsWritten; });
  Logger.Start(LogPath());
  Cycle.Start();
}

void FaultRig::Tick() {
  Cycle.LocalDataAcquisitionTimerTimer();
  Clock.Advance(Cycle.Interval());
  // NextRow advances by the interval rather than from Now, so rows stay on a fixed four-second
  // grid. A tick ending at 8.3 s writes the row due at 8 s and sets the next for 12 s. At most one
  // row is written per tick.
  if (Clock.Now() < NextRow) return;
  Logger.DataLoggingTimerTimer();
  NextRow += kDataLoggingInterval;
}

bool FaultRig::TransferSettings(bool write, int regulator) {
  // The cycle is started again whatever the transfer's result, so it runs on after failed
  // transfers as well.
  Cycle.Stop();
  const bool done =
      write ? Session.WriteRegulatorSettings(regulator) : Session.ReadRegulatorSettings(regulator);
  Cycle.Start();
  return done;
}

}  // namespace korva::faults
