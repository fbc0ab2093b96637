#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/linkora_session.h"
#include "protocol/settings_fields.h"
#include "protocol/support_message.h"
#include "support/support_exchange.h"

namespace korva {

inline constexpr std::chrono::milliseconds kDataAcquisitionInterval{50};
inline constexpr std::chrono::milliseconds kRemoteSupportInterval{3000};
// The sixth server poll in a row without a message from the technician ends the conversation.
inline constexpr int kMissesAllowed = 5;

// How a conversation ended; the value is the support window's modal result.
enum class SupportEndReason {
  UserClosed = 0,
  TechSupportUnavailable = 3,
  NoLinkoraConnected = 4,
  SupportServerUnreachable = 5,
};

inline constexpr const char* kTechSupportUnavailableMessage =
    "Tech support is not available at the moment\rPlease call or e-mail to schedule your appointment";
inline constexpr const char* kNoLinkoraConnectedMessage =
    "You need to connect a Linkora to this computer for remote support";
inline constexpr const char* kSupportServerUnreachableMessage =
    "There is no active Internet connection or support server is down";

// The message the user is shown when a conversation has ended for this reason; none for UserClosed.
const char* SupportEndMessage(SupportEndReason reason);

// An answer owed to the technician: the message that carries it and the line the chat shows for it.
struct OwedAnswer {
  SupportMessage Message;
  std::string ChatLine;
};

// What outlives one conversation: a line the user sent and the answers owed to the technician that have
// not gone out yet go out with the next conversation's first polls.
struct SupportConversationState {
  std::string PendingChatMessage;
  std::deque<OwedAnswer> OwedAnswers;
};

// The boat owner's say over a settings write the technician sent: the regulator and every field that
// would change. True allows the write.
class SettingsWriteConsent {
 public:
  virtual ~SettingsWriteConsent() = default;
  virtual bool AllowSettingsWrite(int regulator, const std::vector<SettingsChange>& changes) = 0;
};

// One remote-support conversation: a device poll every 50 ms, since the main acquisition stands still
// meanwhile, and every 3 s one exchange with the support server that sends the telemetry, a chat line or
// an owed answer and carries out what the technician asked.
class SupportConversation : public QObject {
  Q_OBJECT

 public:
  SupportConversation(AcquisitionCycle& cycle, LinkoraSession& session, SupportExchange& exchange,
                      SupportConversationState& state, SettingsWriteConsent& consent,
                      QObject* parent = nullptr);

  // Opens the conversation (the miss count starts again) and starts both timers; Stop stops them.
  void Start();
  void Stop();
  // The user's line goes out with the next server poll; a second line before it replaces the first.
  void SendChatLine(std::string line);

  void DataAcquisitionTimerTimer();
  void RemoteSupportTimerTimer();

  int MissCount() const { return missCount_; }
  bool IsEnded() const { return ended_; }

  QTimer RemoteSupportTimer;
  QTimer DataAcquisitionTimer;

 signals:
  // A line for the chat transcript, as it is added.
  void ChatLineAdded(const QString& line);
  // The conversation ended for a reason of its own (never UserClosed); both timers have stopped.
  void Ended(korva::SupportEndReason reason);

 private:
  struct Outgoing;
  Outgoing NextOutgoing();
  void PutBack(Outgoing outgoing);
  void CarryOut(const SupportMessage& request);
  void ProvideSettings(int regulator);
  void UpdateSettings(int regulator, const std::string& settingsText);
  bool IgnitionOn(int regulator) const;
  template <typename Transfer>
  bool WithTimersStopped(Transfer&& transfer);
  void Owe(int regulator, const std::string& outcome, bool carriesSettings);
  void AddLine(const std::string& line);
  void End(SupportEndReason reason);

  AcquisitionCycle& cycle_;
  LinkoraSession& session_;
  SupportExchange& exchange_;
  SupportConversationState& state_;
  SettingsWriteConsent& consent_;
  int missCount_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace korva
