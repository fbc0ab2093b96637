#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <utility>

#include "acquisition/linkora_session.h"
#include "acquisition/recorded_telemetry.h"
#include "protocol/telemetry_sample.h"

namespace korva {

inline constexpr std::chrono::milliseconds kDiscoveryInterval{20};
inline constexpr std::chrono::milliseconds kLegacyUsbInterval{15};
inline constexpr std::chrono::milliseconds kVaruUsbInterval{200};
inline constexpr std::chrono::milliseconds kBluetoothInterval{500};

// Which regulators are present: (regulator #1, regulator #2).
using Presence = std::pair<bool, bool>;

// The acquisition tick on its timer: discovers a Linkora while there is no link, otherwise polls it.
// The next tick comes one interval after the end of the current one, so slow polls never pile up.
class AcquisitionCycle : public QObject {
  Q_OBJECT

 public:
  explicit AcquisitionCycle(LinkoraSession& session, QObject* parent = nullptr);

  // Modal commands pause the cycle with Stop and resume it with Start. A tick that is waiting inside
  // a poll meanwhile is not doubled: the timer comes back only once that tick has ended.
  void Start();
  void Stop();
  bool IsStarted() const { return started_; }
  // True while a tick runs, also while its poll waits and other handlers run inside that wait.
  bool TickRunning() const { return tickRunning_; }
  std::chrono::milliseconds Interval() const { return timer_.intervalAsDuration(); }

  // One acquisition tick; does nothing when called while another tick is still running.
  void LocalDataAcquisitionTimerTimer();
  // One poll of the present link without discovery, published like a tick's, for a caller that polls on
  // a timer of its own while the cycle stands still (the support window). Nothing while a tick runs.
  void PollLink();

  // From now on the ticks play `recording` back instead of polling the link, `speed` times as fast as it
  // was recorded: each publishes the next record as a sample of the Replay link, and after the last a
  // sample of no link, with nothing valid, ends the replay.
  void Replay(RecordedTelemetry& recording, double speed);
  bool ReplayOver() const { return replayOver_; }

  // The presence test: true when both regulators' presence is as on the previous tick.
  bool PresenceUnchanged() { return PresenceUnchanged(session_.Telemetry()); }
  Presence PresenceNow() const { return presenceNow_; }

 signals:
  // After every tick that ran a poll: the record and the link as the poll left them.
  void SampleReady(const korva::TelemetrySample& sample);
  // At the end of every tick, once nothing of it is waiting any more.
  void TickEnded();
  // The pair of present regulators differs from the previous tick: the picture must be laid out again.
  void PresenceChanged();
  // The replay's last sample has been published.
  void ReplayEnded();

 private:
  std::optional<TelemetrySample> RunPoll();
  std::optional<TelemetrySample> RunReplay();
  bool PresenceUnchanged(const TelemetryRecord& telemetry);
  template <typename Poll>
  void RunTick(Poll&& poll);

  LinkoraSession& session_;
  QTimer timer_;
  bool started_ = false;
  bool tickRunning_ = false;
  RecordedTelemetry* replay_ = nullptr;
  double replaySpeed_ = 1;
  bool replayOver_ = false;
  Presence presenceNow_{false, false};
  Presence presencePrevious_{false, false};
};

}  // namespace korva
