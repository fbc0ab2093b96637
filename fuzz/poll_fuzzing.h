#pragma once

// What the poll harnesses share: the input read as a script of steps, a clock that lets one event in
// at a wait, and a driver that runs the acquisition cycle as its timer would and checks after every
// step what the cycle and the session must always hold.
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/linkora_session.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "platform/virtual_clock.h"

namespace korva::fuzzing {

// Virtual time whose waits first run what the harness hooked in, as the real clock's nested event
// loop runs whatever handlers are due.
class HookedClock final : public VirtualClock {
 public:
  void WaitSeconds(double seconds) override {
    if (onWait) onWait();
    VirtualClock::WaitSeconds(seconds);
  }

  std::function<void()> onWait;
};

// What the user interface may do while a poll waits in its nested event loop.
enum class WaitEvent : std::uint8_t {
  CloseSession,    // the window closes
  PauseCycle,      // a modal command begins
  ResumeCycle,     // a modal command ends
  PauseAndResume,  // a whole modal command runs inside the wait
  TimerDue,        // the acquisition timer's slot is called again
  SupportPoll,     // the support window's poll timer fires
  Count,
};

// The time one step may keep the clock busy: a discovery, a poll, a settings transfer.
struct TimeLimits {
  std::chrono::milliseconds Discovery{0};
  std::chrono::milliseconds Poll{0};
  std::chrono::milliseconds (*Transfer)(LinkKind link, bool write) = nullptr;
};

inline constexpr int kMaxTicks = 200;

// Nothing marked as measured: no regulator present and no sensor value valid.
inline bool NothingValid(const TelemetryRecord& r) {
  const auto regulatorQuiet = [](const RegulatorState& s) {
    return !s.Connected && !s.AlternatorCurrentValid && !s.AlternatorTemperatureValid;
  };
  return regulatorQuiet(r.Regulator1) && regulatorQuiet(r.Regulator2) && !r.BatteryTemperatureValid &&
         !r.BatteryVoltageValid && !r.BatteryCurrentValid && !r.BMSValid;
}

// Runs the cycle's ticks one interval after the other, the settings transfers and the support poll as
// the modal commands do (with the cycle paused), and holds the invariants after each:
// - the link is one of the kinds this world can produce, and the serial port is open just while it is
//   the Bluetooth link;
// - without a link, neither the session's record nor a published sample marks anything as measured;
// - a step keeps the clock no longer than its stated limit;
// - while a tick waits, the tick is running, the timer stands still, and calling the tick's slot or
//   the support poll again does nothing.
class CycleDriver {
 public:
  CycleDriver(HookedClock& clock, LinkoraSession& session, AcquisitionCycle& cycle,
              std::initializer_list<LinkKind> links, TimeLimits limits)
      : clock_(clock),
        session_(session),
        cycle_(cycle),
        links_(links),
        limits_(limits),
        timer_(*cycle.findChild<QTimer*>("LocalDataAcquisitionTimer")) {
    clock_.onWait = [this] { AtWait(); };
    QObject::connect(&cycle_, &AcquisitionCycle::SampleReady, &context_,
                     [this](const TelemetrySample& sample) {
                       ++published_;
                       FUZZ_CHECK(sample.Link == session_.Link());
                       if (sample.Link == LinkKind::None) FUZZ_CHECK(NothingValid(sample.Record));
                     });
    QObject::connect(&cycle_, &AcquisitionCycle::TickEnded, &context_, [this] { ++ticksEnded_; });
  }
  ~CycleDriver() { clock_.onWait = nullptr; }
  CycleDriver(const CycleDriver&) = delete;
  CycleDriver& operator=(const CycleDriver&) = delete;

  bool TicksLeft() const { return ticks_ < kMaxTicks; }

  // The timer fires one interval after the previous tick ended.
  void Tick() {
    ++ticks_;
    clock_.Advance(cycle_.Interval());
    const auto limit =
        (session_.Link() == LinkKind::None ? limits_.Discovery : std::chrono::milliseconds{0}) + limits_.Poll;
    Timed(limit, [this] { AsTick([this] { cycle_.LocalDataAcquisitionTimerTimer(); }); });
  }

