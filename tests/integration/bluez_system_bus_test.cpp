#include <gtest/gtest.h>

#include "link/bluez_radios.h"
#include "tests/integration/private_system_bus.h"

namespace korva {
namespace {

// Alone in its program: Qt connects the system bus once per process, and here that must happen after
// the test has pointed DBUS_SYSTEM_BUS_ADDRESS at its own bus.
using SystemBusTest = testkit::PrivateSystemBusTest;

TEST_F(SystemBusTest, BlueZRadiosLookThereByDefault) {
  ASSERT_TRUE(bus.StartFakeBlueZ(
      {.Adapters = {
           {"hci0", {{.Address = "AB:CD:EF:12:34:56", .Name = "KORVA Linkora +", .Paired = true}}}}}));
  BlueZRadios radios;
  std::string addressText;
  std::string supportInfo;
  EXPECT_EQ(FindBluetoothLinkora(radios, addressText, supportInfo), BluetoothSearchResult::Found);
  EXPECT_EQ(addressText, "ABCDEF123456");
}

}  // namespace
}  // namespace korva
