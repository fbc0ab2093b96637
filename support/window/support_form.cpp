/*
 * Builds the fixed-size support dialog and owns the conversation and its consent box. It wires
 * them together: chat lines from the conversation are appended to the memo, the conversation's end
 * closes the dialog with the reason as its result, and the exchange's running flag shades the
 * background. Showing the dialog starts the conversation, and every close goes through done, which
 * stops it before the dialog finishes. The send button hands the edit's text to the conversation
 * and then clears the edit.
 */
#include "support/window/support_form.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace korva {
namespace {

// Client area in pixels; the chat, edit and button geometries below are laid out inside it.
constexpr QSize kClientSize(337, 381);

QFont FormFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  return font;
}

}  // namespace

// consent_ is declared before conversation_, so it is constructed before the conversation takes a
// reference to it; reordering those members would hand over an unconstructed box.
TSupportForm::TSupportForm(AcquisitionCycle& cycle, LinkoraSession& session, SupportExchange& exchange,
                           SupportConversationState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      conversation_(cycle, session, exchange, state, consent_, this),
      ChatMemo(new QPlainTextEdit(this)),
      InternetChatMessageEdit(new QLineEdit(QStringLiteral("Hello"), this)),
      SendInternetChatMessageButton(new QPushButton(QStringLiteral("Send"), this)) {
  setObjectName(QStringLiteral("SupportForm"));
  setWindowTitle(QStringLiteral("KORVA-TAV Remote Support"));
  setFixedSize(kClientSize);
  setFont(FormFont());
  // Without this, the Window colour that ShowRequestRunning sets in the palette would not be
  // painted as the background.
  setAutoFillBackground(true);

  ChatMemo->setObjectName(QStringLiteral("ChatMemo"));
  ChatMemo->setGeometry(8, 8, 321, 329);
  ChatMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  InternetChatMessageEdit->setObjectName(QStringLiteral("InternetChatMessageEdit"));
  InternetChatMessageEdit->setGeometry(8, 352, 241, 21);
  SendInternetChatMessageButton->setObjectName(QStringLiteral("SendInternetChatMessageButton"));
  SendInternetChatMessageButton->setGeometry(256, 352, 75, 25);
  // Enter in the edit box must not send the line.
  SendInternetChatMessageButton->setAutoDefault(false);
  SendInternetChatMessageButton->setDefault(false);

  connect(SendInternetChatMessageButton, &QPushButton::clicked, this,
          &TSupportForm::SendInternetChatMessageButtonClick);
  connect(&conversation_, &SupportConversation::ChatLineAdded, ChatMemo, &QPlainTextEdit::appendPlainText);
  // The reason's enum value becomes the dialog's result, so SupportServerUnreachable ends exec()
  // with 5.
  connect(&conversation_, &SupportConversation::Ended, this,
          [this](SupportEndReason reason) { done(static_cast<int>(reason)); });
  connect(&exchange, &SupportExchange::RequestRunning, this, &TSupportForm::ShowRequestRunning);

  // Centres the dialog on the primary screen's available area; without a screen it keeps its
  // default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TSupportForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TSupportForm::FormShow() { conversation_.Start(); }

// However the window closes, by the user or at the conversation's end, both timers stop with it.
void TSupportForm::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TSupportForm::FormClose() { conversation_.Stop(); }

void TSupportForm::SendInternetChatMessageButtonClick() {
  conversation_.SendChatLine(InternetChatMessageEdit->text().toStdString());
  InternetChatMessageEdit->clear();
}

// A darker background for as long as a request to the support server is out.
void TSupportForm::ShowRequestRunning(bool running) {
  QPalette shade = palette();
  shade.setColor(QPalette::Window,
                 QGuiApplication::palette().color(running ? QPalette::Dark : QPalette::Button));
  setPalette(shade);
  // Paints at once rather than scheduling an update, so the shade appears as the request starts
  // and clears as it ends.
  repaint();
}

}  // namespace korva
