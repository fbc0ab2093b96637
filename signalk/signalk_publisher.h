#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include "protocol/telemetry_sample.h"
#include "signalk/reconnect_backoff.h"

namespace korva {

inline constexpr std::chrono::milliseconds kFirstReconnectWait{1000};
inline constexpr std::chrono::milliseconds kLongestReconnectWait{30'000};

// Keeps a WebSocket connection to a Signal K server's stream and sends it one delta per sample. While
// the server cannot be reached the samples are dropped, and the connection is tried again after a wait
// that grows to kLongestReconnectWait.
class SignalKPublisher : public QObject {
  Q_OBJECT

 public:
  // `server` is the server's address (ws://HOST:PORT or wss://...); `token`, when not empty, is sent as
  // a bearer token.
  SignalKPublisher(const QUrl& server, const QString& token,
                   ReconnectBackoff backoff = {kFirstReconnectWait, kLongestReconnectWait},
                   QObject* parent = nullptr);
  ~SignalKPublisher() override;

  void Start();
  void Publish(const TelemetrySample& sample);
  bool IsConnected() const;

 signals:
  void Connected();
  void Disconnected();
  // An attempt failed, or the connection was lost: the next attempt comes after the backoff's wait.
  void Unreachable();
  // The server refused the connection (a token it does not accept): its reason, told once per publisher.
  void Refused(const QString& reason);

 private:
  void Open();
  void OnError();
  void OnUnconnected();

  QUrl stream_;
  QString token_;
  ReconnectBackoff backoff_;
  QTimer retry_;
  QWebSocket socket_;
  bool refusalTold_ = false;
};

}  // namespace korva
