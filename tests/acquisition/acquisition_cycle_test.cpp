/*
 * Drives AcquisitionCycle one tick at a time against scripted fakes for HID devices, radios, a key
 * tree of ports, serial lines and the clock. Each test checks which link a tick finds, the
 * interval the cycle then keeps, and how many SampleReady and PresenceChanged signals it emits.
 * Further cases cover the timer restarting after a tick, pausing and resuming while a tick waits
 * for its answer, and closing the session on every link kind, which must clear every measured
 * value.
 */
#include "acquisition/acquisition_cycle.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include "tests/testkit/bluetooth_fakes.h"
#include "tests/testkit/manual_clock.h"
#include "tests/testkit/scripted_hid.h"

namespace korva {
namespace {

using std::chrono::milliseconds;

// Builds a 44-byte answer that is all zero except the presence bits.
std::vector<std::uint8_t> BluetoothAnswer(std::uint8_t presenceBits) {
  std::vector<std::uint8_t> answer(44, 0);
  answer[2] = presenceBits;  // frame byte 0 follows the two leading bytes
  return answer;
}

class AcquisitionCycleTest : public testing::Test {
 protected:
  // Runs one tick directly rather than through the timer, so each test decides exactly when polls
  // happen.
  void Tick() { cycle.LocalDataAcquisitionTimerTimer(); }

  // A Linkora Varu on USB reporting the given presence bits (frame byte 0) for `polls` polls.
  std::shared_ptr<testkit::HidScript> PlugVaru(std::uint8_t presenceBits, int pollCount) {
    auto linkora = backend.Add("/dev/hidraw0");
    // Identification reply: 0xFF brings the link up as VaruUsb, whereas 0x00 in the legacy tests
    // brings it up as LegacyUsb.
    linkora->Answer({102, 0xFF});
    for (int i = 0; i < pollCount; ++i) {
      // Each poll takes two answers, a status reply and then a block whose third byte carries the
      // presence bits.
      linkora->Answer({102, 0xFF, 0});
      linkora->Answer({100, 0, presenceBits});
    }
    return linkora;
  }

  // A paired Linkora Varu with its port bound, answering with the given presence bits; the next tick
  // reaches it over Bluetooth.
  std::shared_ptr<testkit::LineScript> PairBluetooth(std::uint8_t presenceBits) {
    // Lists one radio with the paired Linkora, binds its serial port in the key tree, and queues
    // the bytes that arrive when the poll waits.
    radios = testkit::ListedRadios({BluetoothRadio{{testkit::kPairedLinkora}}});
    testkit::BindLinkoraPort(ports);
    opener->line->arrivingOnWait = BluetoothAnswer(presenceBits);
    return opener->line;
  }

