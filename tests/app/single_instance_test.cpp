#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QFile>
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

TEST(SingleInstanceTest, TheLockLivesInTheUsersRuntimeFolder) {
  EXPECT_TRUE(SingleInstance::DefaultLockPath().endsWith("/korva-tav.lock"));
}

}  // namespace
}  // namespace korva
