// The acquisition cycle against the simulated Linkora, put through every fault the simulator offers in
// an order drawn from a fixed seed, each lasting a drawn number of ticks, while a data log is written.
// After every tick: no wait past its limit, nothing stale shown as measured, the link found again once
// the fault ends, every settings transfer that a fault broke reported as failed, and a log of whole rows.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <vector>

#include "logging/data_log_reader.h"
#include "tests/faults/fault_rig.h"

namespace korva::faults {
namespace {

using sim::AnswerFault;
using sim::BluetoothFault;
using std::chrono::milliseconds;

constexpr std::uint32_t kSeed = 20'261'213;
constexpr int kTicksPerLink = 3000;
constexpr int kLongestFault = 60;  // ticks
constexpr int kHealthyTicks = 100;
// A little more than the reports of the longest settings transfer on each link (a Linkora Varu read,
// a legacy write), so that some drawn transfers end before their fault strikes.
constexpr int kVaruTransferReports = 16;
constexpr int kLegacyTransferReports = 520;

// Each wait on the clock lasts a millisecond past the time asked for.
constexpr milliseconds kWaitRounding{1};

milliseconds Millis(double seconds) { return milliseconds{static_cast<std::int64_t>(seconds * 1000)}; }

// A telemetry tick waits on the clock only for the Bluetooth answer; it exchanges at most three HID
// reports: the identification at discovery, the status and the block.
const milliseconds kTickWaitLimit = Millis(kSerialAnswerWaitSeconds) + kWaitRounding;
constexpr int kTickExchangeLimit = 3;

// A Linkora Varu read waits for the fetch and before each of the five pages, and for each of the six
// replies at most its time limit; a write waits before each page.
const milliseconds kVaruTransferLimit =
    Millis(kSettingsFetchWaitSeconds + 5 * kSettingsPageWaitSeconds + 6 * kSettingsRetrySeconds) +
    6 * kSettingsReplyTimeLimit;
const milliseconds kLegacyTransferLimit = kLegacyTransferTime + Millis(kLegacyTransferPollSeconds);

enum class Fault {
  Unplug,
  Silence,
  Garbage,
  EndlessBusy,
  LinkGivenUp,
  ShortAnswer,
  PortVanishes,
  BluetoothSilence,
  BluetoothGarbage,
  PagesWithheld,
  AcknowledgementsStop,
  SettingsRead,
  SettingsWrite,
};

const char* FaultName(Fault fault) {
  constexpr const char* kNames[] = {"unplug",
                                    "silence",
                                    "garbage",
                                    "endless busy",
                                    "link given up",
                                    "short answer",
                                    "port vanishes",
                                    "bluetooth silence",
                                    "bluetooth garbage",
                                    "pages withheld",
                                    "acknowledgements stop",
                                    "settings read",
                                    "settings write"};
  return kNames[static_cast<int>(fault)];
}

std::optional<AnswerFault> AnswerFaultOf(Fault fault) {
  switch (fault) {
    case Fault::Silence:
      return AnswerFault::Silence;
    case Fault::Garbage:
      return AnswerFault::Garbage;
    case Fault::EndlessBusy:
      return AnswerFault::EndlessBusy;
    case Fault::LinkGivenUp:
      return AnswerFault::LinkGivenUp;
    case Fault::PagesWithheld:
      return AnswerFault::PagesWithheld;
    case Fault::AcknowledgementsStop:
      return AnswerFault::AcknowledgementsStop;
    default:
      return std::nullopt;
  }
}

std::optional<BluetoothFault> BluetoothFaultOf(Fault fault) {
  switch (fault) {
    case Fault::ShortAnswer:
      return BluetoothFault::Short;
    case Fault::BluetoothSilence:
      return BluetoothFault::Silent;
    case Fault::BluetoothGarbage:
      return BluetoothFault::Garbage;
    default:
      return std::nullopt;
  }
}

std::vector<Fault> FaultsOf(LinkKind link) {
  switch (link) {
    case LinkKind::VaruUsb:
      return {Fault::Unplug,      Fault::Silence,      Fault::Garbage,      Fault::EndlessBusy,
              Fault::LinkGivenUp, Fault::SettingsRead, Fault::SettingsWrite};
    case LinkKind::LegacyUsb:
      return {Fault::Unplug, Fault::Silence, Fault::Garbage, Fault::SettingsRead, Fault::SettingsWrite};
    default:
      return {Fault::ShortAnswer, Fault::PortVanishes, Fault::BluetoothSilence, Fault::BluetoothGarbage,
              Fault::SettingsRead};
  }
}

// Faults after which nothing the program shows can come from the charging system. A busy Linkora Varu
// still sends its frames; noise on the Bluetooth side carries no check by which it could be told from data.
bool StopsTheData(Fault fault) {
  switch (fault) {
    case Fault::Unplug:
    case Fault::Silence:
    case Fault::Garbage:
    case Fault::LinkGivenUp:
    case Fault::ShortAnswer:
    case Fault::PortVanishes:
    case Fault::BluetoothSilence:
      return true;
    default:
      return false;
  }
}

// How long what was heard before a fault may still count as measured: a legacy value while it is
// fresh; from the Linkora Varu, on USB or Bluetooth, nothing past the poll that meets the fault.
milliseconds StaleLimit(LinkKind link) {
  return link == LinkKind::LegacyUsb ? kLegacyFreshnessWindow : milliseconds{0};
}

// How soon after a fault ends the values are back: a Linkora Varu on USB at the next tick, or once the
// freshness window has passed when it was taken for the legacy model meanwhile (its status answer gave
// up the link, or was noise); the legacy regulator once its bus has come round (within a second) after
// the rest of an image it was streaming, one message a poll; the Bluetooth port once it is tried again.
milliseconds RecoveryLimit(LinkKind link, Fault fault) {
  switch (link) {
    case LinkKind::VaruUsb:
      return (fault == Fault::LinkGivenUp || fault == Fault::Garbage ? kLegacyFreshnessWindow
                                                                     : milliseconds{0}) +
             2 * kVaruUsbInterval;
    case LinkKind::LegacyUsb:
      return milliseconds{1000} + static_cast<int>(kSettingsImageSize + 2) * kLegacyUsbInterval;
    default:
      return kPortOpenRetryInterval + 2 * (kBluetoothInterval + Millis(kSerialAnswerWaitSeconds));
  }
}

bool AnythingMeasured(const TelemetryRecord& record) {
  TelemetryRecord cleared = record;
  ClearValidity(cleared);
  return cleared != record;
}

// Which flags say "measured": compared with a healthy sample's, to tell that the values are back.
TelemetryRecord Validity(const TelemetryRecord& record) {
  TelemetryRecord flags;
  for (auto [from, to] :
       {std::pair{&record.Regulator1, &flags.Regulator1}, std::pair{&record.Regulator2, &flags.Regulator2}}) {
    to->Connected = from->Connected;
    to->AlternatorCurrentValid = from->AlternatorCurrentValid;
    to->AlternatorTemperatureValid = from->AlternatorTemperatureValid;
  }
  flags.BatteryTemperatureValid = record.BatteryTemperatureValid;
  flags.BatteryVoltageValid = record.BatteryVoltageValid;
  flags.BatteryCurrentValid = record.BatteryCurrentValid;
  flags.BMSValid = record.BMSValid;
  return flags;
}

struct LinkCase {
  const char* Name;
  const char* Scenario;
  LinkKind Link;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.Name; }

class FaultInjectionTest : public testing::TestWithParam<LinkCase> {
 protected:
  // One tick with the invariants that hold for every tick.
  void CheckedTick() {
    rig_.Hid.Exchanges = 0;
    rig_.Hid.SettingsCommands = 0;
    const milliseconds before = rig_.Clock.Now();
    rig_.Published.reset();
    rig_.Tick();
    ++tick_;
    const milliseconds waited = rig_.Clock.Now() - before - rig_.Cycle.Interval();
    EXPECT_LE(waited, kTickWaitLimit);
    EXPECT_LE(rig_.Hid.Exchanges, kTickExchangeLimit);
    EXPECT_LE(rig_.Hid.LongestReadLimit, kInputReportTimeLimit);
    EXPECT_LE(rig_.Serial->LongestWriteLimit, kSerialWriteTimeLimit);
    EXPECT_EQ(rig_.Hid.SettingsCommands, 0) << "settings commands outside a settings procedure";
    if (rig_.Published && rig_.Published->Link == LinkKind::None) {
      EXPECT_FALSE(AnythingMeasured(rig_.Published->Record)) << "the record is cleared when the link is lost";
    }
  }

