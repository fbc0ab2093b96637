/*
 * Simulates a Linkora behind the HID backend. The backend lists and opens two devices: the
 * Linkora, whose handles use one Shared record with the backend, and another product that takes
 * writes and never answers. Each report written to a live Linkora handle goes through
 * Shared::Exchange. Exchange counts the report, asks the firmware for an answer at the model time
 * since construction, changes the answer to match the selected fault, and returns it to be queued
 * on that handle for Read. Plug after Unplug increments PlugIn, so handles opened before stay
 * dead.
 */
#include "sim/simulated_linkora.h"

#include <algorithm>
#include <deque>
#include <random>

#include "sim/legacy_message_encoder.h"
#include "sim/linkora_firmware.h"

namespace korva::sim {
namespace {

using std::chrono::milliseconds;

constexpr std::uint16_t kVersionNumber = 0x0100;

// The payload is the report without its first byte, and ReportOf puts it back behind a zero first
// byte.
HidPayload PayloadOf(const HidReport& report) {
  HidPayload payload{};
  std::copy(report.begin() + 1, report.end(), payload.begin());
  return payload;
}

HidReport ReportOf(const HidPayload& payload) {
  HidReport report{};
  std::ranges::copy(payload, report.begin() + 1);
  return report;
}

}  // namespace

struct SimulatedLinkora::Shared {
  Shared(const Clock& clock, const Scenario& scenario)
      : Time(clock), Start(clock.Now()), Firmware(scenario) {}

  // Every report the Linkora takes gets its answer, unless it has fallen silent.
  std::optional<HidReport> Exchange(const HidReport& output) {
    // Counts by output[1], the payload's first byte; because the index is an 8-bit value, it
    // always falls inside the 256 counters.
    ++ReportsWritten[output[1]];
    LastOutput = output;
    // The firmware answers before any fault applies, so even under Silence it sees every report
    // and its model time moves on.
    HidPayload answer = Firmware.Answer(PayloadOf(output), Time.Now() - Start);
    switch (Fault) {
      case AnswerFault::Silence:
        return std::nullopt;
      case AnswerFault::Garbage:
        // Noise is default-constructed, so it gives the same sequence on every run, and that
        // sequence continues from one answer to the next.
        std::ranges::generate(answer, [this] { return static_cast<std::uint8_t>(Noise()); });
        break;
      case AnswerFault::EndlessBusy:
        // The three faults below change only answers whose first byte is the matching command, and
        // pass every other answer through unchanged.
        if (answer[0] == kVaruStatusCommand) answer[2] = 1;
        break;
      case AnswerFault::LinkGivenUp:
        if (answer[0] == kVaruStatusCommand) answer[1] = 0;
        break;
      case AnswerFault::PagesWithheld:
        if (answer[0] == kVaruReadBlockCommand) answer[1] = 0;
        break;
      case AnswerFault::AcknowledgementsStop:
        // An empty bus slot instead of the acknowledgement [node, 4, 12, index, 0].
        if (answer[0] == kLegacyReadCommand && answer[2] == kLegacySettingsType &&
            answer[3] == kLegacyWriteByte)
          std::fill(answer.begin() + 1, answer.begin() + 6, 0);
        break;
      case AnswerFault::None:
        break;
    }
    return ReportOf(answer);
  }

  const Clock& Time;
  const milliseconds Start;
  LinkoraFirmware Firmware;
  bool Plugged = true;
  // Counts the times the Linkora was plugged in; a handle serves only the plug-in it was opened in.
  int PlugIn = 0;
  AnswerFault Fault = AnswerFault::None;
  std::minstd_rand Noise;
  std::array<int, 256> ReportsWritten{};
  HidReport LastOutput{};
};

class SimulatedLinkora::LinkoraHandle final : public HidDevice {
 public:
  // Records the plug-in count at the time of opening; Live compares it against the current count.
  explicit LinkoraHandle(const std::shared_ptr<Shared>& shared) : shared_(shared), plugIn_(shared->PlugIn) {}

