// The acquisition cycle on a Linkora over USB, legacy or Varu, whose every input report comes from the
// fuzz input: any bytes, short or missing reports, failing writes, the device unplugged and plugged in
// again, refused opens, settings transfers and the support poll between the ticks. Besides what every
// poll harness checks, settings reach a regulator only while a write runs, and the image only changes
// while a read runs.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/linkora_session.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/poll_fuzzing.h"
#include "protocol/legacy_message.h"
#include "protocol/regulator_settings.h"
#include "tests/testkit/offline_platform.h"
#include "tests/testkit/scripted_hid.h"

namespace {

using korva::LinkKind;
using korva::fuzzing::Waited;
using std::chrono::milliseconds;

constexpr const char* kLinkoraPath = "/dev/hidraw1";
constexpr std::uint16_t kOtherProductId = 0x000A;

// The longest each step may hold the clock: every input report that does not come holds it for the
// read's time limit, and the transfers wait as long as they say they do.
constexpr milliseconds kExchange = korva::kInputReportTimeLimit;
constexpr milliseconds kVaruPoll = 2 * kExchange;
// A block written: the write, or the status read that ends a busy wait before it.
constexpr milliseconds kBlockWritten = kExchange;
// A reply looked for until its time limit, then once more after the retry pause.
constexpr milliseconds kAwaitedReply =
    korva::kSettingsReplyTimeLimit + Waited(korva::kSettingsRetrySeconds) + kExchange;
constexpr int kSettingsPages = korva::kSendLastSettingsPage - korva::kSendFirstSettingsPage + 1;
constexpr milliseconds kVaruRead =
    kVaruPoll + kBlockWritten + Waited(korva::kSettingsFetchWaitSeconds) + kAwaitedReply +
    kSettingsPages * (Waited(korva::kSettingsPageWaitSeconds) + kBlockWritten + kAwaitedReply);
constexpr milliseconds kVaruWrite =
    kVaruPoll + kSettingsPages * (kBlockWritten + Waited(korva::kSettingsPageWaitSeconds)) + kBlockWritten;
// Polls until the time is up and then once more: a message read and the reply it may take.
constexpr milliseconds kLegacyTransfer =
    korva::kLegacyTransferTime + 2 * kExchange + Waited(korva::kLegacyTransferPollSeconds);

milliseconds TransferLimit(LinkKind link, bool write) {
  switch (link) {
    case LinkKind::LegacyUsb:
      return kLegacyTransfer;
    case LinkKind::VaruUsb:
      return write ? kVaruWrite : kVaruRead;
    default:
      return milliseconds{0};
  }
}

enum class Step : std::uint8_t {
  Tick,
  Answer,          // a length, then that many payload bytes; the rest of the report is zeros
  AnswerRepeated,  // a count, then an answer queued that many times
  NoReport,
  WritesFail,  // a byte: odd fails every write from now on, even lets them through
  Unplug,
  Replug,
  OpenRefused,  // a byte: odd refuses every open from now on, even allows them
  Idle,         // a byte: the program stands idle for that many tenths of a second
  ReadSettings,
  WriteSettings,  // a byte each: the regulator
  SupportPoll,
  AtNextWait,  // a byte: the event
  Count,
};

// Whether the report hands the device settings to store in a regulator: a legacy settings byte, a Varu
// page to load, or the Varu's command to store what it loaded.
bool CarriesSettings(const korva::HidReport& report) {
  const std::uint8_t command = report[1];
  if (command == korva::kLegacyWriteCommand) {
    return report[2] == korva::kLegacySettingsType && report[4] == korva::kLegacySettingsByte;
  }
  const std::uint8_t block = report[2];
  return command == korva::kVaruWriteBlockCommand &&
         ((block >= korva::kLoadFirstSettingsPage && block <= korva::kLoadLastSettingsPage) ||
          block == korva::kStoreRegulator1Settings || block == korva::kStoreRegulator2Settings);
}

korva::HidReport Report(FuzzInput& script) {
  const std::vector<std::uint8_t> payload = script.Bytes(script.Byte() % korva::kHidReportSize);
  korva::HidReport report{};
  std::copy(payload.begin(), payload.end(), report.begin() + 1);
  return report;
}

// A Linkora and another device of its maker on the bus, the acquisition cycle on them.
struct UsbWorld {
  UsbWorld() {
    bus.Add("/dev/hidraw0", korva::kLinkoraVendorId, kOtherProductId);
    Plug();
  }

