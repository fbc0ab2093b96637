#include "app/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <functional>

#include "about/about_form.h"
#include "app/picture_image.h"
#include "display/system_layout.h"
#include "display/widgets/lines_font.h"
#include "history/window/trend_form.h"
#include "settings/settings_form.h"
#include "signalk/window/signalk_form.h"
#include "support/support_address.h"
#include "support/window/support_form.h"

namespace korva {
namespace {

constexpr int kHintDurationMs = 6000;
const QColor kMessagesColour(0, 0, 128);

const PerPicture<const char*> kArtwork{":/artwork/port_regulator.svg", ":/artwork/load.svg",
                                       ":/artwork/star_regulator.svg", ":/artwork/port_alternator.svg",
                                       ":/artwork/battery.svg",        ":/artwork/star_alternator.svg"};

// Modal commands hold acquisition (and the display, unless told otherwise) for as long as they run,
// and resume them however they end, unless the window closed meanwhile (the session ended).
class TimerPause {
 public:
  TimerPause(AcquisitionCycle& cycle, QTimer& display, const bool& windowClosed)
      : cycle_(cycle), display_(display), windowClosed_(windowClosed) {
    cycle_.Stop();
    display_.stop();
  }
  ~TimerPause() {
    if (windowClosed_) return;
    cycle_.Start();
    display_.start();
  }
  TimerPause(const TimerPause&) = delete;
  TimerPause& operator=(const TimerPause&) = delete;

 private:
  AcquisitionCycle& cycle_;
  QTimer& display_;
  const bool& windowClosed_;
};

// The wait cursor for as long as a transfer takes.
bool WithWaitCursor(const std::function<bool()>& transfer) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool done = transfer();
  QApplication::restoreOverrideCursor();
  return done;
}

TemperatureSetPoints SetPointsOf(const RegulatorSettings& settings) {
  return {.AlternatorTempSetPoint1 = settings.AlternatorTempSetPoint1,
          .AlternatorTempSetPoint2 = settings.AlternatorTempSetPoint2,
          .BatteryTempSetPoint1 = settings.BatteryTempSetPoint1,
          .BatteryTempSetPoint2 = settings.BatteryTempSetPoint2};
}

void SetTextIfChanged(QPlainTextEdit* memo, const QStringList& lines) {
  const QString text = lines.join(u'\n');
  if (memo->toPlainText() != text) memo->setPlainText(text);
}

}  // namespace

TMainTAVForm::TMainTAVForm(AcquisitionCycle& cycle, LinkoraSession& session, QSettings& preferencesStore,
                           Notifier& notifier, QWidget* parent)
    : QMainWindow(parent),
      cycle_(cycle),
      session_(session),
      preferencesStore_(preferencesStore),
      notifier_(notifier),
      logger_(this),
      supportExchange_(session.Time(), SupportUrl(), this),
      ShowSystemStateTimer(this),
      SaveDataDialog(this) {
  setObjectName(QStringLiteral("MainTAVForm"));
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  setWindowIcon(QIcon(QStringLiteral(":/artwork/korva-tav-icon.svg")));
  FormCreate();
}

TMainTAVForm::~TMainTAVForm() { FormClose(); }

void TMainTAVForm::FormCreate() {
  CreateMenu();
  CreatePicture();
  CreateStatusBar();
  DisplayTemperaturesCClick();
  LoadPreferences();

  ShowSystemStateTimer.setObjectName(QStringLiteral("ShowSystemStateTimer"));
  ShowSystemStateTimer.setInterval(kShowSystemStateInterval);
  connect(&ShowSystemStateTimer, &QTimer::timeout, this, &TMainTAVForm::ShowSystemStateTimerTimer);
  connect(&cycle_, &AcquisitionCycle::SampleReady, this,
          [this](const TelemetrySample& sample) { latest_ = sample; });
  connect(&cycle_, &AcquisitionCycle::SampleReady, &logger_, &DataLogger::Take);
  connect(&cycle_, &AcquisitionCycle::SampleReady, this,
          [this](const TelemetrySample& sample) { trends_.Take(sample); });
  connect(&cycle_, &AcquisitionCycle::SampleReady, &signalK_, &SignalKConnection::Publish);
  connect(&logger_, &DataLogger::Ended, this, &TMainTAVForm::DataLoggingEnded);
  connect(&cycle_, &AcquisitionCycle::PresenceChanged, this, &TMainTAVForm::FormResize);

  SaveDataDialog.setObjectName(QStringLiteral("SaveDataDialog"));
  SaveDataDialog.setWindowTitle(QStringLiteral("File name to save data to"));
  SaveDataDialog.setNameFilter(QStringLiteral("Text Files (*.txt)"));
  SaveDataDialog.setDefaultSuffix(QStringLiteral("txt"));
  SaveDataDialog.setAcceptMode(QFileDialog::AcceptSave);
  SaveDataDialog.setFileMode(QFileDialog::AnyFile);
  SaveDataDialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  SaveDataDialog.selectFile(QStringLiteral("noname"));

  cycle_.Start();
  ShowSystemStateTimer.start();
}

