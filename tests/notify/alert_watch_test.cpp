#include "notify/alert_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/testkit/manual_clock.h"

namespace korva {
namespace {

using std::chrono::seconds;

const QString kPort = QString::fromLatin1(kPortNoticeSummary);
const QString kStar = QString::fromLatin1(kStarNoticeSummary);
const DesktopNotice kNoLink{QString::fromLatin1(kLinkNoticeSummary), QString::fromLatin1(kNoLinkNotice)};

// A Linkora Varu with two connected regulators, the ignition on and the battery full: no alert.
TelemetryRecord QuietTwin() {
  TelemetryRecord record;
  for (RegulatorState* regulator : {&record.Regulator1, &record.Regulator2}) {
    regulator->Connected = true;
    regulator->Model = RegulatorModel::VSX;
    regulator->Ignition = true;
    regulator->SOC = 90;
  }
  return record;
}

// The watch fed with the display ticks the window would compute, on a clock the test moves.
struct Watched {
  std::vector<DesktopNotice> Tick(const TelemetryRecord& record, LinkKind link = LinkKind::VaruUsb) {
    const DisplayState state =
        ShowSystemState(link, record, TemperatureUnit::Celsius, GaugeScales(TemperatureUnit::Celsius, {}));
    return watch.Take(state, link, clock.Now());
  }

