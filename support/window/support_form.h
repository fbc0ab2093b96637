#pragma once

#include <QDialog>

#include "support/support_conversation.h"
#include "support/window/settings_write_consent_box.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korva {

// The boat owner's side of a remote-support conversation: the running chat, a line to send, and the
// conversation's two timers, which poll the Linkora and the support server while the window is open.
// Its modal result is the SupportEndReason.
class TSupportForm : public QDialog {
  Q_OBJECT

 public:
  TSupportForm(AcquisitionCycle& cycle, LinkoraSession& session, SupportExchange& exchange,
               SupportConversationState& state, QWidget* parent = nullptr);

  void FormShow();
  void FormClose();
  void SendInternetChatMessageButtonClick();
  void DataAcquisitionTimerTimer() { conversation_.DataAcquisitionTimerTimer(); }
  void RemoteSupportTimerTimer() { conversation_.RemoteSupportTimerTimer(); }

  const SupportConversation& Conversation() const { return conversation_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void ShowRequestRunning(bool running);

  SettingsWriteConsentBox consent_{this};
  SupportConversation conversation_;
  QPlainTextEdit* ChatMemo;
  QLineEdit* InternetChatMessageEdit;
  QPushButton* SendInternetChatMessageButton;
};

}  // namespace korva