  // Nothing of the charging system is shown while the fault stops the data; a Linkora Varu's block
  // that is not a telemetry frame says nothing about it either.
  void CheckNothingStale(Fault fault, milliseconds since) {
    if (!rig_.Published) return;
    const bool noFrame = rig_.Published->Link == LinkKind::VaruUsb && rig_.Hid.LastReplyKind != 0;
    const bool stale = StopsTheData(fault) && rig_.Clock.Now() - since > StaleLimit(GetParam().Link);
    if (stale || noFrame) {
      EXPECT_FALSE(AnythingMeasured(rig_.Published->Record)) << "stale values shown as measured";
    }
  }

  // Ticks until the values are back as in health, within the time the link allows.
  void Recover(Fault fault) {
    const milliseconds clearedAt = rig_.Clock.Now();
    while (!Recovered() && !HasFailure()) {
      ASSERT_LE(rig_.Clock.Now() - clearedAt, RecoveryLimit(GetParam().Link, fault))
          << "the link is not found again";
      CheckedTick();
    }
  }

  bool Recovered() const {
    return rig_.Published && rig_.Published->Link == GetParam().Link &&
           Validity(rig_.Published->Record) == healthy_;
  }

  void Inject(Fault fault, bool on) {
    if (const auto answer = AnswerFaultOf(fault))
      rig_.Linkora.SetAnswerFault(on ? *answer : AnswerFault::None);
    if (const auto answer = BluetoothFaultOf(fault)) {
      rig_.BluetoothPort->SetFault(on ? *answer : BluetoothFault::None);
    }
    if (fault == Fault::Unplug) on ? rig_.Linkora.Unplug() : rig_.Linkora.Plug();
    if (fault == Fault::PortVanishes) on ? rig_.BluetoothPort->Vanish() : rig_.BluetoothPort->Return();
  }