  AlertWatch watch;
  testkit::ManualClock clock;
};

struct AlertCase {
  std::string name;
  std::function<void(TelemetryRecord&)> raise;
  std::vector<DesktopNotice> expected;
};

class AlertAppearsTest : public testing::TestWithParam<AlertCase> {};

// Each alert is told with its status line as the box shows it, once, however long it stays.
TEST_P(AlertAppearsTest, IsToldOnceWithItsStatusLine) {
  Watched watched;
  EXPECT_TRUE(watched.Tick(QuietTwin()).empty());
  TelemetryRecord alerting = QuietTwin();
  GetParam().raise(alerting);
  EXPECT_EQ(watched.Tick(alerting), GetParam().expected);
  for (int tick = 0; tick < 5; ++tick) {
    watched.clock.Advance(kShowSystemStateInterval);
    EXPECT_TRUE(watched.Tick(alerting).empty()) << "told again on tick " << tick;
  }
}

std::vector<AlertCase> AlertCases() {
  return {
      AlertCase{"PortWarningFault",
                [](TelemetryRecord& t) { t.Regulator1.WarningFault = true; },
                {{kPort, kWarningFaultLine}}},
      AlertCase{"StarCriticalFault",
                [](TelemetryRecord& t) { t.Regulator2.CriticalFault = true; },
                {{kStar, kCriticalFaultLine}}},
      AlertCase{"PortSettingsFault",
                [](TelemetryRecord& t) { t.Regulator1.SettingsFault = true; },
                {{kPort, kSettingsFaultLine}}},
      AlertCase{
          "StarRpmFault", [](TelemetryRecord& t) { t.Regulator2.RPMFault = true; }, {{kStar, kRpmFaultLine}}},
      AlertCase{"TwoFaultsOnOneSide",
                [](TelemetryRecord& t) {
                  t.Regulator1.WarningFault = true;
                  t.Regulator1.CriticalFault = true;
                },
                {{kPort, kWarningFaultLine}, {kPort, kCriticalFaultLine}}},
      // Both boxes show the run-engine warning, so both sides tell it.
      AlertCase{"LowChargeWithEnginesStopped",
                [](TelemetryRecord& t) {
                  for (RegulatorState* r : {&t.Regulator1, &t.Regulator2}) {
                    r->Ignition = false;
                    r->SOC = 20;
                  }
                },
                {{kPort, kRunEngineLine}, {kStar, kRunEngineLine}}},
      AlertCase{"LowChargeWithAnEngineRunningIsNoAlert",
                [](TelemetryRecord& t) {
                  t.Regulator1.Ignition = false;
                  t.Regulator1.SOC = 20;
                  t.Regulator2.SOC = 20;
                },
                {}}};
}

INSTANTIATE_TEST_SUITE_P(Alerts, AlertAppearsTest, testing::ValuesIn(AlertCases()),
                         [](const testing::TestParamInfo<AlertCase>& param) { return param.param.name; });

TEST(AlertWatchTest, AnAlertThatGoesAndComesBackIsToldAgain) {
  Watched watched;
  TelemetryRecord faulty = QuietTwin();
  faulty.Regulator2.WarningFault = true;
  ASSERT_EQ(watched.Tick(faulty).size(), 1u);
  EXPECT_TRUE(watched.Tick(QuietTwin()).empty());
  EXPECT_EQ(watched.Tick(faulty), (std::vector<DesktopNotice>{{kStar, kWarningFaultLine}}));
}

// The same line on the other side is an appearance of its own; a second fault joining a standing one
// tells only the newcomer.
TEST(AlertWatchTest, SidesAndLinesAreToldApart) {
  Watched watched;
  TelemetryRecord record = QuietTwin();
  record.Regulator1.RPMFault = true;
  ASSERT_EQ(watched.Tick(record), (std::vector<DesktopNotice>{{kPort, kRpmFaultLine}}));
  record.Regulator2.RPMFault = true;
  record.Regulator1.SettingsFault = true;
  EXPECT_EQ(watched.Tick(record),
            (std::vector<DesktopNotice>{{kPort, kSettingsFaultLine}, {kStar, kRpmFaultLine}}));
}

TEST(AlertWatchTest, OtherStatusLinesAreNeverTold) {
  AlertWatch watch;
  DisplayState state;
  state.PortMessages = {"VSX regulator connected", "Igniton: ON    Charging Stage: FLOAT",
                        "Low engine RPM is fine"};
  state.StarMessages = {"Field Reduction Switch: ACTIVE"};
  EXPECT_TRUE(watch.Take(state, LinkKind::VaruUsb, std::chrono::milliseconds{0}).empty());
}

// A missing link is told once it has been missing for longer than the limit, from the start as after a
// loss, once for as long as it stays missing; a link that comes back starts the count again.
TEST(AlertWatchTest, AMissingLinkIsToldAfterThirtySecondsOnce) {
  Watched watched;
  const TelemetryRecord none;
  EXPECT_TRUE(watched.Tick(none, LinkKind::None).empty());
  watched.clock.Advance(kNoLinkNoticeAfter);
  EXPECT_TRUE(watched.Tick(none, LinkKind::None).empty()) << "exactly the limit is not yet longer";
  watched.clock.Advance(std::chrono::milliseconds{1});
  EXPECT_EQ(watched.Tick(none, LinkKind::None), std::vector<DesktopNotice>{kNoLink});
  watched.clock.Advance(seconds{120});
  EXPECT_TRUE(watched.Tick(none, LinkKind::None).empty());

  EXPECT_TRUE(watched.Tick(QuietTwin()).empty());
  watched.clock.Advance(seconds{29});
  EXPECT_TRUE(watched.Tick(none, LinkKind::None).empty());
  watched.clock.Advance(seconds{29});
  EXPECT_TRUE(watched.Tick(none, LinkKind::None).empty()) << "counted from the loss, not the start";
  watched.clock.Advance(seconds{2});
  EXPECT_EQ(watched.Tick(none, LinkKind::None), std::vector<DesktopNotice>{kNoLink});
}

TEST(AlertWatchTest, ABriefGapIsNeverTold) {
  Watched watched;
  for (int gap = 0; gap < 4; ++gap) {
    EXPECT_TRUE(watched.Tick(QuietTwin()).empty());
    watched.clock.Advance(seconds{1});
    EXPECT_TRUE(watched.Tick({}, LinkKind::None).empty());
    watched.clock.Advance(seconds{20});
    EXPECT_TRUE(watched.Tick({}, LinkKind::None).empty());
  }
}

}  // namespace
}  // namespace korva
