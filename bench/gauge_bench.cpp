#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <cmath>
#include <cstddef>

#include "display/widgets/dial_gauge.h"

namespace korva {
namespace {

// A maximised 1920 x 1080 window: six regulator gauges of about 190 pixels, and thirteen alternator,
// battery and load gauges of about 215.
constexpr std::size_t kGauges = 19;
constexpr std::size_t kRegulatorGauges = 6;
constexpr int kRegulatorGaugeSize = 190;
constexpr int kLargeGaugeSize = 215;

struct Kind {
  GaugeFace Face;
  GaugeScale Scale;
};

const std::array<Kind, 5> kKinds{
    Kind{{QStringLiteral("VOLTAGE"), QStringLiteral("V"), true, {}}, {0, 32, 33, 34}},
    Kind{{QStringLiteral("TEMP"), QString::fromUtf8("°C"), false, {}}, {0, 130, 60, 90}},
    Kind{{QStringLiteral("CURRENT"), QStringLiteral("A"), false, {}}, {-500, 500, 501, 502}},
    Kind{{QStringLiteral("SOC"), QStringLiteral("%"), false, {}}, {0, 100, 50, 30}},
    Kind{{QStringLiteral("ENGINE RPM"), {}, false, {}}, {0, 6000, 6001, 6002}},
};

class SystemGauges {
 public:
  SystemGauges() {
    for (std::size_t i = 0; i < kGauges; ++i) {
      const int size = i < kRegulatorGauges ? kRegulatorGaugeSize : kLargeGaugeSize;
      images_[i].resize(size, size);
      gauges_[i].AttachGauge(&images_[i]);
    }
  }

  // One display tick: every gauge gets a new value, sweeping across its scale and through its limits.
  // `nudge` moves the warning limits, so every gauge must redraw its whole dial.
  void Tick(double phase, double nudge) {
    for (std::size_t i = 0; i < kGauges; ++i) {
      const Kind& kind = kKinds[i % kKinds.size()];
      GaugeScale scale = kind.Scale;
      scale.WarningLimit += nudge;
      const double sweep = std::fmod(phase + 0.13 * static_cast<double>(i), 1.0);
      const double value = scale.Minimum + sweep * (scale.Maximum - scale.Minimum);
      ShowGaugeReading(gauges_[i], kind.Face, GaugeReading{true, true, value, scale});
    }
  }

 private:
  std::array<GaugeImage, kGauges> images_;
  std::array<TGauge, kGauges> gauges_;
};

void BM_DisplayTickOfNineteenGauges(benchmark::State& state) {
  SystemGauges gauges;
  double phase = 0;
  for (auto _ : state) {
    gauges.Tick(phase, 0);
    phase = std::fmod(phase + 0.037, 1.0);
  }
}
BENCHMARK(BM_DisplayTickOfNineteenGauges)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// For comparison: the same tick with every dial drawn whole, as without the kept layers.
void BM_DisplayTickRedrawingWholeDials(benchmark::State& state) {
  SystemGauges gauges;
  double phase = 0;
  double nudge = 0;
  for (auto _ : state) {
    gauges.Tick(phase, nudge);
    phase = std::fmod(phase + 0.037, 1.0);
    nudge = 0.001 - nudge;
  }
}
BENCHMARK(BM_DisplayTickRedrawingWholeDials)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace korva

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
