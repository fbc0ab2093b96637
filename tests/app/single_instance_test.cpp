#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "tests/testkit/recording_notifier.h"

namespace korva {
namespace {

TEST(SingleInstanceTest, ASecondStartFindsTheFirstAndTheLockIsFreedAtTheEnd) {
  QTemporaryDir dir;
  const QString path = dir.filePath("korva-tav.lock");
  {
    const SingleInstance first(path);
    EXPECT_TRUE(first.IsFirst());
    const SingleInstance second(path);
    EXPECT_FALSE(second.IsFirst());
    EXPECT_EQ(first.Problem(), "");
    EXPECT_EQ(second.Problem(), "") << "a live instance is no problem, only a refusal";
    testkit::RecordingNotifier notifier;
    EXPECT_FALSE(RefuseSecondInstance(first, notifier));
    EXPECT_TRUE(RefuseSecondInstance(second, notifier));
    EXPECT_EQ(notifier.errors,
              std::vector<std::string>{"Another instance of KORVA TAV is already running on this computer"});
  }
  EXPECT_TRUE(SingleInstance(path).IsFirst());
}

// A lock that cannot be made is not another instance: the start goes on, without the guard, and says why.
void ExpectRunsWithoutTheGuard(const QString& path, const std::string& reason) {
  const SingleInstance instance(path);
  EXPECT_TRUE(instance.IsFirst());
  EXPECT_EQ(instance.Problem(), "cannot take the single-instance lock " + path.toStdString() + ": " + reason +
                                    "; running without it");
  testkit::RecordingNotifier notifier;
  EXPECT_FALSE(RefuseSecondInstance(instance, notifier));
  EXPECT_TRUE(notifier.errors.empty());
  EXPECT_TRUE(SingleInstance(path).IsFirst()) << "nor does a second start find one";
}

TEST(SingleInstanceTest, ALockUnderAFileIsReportedAndTheStartGoesOn) {
  QTemporaryDir dir;
  QFile file(dir.filePath("not-a-folder"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ExpectRunsWithoutTheGuard(dir.filePath("not-a-folder/korva-tav.lock"), "Not a directory");
}

TEST(SingleInstanceTest, AReadOnlyRuntimeFolderIsReportedAndTheStartGoesOn) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  if (QFile probe(dir.filePath("probe")); probe.open(QIODevice::WriteOnly)) {
    GTEST_SKIP() << "the folder's permissions do not stop this user (root) from writing";
  }
  ExpectRunsWithoutTheGuard(dir.filePath("korva-tav.lock"), "Permission denied");
}

TEST(SingleInstanceTest, TheLockAndTheSocketLiveInTheUsersRuntimeFolder) {
  EXPECT_TRUE(SingleInstance::DefaultLockPath().endsWith("/korva-tav.lock"));
  EXPECT_EQ(DefaultInstanceSocketPath(),
            SingleInstance::DefaultLockPath().replace("korva-tav.lock", "korva-tav.socket"));
}

// The running instance and a later start, as two programs would hold them, on a folder of the test's own.
struct TwoStarts {
  QTemporaryDir dir;
  const QString lockPath = dir.filePath("korva-tav.lock");
  const QString socketPath = dir.filePath("korva-tav.socket");
  const SingleInstance first{lockPath};
  const InstanceListener listener{socketPath};
  QSignalSpy requests{&listener, &InstanceListener::BringToFrontRequested};
};

// The later start still says why it ends, and the running window is asked to come forward.
TEST(InstanceListenerTest, ASecondStartBringsTheRunningWindowForward) {
  TwoStarts starts;
  ASSERT_TRUE(starts.listener.IsListening());
  const SingleInstance second(starts.lockPath);
  testkit::RecordingNotifier notifier;
  EXPECT_TRUE(RefuseSecondInstance(second, notifier, starts.socketPath));
  EXPECT_EQ(notifier.errors, std::vector<std::string>{kAnotherInstanceMessage});
  ASSERT_TRUE(starts.requests.wait(5000));
  EXPECT_EQ(starts.requests.count(), 1);
}

TEST(InstanceListenerTest, EachRequestIsAnsweredAndOtherLinesAreNot) {
  TwoStarts starts;
  for (const QByteArray& line : {QByteArray("hello\n"), QByteArray(kBringToFrontRequest) + '\n'}) {
    QLocalSocket socket;
    socket.connectToServer(starts.socketPath);
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write(line);
    ASSERT_TRUE(socket.waitForBytesWritten(1000));
  }
  EXPECT_TRUE(AskToBringToFront(starts.socketPath));
  while (starts.requests.count() < 2 && starts.requests.wait(5000)) {
  }
  EXPECT_EQ(starts.requests.count(), 2);
  EXPECT_FALSE(starts.requests.wait(50)) << "the line that is no request was taken for one";
}

// A crashed run leaves its socket file behind; the next run takes the path over.
TEST(InstanceListenerTest, ASocketFileLeftBehindIsTakenOver) {
  QTemporaryDir dir;
  const QString path = dir.filePath("korva-tav.socket");
  QFile leftOver(path);
  ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
  leftOver.close();
  const InstanceListener listener(path);
  EXPECT_TRUE(listener.IsListening());
  EXPECT_TRUE(AskToBringToFront(path));
}

// With nobody listening (an instance without the guard, or one that ended meanwhile) the request is
// dropped at once.
TEST(InstanceListenerTest, WithoutARunningInstanceTheRequestIsDroppedAtOnce) {
  QTemporaryDir dir;
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(AskToBringToFront(dir.filePath("korva-tav.socket")));
  EXPECT_LT(timer.elapsed(), 500);
}

}  // namespace
}  // namespace korva
