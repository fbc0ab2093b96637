/*
 * Builds the named simulation scenarios and finds them by name. Each scenario is built fresh by
 * its own function, and several start from Twin or SingleVsx and change only a few fields, so a
 * change to a base scenario carries into the scenarios built from it. AllScenarios fixes the order
 * in which names are listed and searched, and every lookup rebuilds the whole list.
 * EngineSchedule::RunningFor turns a simulation time into the phase of an engine's repeating
 * run-and-rest cycle.
 */
#include "sim/scenario.h"

#include <algorithm>

namespace korva::sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// The slave flag also picks the engine's run time: 8 minutes for a slave, 25 otherwise, with a
// one-minute rest either way.
RegulatorSetup Zena(EngineSide side, bool slave, double cruisingRpm, double tachComp) {
  return RegulatorSetup{.Present = true,
                        .Type = RegulatorType::ZENA,
                        .Side = side,
                        .Slave = slave,
                        .TachComp = tachComp,
                        .CruisingRpm = cruisingRpm,
                        .AlternatorRating = 160,
                        .AlternatorTemperatureSensor = true,
                        .AlternatorCurrentSensor = true,
                        // The starboard engine stops now and then, so the demo shows a side going quiet.
                        .Engine = {.FirstStart = milliseconds{0},
                                   .RunTime = slave ? minutes{8} : minutes{25},
                                   .RestTime = minutes{1}},
                        // A 12-volt LiFePO4 bank with its battery management system.
                        .SystemVoltage = 12,
                        .ChargingProfile = 5,
                        .BatteryBankAh = 600};
}

// Port is the master and starboard the slave, with different cruising speeds and tach
// compensations so the two sides read apart.
Scenario Twin() {
  return Scenario{.Name = "twin",
                  .Device = LinkoraModel::Varu,
                  .Regulators = {Zena(EngineSide::Port, false, 1650, 1.00),
                                 Zena(EngineSide::Starboard, true, 1720, 1.02)},
                  .BatteryManagement = true};
}

Scenario SingleVsx() {
  const RegulatorSetup vsx{
      .Present = true,
      .Type = RegulatorType::VSX,
      .Side = EngineSide::Port,
      .TachComp = 1.00,
      .CruisingRpm = 1800,
      .AlternatorRating = 200,
      .AlternatorTemperatureSensor = true,
      .AlternatorCurrentSensor = true,
      // Starts a few seconds in, so the battery is first seen at rest.
      .Engine = {.FirstStart = seconds{5}, .RunTime = minutes{15}, .RestTime = minutes{2}}};
  // The second slot is a default RegulatorSetup, whose Present is false, so this installation has
  // no second regulator; BatteryManagement keeps its default of false.
  return Scenario{.Name = "single-vsx", .Device = LinkoraModel::Varu, .Regulators = {vsx, RegulatorSetup{}}};
}

Scenario LegacyKtr() {
  const RegulatorSetup ktr{
      .Present = true,
      .Type = RegulatorType::KTR,
      .Side = EngineSide::Port,
      .TachComp = 0.98,
      .CruisingRpm = 1900,
      .AlternatorRating = 150,
      .AlternatorTemperatureSensor = true,
      .AlternatorCurrentSensor = true,
      .Engine = {.FirstStart = seconds{5}, .RunTime = minutes{15}, .RestTime = minutes{2}}};
  return Scenario{.Name = "legacy-ktr",
                  .Device = LinkoraModel::Legacy,
                  .Regulators = {ktr, RegulatorSetup{}},
                  .BatteryManagement = true,
                  .FieldReductionPercent = 20};
}

Scenario Faults() {
  // The installation is Twin's; setting the fault cycle offsets below is what turns on the fault
  // demonstration, since they are empty by default.
  Scenario scenario = Twin();
  scenario.Name = "faults";
  // Offset by two steps, so the two sides never show the same fault at once.
  scenario.Regulators[0].FaultCycleOffset = 0;
  scenario.Regulators[1].FaultCycleOffset = 2;
  return scenario;
}

// A work boat's single engine charging a 24-volt AGM bank.
Scenario Workboat() {
  // Keeps SingleVsx's regulator and engine schedule and changes only the battery installation it
  // was set up for.
  Scenario scenario = SingleVsx();
  scenario.Name = "workboat";
  scenario.Regulators[0].SystemVoltage = 24;
  scenario.Regulators[0].ChargingProfile = 1;
  scenario.Regulators[0].BatteryBankAh = 800;
  return scenario;
}

// Both engines stand still with the ignition off: the one state in which a regulator takes new settings.
Scenario Moored() {
  Scenario scenario = Twin();
  scenario.Name = "moored";
  // A default EngineSchedule has a RunTime of zero, so RunningFor returns nothing at any time and
  // both engines stay stopped.
  for (RegulatorSetup& regulator : scenario.Regulators) regulator.Engine = EngineSchedule{};
  return scenario;
}

std::vector<Scenario> AllScenarios() {
  // This order is the listing order and the search order; if two scenarios shared a name, only the
  // first could ever be found.
  return {Twin(), SingleVsx(), LegacyKtr(), Faults(), Moored(), Workboat()};
}

}  // namespace

std::optional<milliseconds> EngineSchedule::RunningFor(milliseconds time) const {
  // Returning here on a zero RunTime also keeps the modulo below from running with a cycle length
  // of zero when both times are zero.
  if (time < FirstStart || RunTime <= milliseconds{0}) return std::nullopt;
  // With FirstStart 5 s, RunTime 15 min and RestTime 2 min, at 18 min 5 s this gives 18 min mod 17
  // min = 1 min, so the engine is running for 1 min. At 16 min 5 s it gives 16 min, which is not
  // below 15 min, so the engine is resting.
  const milliseconds intoCycle = (time - FirstStart) % (RunTime + RestTime);
  if (intoCycle >= RunTime) return std::nullopt;
  return intoCycle;
}

std::optional<Scenario> ScenarioFromName(std::string_view name) {
  const std::vector<Scenario> scenarios = AllScenarios();
  // Matches the whole name exactly; the scenario found is returned as a copy out of the temporary
  // list.
  const auto found = std::ranges::find(scenarios, name, &Scenario::Name);
  if (found == scenarios.end()) return std::nullopt;
  return *found;
}

std::vector<std::string_view> ScenarioNames() {
  std::vector<std::string_view> names;
  // Each Name was set from a string literal, so the views still point at valid text after the
  // temporary list is gone.
  for (const Scenario& scenario : AllScenarios()) names.push_back(scenario.Name);
  return names;
}

std::string JoinedScenarioNames(std::string_view separator) {
  std::string joined;
  for (const std::string_view name : ScenarioNames()) {
    // The separator goes before every name but the first. With ", " the result is "twin,
    // single-vsx, legacy-ktr, faults, moored, workboat", and an empty list would give an empty
    // string.
    if (!joined.empty()) joined += separator;
    joined += name;
  }
  return joined;
}

}  // namespace korva::sim