void TMainTAVForm::CreateMenu() {
  QMenu* settings = menuBar()->addMenu(QStringLiteral("Settings    "));
  Regulator1SettingsMenu = settings->addAction(QStringLiteral("Regulator #1 Settings"));
  Regulator2SettingsMenu = settings->addAction(QStringLiteral("Regulator #2 Settings"));
  settings->addSeparator();
  DisplayTemperaturesC = settings->addAction(QStringLiteral("Display temperatures in °C"));
  DisplayTemperaturesF = settings->addAction(QStringLiteral("Display temperatures in °F"));
  auto* units = new QActionGroup(this);
  for (QAction* unit : {DisplayTemperaturesC, DisplayTemperaturesF}) {
    unit->setCheckable(true);
    units->addAction(unit);
  }
  connect(DisplayTemperaturesC, &QAction::triggered, this, &TMainTAVForm::DisplayTemperaturesCClick);
  connect(DisplayTemperaturesF, &QAction::triggered, this, &TMainTAVForm::DisplayTemperaturesFClick);

  QMenu* support = menuBar()->addMenu(QStringLiteral("Support    "));
  RemoteSupportMenu = support->addAction(QStringLiteral("Remote Support"));
  DataLoggingMenu = support->addAction(QStringLiteral("Start Data Logging"));
  DataLoggingTimeMenu = support->addAction(QStringLiteral("Log the Time of Each Row"));
  DataLoggingTimeMenu->setCheckable(true);
  DataLoggingTimeMenu->setChecked(LogTimeOfRows(preferencesStore_));
  TrendsMenu = support->addAction(QStringLiteral("Trends"));
  SignalKMenu = support->addAction(QStringLiteral("Signal K Server..."));
  support->addSeparator();
  AboutMenu = support->addAction(QStringLiteral("About"));
  connect(RemoteSupportMenu, &QAction::triggered, this, &TMainTAVForm::RemoteSupportMenuClick);
  connect(DataLoggingMenu, &QAction::triggered, this, &TMainTAVForm::DataLoggingMenuClick);
  connect(TrendsMenu, &QAction::triggered, this, &TMainTAVForm::TrendsMenuClick);
  connect(SignalKMenu, &QAction::triggered, this, &TMainTAVForm::SignalKMenuClick);
  connect(DataLoggingTimeMenu, &QAction::toggled, this,
          [this](bool on) { SetLogTimeOfRows(preferencesStore_, on); });
  connect(Regulator1SettingsMenu, &QAction::triggered, this, &TMainTAVForm::Regulator1SettingsMenuClick);
  connect(Regulator2SettingsMenu, &QAction::triggered, this, &TMainTAVForm::Regulator2SettingsMenuClick);
  connect(AboutMenu, &QAction::triggered, this, &TMainTAVForm::AboutMenuClick);

  ExitMenu = menuBar()->addAction(QStringLiteral("Exit    "));
  connect(ExitMenu, &QAction::triggered, this, &TMainTAVForm::ExitMenuClick);

  const std::pair<QAction*, const char*> names[] = {{Regulator1SettingsMenu, "Regulator1SettingsMenu"},
                                                    {Regulator2SettingsMenu, "Regulator2SettingsMenu"},
                                                    {DisplayTemperaturesC, "DisplayTemperaturesC"},
                                                    {DisplayTemperaturesF, "DisplayTemperaturesF"},
                                                    {RemoteSupportMenu, "RemoteSupportMenu"},
                                                    {DataLoggingMenu, "DataLoggingMenu"},
                                                    {DataLoggingTimeMenu, "DataLoggingTimeMenu"},
                                                    {TrendsMenu, "TrendsMenu"},
                                                    {SignalKMenu, "SignalKMenu"},
                                                    {AboutMenu, "AboutMenu"},
                                                    {ExitMenu, "ExitMenu"}};
  for (const auto& [action, name] : names) action->setObjectName(QString::fromLatin1(name));
  for (QAction* command : {Regulator1SettingsMenu, Regulator2SettingsMenu, RemoteSupportMenu})
    command->setEnabled(false);
}

