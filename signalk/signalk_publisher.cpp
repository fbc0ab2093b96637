#include "signalk/signalk_publisher.h"

#include <QJsonDocument>
#include <QNetworkRequest>

#include "signalk/signalk_delta.h"

namespace korva {
namespace {

QUrl StreamUrl(const QUrl& server) {
  QUrl stream = server;
  stream.setPath(QStringLiteral("/signalk/v1/stream"));
  // The publisher only writes: the server need not send it every vessel's updates.
  stream.setQuery(QStringLiteral("subscribe=none"));
  return stream;
}

}  // namespace

SignalKPublisher::SignalKPublisher(const QUrl& server, const QString& token, ReconnectBackoff backoff,
                                   QObject* parent)
    : QObject(parent), stream_(StreamUrl(server)), token_(token), backoff_(backoff) {
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &SignalKPublisher::Open);
  connect(&socket_, &QWebSocket::connected, this, [this] {
    backoff_.Reset();
    emit Connected();
  });
  // A failed attempt ends in the unconnected state without a disconnection, so the state decides.
  connect(&socket_, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
    if (state == QAbstractSocket::UnconnectedState) OnUnconnected();
  });
  connect(&socket_, &QWebSocket::disconnected, this, &SignalKPublisher::Disconnected);
  connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          &SignalKPublisher::OnError);
}

// The socket closes as it goes: its last state change must not reach a publisher being destroyed.
SignalKPublisher::~SignalKPublisher() { socket_.disconnect(this); }

void SignalKPublisher::Start() { Open(); }

bool SignalKPublisher::IsConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

void SignalKPublisher::Publish(const TelemetrySample& sample) {
  // A server that stops reading would otherwise make the socket's buffer grow without end.
  constexpr qint64 kMostUnsentBytes = 64 * 1024;
  if (!IsConnected() || socket_.bytesToWrite() > kMostUnsentBytes) return;
  if (const auto delta = SignalKDelta(sample))
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(*delta).toJson(QJsonDocument::Compact)));
}

void SignalKPublisher::Open() {
  QNetworkRequest request(stream_);
  if (!token_.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
  socket_.open(request);
}

// A handshake the server answers with an HTTP status other than the upgrade is its refusal; the
// status and its text are the server's reason.
void SignalKPublisher::OnError() {
  const QString error = socket_.errorString();
  const QString marker = QStringLiteral("status code: ");
  const qsizetype status = error.indexOf(marker);
  if (status < 0 || refusalTold_) return;
  refusalTold_ = true;
  QString reason = error.mid(status + marker.size());
  if (reason.endsWith(u'.')) reason.chop(1);
  emit Refused(reason);
}

void SignalKPublisher::OnUnconnected() {
  if (retry_.isActive()) return;
  retry_.start(backoff_.Next());
  emit Unreachable();
}

}  // namespace korva
