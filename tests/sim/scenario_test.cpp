#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/charging_system.h"
#include "sim/settings_image.h"
#include "sim/telemetry_frame_encoder.h"

namespace korva::sim {
namespace {

TEST(ScenarioTest, EveryListedNameIsFoundUnderThatName) {
  const std::vector<std::string_view> names = ScenarioNames();
  EXPECT_EQ(names, (std::vector<std::string_view>{"twin", "single-vsx", "legacy-ktr", "faults", "moored",
                                                  "workboat"}));
  for (const std::string_view name : names) EXPECT_EQ(ScenarioFromName(name)->Name, name);
  EXPECT_NE(std::ranges::find(names, kDefaultScenarioName), names.end());
  EXPECT_FALSE(ScenarioFromName("Twin"));
  EXPECT_FALSE(ScenarioFromName(""));
}

TEST(ScenarioTest, EngineRunsAndRestsInTurn) {
  using std::chrono::milliseconds;
  const EngineSchedule schedule{
      .FirstStart = milliseconds{5}, .RunTime = milliseconds{10}, .RestTime = milliseconds{3}};
  EXPECT_FALSE(schedule.RunningFor(milliseconds{4}));
  EXPECT_EQ(schedule.RunningFor(milliseconds{5}), milliseconds{0});
  EXPECT_EQ(schedule.RunningFor(milliseconds{14}), milliseconds{9});
  EXPECT_FALSE(schedule.RunningFor(milliseconds{15}));
  EXPECT_FALSE(schedule.RunningFor(milliseconds{17}));
  EXPECT_EQ(schedule.RunningFor(milliseconds{18}), milliseconds{0});
  EXPECT_FALSE(EngineSchedule{}.RunningFor(milliseconds{100}));
}

// What the program learns from the first frame: which regulators are there, their models and sides,
// and whether the battery management values count.
struct FrameRules {
  std::string_view Scenario;
  LinkoraModel Device;
  std::uint8_t Presence;    // F[0] bits 0 and 2
  std::uint8_t ModelCodes;  // F[38]
  bool BmsValid;            // F[37] bit 4 clear
  std::uint8_t SidesAndSlave;
};

// Keeps test listings short: a case prints as its name.
void PrintTo(const FrameRules& c, std::ostream* out) { *out << c.Scenario; }

class ScenarioFrameTest : public testing::TestWithParam<FrameRules> {};

TEST_P(ScenarioFrameTest, FirstFrameShowsTheScenariosSetUp) {
  const FrameRules& rules = GetParam();
  const Scenario scenario = *ScenarioFromName(rules.Scenario);
  EXPECT_EQ(scenario.Device, rules.Device);
  const FrameBytes frame = EncodeTelemetryFrame(ChargingSystem(scenario).State());
  EXPECT_EQ(frame[0] & 0x05, rules.Presence);
  EXPECT_EQ(frame[38], rules.ModelCodes);
  EXPECT_EQ((frame[37] & 0x10) == 0, rules.BmsValid);
  const int sidesAndSlave =
      (frame[14] >> 6) | (frame[16] & 0x80) >> 5 | (frame[27] >> 6) << 4 | (frame[29] & 0x80) >> 1;
  EXPECT_EQ(sidesAndSlave, rules.SidesAndSlave);
}

// Sides and slave bits packed as: regulator #1 side in bits 0-1, slave in bit 2; regulator #2 likewise
// from bit 4.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ScenarioFrameTest,
    testing::Values(FrameRules{"twin", LinkoraModel::Varu, 0x05, 0x00, true, 0x61},
                    FrameRules{"single-vsx", LinkoraModel::Varu, 0x01, 0x21, false, 0x01},
                    FrameRules{"legacy-ktr", LinkoraModel::Legacy, 0x01, 0x22, true, 0x01},
                    FrameRules{"faults", LinkoraModel::Varu, 0x05, 0x00, true, 0x61},
                    FrameRules{"moored", LinkoraModel::Varu, 0x05, 0x00, true, 0x61},
                    FrameRules{"workboat", LinkoraModel::Varu, 0x01, 0x21, false, 0x01}),
    [](const auto& testCase) {
      std::string name(testCase.param.Scenario);
      std::erase(name, '-');
      return name;
    });

// Settings may be written only with the ignition off: the moored boat keeps it off for good.
TEST(ScenarioTest, MooredKeepsBothIgnitionsOff) {
  ChargingSystem system(*ScenarioFromName("moored"));
  for (const auto time : {std::chrono::milliseconds{0}, std::chrono::milliseconds{3'600'000}}) {
    system.AdvanceTo(time);
    for (const RegulatorStatus& regulator : system.State().Regulators) {
      EXPECT_TRUE(regulator.Present);
      EXPECT_FALSE(regulator.Ignition);
    }
  }
}

// The settings each installation's regulators hold: the twin boat charges a LiFePO4 bank with its own
// management system, the others AGM banks.
TEST(ScenarioTest, RegulatorsHoldTheSettingsOfTheirInstallation) {
  const struct {
    const char* Scenario;
    std::uint8_t SystemVoltage, ChargingProfile;
    int BankAh;
  } cases[] = {{"twin", 12, 5, 600},
               {"moored", 12, 5, 600},
               {"single-vsx", 12, 1, 400},
               {"legacy-ktr", 12, 1, 400},
               {"workboat", 24, 1, 800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Scenario);
    const SettingsImage image = InstalledSettingsImage(ScenarioFromName(c.Scenario)->Regulators[0]);
    EXPECT_EQ(image[4], c.SystemVoltage);
    EXPECT_EQ(image[13], c.ChargingProfile);
    EXPECT_EQ(image[18] << 8 | image[19], c.BankAh);
  }
}

// A 24-volt installation's sensors read 24-volt figures, though the model charges on a 12-volt basis.
TEST(ScenarioTest, TheWorkboatReadsTwentyFourVolts) {
  const FrameBytes frame = EncodeTelemetryFrame(ChargingSystem(*ScenarioFromName("workboat")).State());
  const double battery = frame[3] + frame[4] / 100.0;
  const double regulator = frame[10] + frame[11] / 100.0;  // regulator #1's block starts at byte 10
  EXPECT_GT(battery, 24.0);
  EXPECT_LT(battery, 29.0);
  EXPECT_NEAR(regulator, battery, 0.5);
}

}  // namespace
}  // namespace korva::sim