// The pictures first, so the gauges, status boxes and pipes lie over them.
void TMainTAVForm::CreatePicture() {
  auto* face = new QWidget(this);
  face->setObjectName(QStringLiteral("SystemPicture"));
  setCentralWidget(face);
  for (std::size_t i = 0; i < kPictureCount; ++i) {
    pictures_[i] = new PictureImage(QString::fromLatin1(kArtwork[i]), face);
    pictures_[i]->setObjectName(QString::fromLatin1(PictureImageName(static_cast<PictureId>(i))));
  }
  faces_ = GaugeFaces(TemperatureUnit::Celsius);
  scales_ = GaugeScales(TemperatureUnit::Celsius, preferences_.SetPoints);
  for (std::size_t i = 0; i < kGaugeCount; ++i) {
    gaugeImages_[i] = new GaugeImage(face);
    gaugeImages_[i]->setObjectName(QString::fromLatin1(GaugeImageName(static_cast<GaugeId>(i))));
    gaugeImages_[i]->setToolTip(faces_[i].Hint);
    gaugeImages_[i]->setToolTipDuration(kHintDurationMs);
    gauges_[i].AttachGauge(gaugeImages_[i]);
    ShowGaugeReading(gauges_[i], faces_[i], GaugeReading{true, true, 0, scales_[i]});
  }
  PortMessagesMemo = CreateMessagesMemo("PortMessagesMemo");
  StarMessagesMemo = CreateMessagesMemo("StarMessagesMemo");
  const PerPipe<FlowPipe::Orientation> orientations{FlowPipe::Horizontal, FlowPipe::Horizontal,
                                                    FlowPipe::Vertical};
  for (std::size_t i = 0; i < kPipeCount; ++i) {
    pipes_[i] = new FlowPipe(orientations[i], face);
    pipes_[i]->setObjectName(QString::fromLatin1(PipeImageName(static_cast<PipeId>(i))));
  }
}

// Under the picture, which is laid out in what the bar leaves of the client area.
void TMainTAVForm::CreateStatusBar() {
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  ActivityLabel = new QLabel(statusBar());
  ActivityLabel->setObjectName(QStringLiteral("ActivityLabel"));
  statusBar()->addWidget(ActivityLabel, 1);
  ShowActivity();
}

void TMainTAVForm::ShowActivity() {
  const QString line = ActivityLine(activity_);
  if (ActivityLabel->text() != line) ActivityLabel->setText(line);
}

void TMainTAVForm::ShowDemoScenario(const QString& scenario) {
  activity_.DemoScenario = scenario;
  ShowActivity();
}

QPlainTextEdit* TMainTAVForm::CreateMessagesMemo(const char* name) {
  auto* memo = new QPlainTextEdit(centralWidget());
  memo->setObjectName(QString::fromLatin1(name));
  memo->setFrameShape(QFrame::NoFrame);
  // Taken only on a click, so no cursor blinks in the status lines of an idle window.
  memo->setFocusPolicy(Qt::ClickFocus);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The lines sit straight on the regulator's face plate.
  QPalette palette = memo->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, kMessagesColour);
  memo->setPalette(palette);
  memo->viewport()->setAutoFillBackground(false);
  // The layout keeps the box clear of the screen's frame, and the font is sized to fill the box.
  memo->document()->setDocumentMargin(0);
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  memo->setFont(font);
  return memo;
}

void TMainTAVForm::ShowSystemStateTimerTimer() {
  const DisplayState state = ShowSystemState(latest_.Link, latest_.Record, preferences_.Unit, scales_);
  ApplyDisplayState(state);
  PostAlerts(state);
  activity_.Link = latest_.Link;
  ShowActivity();
}

void TMainTAVForm::PostAlerts(const DisplayState& state) {
  if (desktopNotices_ == nullptr) return;
  for (const DesktopNotice& notice : alerts_.Take(state, latest_.Link, session_.Time().Now()))
    desktopNotices_->Post(notice);
}

