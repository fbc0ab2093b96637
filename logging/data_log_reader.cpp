#include "logging/data_log_reader.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "logging/data_log.h"

namespace korva {
namespace {

using std::string_view;

constexpr qint64 kBlockSize = qint64{1} << 20;
constexpr std::size_t kLogColumns = 45;

template <typename T>
struct Coded {
  std::string Text;
  T Value;
};

template <typename T>
bool Lookup(const std::vector<Coded<T>>& texts, string_view cell, T& value) {
  const auto found = std::ranges::find(texts, cell, &Coded<T>::Text);
  if (found != texts.end()) value = found->Value;
  return found != texts.end();
}

// Every value from 0 up to `count` with its text: each of the writer's texts appears once, and the
// first value that writes "Undefined" stands for all the others.
std::vector<Coded<std::int32_t>> CodedTexts(QString (*text)(std::int32_t), std::int32_t count) {
  std::vector<Coded<std::int32_t>> texts;
  for (std::int32_t value = 0; value < count; ++value) texts.push_back({text(value).toStdString(), value});
  return texts;
}

// The writer's own texts, taken once per read, so that the reader inverts exactly what it writes.
struct CellTexts {
  CellTexts()
      : Header(DataLogHeader().toStdString()),
        TimedHeader(kDataLogTimeColumn + ("\t" + Header)),
        Names(DataLogHeader().split(u'\t')),
        Models{{RegulatorModelName(RegulatorModel::KTR), RegulatorModel::KTR},
               {RegulatorModelName(RegulatorModel::VSX), RegulatorModel::VSX},
               {RegulatorModelName(RegulatorModel::ZENA), RegulatorModel::ZENA}},
        Stages(CodedTexts(DataLogStageText, 4)),
        Sides(CodedTexts(DataLogSideText, 3)) {}

  std::string Header;
  std::string TimedHeader;
  QStringList Names;
  std::vector<Coded<RegulatorModel>> Models;
  std::vector<Coded<std::int32_t>> Stages;
  std::vector<Coded<std::int32_t>> Sides;
};

// The whole cell and nothing but a number.
bool Parsed(std::from_chars_result result, const char* end) {
  return result.ec == std::errc{} && result.ptr == end;
}

template <typename T>
bool ReadWhole(string_view cell, T& value) {
  const char* end = cell.data() + cell.size();
  return Parsed(std::from_chars(cell.data(), end, value), end);
}

// The separator before the decimal is the writer's locale's: "." or ",".
bool ReadDecimal(string_view cell, float& value) {
  std::array<char, 32> text{};
  if (cell.size() >= text.size()) return false;
  std::ranges::replace_copy(cell, text.begin(), ',', '.');
  const char* end = text.data() + cell.size();
  return Parsed(std::from_chars(text.data(), end, value, std::chars_format::fixed), end);
}

// Walks a row's cells in column order and remembers the first one that does not read.
class RowReader {
 public:
  RowReader(std::span<const string_view> cells, const CellTexts& texts) : cells_(cells), texts_(texts) {}

  // The index of the first cell that did not read.
  std::optional<std::size_t> Failed() const { return failed_; }

  void Time(QDateTime& time) {
    Next([&](string_view cell) {
      time = QDateTime::fromString(QString::fromLatin1(cell.data(), static_cast<qsizetype>(cell.size())),
                                   Qt::ISODateWithMs);
      return time.isValid();
    });
  }

  void Model(RegulatorState& regulator) {
    Next([&](string_view cell) {
      regulator.Connected = cell != kNotConnectedCell;
      return !regulator.Connected || Lookup(texts_.Models, cell, regulator.Model);
    });
  }

  void Flag(bool& value) {
    Next([&](string_view cell) {
      value = cell == "True";
      return value || cell == "False";
    });
  }

  void Stage(std::int32_t& stage) {
    Next([&](string_view cell) { return Lookup(texts_.Stages, cell, stage); });
  }

  void Side(std::int32_t& side) {
    Next([&](string_view cell) { return Lookup(texts_.Sides, cell, side); });
  }

  void Decimal(float& value) {
    Next([&](string_view cell) { return ReadDecimal(cell, value); });
  }

  void Whole(std::int32_t& value) {
    Next([&](string_view cell) { return ReadWhole(cell, value); });
  }

