#pragma once

#include <QFileDialog>
#include <QMainWindow>
#include <QTimer>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/linkora_session.h"
#include "app/window_activity.h"
#include "display/display_state.h"
#include "display/widgets/dial_gauge.h"
#include "display/widgets/flow_pipe.h"
#include "history/trend_history.h"
#include "logging/data_logger.h"
#include "notify/alert_watch.h"
#include "notify/desktop_notices.h"
#include "platform/notifier.h"
#include "preferences/preferences.h"
#include "protocol/telemetry_sample.h"
#include "signalk/signalk_connection.h"
#include "support/support_conversation.h"
#include "support/support_exchange.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QSettings;

namespace korva {

inline constexpr const char* kIgnitionOnMessage =
    "Ignition must be switched OFF\rto read or update the regulator settings";
inline constexpr const char* kSettingsNotReadMessage = "Could not read regulator settings";
inline constexpr const char* kSettingsUpdatedMessage = "Regulator settings updated";
inline constexpr const char* kSettingsNotUpdatedMessage = "Could not update regulator settings";

class PictureImage;
class TTrendForm;

// The main window: the system picture with its gauges, pipes and status lines, the menu, and the
// timers that drive acquisition, display and logging.
class TMainTAVForm : public QMainWindow {
  Q_OBJECT

 public:
  TMainTAVForm(AcquisitionCycle& cycle, LinkoraSession& session, QSettings& preferencesStore,
               Notifier& notifier, QWidget* parent = nullptr);
  ~TMainTAVForm() override;

  void ShowSystemStateTimerTimer();
  void DisplayTemperaturesCClick();
  void DisplayTemperaturesFClick();
  void Regulator1SettingsMenuClick() { RegulatorSettingsCommand(1); }
  void Regulator2SettingsMenuClick() { RegulatorSettingsCommand(2); }
  void RemoteSupportMenuClick();
  void TrendsMenuClick();
  void SignalKMenuClick();
  void DataLoggingMenuClick();
  void AboutMenuClick();
  void ExitMenuClick();
  void FormResize();
  // From now on an alert in the status lines, or a link missing for long, is also posted to `notices`.
  void PostAlertsTo(DesktopNotices& notices) { desktopNotices_ = &notices; }
  // Publishes to the Signal K server the user chose, if publishing is on.
  void PublishToSignalKAsStored();
  // The status bar names the simulated Linkora's scenario.
  void ShowDemoScenario(const QString& scenario);
  // Another start of the program asked for this window: shown, raised and given the focus.
  void BringToFront();

  TemperatureUnit Unit() const { return preferences_.Unit; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void RegulatorSettingsCommand(int regulator);
  void FormCreate();
  void CreateMenu();
  void CreatePicture();
  QPlainTextEdit* CreateMessagesMemo(const char* name);
  void ApplyUnit(TemperatureUnit unit);
  void LoadPreferences();
  void SavePreferences();
  void ApplyDisplayState(const DisplayState& state);
  void PostAlerts(const DisplayState& state);
  void CreateStatusBar();
  void ShowActivity();
  void DataLoggingEnded(bool failed);
  void ShowErrorWhenIdle(const QString& text);
  void ShowDataLoggingCommand();
  void FormClose();

  AcquisitionCycle& cycle_;
  LinkoraSession& session_;
  QSettings& preferencesStore_;
  Notifier& notifier_;
  Preferences preferences_;
  PerGauge<GaugeFace> faces_;
  PerGauge<GaugeScale> scales_;
  TelemetrySample latest_;
  DataLogger logger_;
  SupportExchange supportExchange_;
  SupportConversationState supportState_;
  TrendHistory trends_;
  TTrendForm* trendForm_ = nullptr;
  AlertWatch alerts_;
  SignalKConnection signalK_;
  DesktopNotices* desktopNotices_ = nullptr;
  WindowActivity activity_;
  bool closed_ = false;

  QAction* Regulator1SettingsMenu = nullptr;
  QAction* Regulator2SettingsMenu = nullptr;
  QAction* DisplayTemperaturesC = nullptr;
  QAction* DisplayTemperaturesF = nullptr;
  QAction* RemoteSupportMenu = nullptr;
  QAction* DataLoggingMenu = nullptr;
  QAction* DataLoggingTimeMenu = nullptr;
  QAction* TrendsMenu = nullptr;
  QAction* SignalKMenu = nullptr;
  QAction* AboutMenu = nullptr;
  QAction* ExitMenu = nullptr;
  QPlainTextEdit* PortMessagesMemo = nullptr;
  QPlainTextEdit* StarMessagesMemo = nullptr;
  QLabel* ActivityLabel = nullptr;
  QTimer ShowSystemStateTimer;
  QFileDialog SaveDataDialog;
  PerPicture<PictureImage*> pictures_{};
  PerGauge<GaugeImage*> gaugeImages_{};
  PerGauge<TGauge> gauges_;
  PerPipe<FlowPipe*> pipes_{};
};

}  // namespace korva