void TMainTAVForm::ApplyDisplayState(const DisplayState& state) {
  setWindowTitle(state.Caption);
  Regulator1SettingsMenu->setEnabled(state.Regulator1SettingsEnabled);
  Regulator2SettingsMenu->setEnabled(state.Regulator2SettingsEnabled);
  RemoteSupportMenu->setEnabled(state.RemoteSupportEnabled);
  SetTextIfChanged(PortMessagesMemo, state.PortMessages);
  SetTextIfChanged(StarMessagesMemo, state.StarMessages);
  for (std::size_t i = 0; i < kGaugeCount; ++i) ShowGaugeReading(gauges_[i], faces_[i], state.Gauges[i]);
  for (std::size_t i = 0; i < kPipeCount; ++i) {
    pipes_[i]->Running = state.Pipes[i].Running;
    pipes_[i]->Rate = state.Pipes[i].Rate;
  }
}

void TMainTAVForm::DisplayTemperaturesCClick() { ApplyUnit(TemperatureUnit::Celsius); }

void TMainTAVForm::DisplayTemperaturesFClick() { ApplyUnit(TemperatureUnit::Fahrenheit); }

// Re-ranges the temperature gauges; they show the unit's zero point until the next display tick.
void TMainTAVForm::ApplyUnit(TemperatureUnit unit) {
  preferences_.Unit = unit;
  DisplayTemperaturesC->setChecked(unit == TemperatureUnit::Celsius);
  DisplayTemperaturesF->setChecked(unit == TemperatureUnit::Fahrenheit);
  if (trendForm_ != nullptr) trendForm_->SetUnit(unit);
  faces_ = GaugeFaces(unit);
  scales_ = GaugeScales(unit, preferences_.SetPoints);
  for (const GaugeId id : kTemperatureGauges) {
    const std::size_t i = Index(id);
    gaugeImages_[i]->setToolTip(faces_[i].Hint);
    const GaugeReading zero{gauges_[i].Shown, gauges_[i].Live, double(ShownTemperature(0, unit)), scales_[i]};
    ShowGaugeReading(gauges_[i], faces_[i], zero);
  }
}

void TMainTAVForm::LoadPreferences() {
  if (const auto loaded = korva::LoadPreferences(preferencesStore_, preferences_.Unit)) {
    preferences_.SetPoints = loaded->SetPoints;
    ApplyUnit(loaded->Unit);
  }
}

void TMainTAVForm::SavePreferences() { korva::SavePreferences(preferencesStore_, preferences_); }

void TMainTAVForm::FormResize() {
  const SystemLayout placed = LayOutSystem(centralWidget()->size(), cycle_.PresenceNow());
  for (std::size_t i = 0; i < kPictureCount; ++i) pictures_[i]->setGeometry(placed.Pictures[i]);
  for (std::size_t i = 0; i < kGaugeCount; ++i) {
    gaugeImages_[i]->setGeometry(placed.Gauges[i]);
    gauges_[i].AttachGauge(gaugeImages_[i]);
  }
  PortMessagesMemo->setGeometry(placed.PortMessages);
  StarMessagesMemo->setGeometry(placed.StarMessages);
  for (QPlainTextEdit* memo : {PortMessagesMemo, StarMessagesMemo})
    memo->setFont(FontForLines(memo->font(), kMessagesLines, memo->height()));
  for (std::size_t i = 0; i < kPipeCount; ++i) {
    pipes_[i]->setGeometry(placed.Pipes[i]);
    pipes_[i]->InitPipe();
  }
}

void TMainTAVForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TMainTAVForm::DataLoggingMenuClick() {
  {
    TimerPause pause(cycle_, ShowSystemStateTimer, closed_);
    if (logger_.IsOn()) {
      logger_.Stop();
    } else if (SaveDataDialog.exec() == QDialog::Accepted && !SaveDataDialog.selectedFiles().isEmpty()) {
      logger_.SetTimeColumn(LogTimeOfRows(preferencesStore_));
      activity_.LogFile = SaveDataDialog.selectedFiles().constFirst();
      if (!logger_.Start(activity_.LogFile)) notifier_.ShowError(logger_.ErrorText().toStdString());
    }
  }
  ShowDataLoggingCommand();
}

void TMainTAVForm::DataLoggingEnded(bool failed) {
  ShowDataLoggingCommand();
  if (failed) ShowErrorWhenIdle(logger_.ErrorText());
}

