/*
 * Tests the main window TMainTAVForm against a simulated Linkora, scripted Bluetooth and HID
 * backends, or an offline platform, all on a ManualClock so that polls and display ticks take no
 * real time. DemoWindow and the fixtures build a Runtime, or a LinkoraSession with an
 * AcquisitionCycle, and then the window, with preferences in a temporary folder and a recording
 * notifier. Tests call the acquisition tick and then the display tick directly, and find widgets,
 * actions and timers by object name. A modal dialog is answered by a callback queued before the
 * command that opens it; the dialog's own event loop is what runs that callback.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "about/about_form.h"
#include "display/system_layout.h"
#include "logging/data_log_reader.h"
#include "runtime/runtime.h"
#include "settings/settings_form.h"
#include "sim/simulated_linkora.h"
#include "tests/testkit/bluetooth_fakes.h"
#include "tests/testkit/file_size_cap.h"
#include "tests/testkit/manual_clock.h"
#include "tests/testkit/offline_platform.h"
#include "tests/testkit/recording_notifier.h"
#include "tests/testkit/scripted_hid.h"
#include "tests/testkit/signalk_stream.h"

namespace korva {
namespace {

// Runs `inModal` on the next modal window that opens, then closes it the way `inModal` decides.
void WhenModalOpens(std::function<void(QWidget*)> inModal) {
  // A zero-delay timer fires on the next turn of the event loop, which is the modal's own loop, so
  // it must be queued before the call that blocks in that modal. An ASSERT in here only leaves the
  // lambda.
  QTimer::singleShot(0, [inModal] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    inModal(modal);
  });
}

// The window on a simulated Linkora, on a clock that the test moves, with preferences of its own.
struct DemoWindow {
  // The fixed 1200 by 860 size gives the layout a known face before any test resizes the window.
  explicit DemoWindow(const char* scenario) : run{clock, std::string(scenario), notifier} {
    window.resize(1200, 860);
  }

  QTemporaryDir dir;
  // Preferences live in the temporary folder, so runs never read or write the user's own.
  QSettings preferences{dir.filePath("TAV.conf"), QSettings::IniFormat};
  testkit::RecordingNotifier notifier;
  testkit::ManualClock clock;
  // Declared after the clock and the notifier, and before the window, because the Runtime is built
  // from the first two and the window from the Runtime.
  Runtime run;
  TMainTAVForm window{run.Cycle, run.Session, preferences, notifier};
};

// Inheriting DemoWindow lets tests name window, run, clock and notifier directly.
class MainWindowTest : public testing::Test, protected DemoWindow {
 protected:
  MainWindowTest() : DemoWindow("twin") {}

  QAction* Action(const char* name) { return window.findChild<QAction*>(name); }
  QTimer* Timer(const char* name) { return window.findChild<QTimer*>(name); }
  QStringList Lines(const char* memo) {
    // Empty lines are skipped, so value(0) is the first line that has text, and an empty memo
    // gives an empty string.
    return window.findChild<QPlainTextEdit*>(memo)->toPlainText().split(u'\n', Qt::SkipEmptyParts);
  }
  // Runs the data logging command and answers its file dialog with `path`.
  void StartLoggingTo(const QString& path) {
    WhenModalOpens([path](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(path);
      // Accepting with a chosen file is what the logging command reads as the user's choice.
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    window.DataLoggingMenuClick();
  }
  void AcquireAndShow() {
    // Acquisition comes first, so the display tick shows the newest sample.
    run.Cycle.LocalDataAcquisitionTimerTimer();
    window.ShowSystemStateTimerTimer();
  }
};

TEST_F(MainWindowTest, MenuAsTheUserFindsItAtStart) {
  const std::pair<const char*, const char*> captions[] = {
      {"Regulator1SettingsMenu", "Regulator #1 Settings"},
      {"Regulator2SettingsMenu", "Regulator #2 Settings"},
      {"DisplayTemperaturesC", "Display temperatures in °C"},
      {"DisplayTemperaturesF", "Display temperatures in °F"},
      {"RemoteSupportMenu", "Remote Support"},
      {"DataLoggingMenu", "Start Data Logging"},
      {"DataLoggingTimeMenu", "Log the Time of Each Row"},
      {"TrendsMenu", "Trends"},
      {"SignalKMenu", "Signal K Server..."},
      {"AboutMenu", "About"},
      {"ExitMenu", "Exit    "}};
  for (const auto& [name, caption] : captions) {
    ASSERT_NE(Action(name), nullptr) << name;
    EXPECT_EQ(Action(name)->text(), QString::fromUtf8(caption));
  }
  QStringList topLevel;
  for (const QAction* item : window.menuBar()->actions()) topLevel << item->text();
  // Only three entries sit on the menu bar, each caption with its trailing spaces.
  EXPECT_EQ(topLevel, (QStringList{"Settings    ", "Support    ", "Exit    "}));
  EXPECT_TRUE(Action("DisplayTemperaturesC")->isChecked());
  EXPECT_FALSE(Action("DisplayTemperaturesF")->isChecked());
  // These stay disabled until a display tick has seen a Linkora; the next test sees them enabled
  // after one tick.
  for (const char* name : {"Regulator1SettingsMenu", "Regulator2SettingsMenu", "RemoteSupportMenu"}) {
    EXPECT_FALSE(Action(name)->isEnabled()) << name;
  }
  EXPECT_EQ(window.windowTitle(), "KORVA-TAV");
  EXPECT_TRUE(run.Cycle.IsStarted());
  EXPECT_TRUE(Timer("ShowSystemStateTimer")->isActive());
  EXPECT_FALSE(Timer("DataLoggingTimer")->isActive());
}

TEST_F(MainWindowTest, DisplayTickShowsTheConnectedLinkora) {
  AcquireAndShow();
  EXPECT_EQ(window.windowTitle(), "KORVA-TAV [Linkora Varu connected]");
  EXPECT_TRUE(Action("Regulator1SettingsMenu")->isEnabled());
  EXPECT_TRUE(Action("Regulator2SettingsMenu")->isEnabled());
  EXPECT_TRUE(Action("RemoteSupportMenu")->isEnabled());
  EXPECT_EQ(Lines("PortMessagesMemo").value(0), "ZENA regulator connected");
  EXPECT_EQ(Lines("StarMessagesMemo").value(0), "ZENA regulator connected");
}

// The whole window on the test's clock: discovery, polls every 200 ms of simulated time and display
// ticks, with the simulated charging system moving on from warm-up to bulk charging in no real time.
TEST_F(MainWindowTest, RunsOnTheInjectedClock) {
  AcquireAndShow();
  ASSERT_EQ(window.windowTitle(), "KORVA-TAV [Linkora Varu connected]");
  const QString warmUp = Lines("PortMessagesMemo").join(u'\n');
  EXPECT_TRUE(warmUp.contains("Charging Stage: WARM-UP")) << warmUp.toStdString();
  // 150 ticks of kVaruUsbInterval, which at 200 ms is thirty seconds of simulated time, enough for
  // the simulation to leave warm-up.
  for (int tick = 0; tick < 150; ++tick) {
    clock.Advance(kVaruUsbInterval);
    run.Cycle.LocalDataAcquisitionTimerTimer();
  }
  // A single display tick after the loop is enough, because the memo shows the latest sample.
  window.ShowSystemStateTimerTimer();
  const QString bulk = Lines("PortMessagesMemo").join(u'\n');
  EXPECT_TRUE(bulk.contains("Charging Stage: BULK-ABSORB")) << bulk.toStdString();
  EXPECT_EQ(window.windowTitle(), "KORVA-TAV [Linkora Varu connected]");
}

TEST_F(MainWindowTest, AboutBoxKeepsAcquisitionAndDisplayRunning) {
  bool acquiring = false, displaying = false;
  WhenModalOpens([&](QWidget* modal) {
    EXPECT_NE(qobject_cast<TAboutForm*>(modal), nullptr);
    // Read inside the modal, so these show that the About box pauses neither acquisition nor
    // display.
    acquiring = run.Cycle.IsStarted();
    displaying = Timer("ShowSystemStateTimer")->isActive();
    modal->close();
  });
  window.AboutMenuClick();
  EXPECT_TRUE(acquiring);
  EXPECT_TRUE(displaying);
  EXPECT_TRUE(run.Cycle.IsStarted());
  EXPECT_TRUE(Timer("ShowSystemStateTimer")->isActive());
}

// The end of a session closes every window, a modal command's first: the command must not start the
// timers again on a window that has closed meanwhile.
TEST_F(MainWindowTest, ClosingEverythingDuringAModalCommandLeavesTheWindowClosed) {
  // Switching to Fahrenheit first makes the save visible: the stored value becomes 0.
  window.DisplayTemperaturesFClick();
  window.show();
  // closeAllWindows closes the modal first and then the main window while the About command is
  // still on the stack.
  WhenModalOpens([](QWidget*) { QApplication::closeAllWindows(); });
  window.AboutMenuClick();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(run.Cycle.IsStarted());
  EXPECT_FALSE(Timer("ShowSystemStateTimer")->isActive());
  QSettings reread(dir.filePath("TAV.conf"), QSettings::IniFormat);
  EXPECT_EQ(reread.value("ShowTemperatureC").toInt(), 0);
}

TEST_F(MainWindowTest, ClosingTakesEveryCloseStep) {
  const QString path = dir.filePath("boat.txt");
  StartLoggingTo(path);
  AcquireAndShow();
  ASSERT_EQ(run.Session.Link(), LinkKind::VaruUsb);
  window.close();
  // Each flow pipe owns a timer, and closing must stop every one of them.
  for (const FlowPipe* pipe : window.findChildren<FlowPipe*>()) EXPECT_FALSE(pipe->Timer.isActive());
  EXPECT_TRUE(QSettings(dir.filePath("TAV.conf"), QSettings::IniFormat).contains("ShowTemperatureC"));
  EXPECT_EQ(run.Session.Link(), LinkKind::None) << "the link is closed";
  EXPECT_FALSE(window.findChild<DataLogger*>()->IsOn());
  EXPECT_FALSE(Timer("DataLoggingTimer")->isActive());
  EXPECT_FALSE(run.Cycle.IsStarted());
  EXPECT_FALSE(Timer("ShowSystemStateTimer")->isActive());
}

TEST_F(MainWindowTest, DataLoggingStartsOnAChosenFileAndStops) {
  const QString path = dir.filePath("boat.txt");
  // Starts true, so only the check inside the dialog can make it false; it shows that acquisition
  // pauses while the file dialog is open.
  bool acquiring = true;
  WhenModalOpens([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "File name to save data to");
    acquiring = run.Cycle.IsStarted();
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
  });
  window.DataLoggingMenuClick();
  EXPECT_FALSE(acquiring);
  // Acquisition is running again once the dialog has returned.
  EXPECT_TRUE(run.Cycle.IsStarted());
  EXPECT_EQ(Action("DataLoggingMenu")->text(), "Stop Data Logging");
  EXPECT_TRUE(Timer("DataLoggingTimer")->isActive());

  AcquireAndShow();
  window.findChild<DataLogger*>()->DataLoggingTimerTimer();
  window.DataLoggingMenuClick();
  EXPECT_EQ(Action("DataLoggingMenu")->text(), "Start Data Logging");
  EXPECT_FALSE(Timer("DataLoggingTimer")->isActive());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  // A header, one data row and the empty piece after the final newline.
  ASSERT_EQ(lines.size(), 3) << "header, one row, and the end of the last line";
  EXPECT_TRUE(lines[1].startsWith("ZENA\t"));
  EXPECT_TRUE(notifier.errors.empty());
}

// The choice is kept with the preferences, and a log started with it on leads every line with the time.
TEST_F(MainWindowTest, ALogCanCarryTheTimeOfEachRow) {
  EXPECT_FALSE(Action("DataLoggingTimeMenu")->isChecked());
  Action("DataLoggingTimeMenu")->trigger();
  EXPECT_TRUE(QSettings(dir.filePath("TAV.conf"), QSettings::IniFormat).value("LogTimeOfRows").toBool());
  const QString path = dir.filePath("timed.txt");
  StartLoggingTo(path);
  AcquireAndShow();
  window.findChild<DataLogger*>()->DataLoggingTimerTimer();
  window.DataLoggingMenuClick();
  const DataLogContents contents = ReadDataLog(path);
  ASSERT_EQ(contents.Sessions.size(), 1u);
  EXPECT_TRUE(contents.Sessions[0].Timed);
  ASSERT_EQ(contents.Sessions[0].Samples.size(), 1u);
  // Row times are compared with the wall clock, not the test's clock, with a minute allowed either
  // way.
  EXPECT_LT(std::abs(contents.Sessions[0].Samples[0].Time.secsTo(QDateTime::currentDateTime())), 60);
  EXPECT_TRUE(contents.Sessions[0].Samples[0].Record.Regulator1.Connected);
}

// A row that cannot be written ends logging at once, and the message waits until the acquisition tick
// that the logging tick ran within has returned: a modal box inside the tick would hold acquisition.
TEST_F(MainWindowTest, ALoggingFailureInsideATickIsToldOnceTheTickHasReturned) {
  const QString path = dir.filePath("boat.txt");
  StartLoggingTo(path);
  ASSERT_TRUE(Timer("DataLoggingTimer")->isActive());

  auto* logger = window.findChild<DataLogger*>();
  bool toldWithinTheTick = true;
  // A single-shot connection runs the logging tick inside the acquisition tick, once the sample is
  // ready.
  QObject::connect(
      &run.Cycle, &AcquisitionCycle::SampleReady, &window,
      [&] {
        // For the scope of this lambda, the file size is capped at the log's current size, so
        // writing the next row fails with "File too large".
        const testkit::FileSizeCap noMoreRoom(static_cast<rlim_t>(QFile(path).size()));
        logger->DataLoggingTimerTimer();
        // Records whether the error had already reached the notifier before the tick returned.
        toldWithinTheTick = !notifier.errors.empty();
      },
      Qt::SingleShotConnection);
  run.Cycle.LocalDataAcquisitionTimerTimer();
  EXPECT_FALSE(toldWithinTheTick);
  EXPECT_EQ(Action("DataLoggingMenu")->text(), "Start Data Logging");
  EXPECT_FALSE(Timer("DataLoggingTimer")->isActive());
  EXPECT_TRUE(notifier.errors.empty());

  // The error message was queued, so one turn of the event loop delivers it.
  QCoreApplication::processEvents();
  ASSERT_EQ(notifier.errors.size(), 1u);
  // The reason follows a carriage return after the main sentence.
  EXPECT_EQ(notifier.errors[0], "Data logging to " + path.toStdString() +
                                    " stopped because a row could not be written\rFile too large");
  EXPECT_TRUE(run.Cycle.IsStarted());
}

TEST_F(MainWindowTest, DataLoggingToAnUnusableFileSaysWhyAndStaysOff) {
  // A plain file stands where the folder should be, so no file can be created under that path.
  QFile blocker(dir.filePath("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  const QString path = dir.filePath("not-a-folder/boat.txt");
  StartLoggingTo(path);
  ASSERT_EQ(notifier.errors.size(), 1u);
  EXPECT_NE(notifier.errors[0].find(path.toStdString()), std::string::npos);
  EXPECT_EQ(Action("DataLoggingMenu")->text(), "Start Data Logging");
  EXPECT_FALSE(Timer("DataLoggingTimer")->isActive());
  EXPECT_TRUE(run.Cycle.IsStarted());
}

TEST_F(MainWindowTest, CancellingTheLogDialogChangesNothing) {
  // Rejecting the file dialog leaves logging off and its timer stopped.
  WhenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  window.DataLoggingMenuClick();
  EXPECT_EQ(Action("DataLoggingMenu")->text(), "Start Data Logging");
  EXPECT_FALSE(Timer("DataLoggingTimer")->isActive());
}

TEST_F(MainWindowTest, UnitChoiceRerangesTheTemperatureGaugesAndIsSavedOnClose) {
  window.DisplayTemperaturesFClick();
  EXPECT_TRUE(Action("DisplayTemperaturesF")->isChecked());
  EXPECT_FALSE(Action("DisplayTemperaturesC")->isChecked());
  // The gauge's tooltip names the new unit at once, before any display tick.
  EXPECT_EQ(window.findChild<QWidget*>("PortRegulatorTempImage")->toolTip(),
            QString::fromUtf8("Temperature inside the regulator enclosure (°F)"));
  window.close();
  QSettings reread(dir.filePath("TAV.conf"), QSettings::IniFormat);
  EXPECT_EQ(reread.value("ShowTemperatureC").toInt(), 0);
}

TEST_F(MainWindowTest, LayoutPlacesEveryGaugeAndKeepsOnePipeTimer) {
  window.show();
  // Several sizes in a row, ending at 1200, check that a re-layout puts every widget where
  // LayOutSystem says for the last size.
  for (int width : {900, 1300, 1700, 1200}) window.resize(width, 860);
  const QWidget* face = window.centralWidget();
  const SystemLayout layout = LayOutSystem(face->size(), run.Cycle.PresenceNow());
  for (std::size_t i = 0; i < kGaugeCount; ++i) {
    const char* name = GaugeImageName(static_cast<GaugeId>(i));
    EXPECT_EQ(window.findChild<QWidget*>(name)->geometry(), layout.Gauges[i]) << name;
  }
  for (std::size_t i = 0; i < kPipeCount; ++i) {
    const auto* pipe = window.findChild<FlowPipe*>(PipeImageName(static_cast<PipeId>(i)));
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->geometry(), layout.Pipes[i]);
    // Each re-layout must leave exactly one timer on every pipe.
    EXPECT_EQ(pipe->findChildren<QTimer*>().size(), 1);
  }
}

// A single regulator moves the picture: once the first poll finds only regulator #1, the window is laid
// out again for it.
TEST(MainWindowLayoutTest, APresenceChangeLaysTheWindowOutAgain) {
  DemoWindow demo("single-vsx");
  TMainTAVForm& window = demo.window;
  window.show();
  const QSize face = window.centralWidget()->size();
  const auto* voltage = window.findChild<QWidget*>("PortRegulatorVoltageImage");
  // Before any poll the presence is {false, false}, and the layout follows it.
  ASSERT_EQ(voltage->geometry(), LayOutSystem(face, {false, false}).Gauges[0]);

  demo.run.Cycle.LocalDataAcquisitionTimerTimer();
  // The single-vsx scenario finds regulator #1 only.
  ASSERT_EQ(demo.run.Cycle.PresenceNow(), (Presence{true, false}));
  EXPECT_EQ(voltage->geometry(), LayOutSystem(face, {true, false}).Gauges[0]);
  // Compares with the old layout to show the geometry really moved.
  EXPECT_NE(voltage->geometry(), LayOutSystem(face, {false, false}).Gauges[0]);
}

// The window on a Linkora Varu over Bluetooth, whose poll waits a second for its answer.
class BluetoothWindowTest : public testing::Test {
 protected:
  BluetoothWindowTest() {
    // The platform has no USB devices, one radio with the paired Linkora, and a port bound to it.
    radios = testkit::ListedRadios({BluetoothRadio{{testkit::kPairedLinkora}}});
    testkit::BindLinkoraPort(ports);
    // Each wait delivers a 44-byte answer; only byte 2 is set, to 0b101.
    opener->line->arrivingOnWait.assign(44, 0);
    opener->line->arrivingOnWait[2] = 0b101;
  }

  QTemporaryDir dir;
  QSettings preferences{dir.filePath("TAV.conf"), QSettings::IniFormat};
  testkit::RecordingNotifier notifier;
  testkit::ManualClock clock;
  testkit::ScriptedHidBackend noUsb;
  testkit::ListedRadios radios;
  testkit::MemoryKeyTree ports;
  std::shared_ptr<testkit::ScriptedSerialOpener> opener = std::make_shared<testkit::ScriptedSerialOpener>();
  // The session is built from the clock and the platform, the cycle from the session, and the
  // window from both, so members are declared in that order.
  LinkoraSession session{clock, LinkPlatform{noUsb, radios, ports, notifier, opener}};
  AcquisitionCycle cycle{session};
  TMainTAVForm window{cycle, session, preferences, notifier};
};

TEST_F(BluetoothWindowTest, ClosingDuringAPollsWaitEndsTheRunCleanly) {
  cycle.LocalDataAcquisitionTimerTimer();
  window.ShowSystemStateTimerTimer();
  ASSERT_EQ(window.windowTitle(), "KORVA-TAV [connected via Bluetooth]");

  // The zero-delay close runs on the event loop turn that the poll's wait for its answer gives.
  QTimer::singleShot(0, &window, [this] { window.close(); });
  cycle.LocalDataAcquisitionTimerTimer();  // the close comes while this poll waits for its answer
  // One request from the first poll and one from the poll that was interrupted; nothing is sent
  // after the close.
  EXPECT_EQ(opener->line->sent.size(), 2u);
  EXPECT_EQ(session.Link(), LinkKind::None);
  EXPECT_FALSE(session.Serial().SerialHandleValid());
  EXPECT_FALSE(cycle.IsStarted());
  // The acquisition timer must not be restarted when the interrupted poll returns.
  EXPECT_FALSE(cycle.findChild<QTimer*>("LocalDataAcquisitionTimer")->isActive())
      << "no tick after the close";
  EXPECT_TRUE(QSettings(dir.filePath("TAV.conf"), QSettings::IniFormat).contains("ShowTemperatureC"));
}

class StatusBoxesTest : public MainWindowTest, public testing::WithParamInterface<QSize> {};

// On the regulators' screens at every window size, each with room for its eleven lines in full.
TEST_P(StatusBoxesTest, HoldElevenLinesWhereTheLayoutPutsThem) {
  window.show();
  window.resize(GetParam());
  // The expected boxes are computed for whatever size the central widget ends up with at this
  // window size.
  const SystemLayout layout = LayOutSystem(window.centralWidget()->size(), run.Cycle.PresenceNow());
  QStringList lines;
  for (int i = 1; i <= kMessagesLines; ++i) lines << QStringLiteral("Line %1").arg(i);
  for (const auto& [name, box] : {std::pair{"PortMessagesMemo", layout.PortMessages},
                                  std::pair{"StarMessagesMemo", layout.StarMessages}}) {
    auto* memo = window.findChild<QPlainTextEdit*>(name);
    ASSERT_NE(memo, nullptr) << name;
    EXPECT_EQ(memo->geometry(), box) << name;
    // Line spacing times kMessagesLines must fit within the memo's height.
    EXPECT_LE(memo->fontMetrics().lineSpacing() * kMessagesLines, memo->height()) << name;
    memo->setPlainText(lines.join(u'\n'));
    QTextCursor last(memo->document());
    last.movePosition(QTextCursor::End);
    // The bottom of the cursor at the end of the text must fall inside the viewport, so the last
    // line is not cut off.
    EXPECT_LT(memo->cursorRect(last).bottom(), memo->viewport()->height()) << name << " cuts its last line";
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, StatusBoxesTest,
                         testing::Values(QSize(1920, 1080), QSize(1024, 768), QSize(800, 600),
                                         QSize(1366, 768), QSize(2560, 1440)),
                         [](const testing::TestParamInfo<QSize>& param) {
                           // Names each case by size, such as 1920x1080.
                           return std::to_string(param.param.width()) + "x" +
                                  std::to_string(param.param.height());
                         });

// Runs `inDialog` once the settings dialog is up, looked for on every turn of the event loop: the
// transfer's waits and the dialog's own loop both give `watch` its turns.
void WhenDialogOpens(QTimer& watch, std::function<void(TSettingsForm*)> inDialog) {
  // A timer with zero interval fires on every turn of the loop; it stops itself once the dialog is
  // found, so inDialog runs once. The timer is captured by reference and must outlive the command.
  QObject::connect(&watch, &QTimer::timeout, [&watch, inDialog] {
    if (auto* dialog = qobject_cast<TSettingsForm*>(QApplication::activeModalWidget())) {
      watch.stop();
      inDialog(dialog);
    }
  });
  watch.start(0);
}

// The settings commands on a simulated Linkora Varu, on the test's clock: a read takes its twenty
// seconds of device waits in no real time.
class SettingsCommandTest : public testing::Test, protected DemoWindow {
 protected:
  // One tick in the constructor finds the Linkora, so the settings commands are ready when a test
  // runs.
  SettingsCommandTest() : DemoWindow("moored") { AcquireAndShow(); }

  void AcquireAndShow() {
    run.Cycle.LocalDataAcquisitionTimerTimer();
    window.ShowSystemStateTimerTimer();
  }
  // Throws std::bad_cast if the runtime's backend is not the simulated Linkora.
  sim::SimulatedLinkora& Linkora() { return dynamic_cast<sim::SimulatedLinkora&>(*run.Backend); }

  void WhenSettingsDialogOpens(std::function<void(TSettingsForm*)> inDialog) {
    WhenDialogOpens(dialogWatch_, std::move(inDialog));
  }

 private:
  // Owned by the fixture, so it lives as long as the settings command it watches.
  QTimer dialogWatch_;
};

TEST_F(SettingsCommandTest, UpdatedSettingsReachTheRegulatorAndThePreferences) {
  QString caption;
  WhenSettingsDialogOpens([&](TSettingsForm* dialog) {
    caption = dialog->windowTitle();
    // Grid row 9 becomes 60; for regulator #2 (index 1) that lands in byte 15 of the image and in
    // BatteryTempSetPoint2.
    dialog->findChild<QTableWidget*>("SettingsStringGrid")->item(9, 1)->setText("60");
    dialog->UpdateButtonClick();
  });
  window.Regulator2SettingsMenuClick();
  EXPECT_EQ(caption, "Regulator #2 Settings");
  EXPECT_EQ(notifier.information, std::vector<std::string>{kSettingsUpdatedMessage});
  EXPECT_TRUE(notifier.errors.empty());
  EXPECT_EQ(Linkora().RegulatorSettings(1)[15], 60) << "battery cut-off in the regulator's image";
  // The neighbouring byte keeps its 55, showing that only the edited row was written.
  EXPECT_EQ(Linkora().RegulatorSettings(1)[14], 55);
  const QSettings stored(dir.filePath("TAV.conf"), QSettings::IniFormat);
  EXPECT_EQ(stored.value("BatteryTempSetPoint2").toInt(), 60);
  EXPECT_EQ(stored.value("BatteryTempSetPoint1").toInt(), 55);
  EXPECT_TRUE(run.Cycle.IsStarted());
}

TEST_F(SettingsCommandTest, ClosingTheDialogWritesNothing) {
  const auto before = Linkora().RegulatorSettings(0);
  WhenSettingsDialogOpens([](TSettingsForm* dialog) {
    dialog->findChild<QTableWidget*>("SettingsStringGrid")->item(9, 1)->setText("60");
    // Rejecting after an edit must write nothing to the regulator.
    dialog->reject();
  });
  window.Regulator1SettingsMenuClick();
  EXPECT_TRUE(notifier.information.empty());
  EXPECT_TRUE(notifier.errors.empty());
  EXPECT_EQ(Linkora().RegulatorSettings(0), before);
  EXPECT_TRUE(run.Cycle.IsStarted());
}

TEST_F(SettingsCommandTest, AReadThatFailsIsToldAndTheTimersComeBack) {
  // The simulation stays busy for good, so the read fails after its waits, which take no real time
  // on the test's clock.
  Linkora().SetAnswerFault(sim::AnswerFault::EndlessBusy);
  WhenSettingsDialogOpens([](TSettingsForm* dialog) { dialog->reject(); });
  window.Regulator1SettingsMenuClick();
  EXPECT_EQ(notifier.errors, std::vector<std::string>{kSettingsNotReadMessage});
  EXPECT_TRUE(run.Cycle.IsStarted());
  EXPECT_TRUE(window.findChild<QTimer*>("ShowSystemStateTimer")->isActive());
}

// The legacy regulator sends its image and takes the new one byte by byte, at its own pace.
TEST(SettingsCommandLegacyTest, TheLegacyRegulatorIsReadAndWritten) {
  DemoWindow demo("legacy-ktr");
  demo.run.Cycle.LocalDataAcquisitionTimerTimer();
  demo.window.ShowSystemStateTimerTimer();
  QTimer watch;
  QString caption;
  WhenDialogOpens(watch, [&caption](TSettingsForm* dialog) {
    caption = dialog->windowTitle();
    // On the legacy regulator, grid row 8 maps to byte 17 of the image.
    dialog->findChild<QTableWidget*>("SettingsStringGrid")->item(8, 1)->setText("110");
    dialog->UpdateButtonClick();
  });
  demo.window.Regulator1SettingsMenuClick();
  EXPECT_EQ(caption, "Regulator #1 Settings");
  EXPECT_EQ(demo.notifier.information, std::vector<std::string>{kSettingsUpdatedMessage});
  const auto& held = dynamic_cast<sim::SimulatedLinkora&>(*demo.run.Backend).RegulatorSettings(0);
  EXPECT_EQ(held[17], 110) << "alternator cut-off";
  EXPECT_EQ(held[16], 105);
}

TEST(SettingsCommandIgnitionTest, WithTheIgnitionOnNothingIsRead) {
  DemoWindow demo("twin");
  demo.run.Cycle.LocalDataAcquisitionTimerTimer();
  demo.window.ShowSystemStateTimerTimer();
  // Counts block-write reports before the command, so the check after it shows that none were sent
  // while the ignition was on.
  const int blocksBefore =
      dynamic_cast<sim::SimulatedLinkora&>(*demo.run.Backend).ReportsWritten(kVaruWriteBlockCommand);
  demo.window.Regulator1SettingsMenuClick();
  EXPECT_EQ(demo.notifier.errors, std::vector<std::string>{kIgnitionOnMessage});
  EXPECT_EQ(dynamic_cast<sim::SimulatedLinkora&>(*demo.run.Backend).ReportsWritten(kVaruWriteBlockCommand),
            blocksBefore);
  EXPECT_TRUE(demo.run.Cycle.IsStarted());
}

// The status bar sits under the picture, which is laid out in what is left, and names what the window
// does: the demo, then the log while one is written.
TEST_F(MainWindowTest, TheStatusBarSaysWhatTheWindowIsDoing) {
  window.show();
  const auto* bar = window.findChild<QStatusBar*>("StatusBar");
  const auto* line = window.findChild<QLabel*>("ActivityLabel");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // The picture's face ends at or above the top of the status bar.
  EXPECT_LE(window.centralWidget()->geometry().bottom(), bar->geometry().top());
  EXPECT_EQ(line->text(), QString::fromUtf8(kLookingForLinkora));

  window.ShowDemoScenario("twin");
  AcquireAndShow();
  EXPECT_EQ(line->text(), "Demo: simulated Linkora (twin)");
  const QString path = dir.filePath("boat.txt");
  StartLoggingTo(path);
  // The log path follows the demo text after a dash, and it goes away again when logging stops.
  EXPECT_EQ(line->text(), QString::fromUtf8("Demo: simulated Linkora (twin)  —  Logging to ") + path);
  window.DataLoggingMenuClick();
  EXPECT_EQ(line->text(), "Demo: simulated Linkora (twin)");
  EXPECT_EQ(window.windowTitle(), "KORVA-TAV [Linkora Varu connected]") << "the caption stays as it was";
}

TEST_F(MainWindowTest, ALogThatCannotStartLeavesTheStatusBarAsItWas) {
  AcquireAndShow();
  StartLoggingTo(dir.filePath("no-such-folder/boat.txt"));
  EXPECT_EQ(notifier.errors.size(), 1u);
  // A log that fails to start leaves the USB monitoring text that was there before.
  EXPECT_EQ(window.findChild<QLabel*>("ActivityLabel")->text(), "Monitoring the Linkora Varu on USB");
}

TEST_F(MainWindowTest, AnotherStartBringsTheWindowToTheFront) {
  window.showMinimized();
  window.BringToFront();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

TEST_F(MainWindowTest, TheWindowCarriesTheProgramsIcon) {
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_FALSE(window.windowIcon().pixmap(QSize(32, 32)).isNull());
}

// Fills the Signal K form that is open and presses OK.
void ChooseSignalK(QWidget* form, bool publish, const QString& server) {
  form->findChild<QCheckBox*>("PublishCheck")->setChecked(publish);
  form->findChild<QLineEdit*>("ServerEdit")->setText(server);
  // Pressing OK lets the form check the address; an address it cannot use keeps the form open.
  form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

TEST_F(MainWindowTest, SignalKIsOffUntilChosenThenPublishesEachSampleAndIsRemembered) {
  testkit::SignalKStream server;
  server.Listen();
  // No preference has been stored yet, so nothing is published.
  window.PublishToSignalKAsStored();
  AcquireAndShow();
  QTest::qWait(50);
  EXPECT_TRUE(server.requests.empty());

  // An address that cannot work keeps the form open and says why.
  WhenModalOpens([&](QWidget* form) {
    ChooseSignalK(form, true, "127.0.0.1:3000");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->findChild<QLabel*>("ProblemLabel")->text().contains("ws://"));
    ChooseSignalK(form, true, server.Address());
  });
  window.SignalKMenuClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 1; }, 5000));
  // Publishing is done per sample, so ticks run until the server has received a message.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        AcquireAndShow();
        return !server.messages.empty();
      },
      5000));
  EXPECT_TRUE(server.messages.front().contains("electrical.batteries"));
  // The accepted choice is written to the preferences.
  EXPECT_EQ(ReadSignalKPreference(preferences), (SignalKPreference{true, server.Address(), ""}));

  // The form shows how it stands, and turning it off stops the sending.
  WhenModalOpens([&](QWidget* form) {
    EXPECT_EQ(form->findChild<QLabel*>("StatusLabel")->text(), "Publishing to " + server.Address());
    ChooseSignalK(form, false, server.Address());
  });
  window.SignalKMenuClick();
  // Gives any message already in flight time to arrive before counting.
  QTest::qWait(50);
  const std::size_t sent = server.messages.size();
  AcquireAndShow();
  QTest::qWait(50);
  EXPECT_EQ(server.messages.size(), sent);
  EXPECT_FALSE(ReadSignalKPreference(preferences).Publish);
}

// Keeps the desktop notifications the window would post.
struct RecordedNotices final : DesktopNotices {
  // Keeps each notice in the order it was posted.
  void Post(const DesktopNotice& notice) override { posted.push_back(notice); }
  std::vector<DesktopNotice> posted;
};

// Keeps the lines that exactly match an alert line, in memo order, duplicates included.
QStringList AlertsIn(const QStringList& lines) {
  QStringList alerts;
  for (const QString& line : lines) {
    for (const char* alert : kAlertLines)
      if (line == QLatin1String(alert)) alerts << line;
  }
  return alerts;
}

// The faults demo brings every fault on each side in turn: each is posted on the tick its line appears in
// the status box, with that line, and never while it stays.
TEST(MainWindowNoticesTest, EachAlertIsPostedAsItsLineAppears) {
  DemoWindow demo("faults");
  RecordedNotices notices;
  demo.window.PostAlertsTo(notices);
  std::map<QString, QStringList> shown;
  std::set<QString> toldLines;
  for (int tick = 0; tick < 150; ++tick) {
    demo.clock.Advance(kVaruUsbInterval);
    demo.run.Cycle.LocalDataAcquisitionTimerTimer();
    // Only the notices posted by this display tick are compared.
    const std::size_t before = notices.posted.size();
    demo.window.ShowSystemStateTimerTimer();
    std::vector<DesktopNotice> expected;
    // Port comes before starboard, and alerts keep their line order, so the expected list matches
    // the order in which they are posted.
    for (const auto& [memo, summary] : {std::pair{"PortMessagesMemo", kPortNoticeSummary},
                                        std::pair{"StarMessagesMemo", kStarNoticeSummary}}) {
      const QStringList alerts =
          AlertsIn(demo.window.findChild<QPlainTextEdit*>(memo)->toPlainText().split(u'\n'));
      for (const QString& alert : alerts)
        if (!shown[memo].contains(alert)) expected.push_back({summary, alert});
      shown[memo] = alerts;
    }
    const std::vector<DesktopNotice> posted(notices.posted.begin() + std::ptrdiff_t(before),
                                            notices.posted.end());
    ASSERT_EQ(posted, expected) << "on tick " << tick;
    for (const DesktopNotice& notice : posted) toldLines.insert(notice.Body);
  }
  EXPECT_EQ(toldLines,
            (std::set<QString>{kWarningFaultLine, kCriticalFaultLine, kSettingsFaultLine, kRpmFaultLine}));
}

// No Linkora at all: after thirty seconds of searching, one notice; the search goes on unannounced.
TEST(MainWindowNoticesTest, ALinkoraMissingForThirtySecondsIsPostedOnce) {
  QTemporaryDir dir;
  QSettings preferences{dir.filePath("TAV.conf"), QSettings::IniFormat};
  testkit::ManualClock clock;
  testkit::ScriptedHidBackend noUsb;
  testkit::OfflinePlatform platform(noUsb);
  LinkoraSession session{clock, platform.Platform};
  AcquisitionCycle cycle{session};
  TMainTAVForm window{cycle, session, preferences, platform.messages};
  RecordedNotices notices;
  window.PostAlertsTo(notices);
  for (int tick = 0; tick <= 100; ++tick) {
    cycle.LocalDataAcquisitionTimerTimer();
    window.ShowSystemStateTimerTimer();
    // Checked before the clock moves, so the last check is made at 100 intervals, still within the
    // silent time.
    EXPECT_TRUE(notices.posted.empty()) << "after " << clock.Now().count() << " ms";
    clock.Advance(kShowSystemStateInterval);
  }
  ASSERT_GT(clock.Now(), kNoLinkNoticeAfter);
  // The clock is now past kNoLinkNoticeAfter, so this display tick posts the one notice.
  window.ShowSystemStateTimerTimer();
  // Two hundred more display ticks must add no second notice.
  for (int tick = 0; tick < 200; ++tick) {
    clock.Advance(kShowSystemStateInterval);
    window.ShowSystemStateTimerTimer();
  }
  EXPECT_EQ(notices.posted, (std::vector<DesktopNotice>{{kLinkNoticeSummary, kNoLinkNotice}}));
  EXPECT_EQ(window.findChild<QLabel*>("ActivityLabel")->text(), QString::fromUtf8(kLookingForLinkora));
}

class StoredFahrenheitTest : public testing::Test {
 protected:
  QTemporaryDir dir;
};

TEST_F(StoredFahrenheitTest, StartsInTheStoredUnit) {
  QSettings preferences(dir.filePath("TAV.conf"), QSettings::IniFormat);
  // Fahrenheit is stored before the window exists, so the window must read it while it is being
  // built.
  SavePreferences(preferences, Preferences{TemperatureUnit::Fahrenheit, {}});
  testkit::RecordingNotifier notifier;
  testkit::ManualClock clock;
  Runtime run{clock, std::string("twin"), notifier};
  TMainTAVForm window(run.Cycle, run.Session, preferences, notifier);
  EXPECT_EQ(window.Unit(), TemperatureUnit::Fahrenheit);
  EXPECT_TRUE(window.findChild<QAction*>("DisplayTemperaturesF")->isChecked());
}

}  // namespace
}  // namespace korva
