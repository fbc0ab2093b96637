#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/support/recording_notifier.h"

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
    testkit::RecordingNotifier notifier;
    EXPECT_FALSE(RefuseSecondInstance(first, notifier));
    EXPECT_TRUE(RefuseSecondInstance(second, notifier));
    EXPECT_EQ(notifier.errors,
              std::vector<std::string>{"Another instance of KORVA TAV is already running on this computer"});
  }
  EXPECT_TRUE(SingleInstance(path).IsFirst());
}

TEST(SingleInstanceTest, TheLockLivesInTheUsersRuntimeFolder) {
  EXPECT_TRUE(SingleInstance::DefaultLockPath().endsWith("/korva-tav.lock"));
}

}  // namespace
}  // namespace korva
