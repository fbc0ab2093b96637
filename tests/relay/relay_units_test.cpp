/*
 * Unit-tests the relay's smaller parts without a server: the reader of the boat's settings failure
 * lines, the JSON writer, the per-key rate limiter, the console session table and the telemetry
 * view. Time comes from a local now variable that each clock lambda reads by reference, so a test
 * steps time by adding to it.
 */
#include <gtest/gtest.h>

#include "relay/console_sessions.h"
#include "relay/json.h"
#include "relay/rate_limiter.h"
#include "relay/settings_outcome.h"
#include "relay/telemetry_view.h"

namespace korva::relay {
namespace {

TEST(SettingsNoticeTest, TheBoatsFailureLinesAreReadWhetherTheHashSurvivedOrNot) {
  struct Case {
    const char* line;
    std::optional<int> regulator;
    SettingsState state;
  };
  // A regulator number of 1 or 2 is read after either two spaces or " #". A single space,
  // regulator 3, trailing characters, another ending or a cut-off line gives no notice.
  const Case cases[] = {
      {"regulator  1 settings could not be read", 1, SettingsState::ReadFailed},
      {"regulator #2 settings could not be read", 2, SettingsState::ReadFailed},
      {"regulator  2 settings could not be updated", 2, SettingsState::Failed},
      {"regulator  1 settings update declined by the boat owner", 1, SettingsState::Declined},
      {"regulator  2 settings update refused while its ignition is on", 2, SettingsState::Refused},
      {"regulator  3 settings could not be read", std::nullopt, SettingsState::None},
      {"regulator 1 settings could not be read", std::nullopt, SettingsState::None},
      {"regulator  1 settings could not be read!", std::nullopt, SettingsState::None},
      {"regulator  1 settings sent", std::nullopt, SettingsState::None},
      {"regulator  ", std::nullopt, SettingsState::None},
      {"", std::nullopt, SettingsState::None},
  };
  for (const Case& c : cases) {
    const auto notice = ReadSettingsNotice(c.line);
    ASSERT_EQ(notice.has_value(), c.regulator.has_value()) << c.line;
    if (!notice) continue;
    EXPECT_EQ(notice->Regulator, *c.regulator) << c.line;
    EXPECT_EQ(notice->State, c.state) << c.line;
  }
}

TEST(JsonWriterTest, StringsAreEscapedSoTheyStayTextEvenInsideHtml) {
  JsonWriter json;
  json.BeginObject().Key("text").String("</script><img src=x onerror=\"a\\b\">&\n\x01").Key("n").Number(-5);
  json.Key("list").BeginArray().Bool(true).Null().String("x").EndArray().EndObject();
  EXPECT_EQ(json.Text(),
            R"({"text":"\u003c/script\u003e\u003cimg src=x onerror=\"a\\b\"\u003e\u0026\u000a\u0001","n":-5,)"
            R"("list":[true,null,"x"]})");
}

TEST(RateLimiterTest, ABucketEmptiesAndRefillsOnTheClock) {
  Millis now = 0;
  // Burst 3 at 2 per second means one token takes 500 ms: at 499 ms the bucket is still short, and
  // at 500 ms one call passes.
  RateLimiter limiter({.Burst = 3, .PerSecond = 2}, [&] { return now; });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a"));
  EXPECT_FALSE(limiter.Allow("a"));
  EXPECT_TRUE(limiter.Allow("b")) << "each key has its own bucket";
  now += 499;
  EXPECT_FALSE(limiter.Allow("a"));
  now += 1;
  EXPECT_TRUE(limiter.Allow("a"));
  EXPECT_FALSE(limiter.Allow("a"));
  // A minute would refill 120 tokens, but the bucket stops at 3.
  now += 60'000;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a")) << "never more than the burst";
  EXPECT_FALSE(limiter.Allow("a"));
}

TEST(ConsoleSessionsTest, AFloodOfVisitorsCostsTheAnonymousSessionsButNoTechniciansOne) {
  Millis now = 0;
  ConsoleSessions sessions([&] { return now; });
  const ConsoleSession first = sessions.Open();
  // The technician's session is the second one opened and is then signed in, which gives it a CSRF
  // token.
  const ConsoleSession technician = sessions.SignIn(sessions.Open().Token, "tess");
  EXPECT_FALSE(sessions.Find(technician.Token)->Csrf.empty());
  // Opening from i = 2 up to kMaxSessions - 1 brings the table to exactly kMaxSessions sessions.
  for (std::size_t i = 2; i < kMaxSessions; ++i) sessions.Open();
  EXPECT_TRUE(sessions.Find(first.Token).has_value()) << "still within the bound";
  // One more session pushes out the oldest anonymous one, first, while the signed-in session
  // stays.
  const ConsoleSession latest = sessions.Open();
  EXPECT_FALSE(sessions.Find(first.Token).has_value());
  EXPECT_EQ(sessions.Find(technician.Token)->Technician, "tess");
  EXPECT_TRUE(sessions.Find(latest.Token).has_value());
}

TEST(ConsoleSessionsTest, AnIdleSessionIsForgottenAndAUsedOneKept) {
  Millis now = 0;
  ConsoleSessions sessions([&] { return now; });
  const ConsoleSession used = sessions.SignIn(sessions.Open().Token, "tess");
  const ConsoleSession idle = sessions.SignIn(sessions.Open().Token, "tom");
  // One millisecond short of the timeout, finding the used session renews it.
  now += kSessionIdleTimeout - 1;
  EXPECT_TRUE(sessions.Find(used.Token).has_value());
  // At the timeout the idle session, not looked up since its sign-in, is gone, while the used one,
  // renewed 1 ms earlier, remains.
  now += 1;
  EXPECT_TRUE(sessions.Find(used.Token).has_value());
  EXPECT_FALSE(sessions.Find(idle.Token).has_value());
  sessions.Close(used.Token);
  EXPECT_FALSE(sessions.Find(used.Token).has_value());
}

// A missing row gives a marker string, so the comparison fails with the name in view.
std::string RowValue(const std::vector<TelemetryRow>& rows, const std::string& name) {
  for (const TelemetryRow& row : rows)
    if (row.Name == name) return row.Value;
  return "(missing " + name + ")";
}

TEST(TelemetryViewTest, FieldsCarryUnitsFlagsReadAsWordsAndUnmeasuredValuesSaySo) {
  TelemetryRecord record;
  // Regulator 1 is connected, with alternator current marked invalid. Regulator 2 gets only a
  // voltage, and BatteryTemperature and BMSSOC get no valid flag.
  record.Regulator1 = {.Model = RegulatorModel::ZENA,
                       .Voltage = 14.2f,
                       .Connected = true,
                       .Ignition = true,
                       .EngineRPM = 1800,
                       .SOC = 87,
                       .AlternatorCurrent = 42,
                       .AlternatorTemperature = 61,
                       .AlternatorTemperatureValid = true,
                       .AlternatorCurrentValid = false};
  record.Regulator2.Voltage = 13.1f;
  record.BatteryVoltage = 12.8f;
  record.BatteryVoltageValid = true;
  record.BatteryTemperature = 25;
  record.BMSSOC = 77;
  const auto rows = TelemetryRows(record);
  struct Case {
    const char* name;
    const char* value;
  };
  // Volts show two decimals and a unit, flags read yes or no, any value whose validity flag is
  // unset reads invalid, and an unconnected regulator's voltage reads not connected.
  const Case cases[] = {
      {"Regulator1.Model", "ZENA"},
      {"Regulator1.Voltage", "14.20 V"},
      {"Regulator1.Ignition", "yes"},
      {"Regulator1.KTRMode", "no"},
      {"Regulator1.EngineRPM", "1800 rpm"},
      {"Regulator1.SOC", "87 %"},
      {"Regulator1.AlternatorTemperature", "61 °C"},
      {"Regulator1.AlternatorCurrent", "invalid"},
      {"Regulator2.Voltage", "not connected"},
      {"Regulator2.Connected", "no"},
      {"BatteryVoltage", "12.80 V"},
      {"BatteryTemperature", "invalid"},
      {"BMSSOC", "invalid"},
      {"BatteryCurrentValid", "no"},
  };
  for (const Case& c : cases) EXPECT_EQ(RowValue(rows, c.name), c.value) << c.name;
  // 23 rows for each regulator plus 12 others: 58 in all.
  EXPECT_EQ(rows.size(), 2 * 23 + 12u);
}

}  // namespace
}  // namespace korva::relay
