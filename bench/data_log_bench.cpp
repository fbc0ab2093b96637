#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>

#include "history/data_log_recording.h"
#include "logging/data_log.h"
#include "logging/data_log_reader.h"

namespace korva {
namespace {

constexpr int kRows = 300'000;

// A record whose readings move from row to row, so the cells vary in length as a real log's do.
TelemetryRecord RecordOfRow(int row) {
  TelemetryRecord t;
  for (RegulatorState* r : {&t.Regulator1, &t.Regulator2}) {
    r->Connected = r->AlternatorCurrentValid = r->AlternatorTemperatureValid = true;
    r->Model = RegulatorModel::ZENA;
    r->Voltage = 13.0f + static_cast<float>(row % 160) / 100.0f;
    r->TachComp = static_cast<float>(row % 30) / 10.0f;
    r->Ignition = row % 7 != 0;
    r->MeasuredField = row % 1000;
    r->ChargingStage = row % 4;
    r->EngineRPM = 600 + row % 3000;
    r->Side = 1 + row % 2;
    r->SOC = row % 101;
    r->Temperature = row % 90 - 10;
    r->AlternatorCurrent = row % 250;
    r->AlternatorTemperature = 20 + row % 80;
  }
  t.BatteryVoltage = 12.0f + static_cast<float>(row % 300) / 100.0f;
  t.BatteryCurrent = row % 400 - 200;
  t.BatteryTemperature = row % 40;
  t.SlaveField = row % 1000;
  t.BMSSOC = row % 101;
  t.BMSStatus = row % 16;
  t.BatteryVoltageValid = t.BatteryCurrentValid = t.BatteryTemperatureValid = t.BMSValid = true;
  return t;
}

// A day and a half of logging, written by the writer into a temporary file.
bool WriteLog(const QString& path) {
  DataLog log{QLocale(QLocale::English, QLocale::UnitedStates)};
  if (!log.Start(path)) return false;
  for (int row = 0; row < kRows; ++row) log.Tick(RecordOfRow(row));
  log.Stop();
  return true;
}

// The log written once, then read back whole: every row split, parsed and kept in its session.
void BM_ReadDataLog300k(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("log.txt");
  if (!WriteLog(path)) return state.SkipWithError("the log could not be started");
  std::int64_t rows = 0;
  for (auto _ : state) {
    const DataLogContents contents = ReadDataLog(path);
    rows = contents.RowsRead;
    benchmark::DoNotOptimize(contents.Sessions.data());
  }
  if (rows != kRows) state.SkipWithError("not every row was read back");
  state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_ReadDataLog300k)->Iterations(5)->Unit(benchmark::kMillisecond);

// What opening the log in the trend window costs: reading it and indexing every row as a trend point.
void BM_OpenDataLogTrends300k(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("log.txt");
  if (!WriteLog(path)) return state.SkipWithError("the log could not be started");
  std::size_t points = 0;
  for (auto _ : state) {
    qint64 epochAtZero = 0;
    const TrendHistory history = TrendHistoryOfLog(ReadDataLog(path), epochAtZero);
    points = history.Size();
    benchmark::DoNotOptimize(epochAtZero);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_OpenDataLogTrends300k)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva
