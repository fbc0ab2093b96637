/*
 * Tests TelemetryPolls, which polls a Linkora over scripted USB HID and serial links and decodes
 * what comes back into a shared TelemetryRecord. The fixture wires a ManualClock, scripted devices
 * adopted by the HidLink and SerialLink, a SettingsTransfer and the record into one
 * TelemetryPolls. A test queues answers on a script, calls one Poll method, then checks the
 * record, what the script saw written or sent, and the clock. The record starts fully measured, so
 * a failed poll can be seen to clear its flags while leaving the old numbers in place.
 */
#include "acquisition/telemetry_polls.h"

#include <gtest/gtest.h>

#include "tests/testkit/manual_clock.h"
#include "tests/testkit/scripted_hid.h"
#include "tests/testkit/scripted_serial.h"

namespace korva {
namespace {

using std::chrono::milliseconds;

// Everything in the record measured, as a good poll before the one under test would have left it.
TelemetryRecord MeasuredRecord() {
  TelemetryRecord record;
  // Both regulators get the same values, so a test can check either side against the same
  // expectations.
  for (RegulatorState* regulator : {&record.Regulator1, &record.Regulator2}) {
    regulator->Connected = true;
    regulator->Model = RegulatorModel::ZENA;
    regulator->AlternatorCurrent = 80;
    regulator->AlternatorCurrentValid = true;
    regulator->AlternatorTemperatureValid = true;
  }
  // Non-zero battery values let a test tell a value that was kept apart from one decoded as zero;
  // the Bluetooth test relies on the 42.
  record.BatteryVoltage = 13.2f;
  record.BatteryCurrent = 42;
  record.BatteryVoltageValid = record.BatteryCurrentValid = true;
  record.BatteryTemperatureValid = record.BMSValid = true;
  return record;
}

// Looks only at the Connected and Valid flags, never at the values, because a failed poll is
// expected to clear the flags but leave the last numbers as they were.
bool AnythingMeasured(const TelemetryRecord& record) {
  const auto regulator = [](const RegulatorState& r) {
    return r.Connected || r.AlternatorCurrentValid || r.AlternatorTemperatureValid;
  };
  return regulator(record.Regulator1) || regulator(record.Regulator2) || record.BatteryVoltageValid ||
         record.BatteryCurrentValid || record.BatteryTemperatureValid || record.BMSValid;
}

// Members are built in declaration order, so the clock, the scripts, the links and the record all
// exist before SettingsTransfer and TelemetryPolls are built from them.
class TelemetryPollsTest : public testing::Test {
 protected:
  TelemetryPollsTest() {
    hid.Adopt(std::make_unique<testkit::ScriptedHidDevice>(device));
    serial.Adopt(std::make_unique<testkit::ScriptedSerialPort>(line));
  }

