/*
 * Owns at most one SignalKPublisher, chosen by the user's preference, and turns its signals into
 * one status line. Apply compares the preference with the last one applied. When publishing,
 * server or token differ, it discards the old publisher and builds a new one with the stored
 * backoff. It wires the new publisher's Connected, Refused and Unreachable signals to status texts
 * before starting it. Publish forwards samples only while a publisher exists, and SetStatus emits
 * StatusChanged only when the text really changes.
 */
#include "signalk/signalk_connection.h"

namespace korva {

namespace {
const QString kNotPublishing = QStringLiteral("Not publishing");
}  // namespace

SignalKConnection::SignalKConnection(ReconnectBackoff backoff, QObject* parent)
    : QObject(parent), backoff_(backoff), status_(kNotPublishing) {}

SignalKConnection::~SignalKConnection() = default;

void SignalKConnection::Apply(const SignalKPreference& preference) {
  // A server address that fails the check turns publishing off even when the user asked for it, so
  // the status reads "Not publishing" instead of showing failing retries.
  const bool publish = preference.Publish && !SignalKServerProblem(preference.Server);
  if (publish == (publisher_ != nullptr) && preference.Server == applied_.Server &&
      preference.Token == applied_.Token)
    return;
  applied_ = preference;
  // The old publisher is destroyed first, so none of its signals can overwrite the status set
  // below.
  publisher_.reset();
  refused_ = false;
  if (!publish) {
    SetStatus(kNotPublishing);
    return;
  }
  const QString server = preference.Server;
  publisher_ = std::make_unique<SignalKPublisher>(QUrl(server), preference.Token, backoff_);
  connect(publisher_.get(), &SignalKPublisher::Connected, this, [this, server] {
    refused_ = false;
    SetStatus(QStringLiteral("Publishing to %1").arg(server));
  });
  // A refusal stays the news until a connection is made: every retry would be refused the same way.
  connect(publisher_.get(), &SignalKPublisher::Refused, this, [this, server](const QString& reason) {
    refused_ = true;
    SetStatus(QStringLiteral("%1 refused the connection: %2").arg(server, reason));
  });
  connect(publisher_.get(), &SignalKPublisher::Unreachable, this, [this, server] {
    // Each failed retry reports Unreachable, so without this check the refusal text would be
    // replaced on the next attempt.
    if (!refused_) SetStatus(QStringLiteral("Cannot reach %1; trying again").arg(server));
  });
  SetStatus(QStringLiteral("Connecting to %1…").arg(server));
  publisher_->Start();
}

void SignalKConnection::Publish(const TelemetrySample& sample) {
  if (publisher_) publisher_->Publish(sample);
}

void SignalKConnection::SetStatus(const QString& status) {
  if (status == status_) return;
  status_ = status;
  emit StatusChanged(status_);
}

std::optional<QString> SignalKServerProblem(const QString& server) {
  const QUrl url(server, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss")))
    return QStringLiteral("The server address must start with ws:// or wss://, e.g. ws://localhost:3000");
  if (url.host().isEmpty()) return QStringLiteral("The server address needs a host name");
  return std::nullopt;
}

}  // namespace korva
