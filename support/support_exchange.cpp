#include "support/support_exchange.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>

#include "protocol/support_message.h"

namespace korva {

SupportExchange::SupportExchange(Clock& clock, QString supportUrl, QObject* parent)
    : QObject(parent), clock_(clock), supportUrl_(std::move(supportUrl)), http_(this) {
  http_.setProxy(QNetworkProxy::NoProxy);
}

// Everything but the unreserved characters is percent-encoded, so "+" and "$" reach any server intact.
QNetworkRequest SupportExchange::RequestFor(const std::string& outgoingPayload) const {
  const QByteArray payload = QByteArray::fromStdString(outgoingPayload.empty() ? "nil" : outgoingPayload);
  QNetworkRequest request(
      QUrl::fromEncoded(supportUrl_.toUtf8() + payload.toPercentEncoding(), QUrl::StrictMode));
  request.setRawHeader("Accept", "text/html, */*");
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  return request;
}

std::optional<std::string> SupportExchange::ExchangeWithSupport(const std::string& outgoingPayload) {
  busy_ = true;
  emit RequestRunning(true);
  QNetworkReply* reply = http_.get(RequestFor(outgoingPayload));
  const std::optional<std::string> page = AwaitPage(*reply);
  reply->deleteLater();
  busy_ = false;
  emit RequestRunning(false);
  if (!page) return std::nullopt;
  return CutSupportPage(*page);
}

// Waits on the program's clock, so a server that never answers is given up after the time limit whatever
// the network does; a page that grows past any message's size is given up at once.
std::optional<std::string> SupportExchange::AwaitPage(QNetworkReply& reply) {
  bool oversized = false;
  const QObject watch;  // ends the watch below with this wait
  connect(&reply, &QNetworkReply::downloadProgress, &watch, [&reply, &oversized](qint64 received, qint64) {
    if (received <= kSupportPageLimit) return;
    oversized = true;
    reply.abort();
  });
  const auto started = clock_.Now();
  while (!reply.isFinished()) {
    if (clock_.Now() - started >= kSupportRequestTimeLimit) {
      reply.abort();
      return std::nullopt;
    }
    clock_.WaitSeconds(kSupportWaitSeconds);
  }
  if (oversized || reply.error() != QNetworkReply::NoError) return std::nullopt;
  return reply.readAll().toStdString();
}

}  // namespace korva