  void Plug() {
    linkora = bus.Add(kLinkoraPath);
    linkora->readClock = &clock;
    writesSeen = 0;
  }

  // Settings reach a regulator only while a write of them runs, and the image changes only while a read
  // runs: a stray or late message of the regulator must not store settings nobody asked to store, nor
  // change what the next write will store.
  void CheckSettings(Step step) {
    if (step != Step::ReadSettings) FUZZ_CHECK(session.Image() == image);
    image = session.Image();
    if (!linkora) return;
    for (; writesSeen < linkora->written.size(); ++writesSeen) {
      if (step != Step::WriteSettings) FUZZ_CHECK(!CarriesSettings(linkora->written[writesSeen]));
    }
  }

  void Queue(const std::optional<korva::HidReport>& report, int count = 1) {
    if (linkora) linkora->answers.insert(linkora->answers.end(), count, report);
  }

  void Run(FuzzInput& script) {
    const auto step = static_cast<Step>(script.Byte() % static_cast<std::uint8_t>(Step::Count));
    Take(step, script);
    CheckSettings(step);
  }

  void Take(Step step, FuzzInput& script) {
    switch (step) {
      case Step::Tick:
        driver.Tick();
        break;
      case Step::Answer:
        Queue(Report(script));
        break;
      case Step::AnswerRepeated: {
        const int count = 1 + script.Byte();
        Queue(Report(script), count);
        break;
      }
      case Step::NoReport:
        Queue(std::nullopt);
        break;
      case Step::WritesFail: {
        const bool fail = script.Byte() % 2 != 0;
        if (linkora) linkora->writesFail = fail;
        break;
      }
      case Step::Unplug:
        bus.Unplug(kLinkoraPath);
        linkora.reset();
        break;
      case Step::Replug:
        if (!linkora) Plug();
        break;
      case Step::OpenRefused: {
        const bool refused = script.Byte() % 2 != 0;
        if (linkora) linkora->openError = refused ? "Permission denied" : "";
        break;
      }
      case Step::Idle:
        driver.Idle(milliseconds{100 * script.Byte()});
        break;
      case Step::ReadSettings:
        driver.Transfer(false, 1 + script.Byte() % 2);
        break;
      case Step::WriteSettings:
        driver.Transfer(true, 1 + script.Byte() % 2);
        break;
      case Step::SupportPoll:
        driver.SupportPoll();
        break;
      case Step::AtNextWait:
        driver.AtNextWait(script.Byte());
        break;
      case Step::Count:
        break;
    }
  }

  korva::fuzzing::HookedClock clock;
  korva::testkit::ScriptedHidBackend bus;
  korva::testkit::OfflinePlatform offline{bus};
  korva::LinkoraSession session{clock, offline.Platform};
  korva::AcquisitionCycle cycle{session};
  korva::fuzzing::CycleDriver driver{clock,
                                     session,
                                     cycle,
                                     {LinkKind::None, LinkKind::LegacyUsb, LinkKind::VaruUsb},
                                     {.Discovery = kExchange, .Poll = kVaruPoll, .Transfer = TransferLimit}};
  std::shared_ptr<korva::testkit::HidScript> linkora;  // null while unplugged
  std::size_t writesSeen = 0;
  korva::SettingsImage image{};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korva::fuzzing::MakeApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput script{data, size};
  UsbWorld world;
  while (!script.Empty() && world.driver.TicksLeft()) world.Run(script);
  return 0;
}
