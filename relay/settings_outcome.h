#pragma once

#include <optional>
#include <string_view>

namespace korva::relay {

// Where a regulator's settings stand in a conversation, as the technician asked and the boat told.
enum class SettingsState {
  None,
  Reading,     // a read asked for, no answer yet
  Received,    // the boat sent them
  ReadFailed,  // the boat could not read them
  Writing,     // new settings sent, no answer yet
  Updated,
  Declined,  // the boat's owner said no
  Refused,   // the regulator's ignition is on
  Failed,
};

const char* SettingsStateName(SettingsState state);

struct SettingsNotice {
  int Regulator = 0;  // 1 or 2
  SettingsState State = SettingsState::None;
};

// The boat reports a settings transfer that did not happen as a chat line, "regulator #1 settings could
// not be read" and the like; "#" travels as "_" and so arrives as a space. Nothing for any other line.
std::optional<SettingsNotice> ReadSettingsNotice(std::string_view chatLine);

}  // namespace korva::relay