// A modal box opened from a timer handler would hold whatever that handler interrupted: inside a poll's
// wait, acquisition would stand still until the user answers while the display shows the last frame as
// live. The box comes once the running handlers, and an acquisition tick they ran within, have returned.
void TMainTAVForm::ShowErrorWhenIdle(const QString& text) {
  const auto show = [this, text] { notifier_.ShowError(text.toStdString()); };
  if (cycle_.TickRunning()) {
    connect(&cycle_, &AcquisitionCycle::TickEnded, this, show,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  } else {
    QTimer::singleShot(0, this, show);
  }
}

void TMainTAVForm::ShowDataLoggingCommand() {
  if (!logger_.IsOn()) activity_.LogFile.clear();
  ShowActivity();
  DataLoggingMenu->setText(logger_.IsOn() ? QStringLiteral("Stop Data Logging")
                                          : QStringLiteral("Start Data Logging"));
}

// Settings are read from and written to a regulator only with its ignition off; acquisition and display
// stand still meanwhile. The set points as they now stand become the preferences and range the gauges.
void TMainTAVForm::RegulatorSettingsCommand(int regulator) {
  const RegulatorState& state = regulator == 1 ? latest_.Record.Regulator1 : latest_.Record.Regulator2;
  if (state.Ignition) {
    notifier_.ShowError(kIgnitionOnMessage);
    return;
  }
  TimerPause pause(cycle_, ShowSystemStateTimer, closed_);
  if (!WithWaitCursor([&] { return session_.ReadRegulatorSettings(regulator); })) {
    notifier_.ShowError(kSettingsNotReadMessage);
    return;
  }
  TSettingsForm dialog(session_.Settings(), session_.Image(), regulator, this);
  if (dialog.exec() == QDialog::Accepted) {
    if (WithWaitCursor([&] { return session_.WriteRegulatorSettings(regulator); })) {
      notifier_.ShowInformation(kSettingsUpdatedMessage);
    } else {
      notifier_.ShowError(kSettingsNotUpdatedMessage);
    }
  }
  preferences_.SetPoints = SetPointsOf(session_.Settings());
  SavePreferences();
  LoadPreferences();
}

// The support window polls the Linkora on a timer of its own while the acquisition stands still; the
// display and a running data log go on with the samples it publishes. Acquisition resumes before the
// reason for the end is shown, so the display is live behind the message.
void TMainTAVForm::RemoteSupportMenuClick() {
  cycle_.Stop();
  SupportEndReason reason = SupportEndReason::UserClosed;
  {
    TSupportForm support(cycle_, session_, supportExchange_, supportState_, this);
    reason = static_cast<SupportEndReason>(support.exec());
  }
  if (closed_) return;
  cycle_.Start();
  const char* message = SupportEndMessage(reason);
  if (reason == SupportEndReason::TechSupportUnavailable) {
    notifier_.ShowInformation(message);
  } else if (message != nullptr) {
    notifier_.ShowError(message);
  }
}

// The trends of the session so far, in a window of their own beside the main one; the time axis reads
// the wall clock.
void TMainTAVForm::TrendsMenuClick() {
  if (trendForm_ == nullptr) {
    const qint64 epochAtZero = QDateTime::currentMSecsSinceEpoch() - session_.Time().Now().count();
    trendForm_ = new TTrendForm(trends_, epochAtZero, this);
    trendForm_->SetUnit(preferences_.Unit);
  }
  trendForm_->show();
  trendForm_->raise();
  trendForm_->activateWindow();
}

void TMainTAVForm::PublishToSignalKAsStored() { signalK_.Apply(ReadSignalKPreference(preferencesStore_)); }

// Like the about box, the preference touches neither the link nor the record: the readings go on, so
// the form's status line can show the publishing as it stands.
void TMainTAVForm::SignalKMenuClick() {
  TSignalKForm form(ReadSignalKPreference(preferencesStore_), signalK_, this);
  if (form.exec() != QDialog::Accepted) return;
  SaveSignalKPreference(preferencesStore_, form.Chosen());
  signalK_.Apply(form.Chosen());
}

// A request that comes after the window has closed (the session is ending) must not show it again.
void TMainTAVForm::BringToFront() {
  if (closed_) return;
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

// The about box touches neither the link nor the record: acquisition and display go on behind it, so a
// running data log keeps logging fresh readings.
void TMainTAVForm::AboutMenuClick() {
  TAboutForm about(this);
  about.exec();
}

void TMainTAVForm::ExitMenuClick() { close(); }

void TMainTAVForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// Runs once, on the first close or at destruction, whichever comes first.
void TMainTAVForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  for (FlowPipe* pipe : pipes_) pipe->ReleasePipe();
  SavePreferences();
  session_.Close();
  logger_.Stop();
  cycle_.Stop();
  ShowSystemStateTimer.stop();
}

}  // namespace korva
