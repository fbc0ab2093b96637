#include "acquisition/settings_transfer.h"

#include <gtest/gtest.h>

#include "tests/testkit/manual_clock.h"
#include "tests/testkit/scripted_hid.h"

namespace korva {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::uint8_t kRegulator1Busy = 1 << 4;

// A Linkora Varu that takes the commands and then never gives what the read waits for: each wait gives
// up after its time limit, the read fails, and the link stays up.
class SettingsTransferLimitTest : public testing::Test {
 protected:
  SettingsTransferLimitTest() { hid.Adopt(std::make_unique<testkit::ScriptedHidDevice>(device)); }

  void Answer(std::initializer_list<std::uint8_t> payload, int times = 1) {
    for (int i = 0; i < times; ++i) device->Answer(payload);
  }

  testkit::ManualClock clock;
  std::shared_ptr<testkit::HidScript> device = std::make_shared<testkit::HidScript>();
  HidLink hid;
  SettingsTransfer transfer{hid, clock};
};

TEST_F(SettingsTransferLimitTest, BusyWithoutEndGivesUpAfterTheLimit) {
  Answer({101});                            // the fetch command taken
  Answer({100, 0, kRegulator1Busy}, 1000);  // busy for good
  transfer.Request({.ReadRequest1 = true});
  EXPECT_TRUE(transfer.ServeVaruRequests()) << "the link itself is sound";
  EXPECT_FALSE(transfer.Finish());
  const auto took = clock.Now();
  EXPECT_GE(took, milliseconds{5000} + kSettingsReplyTimeLimit);
  EXPECT_LT(took, milliseconds{5000} + kSettingsReplyTimeLimit + seconds{1});
  EXPECT_LT(device->reads, 1000) << "the device is looked at every so often, not hammered";
}

TEST_F(SettingsTransferLimitTest, APageThatNeverComesGivesUpAfterTheLimit) {
  Answer({101});
  Answer({100, 0, 0});        // fetched: not busy any more
  Answer({101});              // page 1 asked for
  Answer({100, 0, 0}, 1000);  // telemetry, never the page
  transfer.Request({.ReadRequest1 = true});
  EXPECT_TRUE(transfer.ServeVaruRequests());
  EXPECT_FALSE(transfer.Finish());
  EXPECT_GE(clock.Now(), milliseconds{5000 + 3000} + kSettingsReplyTimeLimit);
}

TEST_F(SettingsTransferLimitTest, ALinkLostMidTransferIsALostLink) {
  Answer({101});
  Answer({100, 0, 0});
  Answer({101});
  Answer({100, 1});  // page 1
  // then nothing: the device has gone
  transfer.Request({.ReadRequest2 = true});
  EXPECT_FALSE(transfer.ServeVaruRequests());
  EXPECT_FALSE(transfer.Finish());
  EXPECT_EQ(device->written[0][2], kFetchRegulator2Settings);
}

// A legacy regulator goes on with a transfer after its procedure has ended: neither its late
// acknowledgement nor an image byte nobody asked for may write settings to it or change the image.
TEST(LegacySettingsTransferTest, WhatTheRegulatorSendsAfterTheProcedureIsIgnored) {
  testkit::ManualClock clock;
  auto device = std::make_shared<testkit::HidScript>();
  HidLink hid;
  hid.Adopt(std::make_unique<testkit::ScriptedHidDevice>(device));
  SettingsTransfer transfer{hid, clock};
  transfer.Request({.WriteRequest1 = true});
  device->Answer({1});
  ASSERT_TRUE(transfer.ServeLegacyMessage({14, 4, 11, 0, 0}));  // the offer: byte 0 goes out
  ASSERT_EQ(device->written.size(), 1u);
  EXPECT_FALSE(transfer.Finish()) << "the procedure ends before the regulator acknowledged";

  const SettingsImage image = transfer.Image;
  EXPECT_TRUE(transfer.ServeLegacyMessage({14, 4, 12, 0, 0}));   // the late acknowledgement of byte 0
  EXPECT_TRUE(transfer.ServeLegacyMessage({14, 4, 13, 5, 99}));  // an image byte
  EXPECT_EQ(device->written.size(), 1u) << "no settings written outside a procedure";
  EXPECT_EQ(transfer.Image, image);
}

}  // namespace
}  // namespace korva
