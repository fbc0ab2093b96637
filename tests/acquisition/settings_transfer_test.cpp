#include "acquisition/settings_transfer.h"

#include <gtest/gtest.h>

#include "protocol/legacy_message.h"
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

struct StrayLegacyMessageCase {
  const char* Name;
  SettingsRequests Requests;
  // The regulator's offer of a transfer comes first, and the procedure has ended before the message.
  bool Offered;
  bool Finished;
  std::uint8_t Subtype;
};

void PrintTo(const StrayLegacyMessageCase& c, std::ostream* out) { *out << c.Name; }

class StrayLegacyMessageTest : public SettingsTransferLimitTest,
                               public testing::WithParamInterface<StrayLegacyMessageCase> {};

// A legacy regulator's image byte or acknowledgement that no read or write under way asked for changes
// neither the image nor the regulator's settings: nothing is written back.
TEST_P(StrayLegacyMessageTest, ChangesNothing) {
  constexpr std::uint8_t kKtrNode = 14;
  Answer({1}, 2);  // every legacy write taken
  transfer.Request(GetParam().Requests);
  if (GetParam().Offered) {
    ASSERT_TRUE(transfer.ServeLegacyMessage({kKtrNode, kLegacySettingsType, kLegacyReadyForTransfer, 0, 0}));
  }
  if (GetParam().Finished) transfer.Finish();
  const std::size_t written = device->written.size();
  const SettingsImage image = transfer.Image;

  EXPECT_TRUE(transfer.ServeLegacyMessage({kKtrNode, kLegacySettingsType, GetParam().Subtype, 7, 0x5A}));
  EXPECT_EQ(transfer.Image, image);
  EXPECT_EQ(device->written.size(), written);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, StrayLegacyMessageTest,
    testing::Values(
        StrayLegacyMessageCase{"ImageByteWithoutARead", {}, false, false, kLegacySendSettings},
        StrayLegacyMessageCase{"AcknowledgementWithoutAWrite", {}, false, false, kLegacySettingsByte},
        StrayLegacyMessageCase{
            "ImageByteDuringAWrite", {.WriteRequest1 = true}, true, false, kLegacySendSettings},
        StrayLegacyMessageCase{
            "ImageByteForRegulator2", {.ReadRequest2 = true}, true, false, kLegacySendSettings},
        StrayLegacyMessageCase{
            "ImageByteAfterTheRead", {.ReadRequest1 = true}, true, true, kLegacySendSettings},
        StrayLegacyMessageCase{
            "AcknowledgementAfterTheWrite", {.WriteRequest1 = true}, true, true, kLegacySettingsByte}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

}  // namespace
}  // namespace korva
