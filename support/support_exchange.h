#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <chrono>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace korva {

// A request that has not completed in this time counts as failed.
inline constexpr std::chrono::milliseconds kSupportRequestTimeLimit{20'000};
// A page longer than any message could be is not read to its end.
inline constexpr qint64 kSupportPageLimit = 64 * 1024;
// How often an outstanding request is looked at while the user interface goes on.
inline constexpr double kSupportWaitSeconds = 0.02;

// One HTTP client for the whole run, so the server's cookies last as long as the program: each exchange
// sends one message in the query of a GET and cuts the technician's message out of the page.
class SupportExchange : public QObject {
  Q_OBJECT

 public:
  SupportExchange(Clock& clock, QString supportUrl, QObject* parent = nullptr);

  // Sends the encoded message and waits, keeping the user interface alive, for the page. The message the
  // page carries ("" for none); nothing when the request failed, ran out of time, or the page has no
  // message slot.
  std::optional<std::string> ExchangeWithSupport(const std::string& outgoingPayload);
  // True while a request is outstanding: a second one on this client must wait its turn.
  bool Busy() const { return busy_; }

 signals:
  // A request starts (true) or has ended (false), for the window to show.
  void RequestRunning(bool running);

 private:
  QNetworkRequest RequestFor(const std::string& outgoingPayload) const;
  std::optional<std::string> AwaitPage(QNetworkReply& reply);

  Clock& clock_;
  QString supportUrl_;
  QNetworkAccessManager http_;
  bool busy_ = false;
};

}  // namespace korva
