/*
 * Checks BlueZRadios against a fake BlueZ on a private system bus: which adapters become radios,
 * which devices are remembered and how their properties are read. Answer returns nullopt when
 * BlueZ does not reply in time, which differs from an empty list meaning no radio. Radios also
 * fails the test on no answer and then yields an empty list. One test feeds the radios into
 * FindBluetoothLinkora to check the found address and support text.
 */
#include "link/bluez_radios.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "tests/integration/private_system_bus.h"

namespace korva {
namespace {

using testkit::FakeBlueZ;
using testkit::FakeBlueZAdapter;
using testkit::FakeBlueZDevice;

// A paired device with a fixed name and class, for tests that only care about addresses.
FakeBlueZDevice Paired(const QString& address, const QString& name = "Headset") {
  return FakeBlueZDevice{.Address = address, .Name = name, .Class = 0x240404, .Paired = true};
}

// Address texts are twelve hex digits without separators, as AddressText writes them.
std::vector<std::string> AddressTexts(const BluetoothRadio& radio) {
  std::vector<std::string> texts;
  for (const BluetoothDeviceInfo& device : radio.RememberedDevices)
    texts.push_back(AddressText(device.Address));
  return texts;
}

class BlueZRadiosTest : public testkit::PrivateSystemBusTest {
 protected:
  std::optional<std::vector<BluetoothRadio>> Answer() { return BlueZRadios(bus.Connection()).Radios(); }
  // The radios of a BlueZ that answers.
  std::vector<BluetoothRadio> Radios() {
    const auto radios = Answer();
    EXPECT_TRUE(radios.has_value()) << "BlueZ did not answer";
    return radios.value_or(std::vector<BluetoothRadio>{});
  }
};

TEST_F(BlueZRadiosTest, BlueZWithoutAdaptersHasNoRadio) {
  ASSERT_TRUE(bus.StartFakeBlueZ({}));
  const auto radios = Answer();
  ASSERT_TRUE(radios.has_value());
  EXPECT_TRUE(radios->empty());
}

TEST_F(BlueZRadiosTest, AnAdapterWithoutDevicesIsARadioWithoutDevices) {
  ASSERT_TRUE(bus.StartFakeBlueZ({.Adapters = {{"hci0", {}}}}));
  const std::vector<BluetoothRadio> radios = Radios();
  ASSERT_EQ(radios.size(), 1u);
  EXPECT_TRUE(radios[0].RememberedDevices.empty());
}

TEST_F(BlueZRadiosTest, ReportsAPairedLinkoraAsTheLookupNeedsIt) {
  const FakeBlueZDevice linkora{.Address = "AB:CD:EF:12:34:56",
                                .Name = "KORVA Linkora +",
                                .Class = 0x1F00,
                                .Connected = true,
                                .Paired = true};
  ASSERT_TRUE(bus.StartFakeBlueZ({.Adapters = {{"hci0", {linkora}}}}));

  const std::vector<BluetoothRadio> radios = Radios();
  ASSERT_EQ(radios.size(), 1u);
  ASSERT_EQ(radios[0].RememberedDevices.size(), 1u);
  const BluetoothDeviceInfo& device = radios[0].RememberedDevices[0];
  EXPECT_EQ(device.Name, "KORVA Linkora +");
  // The address is kept last octet first: text AB:CD:EF:12:34:56 becomes 56 34 12 EF CD AB.
  EXPECT_EQ(device.Address, (std::array<std::uint8_t, 6>{0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB}));
  EXPECT_EQ(device.ClassOfDevice, 0x1F00u);
  EXPECT_TRUE(device.Connected);
  EXPECT_TRUE(device.Remembered);
  // Connected, Remembered and Authenticated follow the fake device's Connected and Paired flags.
  EXPECT_TRUE(device.Authenticated);

  BlueZRadios bluez(bus.Connection());
  std::string addressText;
  std::string supportInfo;
  EXPECT_EQ(FindBluetoothLinkora(bluez, addressText, supportInfo), BluetoothSearchResult::Found);
  EXPECT_EQ(addressText, "ABCDEF123456");
  EXPECT_EQ(supportInfo,
            "Support info for detected KORVA Linkora Varu:\rName=KORVA Linkora +\rAddress=ABCDEF123456\r"
            "Class=7936\rConnected=True\rRemembered=True\rPaired=True");
}

TEST_F(BlueZRadiosTest, RemembersPairedOrTrustedDevicesOnly) {
  const FakeBlueZDevice devices[] = {
      {.Address = "00:00:00:00:00:01", .Paired = true},
      {.Address = "00:00:00:00:00:02", .Trusted = true},
      {.Address = "00:00:00:00:00:03", .Connected = true},
  };
  // Only a connected device, neither paired nor trusted, is left out.
  ASSERT_TRUE(bus.StartFakeBlueZ({.Adapters = {{"hci0", {std::begin(devices), std::end(devices)}}}}));

  const std::vector<BluetoothRadio> radios = Radios();
  ASSERT_EQ(radios.size(), 1u);
  EXPECT_EQ(AddressTexts(radios[0]), (std::vector<std::string>{"000000000001", "000000000002"}));
  EXPECT_TRUE(radios[0].RememberedDevices[0].Authenticated);
  // Authenticated follows Paired only; a trusted device is remembered without it.
  EXPECT_FALSE(radios[0].RememberedDevices[1].Authenticated);
  EXPECT_TRUE(radios[0].RememberedDevices[1].Remembered);
}

TEST_F(BlueZRadiosTest, EachAdapterHasItsOwnDevicesInPathOrder) {
  // Adapters are given as hci1 then hci0, devices out of order, to check that path order decides.
  ASSERT_TRUE(bus.StartFakeBlueZ(
      {.Adapters = {{"hci1", {Paired("00:00:00:00:00:0A")}},
                    {"hci0", {Paired("22:00:00:00:00:00"), Paired("11:00:00:00:00:00")}}}}));

  const std::vector<BluetoothRadio> radios = Radios();
  ASSERT_EQ(radios.size(), 2u);
  // hci0 comes first, and its devices sort by address: 11… before 22….
  EXPECT_EQ(AddressTexts(radios[0]), (std::vector<std::string>{"110000000000", "220000000000"}));
  EXPECT_EQ(AddressTexts(radios[1]), std::vector<std::string>{"00000000000A"});
}

TEST_F(BlueZRadiosTest, FillsInWhatBlueZLeavesOutAndSkipsUnreadableAddresses) {
  const FakeBlueZDevice unnamed{.Address = "00:00:00:00:00:01", .Paired = true};
  ASSERT_TRUE(
      bus.StartFakeBlueZ({.Adapters = {{"hci0",
                                        {unnamed, Paired("not an address"), Paired("AB:CD:EF:12:34"),
                                         Paired("AB:CD:EF:12:34:5G"), Paired("AB:CD:EF:12:34:56:78")}}}}));

  const std::vector<BluetoothRadio> radios = Radios();
  ASSERT_EQ(radios.size(), 1u);
  ASSERT_EQ(AddressTexts(radios[0]), std::vector<std::string>{"000000000001"});
  // A device with no name or class gets an empty name and class 0.
  EXPECT_EQ(radios[0].RememberedDevices[0].Name, "");
  EXPECT_EQ(radios[0].RememberedDevices[0].ClassOfDevice, 0u);
}

TEST_F(BlueZRadiosTest, ABusWithoutBlueZHasNoRadio) {
  // No BlueZ service on the bus is an answer: an empty list, not nullopt.
  const auto radios = Answer();
  ASSERT_TRUE(radios.has_value());
  EXPECT_TRUE(radios->empty());
}

// Not the same as no radio: BlueZ may be starting, and the radios are asked for again later.
TEST_F(BlueZRadiosTest, ABlueZThatDoesNotAnswerInTimeGivesNoAnswer) {
  ASSERT_TRUE(bus.StartFakeBlueZ({.Adapters = {{"hci0", {}}}, .Replies = false}));
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(BlueZRadios(bus.Connection(), std::chrono::milliseconds{200}).Radios().has_value());
  // Finishing before the default limit shows the given 200 ms limit was used.
  EXPECT_LT(timer.elapsed(), kBlueZCallTimeLimit.count()) << "the given time limit, not the default";
}

TEST(BlueZRadiosWithoutBusTest, NoBusMeansNoRadioAtOnce) {
  const QString name = QStringLiteral("korva-no-bus");
  QElapsedTimer timer;
  timer.start();
  // A bus that cannot be reached returns an empty list at once, well within a second.
  const auto radios =
      BlueZRadios(QDBusConnection::connectToBus("unix:path=/nonexistent/korva-bus", name)).Radios();
  ASSERT_TRUE(radios.has_value());
  EXPECT_TRUE(radios->empty());
  EXPECT_LT(timer.elapsed(), 1000);
  // Removes the named connection so it does not linger in the process.
  QDBusConnection::disconnectFromBus(name);
}

}  // namespace
}  // namespace korva
