/*
 * Tests FindBluetoothLinkora and AddressText against ListedRadios, a list of radios given up
 * front. The search gives NoRadio for an empty list, NoAnswer when the listing does not come,
 * NotFound when no device has the exact name, and otherwise Found, with the address text and a
 * support description filled in. Find starts both out texts as "stale" so that each test shows
 * what the result leaves in them.
 */
#include "link/bluetooth_lookup.h"

#include <gtest/gtest.h>

#include "tests/testkit/bluetooth_fakes.h"

namespace korva {
namespace {

using namespace std::string_literals;

using testkit::ListedRadios;

// Only the first of the six address bytes is set and the rest stay zero; since AddressText writes
// that byte last, 0x22 reads "000000000022".
BluetoothDeviceInfo Device(std::string name, std::uint8_t lowAddressByte = 0x01) {
  return BluetoothDeviceInfo{.Name = std::move(name), .Address = {lowAddressByte}, .Remembered = true};
}

struct Search {
  BluetoothSearchResult result;
  std::string addressText;
  std::string supportInfo;
};

// The out texts start stale, as they do when discovery runs again.
Search Find(std::vector<BluetoothRadio> radios) {
  ListedRadios listed(std::move(radios));
  Search search{BluetoothSearchResult::Found, "stale", "stale"};
  search.result = FindBluetoothLinkora(listed, search.addressText, search.supportInfo);
  return search;
}

TEST(FindBluetoothLinkoraTest, WithoutARadioThePcIsNotBluetoothCapable) {
  const Search search = Find({});
  EXPECT_EQ(search.result, BluetoothSearchResult::NoRadio);
  EXPECT_EQ(search.addressText, "");
  EXPECT_EQ(search.supportInfo, "This PC is not Bluetooth capable");
}

TEST(FindBluetoothLinkoraTest, RadiosThatAreNotListedInTimeAreNoAnswer) {
  ListedRadios silent({{{Device(kLinkoraBluetoothName)}}});
  // A listing that does not arrive in time: the search asks once, gives NoAnswer and clears the
  // address text.
  silent.answers = false;
  std::string addressText = "stale";
  std::string supportInfo = "stale";
  EXPECT_EQ(FindBluetoothLinkora(silent, addressText, supportInfo), BluetoothSearchResult::NoAnswer);
  EXPECT_EQ(addressText, "");
  EXPECT_EQ(silent.asked, 1);
}

TEST(FindBluetoothLinkoraTest, RadiosWithoutTheDeviceFindNothing) {
  // Three radios, two empty and one with another device: every radio is searched and none has the
  // Linkora.
  const Search search = Find({{}, {{Device("Headset")}}, {}});
  EXPECT_EQ(search.result, BluetoothSearchResult::NotFound);
  EXPECT_EQ(search.addressText, "");
  EXPECT_EQ(search.supportInfo, "Linkora Varu is not paired or discovered");
}

// The later match replaces the earlier one, both within one radio and across radios: 0x22 comes
// after 0x11 in both layouts.
TEST(FindBluetoothLinkoraTest, TheLastMatchingDeviceWins) {
  const std::vector<BluetoothRadio> layouts[] = {
      {{{Device(kLinkoraBluetoothName, 0x11), Device(kLinkoraBluetoothName, 0x22), Device("Headset", 0x33)}}},
      {{{Device(kLinkoraBluetoothName, 0x11)}}, {}, {{Device(kLinkoraBluetoothName, 0x22)}}},
  };
  for (const auto& radios : layouts) {
    const Search search = Find(radios);
    EXPECT_EQ(search.result, BluetoothSearchResult::Found);
    EXPECT_EQ(search.addressText, "000000000022");
    EXPECT_NE(search.supportInfo.find("\rAddress=000000000022\r"), std::string::npos) << search.supportInfo;
  }
}

TEST(FindBluetoothLinkoraTest, OnlyTheExactNameBeforeTheFirstNullMatches) {
  // Names are compared up to the first NUL: bytes after a NUL at the end of the name are ignored,
  // but a NUL inside the name cuts it short, and it fails. The s suffix keeps the NUL inside the
  // std::string. Case, spaces, a missing + or an extra character all fail.
  const std::pair<std::string, bool> cases[] = {
      {"KORVA Linkora +", true},     {"KORVA Linkora +\0leftover"s, true},
      {"korva linkora +", false},    {"KORVA LINKORA +", false},
      {"KORVA Linkora", false},      {"KORVA Linkora + ", false},
      {" KORVA Linkora +", false},   {"KORVA Linkora +2", false},
      {"KORVA\0 Linkora +"s, false}, {"", false},
  };
  for (const auto& [name, matches] : cases) {
    const Search search = Find({{{Device(name)}}});
    EXPECT_EQ(search.result == BluetoothSearchResult::Found, matches) << testing::PrintToString(name);
    if (matches) {
      // The description shows the name only up to the NUL.
      EXPECT_NE(search.supportInfo.find("\rName=KORVA Linkora +\r"), std::string::npos);
    }
  }
}

// Two upper-case hex digits per byte, leading zeros kept, the last array element first: 0x0F at
// index 0 ends the text as "0F".
TEST(AddressTextTest, WritesTheMostSignificantByteFirstInUpperCase) {
  const std::pair<std::array<std::uint8_t, 6>, std::string> cases[] = {
      {{0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB}, "ABCDEF123456"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "000000000000"},
      {{0x0F, 0xF0, 0x01, 0x10, 0x9A, 0xFF}, "FF9A1001F00F"},
  };
  for (const auto& [address, text] : cases) EXPECT_EQ(AddressText(address), text);
}

TEST(FindBluetoothLinkoraTest, DescribesTheFoundDevice) {
  const std::array<std::uint8_t, 6> address{0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB};
  // Class is written in unsigned decimal, 0x1F00 as 7936 and 0xFFFFFFFF as 4294967295, and the
  // flags as True or False. The lines are separated by \r, with none after the last.
  const std::pair<BluetoothDeviceInfo, std::string> cases[] = {
      {{kLinkoraBluetoothName, address, 0x1F00, false, true, true},
       "Support info for detected KORVA Linkora Varu:\rName=KORVA Linkora +\rAddress=ABCDEF123456\r"
       "Class=7936\rConnected=False\rRemembered=True\rPaired=True"},
      {{kLinkoraBluetoothName, address, 0xFFFFFFFF, true, false, false},
       "Support info for detected KORVA Linkora Varu:\rName=KORVA Linkora +\rAddress=ABCDEF123456\r"
       "Class=4294967295\rConnected=True\rRemembered=False\rPaired=False"},
  };
  for (const auto& [linkora, supportInfo] : cases) {
    const Search search = Find({{{linkora}}});
    EXPECT_EQ(search.result, BluetoothSearchResult::Found);
    EXPECT_EQ(search.addressText, "ABCDEF123456");
    EXPECT_EQ(search.supportInfo, supportInfo);
  }
}

}  // namespace
}  // namespace korva
