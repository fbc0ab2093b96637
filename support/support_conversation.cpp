#include "support/support_conversation.h"

#include <QCoreApplication>
#include <QLocale>
#include <optional>
#include <utility>

namespace korva {
namespace {

std::string RegulatorText(int regulator) { return "regulator #" + std::to_string(regulator); }

std::uint8_t SettingsKind(int regulator) {
  return regulator == 1 ? KindRegulator1Settings : KindRegulator2Settings;
}

// The decimal separator of the user's regional settings, as the telemetry text carries it.
char DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 ? point.front().toLatin1() : '.';
}

}  // namespace

const char* SupportEndMessage(SupportEndReason reason) {
  switch (reason) {
    case SupportEndReason::TechSupportUnavailable:
      return kTechSupportUnavailableMessage;
    case SupportEndReason::NoLinkoraConnected:
      return kNoLinkoraConnectedMessage;
    case SupportEndReason::SupportServerUnreachable:
      return kSupportServerUnreachableMessage;
    case SupportEndReason::UserClosed:
      break;
  }
  return nullptr;
}

// What a server poll sends besides the plain telemetry, and where it goes back when the poll fails.
struct SupportConversation::Outgoing {
  enum class Source { Telemetry, UserLine, OwedAnswer };
  Source From = Source::Telemetry;
  OwedAnswer Answer;
};

SupportConversation::SupportConversation(AcquisitionCycle& cycle, LinkoraSession& session,
                                         SupportExchange& exchange, SupportConversationState& state,
                                         SettingsWriteConsent& consent, QObject* parent)
    : QObject(parent),
      RemoteSupportTimer(this),
      DataAcquisitionTimer(this),
      cycle_(cycle),
      session_(session),
      exchange_(exchange),
      state_(state),
      consent_(consent) {
  RemoteSupportTimer.setObjectName(QStringLiteral("RemoteSupportTimer"));
  RemoteSupportTimer.setInterval(kRemoteSupportInterval);
  DataAcquisitionTimer.setObjectName(QStringLiteral("DataAcquisitionTimer"));
  DataAcquisitionTimer.setInterval(kDataAcquisitionInterval);
  connect(&RemoteSupportTimer, &QTimer::timeout, this, &SupportConversation::RemoteSupportTimerTimer);
  connect(&DataAcquisitionTimer, &QTimer::timeout, this, &SupportConversation::DataAcquisitionTimerTimer);
}

void SupportConversation::Start() {
  missCount_ = 0;
  started_ = true;
  RemoteSupportTimer.start();
  DataAcquisitionTimer.start();
}

void SupportConversation::Stop() {
  started_ = false;
  RemoteSupportTimer.stop();
  DataAcquisitionTimer.stop();
}

void SupportConversation::SendChatLine(std::string line) { state_.PendingChatMessage = std::move(line); }

// Only a USB link counts: settings cannot travel over Bluetooth.
void SupportConversation::DataAcquisitionTimerTimer() {
  DataAcquisitionTimer.stop();
  QCoreApplication::processEvents();
  if (ended_ || !started_) return;
  const LinkKind link = session_.Link();
  if (link != LinkKind::LegacyUsb && link != LinkKind::VaruUsb) {
    End(SupportEndReason::NoLinkoraConnected);
    return;
  }
  cycle_.PollLink();
  if (started_) DataAcquisitionTimer.start();
}

void SupportConversation::RemoteSupportTimerTimer() {
  // A poll that falls due while a request is still out is skipped: one request at a time on the client.
  if (ended_ || exchange_.Busy()) return;
  Outgoing outgoing = NextOutgoing();
  const std::optional<std::string> message =
      exchange_.ExchangeWithSupport(EncodeSupportMessage(outgoing.Answer.Message));
  if (!message) {
    PutBack(std::move(outgoing));
    End(SupportEndReason::SupportServerUnreachable);
    return;
  }
  if (ended_) return;
  const std::optional<SupportMessage> reply = DecodeSupportReply(*message, outgoing.Answer.Message);
  if (reply && reply->Origin == kOriginTechnician) {
    missCount_ = 0;
    CarryOut(*reply);
  } else {
    ++missCount_;
  }
  if (missCount_ > kMissesAllowed) End(SupportEndReason::TechSupportUnavailable);
}

// The user's line first; owed answers wait for a poll without one, one answer per poll.
SupportConversation::Outgoing SupportConversation::NextOutgoing() {
  Outgoing outgoing;
  if (!state_.PendingChatMessage.empty()) {
    outgoing.From = Outgoing::Source::UserLine;
    outgoing.Answer.ChatLine = "Client says: " + state_.PendingChatMessage;
    outgoing.Answer.Message.Kind = KindChat;
    outgoing.Answer.Message.Data = std::exchange(state_.PendingChatMessage, {});
  } else if (!state_.OwedAnswers.empty()) {
    outgoing.From = Outgoing::Source::OwedAnswer;
    outgoing.Answer = std::move(state_.OwedAnswers.front());
    state_.OwedAnswers.pop_front();
  } else {
    outgoing.Answer.Message.Data = EncodeTelemetry(session_.Telemetry(), DecimalSeparator());
    return outgoing;
  }
  AddLine(outgoing.Answer.ChatLine);
  return outgoing;
}

