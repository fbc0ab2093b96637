/*
 * Names each settings state for display and recognises the boat's chat lines that report a
 * settings transfer that did not happen, turning each into a regulator number and a state.
 */
#include "relay/settings_outcome.h"

#include <array>
#include <string>

namespace korva::relay {

// None maps to an empty string; the return after the switch covers values outside the enumerators.
const char* SettingsStateName(SettingsState state) {
  switch (state) {
    case SettingsState::None:
      return "";
    case SettingsState::Reading:
      return "reading";
    case SettingsState::Received:
      return "received";
    case SettingsState::ReadFailed:
      return "read failed";
    case SettingsState::Writing:
      return "writing";
    case SettingsState::Updated:
      return "updated";
    case SettingsState::Declined:
      return "declined";
    case SettingsState::Refused:
      return "refused";
    case SettingsState::Failed:
      return "failed";
  }
  return "";
}

std::optional<SettingsNotice> ReadSettingsNotice(std::string_view chatLine) {
  struct Ending {
    std::string_view Text;
    SettingsState State;
  };
  static constexpr std::array kEndings{
      Ending{" settings could not be read", SettingsState::ReadFailed},
      Ending{" settings could not be updated", SettingsState::Failed},
      Ending{" settings update declined by the boat owner", SettingsState::Declined},
      Ending{" settings update refused while its ignition is on", SettingsState::Refused},
  };
  // After '#' becomes a space, "regulator #2 settings could not be updated" reads "regulator  2
  // settings could not be updated", which gives regulator 2, Failed.
  std::string line(chatLine);
  for (char& c : line)
    if (c == '#') c = ' ';
  constexpr std::string_view kStart = "regulator  ";
  // The size check guarantees a character at the digit position. The rest must equal an ending
  // exactly, so any extra text gives nothing.
  if (!line.starts_with(kStart) || line.size() <= kStart.size()) return std::nullopt;
  const char digit = line[kStart.size()];
  if (digit != '1' && digit != '2') return std::nullopt;
  const std::string_view rest = std::string_view(line).substr(kStart.size() + 1);
  for (const Ending& ending : kEndings)
    if (rest == ending.Text) return SettingsNotice{digit - '0', ending.State};
  return std::nullopt;
}

}  // namespace korva::relay
