#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "logging/data_log.h"
#include "tests/testkit/file_size_cap.h"

namespace korva {
namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

QByteArray Line(const QString& text) { return (text + "\r\n").toLocal8Bit(); }

QByteArray HeaderLine() { return Line(DataLogHeader()); }

TelemetryRecord RecordWithVoltage(float voltage) {
  TelemetryRecord record;
  record.Regulator1.Voltage = voltage;
  return record;
}

const TelemetryRecord kFirst = RecordWithVoltage(13.2f);
const TelemetryRecord kSecond = RecordWithVoltage(14.4f);

QByteArray RowLine(const TelemetryRecord& record) { return Line(DataLogRow(record, kEnglish)); }

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DataLogFileTest : public testing::Test {
 protected:
  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
  DataLog log_{kEnglish};
};

TEST_F(DataLogFileTest, StartOnANewFileWritesTheHeaderOnly) {
  const QString path = PathOf("new.txt");
  ASSERT_TRUE(log_.Start(path));
  EXPECT_TRUE(log_.IsOn());
  EXPECT_EQ(log_.Path(), path);
  EXPECT_TRUE(log_.ErrorText().isEmpty());
  EXPECT_EQ(Contents(path), HeaderLine());
}

// Read back while the log is still open: a row must not wait in a buffer for a crash to lose it.
TEST_F(DataLogFileTest, EachTickReachesTheFileAsACrLfLine) {
  const QString path = PathOf("rows.txt");
  ASSERT_TRUE(log_.Start(path));
  EXPECT_TRUE(log_.Tick(kFirst));
  EXPECT_TRUE(log_.Tick(kSecond));
  EXPECT_EQ(Contents(path), HeaderLine() + RowLine(kFirst) + RowLine(kSecond));
  EXPECT_TRUE(log_.IsOn());
}

TEST_F(DataLogFileTest, StartingAgainAppendsAHeaderAfterTheOldRows) {
  const QString path = PathOf("again.txt");
  ASSERT_TRUE(log_.Start(path));
  log_.Tick(kFirst);
  log_.Stop();
  ASSERT_TRUE(log_.Start(path));
  log_.Tick(kSecond);
  EXPECT_EQ(Contents(path), HeaderLine() + RowLine(kFirst) + HeaderLine() + RowLine(kSecond));
}

TEST_F(DataLogFileTest, TickWhileOffWritesNothing) {
  EXPECT_TRUE(log_.Tick(kFirst));
  const QString path = PathOf("stopped.txt");
  ASSERT_TRUE(log_.Start(path));
  log_.Stop();
  EXPECT_FALSE(log_.IsOn());
  EXPECT_TRUE(log_.Tick(kFirst));
  EXPECT_EQ(Contents(path), HeaderLine());
}

TEST_F(DataLogFileTest, DestructionKeepsTheRows) {
  const QString path = PathOf("closed.txt");
  {
    DataLog log(kEnglish);
    ASSERT_TRUE(log.Start(path));
    log.Tick(kFirst);
  }
  EXPECT_EQ(Contents(path), HeaderLine() + RowLine(kFirst));
}

TEST_F(DataLogFileTest, StartFailsAtOnceNamingTheFileAndTheReason) {
  QFile plainFile(PathOf("plain"));
  ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
  plainFile.close();
  const struct {
    QString path;
    const char* reason;
  } cases[] = {{PathOf("plain/log.txt"), "Not a directory"},
               {PathOf("missing/log.txt"), "No such file or directory"},
               {"/dev/full", "No space left on device"}};  // opens, but the header cannot be written
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_FALSE(log_.Start(path));
    EXPECT_FALSE(log_.IsOn());
    EXPECT_EQ(log_.ErrorText(), QString("Could not start data logging to %1\r%2").arg(path, reason));
  }
  EXPECT_TRUE(log_.Start(PathOf("good.txt")));
  EXPECT_TRUE(log_.ErrorText().isEmpty());
}

// The file reaches its limit exactly at the end of the first row, or part-way into the second: either
// way the second row leaves no fragment, and the system's reason is told.
TEST_F(DataLogFileTest, FailedRowEndsLoggingWithAMessageAndKeepsEarlierRowsWhole) {
  for (const rlim_t roomForSecondRow : {0, 10}) {
    SCOPED_TRACE(roomForSecondRow);
    const QString path = PathOf(QString("full-%1.txt").arg(roomForSecondRow));
    ASSERT_TRUE(log_.Start(path));
    ASSERT_TRUE(log_.Tick(kFirst));
    {
      const testkit::FileSizeCap noMoreRoom(
          static_cast<rlim_t>(HeaderLine().size() + RowLine(kFirst).size()) + roomForSecondRow);
      EXPECT_FALSE(log_.Tick(kSecond));
    }
    EXPECT_FALSE(log_.IsOn());
    EXPECT_EQ(
        log_.ErrorText(),
        QString("Data logging to %1 stopped because a row could not be written\rFile too large").arg(path));
    EXPECT_EQ(Contents(path), HeaderLine() + RowLine(kFirst));

    // A later start on the same file begins its header on a line of its own.
    ASSERT_TRUE(log_.Start(path));
    log_.Stop();
    EXPECT_EQ(Contents(path), HeaderLine() + RowLine(kFirst) + HeaderLine());
  }
}

// A sparse file stands in for a quarter gigabyte of rows. The row that reaches or crosses the limit is
// still written; the next tick ends logging without writing and without a message.
TEST_F(DataLogFileTest, SizeLimitEndsLoggingQuietlyAtTheNextTick) {
  const QByteArray row = RowLine(kFirst);
  for (const qint64 sizeAfterStart : {kDataLogSizeLimit - 1, kDataLogSizeLimit - row.size()}) {
    SCOPED_TRACE(sizeAfterStart);
    const QString path = PathOf(QString("huge-%1.txt").arg(sizeAfterStart));
    QFile sparse(path);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(sizeAfterStart - HeaderLine().size()));
    sparse.close();
    ASSERT_TRUE(log_.Start(path));

    EXPECT_TRUE(log_.Tick(kFirst));
    EXPECT_TRUE(log_.IsOn());
    EXPECT_TRUE(log_.Tick(kSecond));
    EXPECT_FALSE(log_.IsOn());
    EXPECT_TRUE(log_.ErrorText().isEmpty());
    EXPECT_EQ(QFile(path).size(), sizeAfterStart + row.size());
  }
}

}  // namespace
}  // namespace korva
