/*
 * Runs the program's LinkoraSession against SimulatedLinkora with a manual clock and an offline
 * platform, so discovery, polling and decoding need no hardware and no real time. SimulatedSession
 * wires these parts together and advances the clock by one poll interval before each Poll. A
 * parameterised suite checks, per scenario, the discovered link, the record decoded after a minute
 * compared with the simulator's model, and losing and finding the link again. A separate test
 * checks that each fault of the faults scenario is decoded.
 */
#include "acquisition/linkora_session.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sim/simulated_linkora.h"
#include "tests/testkit/manual_clock.h"
#include "tests/testkit/offline_platform.h"

namespace korva::sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The program's own discovery and polls against the simulator, at the program's poll intervals.
struct SimulatedSession {
  explicit SimulatedSession(std::string_view scenario)
      : Linkora(Clock, *ScenarioFromName(scenario)), Offline(Linkora), Session(Clock, Offline.Platform) {}

  DiscoveryResult Connect() { return Session.Discover(); }

  void PollFor(milliseconds duration) {
    // Legacy USB is polled every 15 ms and other links every 200 ms. Sixty seconds is therefore
    // 4000 legacy polls or 300 others.
    const milliseconds interval{Session.Link() == LinkKind::LegacyUsb ? 15 : 200};
    for (milliseconds elapsed{0}; elapsed < duration; elapsed += interval) {
      Clock.Advance(interval);
      Session.Poll();
    }
  }

  testkit::ManualClock Clock;
  SimulatedLinkora Linkora;
  testkit::OfflinePlatform Offline;
  LinkoraSession Session;
};

struct SessionCase {
  std::string_view Scenario;
  DiscoveryResult Discovered;
  RegulatorModel Model;
  bool SecondRegulator;
  bool BmsValid;
};

// Keeps test listings short: a case prints as its name.
void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.Scenario; }

class LinkoraSessionTest : public testing::TestWithParam<SessionCase> {
 protected:
  // Built for each test from the parameter's scenario.
  SimulatedSession sim_{GetParam().Scenario};
};

TEST_P(LinkoraSessionTest, DecodedRecordShowsTheChargingSystemInBulk) {
  ASSERT_EQ(sim_.Connect(), GetParam().Discovered);
  sim_.PollFor(seconds{60});
  EXPECT_NE(sim_.Session.Link(), LinkKind::None);
  const TelemetryRecord& record = sim_.Session.Telemetry();
  const ChargingState& model = sim_.Linkora.Model().State();

  const RegulatorState& first = record.Regulator1;
  EXPECT_TRUE(first.Connected);
  EXPECT_EQ(first.Model, GetParam().Model);
  EXPECT_TRUE(first.Ignition);
  // Stage 1 is the bulk stage the test's name refers to.
  EXPECT_EQ(first.ChargingStage, 1);
  EXPECT_GT(first.EngineRPM, 1500);
  EXPECT_TRUE(first.AlternatorCurrentValid && first.AlternatorTemperatureValid);
  EXPECT_GT(first.AlternatorCurrent, 20);
  // The decoded current must match the model to within 5.
  EXPECT_NEAR(first.AlternatorCurrent, model.Regulators[0].AlternatorCurrent, 5);
  EXPECT_GT(first.Voltage, 13.5);
  EXPECT_LT(first.Voltage, 14.6);
  EXPECT_EQ(record.Regulator2.Connected, GetParam().SecondRegulator);

  EXPECT_TRUE(record.BatteryVoltageValid && record.BatteryCurrentValid && record.BatteryTemperatureValid);
  EXPECT_NEAR(record.BatteryVoltage, model.Battery.Voltage, 0.05);
  EXPECT_GT(record.BatteryCurrent, 20);
  EXPECT_NEAR(record.BatteryCurrent, model.Battery.Current, 5);
  EXPECT_GT(record.BatteryTemperature, 15);
  EXPECT_LT(record.BatteryTemperature, 35);
  EXPECT_EQ(record.BMSValid, GetParam().BmsValid);
  if (GetParam().BmsValid) {
    EXPECT_NEAR(record.BMSSOC, model.Bms.SocPercent, 1);
  }
}

TEST_P(LinkoraSessionTest, UnpluggedLinkIsLostAndFoundAgain) {
  ASSERT_EQ(sim_.Connect(), GetParam().Discovered);
  sim_.PollFor(seconds{1});
  sim_.Linkora.Unplug();
  sim_.PollFor(seconds{1});
  EXPECT_EQ(sim_.Session.Link(), LinkKind::None);
  EXPECT_FALSE(sim_.Session.Telemetry().Regulator1.Connected);
  EXPECT_EQ(sim_.Connect(), DiscoveryResult::NoBluetooth) << "nothing on USB, and no Bluetooth radio";
  EXPECT_EQ(sim_.Connect(), DiscoveryResult::NoDevice) << "Bluetooth given up after telling the user once";
  // Both failed discoveries together record only one information message.
  EXPECT_EQ(sim_.Offline.messages.information.size(), 1u);
  sim_.Linkora.Plug();
  EXPECT_EQ(sim_.Connect(), GetParam().Discovered);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, LinkoraSessionTest,
    testing::Values(SessionCase{"twin", DiscoveryResult::VaruUsb, RegulatorModel::ZENA, true, true},
                    SessionCase{"single-vsx", DiscoveryResult::VaruUsb, RegulatorModel::VSX, false, false},
                    SessionCase{"legacy-ktr", DiscoveryResult::LegacyUsb, RegulatorModel::KTR, false, true}),
    [](const auto& testCase) {
      std::string name(testCase.param.Scenario);
      // Hyphens are removed because gtest parameter names may contain only letters, digits and
      // underscores.
      std::erase(name, '-');
      return name;
    });

TEST(LinkoraSessionFaultsTest, EveryFaultIsDecodedInTurn) {
  SimulatedSession sim("faults");
  ASSERT_EQ(sim.Connect(), DiscoveryResult::VaruUsb);
  std::set<std::string> seen;
  // Thirty one-second rounds, checking the first regulator's fault flags after each one.
  for (milliseconds elapsed{0}; elapsed < seconds{30}; elapsed += seconds{1}) {
    sim.PollFor(seconds{1});
    const RegulatorState& first = sim.Session.Telemetry().Regulator1;
    if (first.WarningFault) seen.insert("warning");
    if (first.CriticalFault) seen.insert("critical");
    if (first.SettingsFault) seen.insert("settings");
    if (first.RPMFault) seen.insert("low rpm");
  }
  // Each of the four faults must be seen at least once within the 30 s.
  EXPECT_EQ(seen, (std::set<std::string>{"critical", "low rpm", "settings", "warning"}));
}

}  // namespace
}  // namespace korva::sim
