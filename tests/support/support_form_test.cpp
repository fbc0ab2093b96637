/*
 * Runs the main window's remote-support command against a scripted server and the simulated
 * Linkora, and works inside the modal support form. The menu command does not return until the
 * form closes. Converse therefore arms a zero-interval timer that waits until the form is the
 * active modal widget, runs the test body once and then disconnects; AnswerConsent does the same
 * for the consent message box. The server address reaches the form through KORVA_TAV_SUPPORT_URL,
 * which is set in a member initializer before the window exists and unset in the destructor.
 */
#include "support/window/support_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "runtime/runtime.h"
#include "sim/simulated_linkora.h"
#include "tests/testkit/network_clock.h"
#include "tests/testkit/recording_notifier.h"
#include "tests/testkit/support_server.h"

namespace korva {
namespace {

// The main window on the simulated Linkora with engines stopped, its support exchange pointed at a
// scripted technician on loopback.
class SupportWindowTest : public testing::Test {
 protected:
  SupportWindowTest() {
    // One device poll and one display refresh give the window its state before any conversation
    // starts.
    run.Cycle.LocalDataAcquisitionTimerTimer();
    window.ShowSystemStateTimerTimer();
  }
  ~SupportWindowTest() override { qunsetenv("KORVA_TAV_SUPPORT_URL"); }

  // Runs `inForm` once the support window is open; the menu command returns when the window has closed.
  void Converse(std::function<void(TSupportForm&)> inForm) {
    // The connection handle lives in a shared_ptr that the lambda captures by value, so the lambda
    // can disconnect itself after its one successful run.
    const auto watching = std::make_shared<QMetaObject::Connection>();
    *watching = QObject::connect(&watch_, &QTimer::timeout, [this, inForm, watching] {
      auto* form = qobject_cast<TSupportForm*>(QApplication::activeModalWidget());
      // Until the form is modal, the timer keeps firing, and the form's modal loop processes those
      // timeouts.
      if (form == nullptr) return;
      watch_.stop();
      QObject::disconnect(*watching);
      inForm(*form);
    });
    // Armed before the click, because the click blocks until the form has closed.
    watch_.start(0);
    window.RemoteSupportMenuClick();
  }
  // Answers the next consent question by pressing the named button.
  void AnswerConsent(const char* button) {
    const auto watching = std::make_shared<QMetaObject::Connection>();
    *watching = QObject::connect(&consentWatch_, &QTimer::timeout, [this, button, watching] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The object name check skips any other message box.
      if (box == nullptr || box->objectName() != "SettingsWriteConsentBox") return;
      consentWatch_.stop();
      QObject::disconnect(*watching);
      // The text is read before the click, which closes the box.
      consentText = box->text();
      box->findChild<QPushButton*>(button)->click();
    });
    consentWatch_.start(0);
  }
  sim::SimulatedLinkora& Linkora() { return dynamic_cast<sim::SimulatedLinkora&>(*run.Backend); }
  static QStringList Chat(TSupportForm& form) {
    // SkipEmptyParts drops the blank lines between chat entries.
    return form.findChild<QPlainTextEdit*>("ChatMemo")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
  }

  testkit::ScriptedSupportServer server;
  // The member initializer runs after the server is built and before the Runtime and window, so
  // the support address lookup sees the loopback URL.
  bool urlSet = qputenv("KORVA_TAV_SUPPORT_URL", QByteArray::fromStdString(server.Url()));
  QTemporaryDir dir;
  // Preferences go to a temporary directory, leaving the user's own settings untouched.
  QSettings preferences{dir.filePath("TAV.conf"), QSettings::IniFormat};
  testkit::RecordingNotifier notifier;
  testkit::NetworkClock clock;
  Runtime run{clock, std::string("moored"), notifier};
  TMainTAVForm window{run.Cycle, run.Session, preferences, notifier};
  QString consentText;