  // A measured value, or "Not connected" for one that was not.
  template <typename T>
  void Measured(T& value, bool& valid, bool (*read)(string_view, T&)) {
    Next([&](string_view cell) {
      valid = cell != kNotConnectedCell;
      return !valid || read(cell, value);
    });
  }

  // A value written under the validity flag of an earlier cell: the cell must agree with that flag.
  template <typename T>
  void Guarded(T& value, bool valid) {
    Next([&](string_view cell) { return valid ? ReadWhole(cell, value) : cell == kNotConnectedCell; });
  }

 private:
  template <typename Read>
  void Next(Read read) {
    if (!failed_ && !read(cells_[next_])) failed_ = next_;
    ++next_;
  }

  std::span<const string_view> cells_;
  const CellTexts& texts_;
  std::size_t next_ = 0;
  std::optional<std::size_t> failed_;
};

void ReadRegulator(RowReader& row, RegulatorState& r) {
  row.Model(r);
  row.Decimal(r.Voltage);
  row.Decimal(r.TachComp);
  for (bool* flag : {&r.KTRMode, &r.WarningFault, &r.Ignition, &r.CriticalFault, &r.SettingsFault,
                     &r.SlaveMode, &r.RPMFault}) {
    row.Flag(*flag);
  }
  row.Whole(r.MeasuredField);
  row.Stage(r.ChargingStage);
  row.Whole(r.EngineRPM);
  row.Side(r.Side);
  row.Whole(r.SOC);
  row.Whole(r.Temperature);
  row.Measured(r.AlternatorCurrent, r.AlternatorCurrentValid, ReadWhole<std::int32_t>);
  row.Measured(r.AlternatorTemperature, r.AlternatorTemperatureValid, ReadWhole<std::int32_t>);
}

// The writer guards the load current with the battery current's flag and both BMS values with one flag.
void ReadSystem(RowReader& row, DataLogSample& sample) {
  TelemetryRecord& t = sample.Record;
  row.Flag(t.FRSActive);
  row.Whole(t.FRSValue);
  row.Whole(t.SlaveField);
  row.Measured(t.BatteryVoltage, t.BatteryVoltageValid, ReadDecimal);
  row.Measured(t.BatteryTemperature, t.BatteryTemperatureValid, ReadWhole<std::int32_t>);
  row.Measured(t.BatteryCurrent, t.BatteryCurrentValid, ReadWhole<std::int32_t>);
  row.Guarded(sample.LoadCurrent, t.BatteryCurrentValid);
  row.Measured(t.BMSSOC, t.BMSValid, ReadWhole<std::int32_t>);
  row.Guarded(t.BMSStatus, t.BMSValid);
}

// Splits on tabs into `cells` as far as they reach; returns the line's field count.
std::size_t Split(string_view line, std::span<string_view> cells) {
  for (std::size_t count = 0, start = 0;; ++count) {
    const std::size_t tab = line.find('\t', start);
    if (count < cells.size()) cells[count] = line.substr(start, tab - start);
    if (tab == string_view::npos) return count + 1;
    start = tab + 1;
  }
}

// Turns the file's lines into sessions as the blocks arrive.
class DataLogParser {
 public:
  explicit DataLogParser(DataLogContents& contents) : contents_(contents) {}

  // Takes the next block; false once the file has shown that it is not a data log.
  bool Take(string_view block) {
    for (std::size_t end = block.find('\n'); end != string_view::npos; end = block.find('\n')) {
      const bool taken =
          pending_.empty() ? TakeLine(block.substr(0, end)) : TakeLine(pending_.append(block.substr(0, end)));
      pending_.clear();
      if (!taken) return false;
      block.remove_prefix(end + 1);
    }
    pending_.append(block);
    // A first line longer than any header cannot start a log: garbage is not read to its end.
    return !contents_.Sessions.empty() || pending_.size() <= texts_.TimedHeader.size() + 1 || NotALog();
  }

  // The end of the file: a line left without its line end was cut short.
  void Finish() {
    if (pending_.empty()) return;
    ++lines_;
    if (contents_.Sessions.empty()) {
      NotALog();
    } else {
      Skip({lines_, DataLogLineFault::Truncated, 0, {}});
    }
  }

