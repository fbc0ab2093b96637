#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "relay/clock.h"
#include "relay/console_sessions.h"
#include "relay/rate_limiter.h"
#include "relay/support_desk.h"

namespace korva::relay {

struct RelayOptions {
  std::filesystem::path Data;
  Clock Now = SystemMillis;
  // Every request from one client address. A boat polls every 3 s; the bound is there for floods and
  // leaves room for many boats behind one address.
  RateLimit AddressRequests{20'000, 10'000};
  // Conversations opened from one client address.
  RateLimit NewConversations{2'000, 100};
  // The polls of one boat.
  RateLimit BoatPolls{20, 10};
  // Sign-in attempts, per client address and per technician name.
  RateLimit SignIns{5, 0.2};
  // Each open connection holds a thread while it is kept alive.
  std::size_t Threads = 64;
};

// The relay: the boats' support page and the technicians' console on one HTTP server.
class RelayServer {
 public:
  explicit RelayServer(RelayOptions options);

  // The port bound: `port`, or a free one when it is 0. Throws when the address cannot be bound.
  int Bind(const std::string& host, int port);
  // Serves until Stop().
  void Run();
  void Stop();

  // Serves the HTTP requests in `bytes` one after another, as a kept-alive connection from `address`
  // would bring them, and returns what is written back: the whole of the request handling, httplib's
  // parser included, without a socket, so a fuzz harness can drive it fast.
  std::string Answer(std::string_view bytes, const std::string& address);

 private:
  using Request = httplib::Request;
  using Response = httplib::Response;

  // httplib's server, with the step that serves one request from a stream open to the relay.
  class HttpServer : public httplib::Server {
   public:
    using Server::process_request;
  };

  void Configure();
  void Route();
  void Support(const Request& request, Response& response);
  void Session(const Request& request, Response& response);
  void SignIn(const Request& request, Response& response);
  void SignOut(const Request& request, Response& response);
  void Conversations(const Request& request, Response& response);
  void Conversation(const Request& request, Response& response);
  void Act(const Request& request, Response& response);

  // The caller's session, when the request may act: a POST from this console's own origin with the
  // session's CSRF token; nothing, with the response set to 403, otherwise.
  std::optional<ConsoleSession> Postable(const Request& request, Response& response);
  // The caller's session when a technician is signed in; nothing, with 401, otherwise.
  std::optional<ConsoleSession> SignedIn(const Request& request, Response& response);
  bool Limited(RateLimiter& limiter, const std::string& key, Response& response);

  RelayOptions options_;
  SupportDesk desk_;
  ConsoleSessions sessions_;
  RateLimiter addressRequests_;
  RateLimiter newConversations_;
  RateLimiter boatPolls_;
  RateLimiter signIns_;
  HttpServer server_;
  socket_t listeningSocket_ = -1;
};

}  // namespace korva::relay
