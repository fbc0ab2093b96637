#include "acquisition/acquisition_cycle.h"

namespace korva {

AcquisitionCycle::AcquisitionCycle(LinkoraSession& session, QObject* parent) : QObject(parent), session_(session), timer_(this) {
  timer_.setObjectName("LocalDataAcquisitionTimer");
  timer_.setSingleShot(true);
  timer_.setInterval(kDiscoveryInterval);
  connect(&timer_, &QTimer::timeout, this, &AcquisitionCycle::LocalDataAcquisitionTimerTimer);
}

void AcquisitionCycle::Start() {
  started_ = true;
  if (!tickRunning_) timer_.start();
}

void AcquisitionCycle::Stop() {
  started_ = false;
  timer_.stop();
}

void AcquisitionCycle::LocalDataAcquisitionTimerTimer() {
  if (tickRunning_) return;
  tickRunning_ = true;
  timer_.stop();
  if (!session_.Link.AnyLink()) RaiseLinkFlag(session_.Discover.DiscoverLinkora());
  const bool polled = RunPoll();
  if (!PresenceUnchanged()) emit PresenceChanged();
  if (polled) emit PollCompleted();
  tickRunning_ = false;
  if (started_) timer_.start();
}

void AcquisitionCycle::RaiseLinkFlag(DiscoveryResult result) {
  LinkState& link = session_.Link;
  switch (result) {
    case DiscoveryResult::NoDevice: link.LegacyUsbConnected = link.VaruUsbConnected = link.BluetoothConnected = false; break;
    case DiscoveryResult::LegacyUsb: link.LegacyUsbConnected = true; break;
    case DiscoveryResult::VaruUsb: link.VaruUsbConnected = true; break;
    case DiscoveryResult::BluetoothPort: link.BluetoothConnected = true; break;
    case DiscoveryResult::NoBluetooth:
    case DiscoveryResult::NotPaired:
    case DiscoveryResult::PortOpenFailed: break;
  }
}

// The three tests run one after another on the flags as the previous poll left them; as the flags are
// one-hot, at most one poll runs. The interval follows the link even when its poll has just lost it.
bool AcquisitionCycle::RunPoll() {
  bool polled = false;
  if (session_.Link.LegacyUsbConnected) {
    session_.Polls.PollLegacyUsb();
    timer_.setInterval(kLegacyUsbInterval);
    polled = true;
  }
  if (session_.Link.VaruUsbConnected) {
    session_.Polls.PollVaruUsb();
    timer_.setInterval(kVaruUsbInterval);
    polled = true;
  }
  if (session_.Link.BluetoothConnected) {
    session_.Polls.PollBluetooth();
    timer_.setInterval(kBluetoothInterval);
    polled = true;
  }
  return polled;
}

bool AcquisitionCycle::PresenceUnchanged() {
  presenceNow_ = {session_.Telemetry.Regulator1.Connected, session_.Telemetry.Regulator2.Connected};
  const bool unchanged = presenceNow_ == presencePrevious_;
  presencePrevious_ = presenceNow_;
  return unchanged;
}

}  // namespace korva