 private:
  bool TakeLine(string_view line) {
    ++lines_;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (StartsSession(line)) return true;
    if (contents_.Sessions.empty()) return NotALog();
    TakeRow(line);
    return true;
  }

  bool StartsSession(string_view line) {
    const bool timed = line == texts_.TimedHeader;
    if (!timed && line != texts_.Header) return false;
    contents_.Sessions.push_back({lines_, timed, {}});
    return true;
  }

  void TakeRow(string_view line) {
    DataLogSession& session = contents_.Sessions.back();
    std::array<string_view, kLogColumns + 1> cells;
    const std::size_t count = Split(line, cells);
    if (count != kLogColumns + (session.Timed ? 1 : 0)) {
      return Skip({lines_, DataLogLineFault::FieldCount, static_cast<qint64>(count), {}});
    }
    DataLogSample sample;
    sample.Offset = kDataLoggingInterval * (lines_ - session.HeaderLine);
    RowReader row({cells.data(), count}, texts_);
    if (session.Timed) row.Time(sample.Time);
    ReadRegulator(row, sample.Record.Regulator1);
    ReadRegulator(row, sample.Record.Regulator2);
    ReadSystem(row, sample);
    if (const std::optional<std::size_t> failed = row.Failed()) {
      return Skip({lines_, DataLogLineFault::Value, 0, ColumnName(session, *failed)});
    }
    session.Samples.push_back(std::move(sample));
    ++contents_.RowsRead;
  }

  QString ColumnName(const DataLogSession& session, std::size_t cell) const {
    if (!session.Timed) return texts_.Names[static_cast<qsizetype>(cell)];
    return cell == 0 ? QString::fromLatin1(kDataLogTimeColumn)
                     : texts_.Names[static_cast<qsizetype>(cell - 1)];
  }

  void Skip(DataLogBadLine bad) {
    ++contents_.RowsSkipped;
    if (contents_.BadLines.size() < kReportedBadLines) contents_.BadLines.push_back(std::move(bad));
  }

  bool NotALog() {
    contents_.Status = DataLogReadStatus::NotADataLog;
    return false;
  }

  DataLogContents& contents_;
  const CellTexts texts_;
  // The start of a line that a later block ends.
  std::string pending_;
  qint64 lines_ = 0;
};

DataLogContents CannotRead(DataLogContents contents, const QString& headline, const QString& reason) {
  contents.Status = DataLogReadStatus::CannotRead;
  contents.ErrorText = headline + u'\r' + reason;
  return contents;
}

}  // namespace

QString DataLogBadLineText(const DataLogBadLine& bad) {
  switch (bad.Fault) {
    case DataLogLineFault::Truncated:
      return QStringLiteral("Line %1: cut short, without its line end").arg(bad.Line);
    case DataLogLineFault::FieldCount:
      return QStringLiteral("Line %1: %2 fields, not as many as its header's").arg(bad.Line).arg(bad.Fields);
    case DataLogLineFault::Value:
      return QStringLiteral("Line %1: \"%2\" holds no readable value").arg(bad.Line).arg(bad.Column);
  }
  return {};
}

DataLogContents ReadDataLog(QIODevice& device, const DataLogReadOptions& options) {
  DataLogContents contents;
  DataLogParser parser(contents);
  const qint64 total = device.size();
  QByteArray block(kBlockSize, Qt::Uninitialized);
  qint64 done = 0;
  while (!options.Stop.stop_requested()) {
    const qint64 count = device.read(block.data(), kBlockSize);
    if (count < 0) {
      return CannotRead(std::move(contents), QStringLiteral("Could not read the data log"),
                        device.errorString());
    }
    if (count == 0) {
      if (done == 0) contents.Status = DataLogReadStatus::Empty;
      parser.Finish();
      return contents;
    }
    done += count;
    if (!parser.Take({block.constData(), static_cast<std::size_t>(count)})) return contents;
    if (options.Progress) options.Progress(done, total);
  }
  contents.Status = DataLogReadStatus::Cancelled;
  return contents;
}

DataLogContents ReadDataLog(const QString& path, const DataLogReadOptions& options) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return CannotRead({}, QStringLiteral("Could not open the data log %1").arg(path), file.errorString());
  }
  return ReadDataLog(file, options);
}

}  // namespace korva
