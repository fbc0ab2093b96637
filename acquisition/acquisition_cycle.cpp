/*
 * Runs acquisition on a single-shot QTimer that is re-armed only after each tick has ended, so the
 * interval counts from the end of a tick. Each tick goes through RunTick, which holds the reentry
 * guard, runs either the replay step or discovery plus a poll, checks regulator presence, and
 * emits the signals. RunPoll and RunReplay set the next interval according to the polled link or
 * the recorded spacing. Replay must be called before the ticks for them to play a recording back.
 */
#include "acquisition/acquisition_cycle.h"

#include <cmath>

namespace korva {

AcquisitionCycle::AcquisitionCycle(LinkoraSession& session, QObject* parent)
    : QObject(parent), session_(session), timer_(this) {
  timer_.setObjectName("LocalDataAcquisitionTimer");
  // The timer starts at the discovery interval; polls and replays change it later.
  timer_.setSingleShot(true);
  timer_.setInterval(kDiscoveryInterval);
  connect(&timer_, &QTimer::timeout, this, &AcquisitionCycle::LocalDataAcquisitionTimerTimer);
}

void AcquisitionCycle::Start() {
  started_ = true;
  // If Start is called while a tick is still running, it does not arm the timer; the tick re-arms
  // it at its end.
  if (!tickRunning_) timer_.start();
}

void AcquisitionCycle::Stop() {
  started_ = false;
  // A running tick is not interrupted; once it ends it does not re-arm, because started_ is now
  // false.
  timer_.stop();
}

template <typename Poll>
void AcquisitionCycle::RunTick(Poll&& poll) {
  // While this is true, handlers that run during a poll's wait and call a tick or PollLink return
  // at once.
  tickRunning_ = true;
  const std::optional<TelemetrySample> sample = poll();
  // When the poll yields no sample, presence is taken from the session's record, so the presence
  // comparison still advances on every tick.
  if (!PresenceUnchanged(sample ? sample->Record : session_.Telemetry())) emit PresenceChanged();
  if (sample) emit SampleReady(*sample);
  tickRunning_ = false;
}

void AcquisitionCycle::LocalDataAcquisitionTimerTimer() {
  if (tickRunning_) return;
  // This drops a pending timeout, so a tick that is called directly is not followed by a second
  // one from the armed timer.
  timer_.stop();
  if (replay_ != nullptr) {
    RunTick([this] { return RunReplay(); });
  } else {
    RunTick([this] {
      if (session_.Link() == LinkKind::None) session_.Discover();
      return RunPoll();
    });
  }
  // Once the replay is over, the timer is never re-armed.
  if (started_ && !replayOver_) timer_.start();
  emit TickEnded();
  if (replayOver_) emit ReplayEnded();
}

void AcquisitionCycle::PollLink() {
  if (tickRunning_) return;
  // This publishes like a tick, but it neither discovers, changes the interval nor touches the
  // timer.
  RunTick([this] { return session_.Poll() ? std::optional(session_.Sample()) : std::nullopt; });
  emit TickEnded();
}

void AcquisitionCycle::Replay(RecordedTelemetry& recording, double speed) {
  // The pointer does not own the recording; the recording must outlive the replay.
  replay_ = &recording;
  replaySpeed_ = speed;
}

// The next tick comes when the next record was recorded, at the replay's speed.
std::optional<TelemetrySample> AcquisitionCycle::RunReplay() {
  const std::optional<RecordedRecord> next = replay_->Next();
  if (!next) {
    replayOver_ = true;
    // The final sample has an empty record and no link, and it is stamped with the current time.
    return TelemetrySample{session_.Time().Now(), LinkKind::None, TelemetryRecord{}};
  }
  // For example, a spacing of 1000 ms at speed 4 gives 250 ms; a spacing of 0 is raised to 1 ms,
  // so the timer never gets a zero interval.
  const auto interval = std::chrono::milliseconds{
      std::max<std::int64_t>(1, std::llround(double(next->SpacingToNext.count()) / replaySpeed_))};
  timer_.setInterval(interval);
  return TelemetrySample{session_.Time().Now(), LinkKind::Replay, next->Record};
}

// The interval follows the link that was polled, even when the poll has just lost it.
std::optional<TelemetrySample> AcquisitionCycle::RunPoll() {
  // The link is read before polling because Poll sets it to None on loss: a Bluetooth poll that
  // loses its link still sets 500 ms.
  const LinkKind polledLink = session_.Link();
  // With no link, the interval is left as it was.
  if (!session_.Poll()) return std::nullopt;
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
    case LinkKind::Replay:
      break;
  }
  return session_.Sample();
}

bool AcquisitionCycle::PresenceUnchanged(const TelemetryRecord& telemetry) {
  presenceNow_ = {telemetry.Regulator1.Connected, telemetry.Regulator2.Connected};
  const bool unchanged = presenceNow_ == presencePrevious_;
  // The public overload calls this as well, so checking presence outside a tick also uses up the
  // change.
  presencePrevious_ = presenceNow_;
  return unchanged;
}

}  // namespace korva
