#pragma once

#include <memory>

#include "acquisition/telemetry_polls.h"
#include "link/bluetooth_lookup.h"
#include "link/clock.h"
#include "link/discovery.h"
#include "link/hid_device.h"
#include "link/hid_link.h"
#include "link/link_state.h"
#include "link/notifier.h"
#include "link/port_lookup.h"
#include "link/serial_link.h"
#include "link/serial_port_opener.h"
#include "link/tty_serial_port.h"
#include "protocol/telemetry_record.h"

namespace korva {

// What the link reaches the outside world through: the operating system's HID devices, Bluetooth
// radios, bound serial ports and serial opens, and the user, who is told why Bluetooth cannot be used.
struct LinkPlatform {
  HidBackend& Hid;
  BluetoothRadios& Radios;
  KeyTree& Ports;
  Notifier& Messages;
  std::shared_ptr<SerialPortOpener> SerialOpener = std::make_shared<TtySerialPortOpener>();
  std::chrono::milliseconds SerialOpenTimeLimit = kSerialOpenTimeLimit;
};

// The link state, the transports and the telemetry record of one run, created once by main (or by a
// test) and handed to whatever drives or shows them.
struct LinkoraSession {
  LinkoraSession(Clock& clock, const LinkPlatform& platform)
      : Time(clock),
        Hid(Link),
        Serial(Link, clock, platform.SerialOpener, platform.SerialOpenTimeLimit),
        Discover(Link, platform.Hid, Hid, Serial, {platform.Radios, platform.Ports}, platform.Messages),
        Polls(Link, Hid, Serial, clock, Telemetry) {}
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
