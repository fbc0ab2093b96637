#pragma once

#include <optional>

#include "acquisition/settings_transfer.h"
#include "link/hid_link.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "protocol/legacy_message.h"
#include "protocol/telemetry_record.h"

namespace korva {

// The three telemetry polls, one per kind of link. Each fills the record and tells whether its link
// survived the poll; a poll that loses its link leaves nothing in the record marked as measured.
class TelemetryPolls {
 public:
  TelemetryPolls(HidLink& hidLink, SerialLink& serialLink, Clock& clock, TelemetryRecord& telemetry,
                 SettingsTransfer& settings)
      : hidLink_(hidLink),
        serialLink_(serialLink),
        clock_(clock),
        telemetry_(telemetry),
        settings_(settings) {}

  bool PollVaruUsb();
  bool PollLegacyUsb();
  bool PollBluetooth();
  // Leaves nothing in the record marked as measured, for a link that is gone; always false.
  bool LoseLink();

 private:
  HidLink& hidLink_;
  SerialLink& serialLink_;
  Clock& clock_;
  TelemetryRecord& telemetry_;
  SettingsTransfer& settings_;
  LastHeard lastHeard_;
  // When the legacy link last carried a message other than an empty slot, or came up.
  std::optional<Timestamp> legacyBusHeard_;
};

}  // namespace korva
