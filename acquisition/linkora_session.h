#pragma once

#include <memory>

#include "acquisition/settings_transfer.h"
#include "acquisition/telemetry_polls.h"
#include "link/bluetooth_lookup.h"
#include "link/discovery.h"
#include "link/hid_device.h"
#include "link/hid_link.h"
#include "link/port_lookup.h"
#include "link/serial_link.h"
#include "link/serial_port_opener.h"
#include "link/tty_serial_port.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "protocol/telemetry_record.h"
#include "protocol/telemetry_sample.h"

namespace korva {

// A legacy settings transfer polls the link this often, for at most this long.
inline constexpr double kLegacyTransferPollSeconds = 0.015;
inline constexpr std::chrono::milliseconds kLegacyTransferTime{15'000};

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

// The link to the Linkora and the telemetry record of one run, created once by main (or by a test).
// It alone decides the link kind and writes the record: discovery opens a link, a poll keeps or loses it.
class LinkoraSession {
 public:
  LinkoraSession(Clock& clock, const LinkPlatform& platform)
      : time_(clock),
        serial_(clock, platform.SerialOpener, platform.SerialOpenTimeLimit),
        discovery_(clock, platform.Hid, hid_, serial_, {platform.Radios, platform.Ports}, platform.Messages),
        settings_(hid_, clock),
        polls_(hid_, serial_, clock, telemetry_, settings_) {}
  LinkoraSession(const LinkoraSession&) = delete;
  LinkoraSession& operator=(const LinkoraSession&) = delete;

  // Looks for a Linkora and takes the link it found, if any.
  DiscoveryResult Discover();
  // Runs the poll of the present link; false when there is no link to poll.
  bool Poll();
  // Closes both transports and loses the link as a failed poll does: nothing in the record stays marked
  // as measured. The next discovery looks for the Linkora again.
  void Close();

  // Reads regulator 1 or 2 into Image() and Settings(), or writes Image() to it, over the USB link. True only
  // when the whole transfer was done and the link is still up; the request ends with the procedure either
  // way. Not possible over Bluetooth or without a link.
  bool ReadRegulatorSettings(int regulator);
  bool WriteRegulatorSettings(int regulator);
  // The settings of the regulator read last; the settings dialog edits them and packs them into the image.
  korva::SettingsImage& Image() { return settings_.Image; }
  korva::RegulatorSettings& Settings() { return settings_.Settings; }

  LinkKind Link() const { return link_; }
  const TelemetryRecord& Telemetry() const { return telemetry_; }
  TelemetrySample Sample() const { return {time_.Now(), link_, telemetry_}; }
  bool BluetoothAllowed() const { return discovery_.BluetoothAllowed(); }
  const SerialLink& Serial() const { return serial_; }
  Clock& Time() const { return time_; }

 private:
  Clock& time_;
  LinkKind link_ = LinkKind::None;
  bool TransferSettings(const SettingsRequests& requests);
  void RunLegacyTransfer();

  TelemetryRecord telemetry_;
  HidLink hid_;
  SerialLink serial_;
  Discovery discovery_;
  SettingsTransfer settings_;
  TelemetryPolls polls_;
};

}  // namespace korva
