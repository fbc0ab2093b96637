#include "link/hidapi_backend.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

// The machines that run the tests have no Linkora; what can be checked is that hidapi answers cleanly.
TEST(HidApiBackendTest, EnumeratesAndRefusesAPathThatIsNoDevice) {
  HidApiBackend backend;
  const auto paths = backend.EnumerateDevicePaths();
  ASSERT_TRUE(paths.has_value());
  for (const std::string& path : *paths) EXPECT_FALSE(path.empty());
  EXPECT_EQ(backend.Open("/nonexistent/hidraw99"), nullptr);
}

}  // namespace
}  // namespace korva
