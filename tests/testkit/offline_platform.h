#pragma once

#include "acquisition/linkora_session.h"
#include "link/no_bluetooth.h"
#include "tests/testkit/recording_notifier.h"

namespace korva::testkit {

// The HID devices given and nothing else: no Bluetooth, and whatever would be said to the user is kept.
struct OfflinePlatform {
  explicit OfflinePlatform(HidBackend& hid) : Platform{hid, bluetooth, bluetooth, messages} {}

  NoBluetooth bluetooth;
  RecordingNotifier messages;
  LinkPlatform Platform;
};

}  // namespace korva::testkit
