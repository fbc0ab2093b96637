#include <benchmark/benchmark.h>

#include "history/trend_history.h"

namespace korva {
namespace {

// What a sample costs the trend history: the display's reading of the record, once per 300 ms live and
// once per row when a log is opened.
void BM_TrendPointOf(benchmark::State& state) {
  TelemetrySample sample;
  sample.Link = LinkKind::VaruUsb;
  for (RegulatorState* r : {&sample.Record.Regulator1, &sample.Record.Regulator2}) {
    r->Connected = r->AlternatorCurrentValid = r->AlternatorTemperatureValid = true;
    r->Model = RegulatorModel::ZENA;
    r->Voltage = 14.2f;
    r->AlternatorCurrent = 80;
  }
  sample.Record.BatteryVoltageValid = sample.Record.BatteryCurrentValid = true;
  for (auto _ : state) benchmark::DoNotOptimize(TrendPointOf(sample));
}
BENCHMARK(BM_TrendPointOf);

}  // namespace
}  // namespace korva
