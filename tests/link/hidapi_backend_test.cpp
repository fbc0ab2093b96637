#include "link/hidapi_backend.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace korva {
namespace {

// The machines that run the tests have no Linkora; what can be checked is that hidapi answers cleanly.
TEST(HidApiBackendTest, EnumeratesAndRefusesAPathThatIsNoDevice) {
  HidApiBackend backend;
  const auto devices = backend.EnumerateDevices();
  ASSERT_TRUE(devices.has_value());
  for (const HidDeviceInfo& device : *devices) EXPECT_FALSE(device.Path.empty());
  const HidOpenOutcome missing = backend.Open("/nonexistent/hidraw99");
  EXPECT_EQ(missing.Device, nullptr);
  EXPECT_EQ(missing.ErrorText, "No such file or directory");
}

// A node this user may open that still does not open as a HID device: hidapi's reason is passed on.
TEST(HidApiBackendTest, SaysWhyAnAccessibleNodeDidNotOpen) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  HidApiBackend backend;
  const HidOpenOutcome opened = backend.Open(folder.path().toStdString());
  EXPECT_EQ(opened.Device, nullptr);
  EXPECT_NE(opened.ErrorText.find("Is a directory"), std::string::npos) << opened.ErrorText;
}

}  // namespace
}  // namespace korva
