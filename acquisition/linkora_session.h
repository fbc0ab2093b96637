#pragma once

#include "acquisition/telemetry_polls.h"
#include "link/clock.h"
#include "link/discovery.h"
#include "link/hid_device.h"
#include "link/hid_link.h"
#include "link/link_state.h"
#include "link/serial_link.h"
#include "protocol/telemetry_record.h"

namespace korva {

// The link state, the transports and the telemetry record of one run, created once by main (or by a
// test) and handed to whatever drives or shows them.
struct LinkoraSession {
  LinkoraSession(Clock& clock, HidBackend& hidBackend) : Time(clock), Hid(Link), Serial(Link, clock),
        Discover(hidBackend, Hid, Serial), Polls(Link, Hid, Serial, clock, Telemetry) {}
  LinkoraSession(const LinkoraSession&) = delete;
  LinkoraSession& operator=(const LinkoraSession&) = delete;

  Clock& Time;
  LinkState Link;
  TelemetryRecord Telemetry;
  HidLink Hid;
  SerialLink Serial;
  Discovery Discover;
  TelemetryPolls Polls;
};

}  // namespace korva
