#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "logging/data_log.h"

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

// Caps the size of files this process writes, so that a write fails part-way through a run the way it
// does on a full disk. The signal that would otherwise end the process is ignored meanwhile.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previousLimit_);
    rlimit capped = previousLimit_;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &previousLimit_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit previousLimit_{};
  void (*previousHandler_)(int);
};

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

TEST_F(DataLogFileTest, FailedRowEndsLoggingWithAMessageAndKeepsEarlierRows) {
  const QString path = PathOf("full.txt");
  ASSERT_TRUE(log_.Start(path));
  ASSERT_TRUE(log_.Tick(kFirst));
  {
    const FileSizeCap noMoreRoom(static_cast<rlim_t>(HeaderLine().size() + RowLine(kFirst).size()));
    EXPECT_FALSE(log_.Tick(kSecond));
  }
  EXPECT_FALSE(log_.IsOn());
  EXPECT_EQ(
      log_.ErrorText(),
      QString("Data logging to %1 stopped because a row could not be written\rFile too large").arg(path));
  EXPECT_EQ(Contents(path), HeaderLine() + RowLine(kFirst));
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
