#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "protocol/support_message.h"
#include "relay/relay_server.h"

namespace korva::relay {

// A clock the test moves by hand, so an hour of the relay's time passes in no time at all.
class ManualClock {
 public:
  Clock AsClock() {
    return [this] { return now_.load(); };
  }
  void Advance(Millis by) { now_ += by; }

 private:
  std::atomic<Millis> now_{1'765'000'000'000};
};

// What a poll with nothing waiting gets while a technician is at the console.
inline const std::string kKeptAlive = EncodeSupportMessage(kTechnicianKeepAlive);

// Limits wide enough that no test meets them unless it means to.
RelayOptions TestOptions(const std::filesystem::path& data, Clock clock);

// A relay on a free loopback port, serving on a thread of its own until destroyed.
class RunningRelay {
 public:
  explicit RunningRelay(RelayOptions options);
  ~RunningRelay();

  int Port() const { return port_; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::unique_ptr<RelayServer> server_;
  int port_ = 0;
  std::thread thread_;
};

// The boat's side: polls /support.php as the program does, keeping the cookie it is given.
class Boat {
 public:
  explicit Boat(int port);

  // The raw response to a poll carrying `message` (already in the wire form, "20Hello").
  httplib::Result Poll(const std::string& message);
  // The technician's message the page carries, "nil" for none; fails the test on anything but 200.
  std::string Send(const std::string& message);
  std::string Send(const SupportMessage& message) { return Send(EncodeSupportMessage(message)); }

  const std::string& Cookie() const { return cookie_; }
  void SetCookie(std::string cookie) { cookie_ = std::move(cookie); }
  // Whether the last response opened a conversation (set a cookie).
  bool Opened() const { return opened_; }

 private:
  httplib::Client client_;
  std::string cookie_;
  bool opened_ = false;
};

// The console's side: a browser session that signs in and acts with its CSRF token.
class Technician {
 public:
  explicit Technician(int port);

  // Opens a session and signs in; the status of the sign-in.
  int SignIn(const std::string& name, const std::string& password);
  httplib::Result Get(const std::string& path);
  httplib::Result Post(const std::string& path, const httplib::Params& fields);
  // A POST with the headers given instead of the session's own.
  httplib::Result PostWith(const std::string& path, const httplib::Headers& headers, const std::string& body);

  QJsonObject Json(const std::string& path);
  QJsonObject Conversation(std::int64_t id) { return Json("/api/conversations/" + std::to_string(id)); }
  // The ids of the live conversations, oldest first.
  std::vector<std::int64_t> LiveConversations();

  const std::string& Csrf() const { return csrf_; }
  const std::string& SessionCookie() const { return cookie_; }
  std::string Origin() const { return origin_; }

 private:
  void TakeSession(const httplib::Result& result);

  httplib::Client client_;
  std::string origin_;
  std::string cookie_;
  std::string csrf_;
};

// A relay in a temporary folder with one technician, "tess" / "correct horse", signed in.
class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Starts the relay (again, after a restart) on the same folder and clock.
  void Start();
  void Stop() { relay_.reset(); }
  // The conversation opened last: the one of the boat that polled last for the first time.
  std::int64_t NewestConversation();

  QTemporaryDir folder_;
  ManualClock clock_;
  RelayOptions options_;
  std::unique_ptr<RunningRelay> relay_;
  std::unique_ptr<Technician> technician_;
};

}  // namespace korva::relay
