#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/recorded_telemetry.h"
#include "history/trend_history.h"
#include "logging/data_log_reader.h"

namespace korva {

// A data log played back: its sessions one after another, each row after the previous one as it was
// recorded (by the rows' own times where the log has them, else every 4 s), a new session 4 s after
// the last row of the one before.
class DataLogRecording final : public RecordedTelemetry {
 public:
  explicit DataLogRecording(std::vector<DataLogSession> sessions) : sessions_(std::move(sessions)) {}

  std::optional<RecordedRecord> Next() override;

 private:
  std::chrono::milliseconds SpacingAfter(const DataLogSession& session, std::size_t row) const;

  std::vector<DataLogSession> sessions_;
  std::size_t session_ = 0;
  std::size_t row_ = 0;
};

// A data log's rows as a trend history, in the order they were logged; a gap stands between two starts
// of logging. Times come from the rows' time column where the log has one (`epochAtZero` then being
// the first row's), else the rows lie 4 s apart from an `epochAtZero` at local midnight, so the time
// axis reads the time since the log's start.
TrendHistory TrendHistoryOfLog(const DataLogContents& contents, qint64& epochAtZero);

// The file read as a recording to play; nothing, with the reason in `problem`, when it cannot be played.
std::optional<DataLogRecording> OpenReplay(const QString& path, QString& problem);

// A replay's speed as given on a command line: a number from 0.1 to 1000 (times as fast as recorded).
std::optional<double> ParseReplaySpeed(const std::string& text);
inline constexpr const char* kReplaySpeedWanted = "a number from 0.1 to 1000";

// What a replay of the file says before it starts: nothing when the file can be played, otherwise why
// not, in one line for the user.
QString ReplayProblem(const DataLogContents& contents, const QString& path);

}  // namespace korva
