/*
 * Prints the main window's display state as one JSON line on every display tick, for a terminal or
 * a script. The acquisition cycle's newest sample is kept. A timer runs ShowSystemState on that
 * sample, using the stored preferences with the command line's unit put in their place. It then
 * prints the caption, menu commands, status boxes, gauges and pipes. The sample loop runs the
 * event loop and decides when the command ends.
 */
#include <QSettings>
#include <QTimer>

#include "cli/commands.h"
#include "cli/json_line.h"
#include "cli/sample_loop.h"
#include "cli/stderr_notifier.h"
#include "display/display_state.h"
#include "platform/system_clock.h"
#include "preferences/preferences.h"
#include "runtime/runtime.h"

namespace korva {
namespace {

// Turns the status box lines into standard strings so they can go into the JSON line as a list.
std::vector<std::string> Lines(const QStringList& lines) {
  std::vector<std::string> texts;
  for (const QString& line : lines) texts.push_back(line.toStdString());
  return texts;
}

// One gauge as a JSON object: whether it is shown and live, its value, and its scale with the
// limits as the tick left them.
JsonLine GaugeJson(const GaugeReading& reading) {
  JsonLine gauge;
  gauge.Add("Shown", reading.Shown).Add("Live", reading.Live).Add("Value", reading.Value);
  gauge.Add("Minimum", reading.Scale.Minimum).Add("Maximum", reading.Scale.Maximum);
  gauge.Add("WarningLimit", reading.Scale.WarningLimit).Add("AlarmLimit", reading.Scale.AlarmLimit);
  return gauge;
}

std::string StatusLine(const DisplayState& state) {
  JsonLine menus;
  menus.Add("Regulator1SettingsMenu", state.Regulator1SettingsEnabled)
      .Add("Regulator2SettingsMenu", state.Regulator2SettingsEnabled)
      .Add("RemoteSupportMenu", state.RemoteSupportEnabled);
  JsonLine gauges;
  // Gauges and pipes are keyed by their control names, and each position is cast to its enum to
  // look the name up.
  for (std::size_t i = 0; i < kGaugeCount; ++i) {
    gauges.Add(GaugeImageName(static_cast<GaugeId>(i)), GaugeJson(state.Gauges[i]));
  }
  JsonLine pipes;
  for (std::size_t i = 0; i < kPipeCount; ++i) {
    JsonLine pipe;
    // The rate goes in as a std::int32_t, so it is written through that integer form of Add.
    pipe.Add("Running", state.Pipes[i].Running).Add("Rate", std::int32_t{state.Pipes[i].Rate});
    pipes.Add(PipeImageName(static_cast<PipeId>(i)), pipe);
  }
  JsonLine line;
  line.Add("caption", state.Caption.toStdString()).Add("menus", menus);
  line.Add("PortMessagesMemo", Lines(state.PortMessages)).Add("StarMessagesMemo", Lines(state.StarMessages));
  line.Add("gauges", gauges).Add("pipes", pipes);
  return line.Text();
}

// The stored preferences as the window would load them; the tool only reads the store.
Preferences StoredPreferences() {
  QSettings store;
  // A store that gives no preferences yields the defaults, so the command still runs.
  return ReadStoredPreferences(store).value_or(Preferences{});
}

}  // namespace

int RunStatusCommand(const CliCommand& command) {
  Preferences preferences = StoredPreferences();
  // A unit given on the command line wins over the stored one.
  if (command.unit) preferences.Unit = *command.unit;
  // The scales are built once. ShowSystemState copies them into a fresh state on each tick, so the
  // limits it moves never pile up across ticks.
  const PerGauge<GaugeScale> scales = GaugeScales(preferences.Unit, preferences.SetPoints);
  StderrNotifier notifier;
  SystemClock clock;
  Runtime run(clock, command.demoScenario, notifier);
  SampleLoop loop(command, run.Cycle);
  // Until the first sample arrives, the timer shows a default-constructed sample.
  TelemetrySample latest;
  QObject::connect(&run.Cycle, &AcquisitionCycle::SampleReady,
                   [&](const TelemetrySample& sample) { latest = sample; });
  QTimer showSystemStateTimer;
  QObject::connect(&showSystemStateTimer, &QTimer::timeout, [&] {
    loop.Print(StatusLine(ShowSystemState(latest.Link, latest.Record, preferences.Unit, scales)));
  });
  // The timer keeps its own pace, apart from the sample rate. One sample may be printed on several
  // ticks, and a sample replaced between ticks is never printed.
  showSystemStateTimer.start(kShowSystemStateInterval);
  return loop.Run();
}

}  // namespace korva
