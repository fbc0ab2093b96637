#include "link/discovery.h"

#include <gtest/gtest.h>

#include "tests/support/manual_clock.h"
#include "tests/support/scripted_hid.h"

namespace korva {
namespace {

using testkit::ScriptedHidBackend;

class DiscoveryTest : public testing::Test {
 protected:
  DiscoveryResult Discover() { return discovery.DiscoverLinkora(); }

  testkit::ManualClock clock;
  LinkState state;
  HidLink hid{state};
  SerialLink serial{state, clock};
  ScriptedHidBackend backend;
  Discovery discovery{backend, hid, serial};
};

TEST_F(DiscoveryTest, TellsTheModelsApartByTheIdentificationAnswer) {
  const std::pair<std::uint8_t, DiscoveryResult> cases[] = {
      {0xFF, DiscoveryResult::VaruUsb}, {0xFE, DiscoveryResult::LegacyUsb}, {0x00, DiscoveryResult::LegacyUsb}};
  for (const auto& [answer, expected] : cases) {
    ScriptedHidBackend bus;
    auto linkora = bus.Add("/dev/hidraw0");
    linkora->Answer({102, answer});
    Discovery d{bus, hid, serial};
    EXPECT_EQ(d.DiscoverLinkora(), expected);
    EXPECT_TRUE(hid.HidHandleValid());
    ASSERT_EQ(linkora->written.size(), 1u);
    HidReport identification{0, 102};
    EXPECT_EQ(linkora->written[0], identification);
  }
}

TEST_F(DiscoveryTest, ExaminesAndClosesOtherDevicesOnTheWay) {
  auto otherProduct = backend.Add("/dev/hidraw0");
  otherProduct->attributes = HidAttributes{0x04D8, 0x000A, 1};
  auto noAttributes = backend.Add("/dev/hidraw1");
  noAttributes->attributes = std::nullopt;
  backend.Add("/dev/hidraw2", /*opens=*/false);
  auto linkora = backend.Add("/dev/hidraw3");
  linkora->Answer({102, 0xFF});

  EXPECT_EQ(Discover(), DiscoveryResult::VaruUsb);
  EXPECT_TRUE(otherProduct->closed && otherProduct->written.empty());
  EXPECT_TRUE(noAttributes->closed);
  EXPECT_FALSE(linkora->closed);
}

TEST_F(DiscoveryTest, AFailedIdentificationEndsTheSearchWithTheDeviceLeftOpen) {
  auto first = backend.Add("/dev/hidraw0");
  auto second = backend.Add("/dev/hidraw1");
  second->Answer({102, 0xFF});
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_FALSE(first->closed);
  EXPECT_TRUE(hid.HidHandleValid());
  EXPECT_EQ(backend.Opens(), 1);

  // The next discovery closes it first.
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_TRUE(first->closed);
}

TEST_F(DiscoveryTest, NothingFoundClosesBothTransports) {
  auto stale = std::make_shared<testkit::HidScript>();
  hid.Adopt(std::make_unique<testkit::ScriptedHidDevice>(stale));
  state.BluetoothConnected = true;
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_TRUE(stale->closed);
  EXPECT_FALSE(hid.HidHandleValid());
  EXPECT_FALSE(state.BluetoothConnected);

  backend.FailEnumeration();
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
}

}  // namespace
}  // namespace korva