  std::optional<HidAttributes> Attributes() override {
    if (!Live()) return std::nullopt;
    return HidAttributes{kLinkoraVendorId, kLinkoraProductId, kVersionNumber};
  }

  bool Write(const HidReport& report) override {
    if (!Live()) return false;
    // Under Silence, Exchange returns nothing, so the write still succeeds but nothing is queued
    // for Read.
    if (auto answer = shared_.lock()->Exchange(report)) pending_.push_back(*answer);
    return true;
  }

  // Never waits: an answer that is not there now would not come in time either.
  bool Read(HidReport& report, milliseconds) override {
    // With nothing queued it returns false at once, whatever timeout was asked for.
    if (!Live() || pending_.empty()) return false;
    report = pending_.front();
    pending_.pop_front();
    return true;
  }

 private:
  bool Live() const {
    const auto shared = shared_.lock();
    return shared && shared->Plugged && shared->PlugIn == plugIn_;
  }

  std::weak_ptr<Shared> shared_;
  const int plugIn_;
  std::deque<HidReport> pending_;
};

// Takes whatever it is sent and never answers: it speaks a protocol of its own.
class SimulatedLinkora::OtherDeviceHandle final : public HidDevice {
 public:
  // Answers without any liveness check, since the other device is never unplugged.
  std::optional<HidAttributes> Attributes() override {
    return HidAttributes{kLinkoraVendorId, kOtherProductId, kVersionNumber};
  }
  bool Write(const HidReport&) override { return true; }
  bool Read(HidReport&, milliseconds) override { return false; }
};

SimulatedLinkora::SimulatedLinkora(const Clock& clock, const Scenario& scenario)
    : shared_(std::make_shared<Shared>(clock, scenario)) {}

SimulatedLinkora::~SimulatedLinkora() = default;

std::optional<std::vector<HidDeviceInfo>> SimulatedLinkora::EnumerateDevices() {
  // The other device is always listed first; the Linkora is listed only while plugged in.
  std::vector<HidDeviceInfo> devices{{kOtherDevicePath, kLinkoraVendorId, kOtherProductId}};
  if (shared_->Plugged) devices.push_back({kLinkoraPath, kLinkoraVendorId, kLinkoraProductId});
  return devices;
}

HidOpenOutcome SimulatedLinkora::Open(const std::string& path) {
  // The other device opens whether or not the Linkora is plugged in; any other path or an
  // unplugged Linkora fails.
  if (path == kOtherDevicePath) return {std::make_unique<OtherDeviceHandle>(), {}};
  if (path == kLinkoraPath && shared_->Plugged) return {std::make_unique<LinkoraHandle>(shared_), {}};
  return {nullptr, "No such file or directory"};
}

void SimulatedLinkora::Unplug() { shared_->Plugged = false; }

void SimulatedLinkora::Plug() {
  // Plug on a device that is already plugged in does nothing, so its open handles keep working.
  if (shared_->Plugged) return;
  shared_->Plugged = true;
  ++shared_->PlugIn;
}

void SimulatedLinkora::SetAnswerFault(AnswerFault fault) { shared_->Fault = fault; }

// Counts span all handles and all plug-ins and are never reset.
int SimulatedLinkora::ReportsWritten(std::uint8_t command) const { return shared_->ReportsWritten[command]; }

// Stays all zero until the first report has been exchanged.
const HidReport& SimulatedLinkora::LastOutputReport() const { return shared_->LastOutput; }

const ChargingSystem& SimulatedLinkora::Model() const { return shared_->Firmware.Model(); }

const SettingsImage& SimulatedLinkora::RegulatorSettings(std::size_t regulator) const {
  return shared_->Firmware.RegulatorSettings(regulator);
}

}  // namespace korva::sim