  void Transfer(bool write, int regulator) {
    const auto limit = limits_.Transfer(session_.Link(), write);
    Paused([&] {
      Timed(limit, [&] {
        write ? session_.WriteRegulatorSettings(regulator) : session_.ReadRegulatorSettings(regulator);
      });
    });
  }

  // The support window polls only a USB link, with the cycle paused.
  void SupportPoll() {
    const LinkKind link = session_.Link();
    if (link != LinkKind::LegacyUsb && link != LinkKind::VaruUsb) return;
    Paused([this] { Timed(limits_.Poll, [this] { AsTick([this] { cycle_.PollLink(); }); }); });
  }

  void Idle(std::chrono::milliseconds time) {
    clock_.Advance(time);
    CheckState();
  }

  // The event comes at the next wait of a tick; closing the session also at a transfer's wait.
  void AtNextWait(std::uint8_t event) {
    pending_ = static_cast<WaitEvent>(event % std::uint8_t(WaitEvent::Count));
  }

 private:
  template <typename Step>
  void Timed(std::chrono::milliseconds limit, Step&& step) {
    const auto start = clock_.Now();
    step();
    FUZZ_CHECK(clock_.Now() - start <= limit);
    CheckState();
  }

  // The support poll runs as a tick of the cycle does.
  template <typename Step>
  void AsTick(Step&& step) {
    inTick_ = true;
    step();
    inTick_ = false;
  }

  // As the modal commands pause the cycle and resume it however they end.
  template <typename Step>
  void Paused(Step&& step) {
    const bool started = cycle_.IsStarted();
    cycle_.Stop();
    step();
    if (started) cycle_.Start();
  }

  void CheckState() const {
    const LinkKind link = session_.Link();
    FUZZ_CHECK(std::find(links_.begin(), links_.end(), link) != links_.end());
    FUZZ_CHECK(session_.Serial().SerialHandleValid() == (link == LinkKind::Bluetooth));
    if (link == LinkKind::None) FUZZ_CHECK(NothingValid(session_.Telemetry()));
  }

  void AtWait() {
    FUZZ_CHECK(!timer_.isActive());
    FUZZ_CHECK(cycle_.TickRunning() == inTick_);
    if (!pending_ || (!inTick_ && *pending_ != WaitEvent::CloseSession)) return;
    const WaitEvent event = *pending_;
    pending_.reset();
    Deliver(event);
  }

  void Deliver(WaitEvent event) {
    switch (event) {
      case WaitEvent::CloseSession:
        session_.Close();
        break;
      case WaitEvent::PauseCycle:
        cycle_.Stop();
        break;
      case WaitEvent::ResumeCycle:
        cycle_.Start();
        break;
      case WaitEvent::PauseAndResume:
        cycle_.Stop();
        cycle_.Start();
        break;
      case WaitEvent::TimerDue:
        Inert([this] { cycle_.LocalDataAcquisitionTimerTimer(); });
        break;
      case WaitEvent::SupportPoll:
        Inert([this] { cycle_.PollLink(); });
        break;
      case WaitEvent::Count:
        break;
    }
    FUZZ_CHECK(!timer_.isActive());
  }

  // A call that must do nothing while a tick runs: no time passes, nothing is published or ended.
  template <typename Call>
  void Inert(Call&& call) {
    const auto now = clock_.Now();
    const int published = published_, ended = ticksEnded_;
    call();
    FUZZ_CHECK(clock_.Now() == now && published_ == published && ticksEnded_ == ended);
  }

  HookedClock& clock_;
  LinkoraSession& session_;
  AcquisitionCycle& cycle_;
  std::vector<LinkKind> links_;
  TimeLimits limits_;
  QTimer& timer_;
  // Ends the signal connections with the driver.
  QObject context_;
  std::optional<WaitEvent> pending_;
  bool inTick_ = false;
  int ticks_ = 0;
  int published_ = 0;
  int ticksEnded_ = 0;
};

// Qt's timers and event processing need an application object: one for the whole run.
inline void MakeApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

// One wait of `seconds` on the virtual clock: it jumps a millisecond past the end.
constexpr std::chrono::milliseconds Waited(double seconds) {
  return std::chrono::milliseconds{static_cast<std::int64_t>(seconds * 1000.0) + 1};
}

}  // namespace korva::fuzzing