  testkit::ManualClock clock;
  // The scripts are shared with the scripted devices, so the test can still queue answers and read
  // back writes after the links have adopted those devices.
  std::shared_ptr<testkit::HidScript> device = std::make_shared<testkit::HidScript>();
  std::shared_ptr<testkit::LineScript> line = std::make_shared<testkit::LineScript>();
  HidLink hid;
  SerialLink serial{clock};
  TelemetryRecord record = MeasuredRecord();
  SettingsTransfer settings{hid, clock};
  TelemetryPolls polls{hid, serial, clock, record, settings};
};

struct VaruPollCase {
  const char* Name;
  // Each entry answers one read in turn.
  std::vector<std::optional<std::vector<std::uint8_t>>> Answers;  // nullopt: no answer arrives
  bool LinkKept;
  // The number of HID reports written during the exchange.
  std::size_t RequestsSent;
  // Whether a telemetry frame reached the record.
  bool Decoded;
};

void PrintTo(const VaruPollCase& c, std::ostream* out) { *out << c.Name; }

class VaruPollTest : public TelemetryPollsTest, public testing::WithParamInterface<VaruPollCase> {};

// An answer is the command echoed, then the reply; frame byte 0 = 0b001 has regulator #1 present.
TEST_P(VaruPollTest, KeepsTheLinkOnlyForACompleteExchange) {
  // Present answers are copied in from report byte 1 onward, with byte 0 left zero; {102, 0xFF,
  // 0}, for example, fills bytes 1 to 3.
  for (const auto& answer : GetParam().Answers) {
    if (!answer) {
      device->answers.push_back(std::nullopt);
      continue;
    }
    HidReport report{};
    std::copy(answer->begin(), answer->end(), report.begin() + 1);
    device->answers.push_back(report);
  }
  // A snapshot, so that the values after a failed exchange can be compared with those from before
  // it.
  const TelemetryRecord before = record;
  EXPECT_EQ(polls.PollVaruUsb(), GetParam().LinkKept);
  EXPECT_EQ(device->written.size(), GetParam().RequestsSent);
  if (!GetParam().Decoded) {
    EXPECT_FALSE(AnythingMeasured(record)) << "nothing stays marked as measured without a frame";
  }
  if (!GetParam().LinkKept) {
    EXPECT_EQ(record.BatteryVoltage, before.BatteryVoltage) << "no zeros decoded from a failed exchange";
    EXPECT_EQ(record.Regulator1.Model, RegulatorModel::ZENA);
  }
  // Connected must follow Decoded both ways: it is cleared when no frame arrived and set by a
  // frame whose byte 0 is 0b001.
  EXPECT_EQ(record.Regulator1.Connected, GetParam().Decoded);
}

// The status request is written first; only a 0xFF in its echoed reply leads to the block request
// and a second write. A reply whose second byte is 3 is kept as a sound link but is not decoded as
// telemetry.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, VaruPollTest,
    testing::Values(VaruPollCase{"StatusNotAnswered", {std::nullopt}, false, 1, false},
                    VaruPollCase{"StatusGivesUpTheLink", {{{102, 0, 0}}, std::nullopt}, false, 1, false},
                    VaruPollCase{"BlockNotAnswered", {{{102, 0xFF, 0}}, std::nullopt}, false, 2, false},
                    VaruPollCase{
                        "SettingsPageInsteadOfTelemetry", {{{102, 0xFF, 0}}, {{100, 3, 1}}}, true, 2, false},
                    VaruPollCase{"Telemetry", {{{102, 0xFF, 0}}, {{100, 0, 0b001}}}, true, 2, true}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

// Nothing arrives for the first poll, so it fails and clears every flag, but the battery current
// of 42 stays.
TEST_F(TelemetryPollsTest, ALostBluetoothLinkClosesThePortAndLeavesNothingMeasured) {
  EXPECT_FALSE(polls.PollBluetooth());
  EXPECT_FALSE(AnythingMeasured(record));
  EXPECT_EQ(record.BatteryCurrent, 42);
  // Data is now waiting, yet the second poll still fails and sends nothing, because the first
  // failure closed the port.
  line->arrivingOnWait.assign(44, 0);
  EXPECT_FALSE(polls.PollBluetooth()) << "the port is closed";
  EXPECT_EQ(line->sent.size(), 1u);
}

TEST_F(TelemetryPollsTest, ALostLegacyLinkForgetsWhatWasHeardBeforeIt) {
  record = TelemetryRecord{};
  device->Answer({2, 7, 1, 1, 0x00, 0x10});  // battery current
  ASSERT_TRUE(polls.PollLegacyUsb());
  EXPECT_TRUE(record.BatteryCurrentValid);

  // Fifteen milliseconds on, no answer is queued, so this poll loses the link.
  clock.Advance(milliseconds{15});
  EXPECT_FALSE(polls.PollLegacyUsb());  // no answer: the link is lost
  EXPECT_FALSE(AnythingMeasured(record));

  // Found again well within the freshness window of the old battery reading: it is not current.
  clock.Advance(milliseconds{20});
  // Only a regulator message arrives; the battery reading from 35 ms earlier must not come back as
  // valid.
  device->Answer({2, 14, 1, 2, 14, 40});  // regulator voltage
  ASSERT_TRUE(polls.PollLegacyUsb());
  EXPECT_TRUE(record.Regulator1.Connected);
  EXPECT_FALSE(record.BatteryCurrentValid);
}

// A Linkora Varu that gave up its link is taken for the legacy model, and answers each legacy read with
// an empty slot: such a link is given up once the bus has been empty for the freshness window.
TEST_F(TelemetryPollsTest, ALegacyLinkOfEmptySlotsAloneIsGivenUpAfterTheFreshnessWindow) {
  // Queues one answer before each poll and moves the clock 15 ms after it; it returns false at the
  // first failed poll. Thirty seconds at this pace is 2000 polls.
  const auto pollEvery15MsFor = [this](milliseconds duration, std::initializer_list<std::uint8_t> answer) {
    for (milliseconds elapsed{0}; elapsed < duration; elapsed += milliseconds{15}) {
      device->Answer(answer);
      if (!polls.PollLegacyUsb()) return false;
      clock.Advance(milliseconds{15});
    }
    return true;
  };
  EXPECT_TRUE(pollEvery15MsFor(milliseconds{30'000}, {2, 14, 1, 2, 14, 40})) << "a bus that speaks";
  // Empty slots for the freshness window less one step still keep the link.
  EXPECT_TRUE(pollEvery15MsFor(kLegacyFreshnessWindow - milliseconds{15}, {2}));
  // The next step reaches the full window, so the link is given up.
  EXPECT_FALSE(pollEvery15MsFor(milliseconds{15}, {2}));
  EXPECT_FALSE(AnythingMeasured(record));
  // After the link is given up, the count starts again, so another window less one step passes
  // without a failure.
  EXPECT_TRUE(pollEvery15MsFor(kLegacyFreshnessWindow - milliseconds{15}, {2}))
      << "counted from the new link";
}

}  // namespace
}  // namespace korva
