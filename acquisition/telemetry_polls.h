#pragma once

#include "link/clock.h"
#include "link/hid_link.h"
#include "link/link_state.h"
#include "link/serial_link.h"
#include "protocol/legacy_message.h"
#include "protocol/telemetry_record.h"

namespace korva {

// The three telemetry polls, one per kind of link; each keeps its own link flag up to date.
class TelemetryPolls {
 public:
  TelemetryPolls(LinkState& linkState, HidLink& hidLink, SerialLink& serialLink, Clock& clock,
                 TelemetryRecord& telemetry)
      : linkState_(linkState), hidLink_(hidLink), serialLink_(serialLink), clock_(clock), telemetry_(telemetry) {}

  void PollVaruUsb();
  void PollLegacyUsb();
  void PollBluetooth();

 private:
  LinkState& linkState_;
  HidLink& hidLink_;
  SerialLink& serialLink_;
  Clock& clock_;
  TelemetryRecord& telemetry_;
  LastHeard lastHeard_;
};

}  // namespace korva
