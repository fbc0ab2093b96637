#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <array>

#include "acquisition/linkora_session.h"
#include "cli/stderr_notifier.h"
#include "link/no_bluetooth.h"
#include "platform/system_clock.h"
#include "protocol/telemetry_frame.h"
#include "sim/simulated_linkora.h"

namespace korva {
namespace {

void BM_DecodeTelemetryFrame(benchmark::State& state) {
  std::array<std::uint8_t, kTelemetryFrameSize> frame{0x05, 0x01, 0xF4, 0x0D, 0x2A, 0x4B, 0x0B,
                                                      0x55, 0x00, 0x28, 0x0E, 0x1C, 0x5A, 0x6E,
                                                      0x40, 0x78, 0x05, 0x37, 0x50, 0x06};
  TelemetryRecord record;
  for (auto _ : state) {
    DecodeTelemetryFrame(frame, record);
    benchmark::DoNotOptimize(record);
    frame[11] = static_cast<std::uint8_t>(frame[11] + 1);
  }
}
BENCHMARK(BM_DecodeTelemetryFrame);

// The program's session on the simulated Linkora of a scenario, in real time, its link found.
struct SimulatedSession {
  explicit SimulatedSession(const char* scenario)
      : Linkora(Clock, *sim::ScenarioFromName(scenario)),
        Session(Clock, LinkPlatform{Linkora, Offline, Offline, Notifier}) {
    Session.Discover();
  }

  SystemClock Clock;
  sim::SimulatedLinkora Linkora;
  NoBluetooth Offline;
  StderrNotifier Notifier;
  LinkoraSession Session;
};

// A whole Linkora Varu poll over the HID transport: status, block, decode, against the simulator.
void BM_VaruPoll(benchmark::State& state) {
  SimulatedSession simulated("twin");
  LinkoraSession& session = simulated.Session;
  for (auto _ : state) {
    session.Poll();
    benchmark::DoNotOptimize(session.Telemetry());
  }
  if (session.Link() != LinkKind::VaruUsb) state.SkipWithError("the simulated Linkora Varu was lost");
}
BENCHMARK(BM_VaruPoll);

// A legacy settings read in real time: the regulator sends one byte a poll, and the loop sleeps between
// polls, so its CPU time stays a small part of its wall time.
void BM_LegacySettingsRead(benchmark::State& state) {
  SimulatedSession simulated("legacy-ktr");
  for (auto _ : state) {
    if (!simulated.Session.ReadRegulatorSettings(1)) state.SkipWithError("the settings read failed");
  }
}
BENCHMARK(BM_LegacySettingsRead)->Iterations(1)->Unit(benchmark::kMillisecond);

// The one-second wait of a Bluetooth poll: its CPU time shows that it sleeps rather than spins.
void BM_WaitOneSecond(benchmark::State& state) {
  SystemClock clock;
  for (auto _ : state) clock.WaitSeconds(1.0);
}
BENCHMARK(BM_WaitOneSecond)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