  void RunFault(Fault fault, int ticks) {
    Inject(fault, true);
    const milliseconds since = rig_.Clock.Now();
    for (int i = 0; i < ticks && !HasFailure(); ++i) {
      CheckedTick();
      CheckNothingStale(fault, since);
    }
    Inject(fault, false);
    Recover(fault);
  }

  struct TransferBreak {
    bool Write = false;
    int Regulator = 1;
    Fault Broken = Fault::Unplug;
    int Reports = 0;  // the fault strikes before the transfer's report of this index
  };

  // The settings procedure with its fault struck, which then lasts its ticks; true when it struck.
  bool BreakTransfer(const TransferBreak& at, int faultTicks) {
    SCOPED_TRACE(testing::Message() << "broken by " << FaultName(at.Broken) << " before report " << at.Reports
                                    << " of a " << (at.Write ? "write" : "read") << " of regulator "
                                    << at.Regulator);
    rig_.Hid.StrikeBefore(at.Reports, [this, broken = at.Broken] { Inject(broken, true); });
    const milliseconds before = rig_.Clock.Now();
    const int waits = rig_.Clock.Waits();
    const bool done = rig_.TransferSettings(at.Write, at.Regulator);
    const bool struck = rig_.Hid.Struck();
    rig_.Hid.StrikeBefore(-1, nullptr);
    const bool varu = GetParam().Link == LinkKind::VaruUsb;
    EXPECT_LE(rig_.Clock.Now() - before, (varu ? kVaruTransferLimit : kLegacyTransferLimit) +
                                             (rig_.Clock.Waits() - waits) * kWaitRounding);
    EXPECT_LE(rig_.Hid.LongestReadLimit, kInputReportTimeLimit);
    if (GetParam().Link == LinkKind::Bluetooth) {
      EXPECT_FALSE(done) << "no transfer over Bluetooth";
    } else if (!struck) {
      EXPECT_TRUE(done) << "a transfer that met no fault failed";
    } else if (at.Broken == Fault::Unplug || at.Broken == Fault::Silence) {
      EXPECT_FALSE(done) << "a transfer that lost its link reported success";
    }
    if (done) {
      ExpectTransferred(at.Write, at.Regulator);
    }
    EXPECT_TRUE(rig_.Cycle.IsStarted());
    RunFault(struck ? at.Broken : Fault::SettingsRead, faultTicks);
    return struck;
  }

  // A transfer broken by a drawn fault before a drawn report, or by none when it ends before that.
  void RunDrawnTransfer(bool write) {
    const bool varu = GetParam().Link == LinkKind::VaruUsb;
    // Besides those of every link, the faults that only a transfer meets: a Linkora Varu busy without end or
    // withholding pages, a legacy regulator that stops acknowledging.
    const std::vector<Fault> breaks =
        varu ? std::vector{Fault::Unplug, Fault::Silence, Fault::Garbage, Fault::EndlessBusy,
                           Fault::PagesWithheld}
             : std::vector{Fault::Unplug, Fault::Silence, Fault::Garbage, Fault::AcknowledgementsStop};
    TransferBreak at{.Write = write};
    at.Regulator = varu ? std::uniform_int_distribution(1, 2)(random_) : 1;
    at.Broken = breaks[std::uniform_int_distribution<std::size_t>(0, breaks.size() - 1)(random_)];
    at.Reports =
        std::uniform_int_distribution(0, varu ? kVaruTransferReports : kLegacyTransferReports)(random_);
    if (BreakTransfer(at, std::uniform_int_distribution(1, kLongestFault)(random_))) ++brokenTransfers_;
  }

