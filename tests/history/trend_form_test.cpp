/*
 * Drives the trends window of the main window against the twin-engine simulation, with acquisition
 * stepped by hand on a manual clock. Acquire advances the clock 300 ms per tick, runs one
 * acquisition each time and then refreshes the trends window once, so the plotted lines reflect
 * exactly those ticks. The tests cover live points, gaps for a lost link, the temperature unit,
 * saving pictures and CSV, opening data logs in their own windows, legend toggling and wheel zoom.
 * Each fixture gets its own settings file in a temporary folder.
 */
#include "history/window/trend_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <set>

#include "app/main_window.h"
#include "runtime/runtime.h"
#include "sim/simulated_linkora.h"
#include "tests/testkit/manual_clock.h"
#include "tests/testkit/recording_notifier.h"

namespace korva {
namespace {

using std::chrono::milliseconds;

// The main window on the twin-engine simulation and the test's clock, with its trends window open.
class TrendWindowTest : public testing::Test {
 protected:
  // Triggering the menu action opens the trends window; every test starts with it visible.
  TrendWindowTest() { window.findChild<QAction*>("TrendsMenu")->trigger(); }

  // Looked up by object name each time rather than stored; a missing form would be dereferenced as
  // null.
  TTrendForm& Trends() { return *window.findChild<TTrendForm*>("TrendForm"); }
  void Acquire(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      // 300 ms per tick is at least the history's spacing, so every tick yields one kept point: 20
      // ticks, 20 points.
      clock.Advance(milliseconds{300});
      run.Cycle.LocalDataAcquisitionTimerTimer();
    }
    // Lines are only rebuilt on refresh, so the point counts below reflect the ticks only after
    // this call.
    Trends().RefreshTimerTimer();
  }
  // Sums over every line of a quantity, because a gap splits one quantity into several lines.
  std::size_t PointsOf(TrendQuantity quantity) {
    std::size_t points = 0;
    for (const QLineSeries* line : Trends().LinesOf(quantity))
      points += static_cast<std::size_t>(line->count());
    return points;
  }
  // Only valid while the runtime was built with the simulated backend, as the "twin" scenario here
  // is.
  sim::SimulatedLinkora& Linkora() { return dynamic_cast<sim::SimulatedLinkora&>(*run.Backend); }

