// A regulator settings image of any bytes, unpacked, listed, packed again and edited field by field:
// an image never differs from itself, packing gives back every byte the record can express, and a
// field set from text either takes the value whole (and keeps it through the image) or changes nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "protocol/regulator_settings.h"
#include "protocol/settings_fields.h"

namespace {

using korva::RegulatorSettings;
using korva::SettingsImage;

// Where the image holds a decimal quantity: its hundredths byte follows the whole units.
std::vector<std::size_t> DecimalPairs() {
  std::vector<std::size_t> pairs{21};
  for (std::size_t p = 0; p < korva::kChargingProfileCount; ++p)
    for (const std::size_t offset : {0, 2, 4, 6, 10, 14}) pairs.push_back(36 + 16 * p + offset);
  return pairs;
}

// A hundredths byte above 99 carries into the whole units, so that pair cannot come back as it was.
bool Expressible(const SettingsImage& image, std::size_t at) {
  static const std::vector<std::size_t> pairs = DecimalPairs();
  return std::ranges::none_of(
      pairs, [&](std::size_t pair) { return (at == pair || at == pair + 1) && image[pair + 1] > 99; });
}

SettingsImage Packed(const RegulatorSettings& settings, const SettingsImage& over) {
  SettingsImage image = over;
  korva::PackSettingsImage(settings, image);
  return image;
}

RegulatorSettings Unpacked(const SettingsImage& image) {
  RegulatorSettings settings;
  korva::UnpackSettingsImage(image, settings);
  return settings;
}

void CheckPacking(const SettingsImage& image, const RegulatorSettings& settings) {
  const SettingsImage packed = Packed(settings, image);
  for (std::size_t i = 0; i < korva::kSettingsImageSize; ++i) {
    if (i >= 27 && i <= 35) {
      FUZZ_CHECK(packed[i] == 0xFF);
    } else if (Expressible(image, i)) {
      FUZZ_CHECK(packed[i] == image[i]);
    }
  }
  FUZZ_CHECK(Packed(Unpacked(packed), packed) == packed);
}

// One field, picked by the input, set from the rest of it.
void CheckSetField(const RegulatorSettings& settings, std::uint8_t pick, std::string_view value) {
  const std::vector<korva::SettingsField> fields = korva::SettingsFields(settings);
  const std::string& name = fields[pick % fields.size()].Name;
  RegulatorSettings edited = settings;
  if (!korva::SetSettingsField(edited, name, value)) {
    FUZZ_CHECK(edited == settings);
    return;
  }
  const std::vector<korva::SettingsField> shown = korva::SettingsFields(edited);
  const std::vector<korva::SettingsField> travelled = korva::SettingsFields(Unpacked(Packed(edited, {})));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].Name != name) {
      FUZZ_CHECK(shown[i] == fields[i]);
    } else {
      // What was accepted travels in the image and reads back as shown.
      FUZZ_CHECK(travelled[i] == shown[i]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  SettingsImage image;
  for (std::uint8_t& byte : image) byte = input.Byte();
  const RegulatorSettings settings = Unpacked(image);
  FUZZ_CHECK(korva::SettingsChanges(image, image).empty());
  FUZZ_CHECK(korva::SettingsFields(settings).size() == 3 + 4 + 15 + 6 * 8);
  CheckPacking(image, settings);
  const std::uint8_t pick = input.Byte();
  CheckSetField(settings, pick, input.Rest());
  return 0;
}