// What did not reach the server goes out with the next conversation, unless the user has typed a newer line.
void SupportConversation::PutBack(Outgoing outgoing) {
  if (outgoing.From == Outgoing::Source::UserLine && state_.PendingChatMessage.empty()) {
    state_.PendingChatMessage = std::move(outgoing.Answer.Message.Data);
  } else if (outgoing.From == Outgoing::Source::OwedAnswer) {
    state_.OwedAnswers.push_front(std::move(outgoing.Answer));
  }
}

void SupportConversation::CarryOut(const SupportMessage& request) {
  const bool asked = request.Data == kRequestMarker;
  switch (request.Kind) {
    case KindTelemetry:
      // The telemetry goes out with every ordinary poll; any other data only keeps the conversation alive.
      if (asked) AddLine("Support requests: provide telemetry");
      break;
    case KindChat:
      AddLine("Support says: " + request.Data);
      break;
    case KindRegulator1Settings:
    case KindRegulator2Settings: {
      const int regulator = request.Kind == KindRegulator1Settings ? 1 : 2;
      if (asked) {
        ProvideSettings(regulator);
      } else {
        UpdateSettings(regulator, request.Data);
      }
      break;
    }
    default:
      break;
  }
}

void SupportConversation::ProvideSettings(int regulator) {
  AddLine("Support requests: provide remote " + RegulatorText(regulator) + " settings");
  const bool read = WithTimersStopped([&] { return session_.ReadRegulatorSettings(regulator); });
  Owe(regulator, read ? "sent" : "could not be read", read);
}

// A write reaches the regulator only with its ignition off and after the boat owner has seen what it
// changes and allowed it; the technician is told whatever the outcome.
void SupportConversation::UpdateSettings(int regulator, const std::string& settingsText) {
  AddLine("Support requests: update remote " + RegulatorText(regulator) + " settings");
  const std::optional<SettingsImage> image = DecodeSettingsImage(settingsText);
  if (!image) return;
  if (IgnitionOn(regulator)) {
    Owe(regulator, "update refused while its ignition is on", false);
    return;
  }
  if (!WithTimersStopped([&] { return session_.ReadRegulatorSettings(regulator); })) {
    Owe(regulator, "could not be updated", false);
    return;
  }
  RemoteSupportTimer.stop();
  const bool allowed = consent_.AllowSettingsWrite(regulator, SettingsChanges(session_.Image(), *image));
  if (started_) RemoteSupportTimer.start();
  if (!allowed) {
    Owe(regulator, "update declined by the boat owner", false);
  } else if (ended_) {
    Owe(regulator, "could not be updated", false);
  } else if (IgnitionOn(regulator)) {
    Owe(regulator, "update refused while its ignition is on", false);
  } else {
    session_.Image() = *image;
    const bool written = WithTimersStopped([&] { return session_.WriteRegulatorSettings(regulator); });
    Owe(regulator, written ? "updated" : "could not be updated", written);
  }
}

bool SupportConversation::IgnitionOn(int regulator) const {
  const TelemetryRecord& record = session_.Telemetry();
  return (regulator == 1 ? record.Regulator1 : record.Regulator2).Ignition;
}

// Neither poll may run against a settings transfer; the server poll's interval starts again afterwards.
template <typename Transfer>
bool SupportConversation::WithTimersStopped(Transfer&& transfer) {
  RemoteSupportTimer.stop();
  DataAcquisitionTimer.stop();
  const bool done = transfer();
  if (started_) {
    DataAcquisitionTimer.start();
    RemoteSupportTimer.start();
  }
  return done;
}

// A settings answer carries the image as it now stands; any other outcome is a chat line saying what
// happened.
void SupportConversation::Owe(int regulator, const std::string& outcome, bool carriesSettings) {
  const std::string text = RegulatorText(regulator) + " settings " + outcome;
  const SupportMessage message = carriesSettings ? SupportMessage{SettingsKind(regulator), kOriginProgram,
                                                                  EncodeSettingsImage(session_.Image())}
                                                 : SupportMessage{KindChat, kOriginProgram, text};
  state_.OwedAnswers.push_back({message, "Client responds: " + text});
}

void SupportConversation::AddLine(const std::string& line) {
  emit ChatLineAdded(QString::fromStdString(line));
}

void SupportConversation::End(SupportEndReason reason) {
  if (ended_) return;
  ended_ = true;
  Stop();
  emit Ended(reason);
}

}  // namespace korva
