/*
 * Checks SignalKDelta, which turns one TelemetrySample into a Signal K delta for vessels.self with
 * a single update, and checks the delay sequence of ReconnectBackoff. Paths flattens the delta's
 * values into a path-to-value map, so the tests compare paths rather than JSON layout. TwinSample
 * builds two connected ZENA regulators and a battery with every validity flag set. Each test then
 * clears one flag or changes one field and checks which paths vanish or how values change. This
 * covers unit conversion, charging-mode names, alternator naming by side, and the state-of-charge
 * fallback.
 */
#include "signalk/signalk_delta.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <map>
#include <string>

#include "signalk/reconnect_backoff.h"

namespace korva {
namespace {

using PathValues = std::map<std::string, QJsonValue>;

// Returns an empty map when no delta is produced. Otherwise the shape of the delta is checked on
// every call.
PathValues Paths(const TelemetrySample& sample) {
  PathValues paths;
  const auto delta = SignalKDelta(sample);
  if (!delta) return paths;
  EXPECT_EQ((*delta)["context"].toString(), "vessels.self");
  const QJsonArray updates = (*delta)["updates"].toArray();
  EXPECT_EQ(updates.size(), 1);
  for (const auto& entry : updates[0].toObject()["values"].toArray())
    paths[entry.toObject()["path"].toString().toStdString()] = entry.toObject()["value"];
  return paths;
}

// Every field is set and marked valid, so each path can appear, with distinct numbers that show
// each conversion.
RegulatorState Zena(int side) {
  RegulatorState r;
  r.Model = RegulatorModel::ZENA;
  r.Connected = true;
  r.Ignition = true;
  r.Side = side;
  r.Voltage = 14.2f;
  r.Temperature = 40;
  r.MeasuredField = 65;
  r.ChargingStage = 1;
  r.EngineRPM = 1800;
  r.SOC = 80;
  r.AlternatorCurrent = 55;
  r.AlternatorTemperature = 70;
  r.AlternatorCurrentValid = true;
  r.AlternatorTemperatureValid = true;
  return r;
}

TelemetrySample TwinSample() {
  TelemetrySample sample;
  sample.Link = LinkKind::VaruUsb;
  TelemetryRecord& t = sample.Record;
  t.Regulator1 = Zena(1);
  t.Regulator2 = Zena(2);
  // The second regulator differs in current, speed and stage, so a mix-up between sides shows in
  // the values.
  t.Regulator2.AlternatorCurrent = -3;
  t.Regulator2.EngineRPM = 1950;
  t.Regulator2.ChargingStage = 2;
  t.BatteryVoltage = 13.6f;
  t.BatteryCurrent = -12;
  t.BatteryTemperature = 25;
  t.BMSSOC = 77;
  t.BatteryVoltageValid = t.BatteryCurrentValid = t.BatteryTemperatureValid = t.BMSValid = true;
  return sample;
}

TEST(SignalKDeltaTest, EveryValidValueGoesOnItsStandardPathInSiUnits) {
  // Temperatures go to kelvin (70 °C alternator gives 343.15, 40 °C regulator gives 313.15, 25 °C
  // battery gives 298.15). Speed goes to revolutions per second (1800 rpm gives 30.0, 1950 gives
  // 32.5). SOC goes to a fraction (77 gives 0.77). Field drive 65 and both currents pass through
  // unchanged.
  const PathValues expected{
      {"electrical.alternators.port.voltage", 14.2},
      {"electrical.alternators.port.current", 55},
      {"electrical.alternators.port.temperature", 343.15},
      {"electrical.alternators.port.regulatorTemperature", 313.15},
      {"electrical.alternators.port.fieldDrive", 65},
      {"electrical.alternators.port.chargingMode", "bulk"},
      {"propulsion.port.revolutions", 30.0},
      {"electrical.alternators.starboard.voltage", 14.2},
      {"electrical.alternators.starboard.current", -3},
      {"electrical.alternators.starboard.temperature", 343.15},
      {"electrical.alternators.starboard.regulatorTemperature", 313.15},
      {"electrical.alternators.starboard.fieldDrive", 65},
      {"electrical.alternators.starboard.chargingMode", "float"},
      {"propulsion.starboard.revolutions", 32.5},
      {"electrical.batteries.house.voltage", 13.6},
      {"electrical.batteries.house.current", -12},
      {"electrical.batteries.house.temperature", 298.15},
      {"electrical.batteries.house.capacity.stateOfCharge", 0.77},
  };
  const PathValues paths = Paths(TwinSample());
  // Equal sizes together with the per-path checks mean no extra paths are sent.
  ASSERT_EQ(paths.size(), expected.size());
  for (const auto& [path, value] : expected) {
    ASSERT_TRUE(paths.contains(path)) << path;
    // Mode names must match exactly. Numbers are compared within 1e-9 because they come from
    // floating-point conversions.
    if (value.isString()) {
      EXPECT_EQ(paths.at(path), value) << path;
    } else {
      EXPECT_NEAR(paths.at(path).toDouble(), value.toDouble(), 1e-9) << path;
    }
  }
}

// Names a change to a valid record and lists the paths that change must remove.
struct Invalidation {
  const char* name;
  void (*apply)(TelemetryRecord&);
  std::vector<std::string> absent;
};

// Named in test listings by its case rather than its bytes.
void PrintTo(const Invalidation& invalidation, std::ostream* out) { *out << invalidation.name; }

class SignalKDeltaAbsenceTest : public testing::TestWithParam<Invalidation> {};

TEST_P(SignalKDeltaAbsenceTest, AValueNotMeasuredIsNotSent) {
  TelemetrySample sample = TwinSample();
  GetParam().apply(sample.Record);
  const PathValues paths = Paths(sample);
  for (const auto& path : GetParam().absent) EXPECT_FALSE(paths.contains(path)) << path;
  // Exactly the listed paths vanish; every other path stays.
  EXPECT_EQ(paths.size(), Paths(TwinSample()).size() - GetParam().absent.size());
}

INSTANTIATE_TEST_SUITE_P(
    Invalidations, SignalKDeltaAbsenceTest,
    testing::Values(
        Invalidation{"BatteryVoltage",
                     [](TelemetryRecord& record) { record.BatteryVoltageValid = false; },
                     {"electrical.batteries.house.voltage"}},
        Invalidation{"BatteryCurrent",
                     [](TelemetryRecord& record) { record.BatteryCurrentValid = false; },
                     {"electrical.batteries.house.current"}},
        Invalidation{"BatteryTemperature",
                     [](TelemetryRecord& record) { record.BatteryTemperatureValid = false; },
                     {"electrical.batteries.house.temperature"}},
        Invalidation{"AlternatorCurrent",
                     [](TelemetryRecord& record) { record.Regulator1.AlternatorCurrentValid = false; },
                     {"electrical.alternators.port.current"}},
        Invalidation{"AlternatorTemperature",
                     [](TelemetryRecord& record) { record.Regulator2.AlternatorTemperatureValid = false; },
                     {"electrical.alternators.starboard.temperature"}},
        Invalidation{"IgnitionOff",
                     [](TelemetryRecord& record) { record.Regulator1.Ignition = false; },
                     {"electrical.alternators.port.chargingMode"}},
        Invalidation{"StarboardRegulatorAbsent",
                     [](TelemetryRecord& record) { record.Regulator2.Connected = false; },
                     {"electrical.alternators.starboard.voltage", "electrical.alternators.starboard.current",
                      "electrical.alternators.starboard.temperature",
                      "electrical.alternators.starboard.regulatorTemperature",
                      "electrical.alternators.starboard.fieldDrive",
                      "electrical.alternators.starboard.chargingMode", "propulsion.starboard.revolutions"}},
        Invalidation{"KtrReportsNoSpeedOrCurrent",
                     [](TelemetryRecord& record) { record.Regulator1.Model = RegulatorModel::KTR; },
                     {"electrical.alternators.port.current", "propulsion.port.revolutions"}},
        Invalidation{"NoBmsAndNoRegulatorEstimate",
                     [](TelemetryRecord& record) {
                       record.BMSValid = false;
                       record.Regulator1.SOC = record.Regulator2.SOC = 101;
                     },
                     {"electrical.batteries.house.capacity.stateOfCharge"}}),
    [](const testing::TestParamInfo<Invalidation>& param) { return std::string(param.param.name); });

TEST(SignalKDeltaTest, WithoutBmsTheLowerRegulatorEstimateIsTheStateOfCharge) {
  TelemetrySample sample = TwinSample();
  sample.Record.BMSValid = false;
  // Both regulator estimates are valid here, and the lower one, 64, becomes 0.64.
  sample.Record.Regulator1.SOC = 64;
  sample.Record.Regulator2.SOC = 71;
  EXPECT_DOUBLE_EQ(Paths(sample).at("electrical.batteries.house.capacity.stateOfCharge").toDouble(), 0.64);
}

TEST(SignalKDeltaTest, ASampleOfNoLinkOrWithNothingValidSendsNothing) {
  TelemetrySample noLink = TwinSample();
  noLink.Link = LinkKind::None;
  // Without a link, or with every flag cleared, SignalKDelta returns an empty optional rather than
  // an empty delta.
  EXPECT_FALSE(SignalKDelta(noLink));
  TelemetrySample nothing = TwinSample();
  ClearValidity(nothing.Record);
  EXPECT_FALSE(SignalKDelta(nothing));
}

TEST(SignalKDeltaTest, ChargingStagesTakeTheStandardsModes) {
  // Stage 1 maps to bulk and 2 to float. Stages 0 and 3 map to other and unknown.
  const std::pair<int, const char*> modes[] = {{0, "other"}, {1, "bulk"}, {2, "float"}, {3, "unknown"}};
  for (const auto& [stage, mode] : modes) {
    TelemetrySample sample = TwinSample();
    sample.Record.Regulator1.ChargingStage = stage;
    EXPECT_EQ(Paths(sample).at("electrical.alternators.port.chargingMode").toString(), mode) << stage;
  }
}

TEST(SignalKDeltaTest, AlternatorsAreNamedBySideWhenTheSidesAreDistinctElseByPlace) {
  struct Case {
    int first, second;
    bool secondConnected;
    const char* firstId;
  } cases[] = {{2, 1, true, "starboard"}, {1, 2, true, "port"},       {2, 2, true, "port"},
               {0, 2, true, "port"},      {2, 0, false, "starboard"}, {0, 0, false, "port"}};
  for (const auto& c : cases) {
    TelemetrySample sample = TwinSample();
    sample.Record.Regulator1.Side = c.first;
    sample.Record.Regulator2.Side = c.second;
    sample.Record.Regulator2.Connected = c.secondConnected;
    const PathValues paths = Paths(sample);
    EXPECT_TRUE(paths.contains(std::string("propulsion.") + c.firstId + ".revolutions"))
        << c.first << c.second;
    // A disconnected second regulator removes its seven paths and nothing else.
    EXPECT_EQ(paths.size(), Paths(TwinSample()).size() - (c.secondConnected ? 0 : 7)) << c.first << c.second;
  }
}

TEST(ReconnectBackoffTest, DoublesUpToTheLongestAndStartsOverAfterAConnection) {
  using std::chrono::milliseconds;
  ReconnectBackoff backoff(milliseconds{1000}, milliseconds{5000});
  // The delay doubles from 1000 to 2000 to 4000, then stays capped at 5000. Reset returns it to
  // 1000.
  for (const int expected : {1000, 2000, 4000, 5000, 5000}) EXPECT_EQ(backoff.Next(), milliseconds{expected});
  backoff.Reset();
  EXPECT_EQ(backoff.Next(), milliseconds{1000});
}

}  // namespace
}  // namespace korva
