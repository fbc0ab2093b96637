/*
 * A real HTTP or HTTPS server on loopback that records each request and answers it from a queue of
 * scripted pages. The constructor starts listening, and each new connection goes to Serve. Serve
 * collects bytes per socket in buffers_ until a full request head has arrived. It then parses the
 * head into requests, runs onRequest, and lets Answer reply according to behaviour before closing
 * the connection. Say and SayPage fill pages_, and each plain answer takes one page from it.
 */
#pragma once

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korva::testkit {

// A technician's side on a real HTTP server on loopback: each GET of the support page is recorded and
// answered with the next scripted message in the page form the program cuts ("nil" when none is left).
class ScriptedSupportServer {
 public:
  // NeverAnswer leaves the socket open with no reply, ServerError sends a 500 with the page "01!",
  // and HugePage sends a page holding 1 MiB of 'x'.
  enum class Behaviour { Answer, NeverAnswer, ServerError, HugePage };

  struct Request {
    std::string Target;                          // as sent, percent-encoding included
    std::string Message;                         // the query's data, decoded
    std::map<std::string, std::string> Headers;  // names in lower case
  };

  // Plain HTTP, or HTTPS with the certificate and key in these PEM files.
  explicit ScriptedSupportServer(const QString& certificateFile = {}, const QString& keyFile = {})
      : server_(certificateFile.isEmpty() ? std::make_unique<QTcpServer>()
                                          : SecureServer(certificateFile, keyFile)),
        scheme_(certificateFile.isEmpty() ? "http" : "https") {
    // No port is given, so the system picks one; Url reads it back from the server.
    server_->listen(QHostAddress::LocalHost);
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, [this] {
      while (QTcpSocket* socket = server_->nextPendingConnection()) Serve(socket);
    });
  }

  // Ends in "data=" so that a caller can append the encoded message directly.
  std::string Url() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(server_->serverPort()) + "/support.php?data=";
  }
  static std::string Page(const std::string& message) {
    return "<html><body>\n" + message + "</body></html>";
  }

  // The technician's next message, delivered with the next poll.
  void Say(const std::string& message) { pages_.push_back(Page(message)); }
  void SayPage(const std::string& page) { pages_.push_back(page); }

  Behaviour behaviour = Behaviour::Answer;
  std::vector<Request> requests;
  // Runs as each request arrives, while the program waits for the page.
  std::function<void()> onRequest;

 private:
  void Serve(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      buffers_[socket] += socket->readAll().toStdString();
      const std::string& received = buffers_[socket];
      // Only the head is awaited. A body is not waited for, and whatever arrived with the head is
      // parsed along with it.
      if (received.find("\r\n\r\n") == std::string::npos) return;
      requests.push_back(Parse(received));
      buffers_.erase(socket);
      // Runs before Answer reads pages_, so a message said here is delivered by this very poll.
      if (onRequest) onRequest();
      Answer(*socket);
    });
  }

  static std::unique_ptr<QTcpServer> SecureServer(const QString& certificateFile, const QString& keyFile) {
    QFile key(keyFile);
    key.open(QIODevice::ReadOnly);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Takes the first certificate in the file, or a null certificate when the file holds none.
    configuration.setLocalCertificate(QSslCertificate::fromPath(certificateFile).value(0));
    configuration.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    return server;
  }

  static Request Parse(const std::string& head) {
    Request request;
    const std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    // Skips a four-character "GET " prefix and cuts at the last space; "GET /support.php?data=hi
    // HTTP/1.1" gives "/support.php?data=hi".
    request.Target = line.substr(4, line.rfind(' ') - 4);
    const std::size_t data = request.Target.find("data=");
    if (data != std::string::npos)
      request.Message =
          QUrl::fromPercentEncoding(QByteArray::fromStdString(request.Target.substr(data + 5))).toStdString();
    std::size_t at = lineEnd + 2;
    // Stops at the blank line, where the next CRLF is found right at the line start, or when no
    // CRLF is left.
    for (std::size_t end; (end = head.find("\r\n", at)) != at && end != std::string::npos; at = end + 2) {
      const std::string header = head.substr(at, end - at);
      const std::size_t colon = header.find(':');
      std::string name = QByteArray::fromStdString(header.substr(0, colon)).toLower().toStdString();
      request.Headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
    }
    return request;
  }

  void Answer(QTcpSocket& socket) {
    std::string status = "200 OK";
    std::string body;
    switch (behaviour) {
      case Behaviour::NeverAnswer:
        return;
      case Behaviour::ServerError:
        status = "500 Internal Server Error";
        body = Page("01!");
        break;
      case Behaviour::HugePage:
        body = Page(std::string(1 << 20, 'x'));
        break;
      case Behaviour::Answer:
        // Each answer takes one page; once the queue is empty, every answer is "nil".
        body = pages_.empty() ? Page("nil") : pages_.front();
        if (!pages_.empty()) pages_.pop_front();
        break;
    }
    const std::string response =
        "HTTP/1.1 " + status +
        "\r\nContent-Type: text/html\r\nSet-Cookie: boat=" + std::to_string(++served_) +
        "; HttpOnly\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
        body;
    socket.write(response.data(), static_cast<qint64>(response.size()));
    // Closing after each reply gives every poll a fresh connection; the disconnected signal in
    // Serve then deletes the socket.
    socket.disconnectFromHost();
  }

  std::unique_ptr<QTcpServer> server_;
  std::string scheme_;
  std::deque<std::string> pages_;
  std::map<QTcpSocket*, std::string> buffers_;
  int served_ = 0;
};

}  // namespace korva::testkit
