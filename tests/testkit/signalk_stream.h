#pragma once

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>
#include <memory>
#include <vector>

namespace korva::testkit {

// A stand-in for a Signal K server's stream that keeps the messages it receives and can go away and
// come back on its port.
class SignalKStream {
 public:
  void Listen(quint16 port = 0) {
    server_ = std::make_unique<QWebSocketServer>("stream", QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server_->listen(QHostAddress::LocalHost, port));
    QObject::connect(server_.get(), &QWebSocketServer::newConnection, [this] {
      QWebSocket* client = server_->nextPendingConnection();
      // The server does not own what it hands out; going away must close the connection as well.
      client->setParent(server_.get());
      requests.push_back(client->request());
      QObject::connect(client, &QWebSocket::textMessageReceived,
                       [this](const QString& text) { messages.push_back(text); });
    });
  }
  // Every handshake is answered 403, as a server does to a token it does not accept.
  void RefuseEveryone() {
    QObject::connect(server_.get(), &QWebSocketServer::originAuthenticationRequired,
                     [](QWebSocketCorsAuthenticator* authenticator) { authenticator->setAllowed(false); });
  }
  void GoAway() { server_.reset(); }
  quint16 Port() const { return server_->serverPort(); }
  QString Address() const { return QStringLiteral("ws://127.0.0.1:%1").arg(Port()); }

  std::vector<QString> messages;
  std::vector<QNetworkRequest> requests;

 private:
  std::unique_ptr<QWebSocketServer> server_;
};

}  // namespace korva::testkit
