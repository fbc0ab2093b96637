/*
 * Plays a data log back row by row, turns it into trend history points, and says whether a log can
 * be replayed. DataLogRecording walks its sessions with two cursors, `session_` and `row_`, and
 * hands out each row with the wait before the next one. TrendHistoryOfLog lays every session on
 * one time axis counted from `epochAtZero`. OpenReplay reads the file and builds a recording only
 * when ReplayProblem finds nothing against it.
 */
#include "history/data_log_recording.h"

#include <charconv>

namespace korva {
namespace {

using std::chrono::milliseconds;

// The fallback wait between rows, and the spacing from one session's last point to the next
// session's start.
constexpr milliseconds kRowSpacing{4000};
// A gap in the rows' own times longer than this (a clock set anew, a night without logging) is replayed
// as an ordinary row spacing.
constexpr milliseconds kLongestSpacing{3'600'000};

}  // namespace

// The loop also passes over sessions with no rows, so an empty session never yields a record; once
// past the last session this returns nothing on every later call.
std::optional<RecordedRecord> DataLogRecording::Next() {
  while (session_ < sessions_.size() && row_ >= sessions_[session_].Samples.size()) {
    ++session_;
    row_ = 0;
  }
  if (session_ == sessions_.size()) return std::nullopt;
  const DataLogSession& session = sessions_[session_];
  // The spacing is taken before `row_` moves on, since it is measured from this row to the
  // following one.
  RecordedRecord record{session.Samples[row_].Record, SpacingAfter(session, row_)};
  ++row_;
  return record;
}

milliseconds DataLogRecording::SpacingAfter(const DataLogSession& session, std::size_t row) const {
  // A session's last row always waits 4 s, so the next session starts 4 s after it.
  if (row + 1 >= session.Samples.size()) return kRowSpacing;
  const DataLogSample& now = session.Samples[row];
  const DataLogSample& next = session.Samples[row + 1];
  const milliseconds spacing =
      session.Timed ? milliseconds{now.Time.msecsTo(next.Time)} : next.Offset - now.Offset;
  // A next row 10 s earlier gives -10000 ms and falls back to 4000; one 2 h later also gives 4000;
  // one 5 s later gives 5000.
  return spacing >= milliseconds{0} && spacing <= kLongestSpacing ? spacing : kRowSpacing;
}

TrendHistory TrendHistoryOfLog(const DataLogContents& contents, qint64& epochAtZero) {
  const bool timed = !contents.Sessions.empty() && contents.Sessions.front().Timed &&
                     !contents.Sessions.front().Samples.empty();
  epochAtZero = timed ? contents.Sessions.front().Samples.front().Time.toMSecsSinceEpoch()
                      : QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch();
  // Room for every row read plus one gap marker per session, so Add never has to drop an early
  // point.
  TrendHistory history(static_cast<std::size_t>(contents.RowsRead) + contents.Sessions.size());
  milliseconds sessionStart{0};
  for (const DataLogSession& session : contents.Sessions) {
    if (session.Samples.empty()) continue;
    // The marker has only a time and an empty valid mask, so every quantity shows a gap between
    // two sessions.
    if (history.Size() > 0) history.Add({.Time = history.At(history.Size() - 1).Time + milliseconds{1}});
    for (const DataLogSample& row : session.Samples) {
      // A row of a timed session whose time is invalid falls back to its offset from the session's
      // start.
      const milliseconds time = session.Timed && row.Time.isValid()
                                    ? milliseconds{row.Time.toMSecsSinceEpoch() - epochAtZero}
                                    : sessionStart + row.Offset;
      // A row not strictly later than the last point is dropped, which keeps times ascending as
      // Between's search needs.
      if (history.Size() > 0 && time <= history.At(history.Size() - 1).Time) continue;
      history.Add(TrendPointOf({time, LinkKind::Replay, row.Record}));
    }
    // An untimed session that follows starts 4 s after the last point kept so far.
    sessionStart = history.At(history.Size() - 1).Time + kRowSpacing;
  }
  return history;
}

std::optional<DataLogRecording> OpenReplay(const QString& path, QString& problem) {
  DataLogContents contents = ReadDataLog(path);
  problem = ReplayProblem(contents, path);
  if (!problem.isEmpty()) return std::nullopt;
  return DataLogRecording(std::move(contents.Sessions));
}

std::optional<double> ParseReplaySpeed(const std::string& text) {
  double speed = 0;
  // from_chars reads without regard to locale and takes neither leading spaces nor a leading '+'.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
  // The negated test also refuses "nan".
  if (error != std::errc{} || end != text.data() + text.size() || !(speed >= 0.1 && speed <= 1000))
    return std::nullopt;
  return speed;
}

QString ReplayProblem(const DataLogContents& contents, const QString& path) {
  switch (contents.Status) {
    case DataLogReadStatus::Empty:
      return QStringLiteral("%1 is empty").arg(path);
    case DataLogReadStatus::NotADataLog:
      return QStringLiteral("%1 is not a data log of this program").arg(path);
    case DataLogReadStatus::CannotRead:
      // A multi-line error text is joined into one line, its parts separated by ": ".
      return contents.ErrorText.split(u'\r').join(QStringLiteral(": "));
    case DataLogReadStatus::Cancelled:
    // A cancelled read is judged only by whether it read any rows.
    case DataLogReadStatus::Read:
      break;
  }
  if (contents.RowsRead == 0) return QStringLiteral("%1 holds no rows to replay").arg(path);
  return {};
}

}  // namespace korva
