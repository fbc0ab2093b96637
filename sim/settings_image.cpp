/*
 * Fills a regulator's 256-byte settings image as delivered. It writes fixed installation bytes,
 * fields taken from the setup, and all six charging profiles; every byte not written here stays
 * zero.
 */
#include "sim/settings_image.h"

#include <algorithm>

#include "sim/byte_encoding.h"

namespace korva::sim {
namespace {

// The six profiles sit 16 bytes apart from byte 36 on, which covers bytes 36 to 131.
constexpr std::size_t kFirstProfile = 36;
constexpr std::size_t kProfileSize = 16;

struct ChargingProfile {
  int WarmUpMinutes;
  double BulkVoltage;
  int BulkMinutes;
  double FloatVoltage;
};

// Lead acid, AGM, gel, carbon foam, custom LiFePO4 and QUIL LiFePO4, in the order of the profile index.
constexpr std::array<ChargingProfile, 6> kProfiles{{
    {2, 14.40, 120, 13.40},
    {2, 14.40, 90, 13.50},
    {2, 14.10, 120, 13.50},
    {2, 14.20, 60, 13.40},
    {1, 14.20, 30, 13.60},
    {1, 14.20, 30, 13.50},
}};

void Put(SettingsImage& image, std::size_t at, BytePair pair) {
  image[at] = pair[0];
  image[at + 1] = pair[1];
}

// Only the last eight bytes of each profile slot are written, at offsets 8, 10, 12 and 14; the
// first eight stay zero.
void PutProfile(SettingsImage& image, std::size_t at, const ChargingProfile& profile) {
  Put(image, at + 8, BigEndian(profile.WarmUpMinutes));
  Put(image, at + 10, DecimalPair(profile.BulkVoltage));
  Put(image, at + 12, BigEndian(profile.BulkMinutes));
  Put(image, at + 14, DecimalPair(profile.FloatVoltage));
}

}  // namespace

SettingsImage InstalledSettingsImage(const RegulatorSetup& setup) {
  SettingsImage image{};
  image[4] = setup.SystemVoltage;
  image[5] = 5;  // pulley ratio 5 : 2
  image[6] = 2;
  image[7] = 12;  // alternator poles
  image[12] = static_cast<Byte>(setup.Side);
  image[13] = setup.ChargingProfile;
  image[14] = 45;
  image[15] = 50;
  image[16] = 95;
  image[17] = 100;
  // The bank size takes bytes 18 and 19 and the tach compensation takes bytes 21 and 22; bytes 20,
  // 23 and 24 stay zero.
  Put(image, 18, BigEndian(setup.BatteryBankAh));
  Put(image, 21, DecimalPair(setup.TachComp));
  Put(image, 25, BigEndian(50));  // shunt of 0.5 milliohm, in 10-microohm counts
  // Sets bytes 27 to 35, which ends just before the first profile at byte 36.
  std::fill_n(image.begin() + 27, 9, Byte{0xFF});
  for (std::size_t p = 0; p < kProfiles.size(); ++p)
    PutProfile(image, kFirstProfile + kProfileSize * p, kProfiles[p]);
  return image;
}

}  // namespace korva::sim
