#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "preferences/preferences.h"
#include "protocol/telemetry_sample.h"
#include "signalk/signalk_publisher.h"

namespace korva {

// The window's Signal K publishing as the user set it: a publisher while it is on, none while it is
// off, and a line that says how it stands.
class SignalKConnection : public QObject {
  Q_OBJECT

 public:
  explicit SignalKConnection(ReconnectBackoff backoff = {kFirstReconnectWait, kLongestReconnectWait},
                             QObject* parent = nullptr);
  ~SignalKConnection() override;

  // Starts publishing to the preference's server, or stops; a changed server or token starts afresh.
  void Apply(const SignalKPreference& preference);
  void Publish(const TelemetrySample& sample);
  const QString& Status() const { return status_; }

 signals:
  void StatusChanged(const QString& status);

 private:
  void SetStatus(const QString& status);

  ReconnectBackoff backoff_;
  SignalKPreference applied_;
  std::unique_ptr<SignalKPublisher> publisher_;
  bool refused_ = false;
  QString status_;
};

// Why `server` cannot be published to, or nothing when it is a WebSocket address with a host.
std::optional<QString> SignalKServerProblem(const QString& server);

}  // namespace korva