  void WarmUp() {
    for (int i = 0; i < kHealthyTicks; ++i) CheckedTick();
    ASSERT_TRUE(rig_.Published && rig_.Published->Link == GetParam().Link) << "healthy at the start";
    healthy_ = Validity(rig_.Published->Record);
    ASSERT_TRUE(AnythingMeasured(rig_.Published->Record));
  }

  // A transfer reported as done carried the regulator's settings, every byte that the link carries.
  void ExpectTransferred(bool write, int regulator) {
    const std::size_t carried = GetParam().Link == LinkKind::VaruUsb ? 200 : kSettingsImageSize;
    const auto& held = rig_.Linkora.RegulatorSettings(static_cast<std::size_t>(regulator - 1));
    EXPECT_TRUE(std::equal(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(carried),
                           rig_.Session.Image().begin()))
        << "a " << (write ? "write" : "read") << " reported as done did not carry the settings";
  }

  // The log read back: every line a whole row with the header's fields, each row that was written.
  void ExpectWholeRows() {
    rig_.Logger.Stop();
    const DataLogContents log = ReadDataLog(rig_.LogPath());
    EXPECT_EQ(log.Status, DataLogReadStatus::Read) << log.ErrorText.toStdString();
    EXPECT_EQ(log.RowsSkipped, 0);
    EXPECT_TRUE(log.BadLines.empty());
    EXPECT_EQ(log.RowsRead, rig_.RowsWritten);
    EXPECT_GE(rig_.RowsWritten, 50);
    QFile file(rig_.LogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith('\n'));
  }

  FaultRig rig_{GetParam().Scenario, GetParam().Link};
  std::mt19937 random_{kSeed};
  int tick_ = 0;
  int brokenTransfers_ = 0;
  TelemetryRecord healthy_;
};

TEST_P(FaultInjectionTest, EveryFaultInDrawnOrderKeepsTheInvariants) {
  WarmUp();
  const std::vector<Fault> faults = FaultsOf(GetParam().Link);
  std::set<Fault> met;
  for (int step = 0; tick_ < kTicksPerLink && !HasFailure(); ++step) {
    const Fault fault = faults[std::uniform_int_distribution<std::size_t>(0, faults.size() - 1)(random_)];
    const int ticks = std::uniform_int_distribution(1, kLongestFault)(random_);
    SCOPED_TRACE(testing::Message() << "seed " << kSeed << ", step " << step << ", tick " << tick_ << ": "
                                    << FaultName(fault) << " for " << ticks << " ticks");
    met.insert(fault);
    if (fault == Fault::SettingsRead || fault == Fault::SettingsWrite) {
      RunDrawnTransfer(fault == Fault::SettingsWrite);
    } else {
      RunFault(fault, ticks);
    }
  }
  if (HasFailure()) return;
  std::cout << "seed " << kSeed << ": " << tick_ << " ticks, " << rig_.Clock.Now().count() / 1000
            << " s on the clock, " << brokenTransfers_ << " transfers broken, " << rig_.RowsWritten
            << " rows\n";
  EXPECT_EQ(met.size(), faults.size()) << "every fault of the link was met";
  if (GetParam().Link != LinkKind::Bluetooth) {
    EXPECT_GE(brokenTransfers_, 3);
  }
  ExpectWholeRows();
}

INSTANTIATE_TEST_SUITE_P(Links, FaultInjectionTest,
                         testing::Values(LinkCase{"VaruUsb", "twin", LinkKind::VaruUsb},
                                         LinkCase{"LegacyUsb", "legacy-ktr", LinkKind::LegacyUsb},
                                         LinkCase{"Bluetooth", "twin", LinkKind::Bluetooth}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Every report of every settings transfer in turn is the one before which the link goes, by unplugging
// or silence: each such transfer is reported as failed, and acquisition goes on once the Linkora is back.
class TransferBreakTest : public FaultInjectionTest {};

TEST_P(TransferBreakTest, ATransferThatLosesItsLinkBeforeAnyOfItsReportsFails) {
  WarmUp();
  const std::vector<int> regulators =
      GetParam().Link == LinkKind::VaruUsb ? std::vector{1, 2} : std::vector{1};
  for (const bool write : {false, true}) {
    for (const int regulator : regulators) {
      for (const Fault broken : {Fault::Unplug, Fault::Silence}) {
        int reports = 0;
        while (!HasFailure() && BreakTransfer({write, regulator, broken, reports}, 1)) ++reports;
        EXPECT_GT(reports, 3);
      }
    }
  }
  ExpectWholeRows();
}

INSTANTIATE_TEST_SUITE_P(UsbLinks, TransferBreakTest,
                         testing::Values(LinkCase{"VaruUsb", "twin", LinkKind::VaruUsb},
                                         LinkCase{"LegacyUsb", "legacy-ktr", LinkKind::LegacyUsb}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

}  // namespace
}  // namespace korva::faults