  // dir is declared before preferences because the settings file path is taken from it; likewise
  // clock and notifier precede run, and run precedes window.
  QTemporaryDir dir;
  QSettings preferences{dir.filePath("TAV.conf"), QSettings::IniFormat};
  testkit::RecordingNotifier notifier;
  testkit::ManualClock clock;
  Runtime run{clock, std::string("twin"), notifier};
  TMainTAVForm window{run.Cycle, run.Session, preferences, notifier};
};

TEST_F(TrendWindowTest, LiveSamplesAppearAsTheyCome) {
  ASSERT_TRUE(Trends().isVisible());
  EXPECT_EQ(Trends().windowTitle(), "KORVA-TAV Trends");
  EXPECT_EQ(PointsOf(TrendQuantity::BatteryVoltage), 0u);
  Acquire(20);
  // Both the battery and an alternator quantity get one point per tick.
  EXPECT_EQ(PointsOf(TrendQuantity::BatteryVoltage), 20u);
  EXPECT_EQ(PointsOf(TrendQuantity::StarAlternatorCurrent), 20u);
  EXPECT_EQ(Trends().LinesOf(TrendQuantity::BatteryVoltage).size(), 1u);
  // The cursor text names the quantity with a number after it.
  EXPECT_TRUE(Trends().CursorText().contains(QStringLiteral("Battery voltage 1")))
      << Trends().CursorText().toStdString();
}

TEST_F(TrendWindowTest, ALostLinkIsAGapNotAZero) {
  Acquire(5);
  // The three ticks while unplugged produce invalid points, which break the line rather than
  // adding low values.
  Linkora().Unplug();
  Acquire(3);
  Linkora().Plug();
  Acquire(5);
  const auto lines = Trends().LinesOf(TrendQuantity::BatteryVoltage);
  // Five points before the unplug and five after make two separate lines.
  ASSERT_EQ(lines.size(), 2u);
  for (const QLineSeries* line : lines)
    for (const QPointF& point : line->points()) EXPECT_GT(point.y(), 10.0);
}

TEST_F(TrendWindowTest, TemperaturesFollowTheUnitChosenInTheMenu) {
  Acquire(3);
  const double celsius = Trends().LinesOf(TrendQuantity::BatteryTemperature).front()->at(0).y();
  window.DisplayTemperaturesFClick();
  const QLineSeries* line = Trends().LinesOf(TrendQuantity::BatteryTemperature).front();
  // The first point, taken in Celsius, must now show as the Fahrenheit value ShownTemperature
  // gives for it; chart title and cursor text change with it.
  EXPECT_EQ(line->at(0).y(), ShownTemperature(static_cast<int>(celsius), TemperatureUnit::Fahrenheit));
  EXPECT_EQ(line->chart()->title(), QStringLiteral("Temperature (°F)"));
  EXPECT_TRUE(Trends().CursorText().contains(QStringLiteral("°F")));
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// What lands on disk: a PNG and an SVG that draw the plots, and the visible points as CSV.
TEST_F(TrendWindowTest, ThePlotsAndTheirDataAreSaved) {
  // 30 ticks give 30 points: the CSV below has a header plus 30 rows, each ending in a line end,
  // so 31 of them.
  Acquire(30);
  QTemporaryDir out;
  // SavePicture chooses the format from the extension: this PNG and the SVG below.
  ASSERT_TRUE(Trends().SavePicture(out.filePath("trends.png"))) << Trends().ErrorText().toStdString();
  const QImage picture(out.filePath("trends.png"));
  ASSERT_FALSE(picture.isNull());
  std::set<QRgb> colours;
  // Sampling every third pixel is enough to tell a drawn plot from a blank one.
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 20u) << "the plots are drawn, not a blank picture";

  ASSERT_TRUE(Trends().SavePicture(out.filePath("trends.svg")));
  QFile svg(out.filePath("trends.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray vector = svg.readAll();
  EXPECT_TRUE(vector.contains("<svg"));
  EXPECT_TRUE(vector.contains("Battery voltage"));

  ASSERT_TRUE(Trends().SaveData(out.filePath("trends.csv")));
  QFile csv(out.filePath("trends.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().count('\n'), 31);

  // The folder does not exist, so saving fails and the error text says so.
  EXPECT_FALSE(Trends().SaveData(out.filePath("missing/folder/trends.csv")));
  EXPECT_TRUE(Trends().ErrorText().startsWith("Could not save ")) << Trends().ErrorText().toStdString();
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// Returns the first visible top-level trends form with exactly this title, or null if there is
// none yet.
TTrendForm* WindowTitled(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* form = qobject_cast<TTrendForm*>(widget);
    if (form != nullptr && form->windowTitle() == title && form->isVisible()) return form;
  }
  return nullptr;
}

// A log with two starts of logging and a last line cut short opens in a window of its own, the start
// between its sessions a gap, and the cut line reported.
TEST_F(TrendWindowTest, ADataLogOpensInAWindowOfItsOwnWithWhatWasSkipped) {
  // The log opens asynchronously, so the test waits up to 10 s for its window to appear.
  Trends().OpenLog(QStringLiteral(KORVA_LOGGING_FIXTURES "/two_starts_cut_short.txt"));
  TTrendForm* log = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (log = WindowTitled("KORVA-TAV Trends - two_starts_cut_short.txt")); }, 10'000));
  const auto lines = log->LinesOf(TrendQuantity::BatteryVoltage);
  std::size_t points = 0;
  for (const QLineSeries* line : lines) points += static_cast<std::size_t>(line->count());
  EXPECT_EQ(points, 2u) << "the first row has no battery sensor; the two others, one in each start, do";
  const QString summary = log->findChild<QLabel*>("SourceLabel")->text();
  // The summary label reports rows read first and the skipped lines with their reasons last.
  EXPECT_TRUE(summary.startsWith("3 rows read, ")) << summary.toStdString();
  EXPECT_TRUE(summary.endsWith("1 skipped; Line 6: cut short, without its line end"))
      << summary.toStdString();
  // Closed so that the log window does not outlive this test.
  log->close();
}

TEST_F(TrendWindowTest, AFileThatIsNoLogIsToldAndOpensNothing) {
  // OpenLog reports a bad file in a modal message box; this zero-interval timer keeps polling for
  // it and accepts it so the test does not block.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&answer] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped first so the box is accepted only once.
      answer.stop();
      box->accept();
    }
  });
  answer.start(0);
  const QString notALog = QStringLiteral(KORVA_LOGGING_FIXTURES "/../CMakeLists.txt");
  Trends().OpenLog(notALog);
  // Spins the event loop until the error text is set, at most 10 s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Trends().ErrorText().isEmpty(); }, 10'000));
  EXPECT_EQ(Trends().ErrorText(), notALog + " is not a data log of this program");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST_F(TrendWindowTest, ALegendClickHidesASeriesAndTheWheelZoomsAroundThePointer) {
  Acquire(20);
  const QLineSeries* voltage = Trends().LinesOf(TrendQuantity::BatteryVoltage).front();
  // markers takes a non-const series, hence the cast; value(0) gives null if the series has no
  // marker.
  QLegendMarker* marker = voltage->chart()->legend()->markers(const_cast<QLineSeries*>(voltage)).value(0);
  ASSERT_NE(marker, nullptr);
  // The first click hides the voltage line and strikes out its legend text; the second brings all
  // 20 points back.
  emit marker->clicked();
  EXPECT_EQ(PointsOf(TrendQuantity::BatteryVoltage), 0u);
  EXPECT_TRUE(marker->font().strikeOut());
  EXPECT_EQ(PointsOf(TrendQuantity::BatteryCurrent), 20u) << "the others stay";
  emit marker->clicked();
  EXPECT_EQ(PointsOf(TrendQuantity::BatteryVoltage), 20u);

  // One hour, 3,600,000 ms, is shown before zooming.
  Trends().ShowLast(milliseconds{3'600'000});
  QChartView* view = nullptr;
  for (QChartView* candidate : Trends().findChildren<QChartView*>())
    if (candidate->chart() == voltage->chart()) view = candidate;
  ASSERT_NE(view, nullptr);
  const QPointF middle(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
  // A delta of 120 is one wheel notch, sent at the middle of the viewport.
  QWheelEvent wheel(middle, view->viewport()->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
  // One notch zooms in by a fifth: 3,600,000 × 4/5 = 2,880,000 ms.
  EXPECT_EQ((Trends().View().To - Trends().View().From).count(), 2'880'000) << "a fifth closer";
}

}  // namespace
}  // namespace korva
