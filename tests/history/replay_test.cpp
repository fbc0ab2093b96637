/*
 * Checks that a data log read from the fixture file is played back through the acquisition cycle
 * and is also turned into trend history. ReplayTest reads the log once, wraps its sessions in a
 * DataLogRecording and collects every SampleReady emission from the runtime's cycle. After Replay,
 * each manual call to LocalDataAcquisitionTimerTimer publishes the next logged row. When the rows
 * run out, one sample with nothing valid follows and ReplayEnded fires once.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>

#include "history/data_log_recording.h"
#include "runtime/runtime.h"
#include "tests/testkit/manual_clock.h"
#include "tests/testkit/recording_notifier.h"

namespace korva {
namespace {

using std::chrono::milliseconds;

const QString kFixture = QStringLiteral(KORVA_LOGGING_FIXTURES "/two_starts_cut_short.txt");

// A recorded session played through the acquisition cycle, on the test's clock.
class ReplayTest : public testing::Test {
 protected:
  // contents is declared before recording, so it is built first; recording is made from
  // contents.Sessions.
  ReplayTest() : contents(ReadDataLog(kFixture)), recording(contents.Sessions) {
    // Connected in the constructor so every sample the replay publishes is collected, including
    // the final empty one.
    QObject::connect(&run.Cycle, &AcquisitionCycle::SampleReady,
                     [this](const TelemetrySample& sample) { samples.push_back(sample); });
  }

  // clock and notifier are declared before run because run is constructed with references to them,
  // and members are built in declaration order.
  testkit::ManualClock clock;
  testkit::RecordingNotifier notifier;
  Runtime run{clock, std::string("twin"), notifier};
  DataLogContents contents;
  DataLogRecording recording;
  std::vector<TelemetrySample> samples;
};

TEST_F(ReplayTest, EveryRowIsPublishedAsASampleOfTheReplayThenNothingIsValid) {
  // An empty problem text means the log can be played; the rest of the test depends on it.
  ASSERT_EQ(ReplayProblem(contents, kFixture), QString());
  ASSERT_EQ(contents.Sessions.size(), 2u);
  run.Cycle.Replay(recording, 10);
  // The spy is created after Replay, so it counts only the end signal that the ticks below cause.
  QSignalSpy ended(&run.Cycle, &AcquisitionCycle::ReplayEnded);
  // The 10-tick bound keeps a replay that never ends from looping forever; the loop stops as soon
  // as ReplayOver reports true.
  for (int tick = 0; tick < 10 && !run.Cycle.ReplayOver(); ++tick) run.Cycle.LocalDataAcquisitionTimerTimer();
  // One sample per logged row, plus the single sample published after the last row.
  ASSERT_EQ(samples.size(), static_cast<std::size_t>(contents.RowsRead) + 1);
  std::size_t row = 0;
  for (const DataLogSession& session : contents.Sessions) {
    for (const DataLogSample& logged : session.Samples) {
      EXPECT_EQ(samples[row].Link, LinkKind::Replay);
      EXPECT_EQ(samples[row].Record, logged.Record) << "row " << row;
      ++row;
    }
  }
  // That extra last sample has no link and a default record, so nothing stays shown as valid once
  // the replay is over.
  EXPECT_EQ(samples.back().Link, LinkKind::None);
  EXPECT_EQ(samples.back().Record, TelemetryRecord{});
  EXPECT_EQ(ended.size(), 1);
}

TEST_F(ReplayTest, RowsComeAsFarApartAsTheyWereRecordedAtTheChosenSpeed) {
  // Speed 4: rows logged 4000 ms apart are played back 4000 / 4 = 1000 ms apart, which is the
  // interval checked after the first tick.
  run.Cycle.Replay(recording, 4);
  run.Cycle.Start();
  run.Cycle.LocalDataAcquisitionTimerTimer();
  EXPECT_EQ(run.Cycle.Interval(), milliseconds{1000});
  run.Cycle.Stop();
}

TEST(ReplayProblemTest, AFileThatCannotBePlayedSaysWhy) {
  const QString missing = QStringLiteral("/nonexistent/korva.txt");
  // A missing file only needs some reason; a file that exists but is no log gets the exact
  // message.
  EXPECT_FALSE(ReplayProblem(ReadDataLog(missing), missing).isEmpty());
  const QString notALog = QStringLiteral(KORVA_LOGGING_FIXTURES "/../CMakeLists.txt");
  EXPECT_EQ(ReplayProblem(ReadDataLog(notALog), notALog), notALog + " is not a data log of this program");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(TrendHistoryOfLogTest, TheRowsLieFourSecondsApartWithAGapBetweenStarts) {
  const DataLogContents contents = ReadDataLog(kFixture);
  // Output parameter: TrendHistoryOfLog sets it to the epoch time that trend time zero stands for,
  // which falls at local midnight.
  qint64 epochAtZero = 0;
  const TrendHistory history = TrendHistoryOfLog(contents, epochAtZero);
  // The expected points are the two rows of the first start, one invalid point marking the
  // restart, and the row of the second start: RowsRead + 1.
  ASSERT_EQ(history.Size(), static_cast<std::size_t>(contents.RowsRead) + 1);
  EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(epochAtZero).time(), QTime(0, 0));
  EXPECT_EQ(history.At(1).Time - history.At(0).Time, milliseconds{4000});
  EXPECT_EQ(history.At(2).ValidMask, 0) << "the start of logging again";
  EXPECT_TRUE(history.At(3).IsValid(TrendQuantity::BatteryVoltage));
  // Times rise strictly, so the restart point has a time of its own between the two sessions.
  for (std::size_t i = 1; i < history.Size(); ++i) EXPECT_GT(history.At(i).Time, history.At(i - 1).Time);
}

}  // namespace
}  // namespace korva
