#include "acquisition/acquisition_cycle.h"

namespace korva {

AcquisitionCycle::AcquisitionCycle(LinkoraSession& session, QObject* parent)
    : QObject(parent), session_(session), timer_(this) {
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

template <typename Poll>
void AcquisitionCycle::RunTick(Poll&& poll) {
  tickRunning_ = true;
  const bool polled = poll();
  if (!PresenceUnchanged()) emit PresenceChanged();
  if (polled) emit SampleReady(session_.Sample());
  tickRunning_ = false;
}

void AcquisitionCycle::LocalDataAcquisitionTimerTimer() {
  if (tickRunning_) return;
  timer_.stop();
  RunTick([this] {
    if (session_.Link() == LinkKind::None) session_.Discover();
    return RunPoll();
  });
  if (started_) timer_.start();
  emit TickEnded();
}

void AcquisitionCycle::PollLink() {
  if (tickRunning_) return;
  RunTick([this] { return session_.Poll(); });
  emit TickEnded();
}

// The interval follows the link that was polled, even when the poll has just lost it.
bool AcquisitionCycle::RunPoll() {
  const LinkKind polledLink = session_.Link();
  if (!session_.Poll()) return false;
  switch (polledLink) {
    case LinkKind::LegacyUsb:
      timer_.setInterval(kLegacyUsbInterval);
      break;
    case LinkKind::VaruUsb:
      timer_.setInterval(kVaruUsbInterval);
      break;
    case LinkKind::Bluetooth:
      timer_.setInterval(kBluetoothInterval);
      break;
    case LinkKind::None:
      break;
  }
  return true;
}

bool AcquisitionCycle::PresenceUnchanged() {
  presenceNow_ = {session_.Telemetry().Regulator1.Connected, session_.Telemetry().Regulator2.Connected};
  const bool unchanged = presenceNow_ == presencePrevious_;
  presencePrevious_ = presenceNow_;
  return unchanged;
}

}  // namespace korva