  testkit::ManualClock clock;
  testkit::ScriptedHidBackend backend;
  testkit::ListedRadios radios;
  testkit::MemoryKeyTree ports;
  std::shared_ptr<testkit::ScriptedSerialOpener> opener = std::make_shared<testkit::ScriptedSerialOpener>();
  testkit::RecordingNotifier messages;
  // The session holds the fakes, so tests can script them after construction and before the first
  // tick.
  LinkoraSession session{clock, LinkPlatform{backend, radios, ports, messages, opener}};
  AcquisitionCycle cycle{session};
  // One emission for each poll that ran, including a poll that lost the link.
  QSignalSpy polls{&cycle, &AcquisitionCycle::SampleReady};
  // One emission for each change in which regulators are present.
  QSignalSpy relayouts{&cycle, &AcquisitionCycle::PresenceChanged};
};

TEST_F(AcquisitionCycleTest, WithoutADeviceEveryTickDiscoversAt20Ms) {
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(backend.Opens(), 0);
  EXPECT_EQ(session.Link(), LinkKind::None);
  EXPECT_EQ(cycle.Interval(), kDiscoveryInterval);
  EXPECT_EQ(polls.count(), 0);
  EXPECT_EQ(relayouts.count(), 0);
}

TEST_F(AcquisitionCycleTest, DiscoveredVaruIsPolledInTheSameTick) {
  // 0b101 sets bit 0 for regulator #1 and bit 2 for regulator #2; two polls are scripted, one for
  // each tick.
  auto linkora = PlugVaru(0b101, 2);
  Tick();
  EXPECT_EQ(session.Link(), LinkKind::VaruUsb);
  EXPECT_EQ(linkora->written.size(), 3u) << "identification, status, block";
  EXPECT_EQ(cycle.Interval(), kVaruUsbInterval);
  EXPECT_EQ(polls.count(), 1);
  EXPECT_EQ(relayouts.count(), 1);
  EXPECT_TRUE(session.Telemetry().Regulator1.Connected && session.Telemetry().Regulator2.Connected);

  Tick();
  EXPECT_EQ(relayouts.count(), 1) << "the same pair causes no second layout";
  EXPECT_EQ(backend.Opens(), 1) << "no discovery while the link is up";
}

TEST_F(AcquisitionCycleTest, LostVaruIsRediscoveredAtItsOwnInterval) {
  // Only one poll is scripted, so the second tick gets no answer and drops the link.
  auto linkora = PlugVaru(0b001, 1);
  Tick();
  ASSERT_EQ(session.Link(), LinkKind::VaruUsb);
  Tick();  // the device no longer answers
  EXPECT_EQ(session.Link(), LinkKind::None);
  EXPECT_FALSE(session.Telemetry().Regulator1.Connected);
  // One layout when regulator #1 appeared and one when it vanished.
  EXPECT_EQ(relayouts.count(), 2);
  EXPECT_EQ(polls.count(), 2) << "the tick that lost the link still ran a poll";
  EXPECT_EQ(cycle.Interval(), kVaruUsbInterval);

  // A fresh identification reply lets the next tick rediscover the device: the old handle is
  // closed and the device is opened a second time.
  linkora->Answer({102, 0xFF});
  Tick();
  EXPECT_TRUE(linkora->closed);
  EXPECT_EQ(backend.Opens(), 2);
}

TEST_F(AcquisitionCycleTest, LegacyLinkPollsEvery15Ms) {
  auto linkora = backend.Add("/dev/hidraw0");
  // Identification reply 0x00 brings up the legacy link, and one data answer follows for the
  // single scripted poll.
  linkora->Answer({102, 0x00});
  linkora->Answer({2, 14, 1, 2, 14, 40});
  Tick();
  EXPECT_EQ(session.Link(), LinkKind::LegacyUsb);
  EXPECT_TRUE(session.Telemetry().Regulator1.Connected);
  EXPECT_FLOAT_EQ(session.Telemetry().Regulator1.Voltage, 14.40f);
  EXPECT_EQ(cycle.Interval(), kLegacyUsbInterval);

  Tick();  // no answer: the link is lost, rediscovery follows at the same pace
  EXPECT_EQ(session.Link(), LinkKind::None);
  EXPECT_FALSE(session.Telemetry().Regulator1.Connected);
  EXPECT_EQ(cycle.Interval(), kLegacyUsbInterval);
}

TEST_F(AcquisitionCycleTest, BluetoothPollWaitsASecondAndLossClosesThePort) {
  auto line = PairBluetooth(0b100);
  Tick();
  // The manual clock records the poll's wait, which is exactly one second for this tick.
  EXPECT_EQ(clock.WaitedSeconds(), 1.0);
  EXPECT_TRUE(session.Telemetry().Regulator2.Connected);
  EXPECT_EQ(cycle.Interval(), kBluetoothInterval);

  // With no bytes arriving, the next poll gets no answer and the link drops.
  line->arrivingOnWait.clear();
  Tick();
  EXPECT_EQ(session.Link(), LinkKind::None);
  EXPECT_FALSE(session.Telemetry().Regulator2.Connected);
  EXPECT_EQ(cycle.Interval(), kBluetoothInterval);
  Tick();
  // One opening for the first link and one for the rediscovery after the port was closed.
  EXPECT_EQ(opener->opened.size(), 2u) << "the port was closed and is opened again";
}

TEST_F(AcquisitionCycleTest, TimerRestartsOneIntervalAfterEachTick) {
  cycle.Start();
  ASSERT_TRUE(cycle.IsStarted());
  Tick();
  // The timer is found by its object name, so renaming it breaks these tests.
  auto* timer = cycle.findChild<QTimer*>("LocalDataAcquisitionTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  cycle.Stop();
  EXPECT_FALSE(timer->isActive());
  // A tick after Stop must not restart the timer.
  Tick();
  EXPECT_FALSE(timer->isActive()) << "a stopped cycle stays stopped after a tick";
}

TEST_F(AcquisitionCycleTest, PausingAndResumingDuringAWaitingTickRunsNoSecondTick) {
  auto line = PairBluetooth(0b001);
  cycle.Start();
  auto* timer = cycle.findChild<QTimer*>("LocalDataAcquisitionTimer");
  bool timerRanDuringWait = true;
  // The single-shot runs inside the outer tick's wait, which spins the event loop, so Stop, Start
  // and the nested Tick all happen in the middle of a poll.
  QTimer::singleShot(0, [&] {
    // A modal command pauses and resumes the cycle while the poll waits for its answer.
    cycle.Stop();
    cycle.Start();
    // The nested Start must leave the timer inactive while the outer tick is still running; the
    // outer tick restarts it when it returns.
    timerRanDuringWait = timer->isActive();
    Tick();
  });
  Tick();
  EXPECT_EQ(line->sent.size(), 1u) << "only one poll byte: the nested tick did nothing";
  EXPECT_FALSE(timerRanDuringWait);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(polls.count(), 1);
}

TEST_F(AcquisitionCycleTest, PausingDuringAWaitingTickKeepsTheCyclePaused) {
  PairBluetooth(0b001);
  cycle.Start();
  // The Stop lands in the middle of the poll and must outlast the outer tick's end, so the timer
  // stays off afterwards.
  QTimer::singleShot(0, [&] { cycle.Stop(); });
  Tick();
  EXPECT_FALSE(cycle.findChild<QTimer*>("LocalDataAcquisitionTimer")->isActive());
}

// One parameter set: the link kind, and whether the close comes in the middle of a settings read.
struct SessionCloseCase {
  const char* Name;
  LinkKind Link;
  // Closed while a settings read waits between its polls, rather than between two ticks.
  bool WhileSettingsReadWaits;
};

// Lets gtest print the case's name rather than its raw bytes.
void PrintTo(const SessionCloseCase& c, std::ostream* out) { *out << c.Name; }

class SessionCloseTest : public AcquisitionCycleTest, public testing::WithParamInterface<SessionCloseCase> {
 protected:
  // A Linkora on the given link whose regulator #1 is present at the first tick, and still at a poll after.
  void Connect(LinkKind link) {
    // Varu and legacy devices are scripted for two polls: the connecting tick and one more that
    // the settings read may reach.
    if (link == LinkKind::VaruUsb) PlugVaru(0b001, 2);
    if (link == LinkKind::Bluetooth) PairBluetooth(0b001);
    // LegacyUsb goes on to the scripted legacy device below; the other kinds are done.
    if (link != LinkKind::LegacyUsb) return;
    auto linkora = backend.Add("/dev/hidraw0");
    linkora->Answer({102, 0x00});
    for (int i = 0; i < 2; ++i) linkora->Answer({2, 14, 1, 2, 14, 40});
  }
};

// The window closes the session when it closes, also while a transfer waits in its event loop: the record
// of a closed link keeps nothing as measured, as after a lost one.
TEST_P(SessionCloseTest, LeavesNothingMeasured) {
  Connect(GetParam().Link);
  Tick();
  ASSERT_EQ(session.Link(), GetParam().Link);
  ASSERT_TRUE(session.Telemetry().Regulator1.Connected);

  if (GetParam().WhileSettingsReadWaits) {
    // The close runs from the event loop that the settings read spins while waiting, so the read
    // fails once the link is gone.
    QTimer::singleShot(0, [this] { session.Close(); });
    EXPECT_FALSE(session.ReadRegulatorSettings(1));
  } else {
    session.Close();
  }
  EXPECT_EQ(session.Link(), LinkKind::None);
  // The expected record is the current one with every validity cleared, so equality shows that
  // Close left no value marked as measured.
  TelemetryRecord nothingMeasured = session.Telemetry();
  ClearValidity(nothingMeasured);
  EXPECT_EQ(session.Telemetry(), nothingMeasured);
}

// Only the legacy link gets the mid-read case; the name lambda gives each instance its readable
// Name.
INSTANTIATE_TEST_SUITE_P(
    Links, SessionCloseTest,
    testing::Values(SessionCloseCase{"VaruBetweenTicks", LinkKind::VaruUsb, false},
                    SessionCloseCase{"LegacyBetweenTicks", LinkKind::LegacyUsb, false},
                    SessionCloseCase{"BluetoothBetweenTicks", LinkKind::Bluetooth, false},
                    SessionCloseCase{"LegacyWhileSettingsReadWaits", LinkKind::LegacyUsb, true}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

}  // namespace
}  // namespace korva