 private:
  QTimer watch_;
  QTimer consentWatch_;
};

TEST_F(SupportWindowTest, TheWindowAsTheUserFindsIt) {
  Converse([](TSupportForm& form) {
    EXPECT_EQ(form.windowTitle(), "KORVA-TAV Remote Support");
    EXPECT_EQ(form.size(), QSize(337, 381));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    auto* memo = form.findChild<QPlainTextEdit*>("ChatMemo");
    EXPECT_EQ(memo->geometry(), QRect(8, 8, 321, 329));
    EXPECT_FALSE(memo->isReadOnly());
    auto* edit = form.findChild<QLineEdit*>("InternetChatMessageEdit");
    EXPECT_EQ(edit->geometry(), QRect(8, 352, 241, 21));
    EXPECT_EQ(edit->text(), "Hello");
    auto* send = form.findChild<QPushButton*>("SendInternetChatMessageButton");
    EXPECT_EQ(send->geometry(), QRect(256, 352, 75, 25));
    EXPECT_EQ(send->text(), "Send");
    EXPECT_FALSE(send->isDefault());
    // The server is polled every 3000 ms and the device every 50 ms.
    EXPECT_EQ(form.Conversation().RemoteSupportTimer.interval(), 3000);
    EXPECT_EQ(form.Conversation().DataAcquisitionTimer.interval(), 50);
    EXPECT_TRUE(form.Conversation().RemoteSupportTimer.isActive());
    form.reject();
  });
  // Closing the form with reject tells the user nothing.
  EXPECT_TRUE(notifier.errors.empty());
  EXPECT_TRUE(notifier.information.empty());
}

// The main acquisition stands still while the support window polls; the display goes on throughout.
TEST_F(SupportWindowTest, EnterDoesNotSendButTheButtonDoes) {
  Converse([this](TSupportForm& form) {
    // The main cycle is stopped while the form is open and is started again after it closes.
    EXPECT_FALSE(run.Cycle.IsStarted());
    EXPECT_TRUE(window.findChild<QTimer*>("ShowSystemStateTimer")->isActive());
    auto* edit = form.findChild<QLineEdit*>("InternetChatMessageEdit");
    // Return leaves the form open, and the next tick still sends telemetry ("00").
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    form.RemoteSupportTimerTimer();
    EXPECT_EQ(server.requests.back().Message.substr(0, 2), "00");
    // The button sends the edit's text "Hello" and clears the edit.
    form.findChild<QPushButton*>("SendInternetChatMessageButton")->click();
    EXPECT_EQ(edit->text(), "");
    server.Say("21Hi_there");
    form.RemoteSupportTimerTimer();
    EXPECT_EQ(server.requests.back().Message, "20Hello");
    EXPECT_EQ(Chat(form), (QStringList{"Client says: Hello", "Support says: Hi there"}));
    form.reject();
  });
  EXPECT_TRUE(run.Cycle.IsStarted());
  EXPECT_TRUE(notifier.errors.empty());
}

TEST_F(SupportWindowTest, EachEndIsExplainedOnceTheWindowHasClosed) {
  struct Case {
    std::function<void(TSupportForm&)> end;
    std::vector<std::string> information;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {[this](TSupportForm& form) {
         server.behaviour = testkit::ScriptedSupportServer::Behaviour::ServerError;
         form.RemoteSupportTimerTimer();
       },
       {},
       {kSupportServerUnreachableMessage}},
      {[](TSupportForm& form) {
         for (int poll = 0; poll < 6; ++poll) form.RemoteSupportTimerTimer();
       },
       {kTechSupportUnavailableMessage},
       {}},
      {[this](TSupportForm& form) {
         Linkora().Unplug();
         form.DataAcquisitionTimerTimer();
         form.DataAcquisitionTimerTimer();
       },
       {},
       {kNoLinkoraConnectedMessage}},
  };
  for (const Case& c : cases) {
    notifier.information.clear();
    notifier.errors.clear();
    // Each case starts from a normal server, since the first case leaves it on ServerError.
    server.behaviour = testkit::ScriptedSupportServer::Behaviour::Answer;
    // The messages are checked only after Converse returns, that is, once the form has closed.
    Converse(c.end);
    EXPECT_EQ(notifier.information, c.information);
    EXPECT_EQ(notifier.errors, c.errors);
    EXPECT_TRUE(run.Cycle.IsStarted());
  }
}

// What the user sees: the form's own background, between the chat and the edit box, is drawn in the
// shadow colour while the request is out and in the face colour again afterwards.
TEST_F(SupportWindowTest, ARequestInProgressDarkensTheWindow) {
  // The point lies on the form background, between the chat bottom (8 + 329 = 337) and the edit
  // top (352).
  const QPoint background(2, 344);
  QColor during;
  QColor after;
  Converse([&](TSupportForm& form) {
    // The hook runs while the request is out, so `during` shows the window in mid-request.
    server.onRequest = [&] { during = form.grab().toImage().pixelColor(background); };
    form.RemoteSupportTimerTimer();
    after = form.grab().toImage().pixelColor(background);
    form.reject();
  });
  EXPECT_EQ(during.rgb(), QApplication::palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(after.rgb(), QApplication::palette().color(QPalette::Button).rgb());
}

TEST_F(SupportWindowTest, TheOwnerSeesWhatAWriteWouldChangeAndDecides) {
  SettingsImage wanted = Linkora().RegulatorSettings(0);
  RegulatorSettings settings;
  UnpackSettingsImage(wanted, settings);
  ASSERT_TRUE(SetSettingsField(settings, "Profiles[5].BulkVoltage", "14.10"));
  PackSettingsImage(settings, wanted);
  // Refuse runs first, so the regulator still differs from `wanted` when the allow case runs. A
  // match afterwards is then due only to the allowed write.
  for (const char* answer : {"RefuseButton", "AllowButton"}) {
    Converse([&](TSupportForm& form) {
      // Armed before the tick, because the modal consent box would otherwise block it.
      AnswerConsent(answer);
      server.Say("11" + EncodeSettingsImage(wanted));
      form.RemoteSupportTimerTimer();
      form.reject();
    });
    EXPECT_TRUE(consentText.contains("regulator #1")) << consentText.toStdString();
    EXPECT_TRUE(consentText.contains(QStringLiteral("Profiles[5].BulkVoltage: ")));
    // The consent text shows each changed field as "name: old → new".
    EXPECT_TRUE(consentText.contains(QStringLiteral(" \u2192 14.10"))) << consentText.toStdString();
    EXPECT_EQ(Linkora().RegulatorSettings(0) == wanted, std::string(answer) == "AllowButton") << answer;
  }
}

}  // namespace
}  // namespace korva
