/*
 * Serves the boats' support page and the technicians' JSON console over one httplib server, with
 * each route bound to a RelayServer member. A boat's poll passes a size check and rate limits, is
 * parsed, and goes to the support desk, which returns the reply and sometimes a new cookie. The
 * console first calls /api/session to get a session cookie and CSRF token. Every console POST then
 * needs that token and a matching Origin, and conversation actions also need a signed-in
 * technician. Answer runs raw request bytes through the same handling on an in-memory stream.
 */
#include "relay/relay_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>

#include "relay/boat_message.h"
#include "relay/console_assets.h"
#include "relay/console_json.h"
#include "relay/json.h"
#include "relay/passwords.h"

namespace korva::relay {
namespace {

constexpr const char* kBoatCookie = "korva_boat";
constexpr const char* kConsoleCookie = "korva_console";
constexpr const char* kCsrfHeader = "X-CSRF-Token";
constexpr const char* kJson = "application/json";
// Compared with the text's size in bytes: a 1000-byte chat line passes and a 1001-byte one is
// refused.
constexpr std::size_t kMaxChatLine = 1000;
// Largest request body httplib accepts, set in Configure.
constexpr std::size_t kMaxBody = 8192;
// Form parameters named with this prefix become settings edits in Edits.
constexpr const char* kFieldPrefix = "field.";

// Finds the named cookie by splitting the Cookie header on ';' and trimming leading spaces, so
// "a=1; korva_boat=xyz" gives "xyz". The first matching pair wins. An absent header or cookie
// gives an empty string, which callers treat as no cookie.
std::string CookieValue(const httplib::Request& request, std::string_view name) {
  const std::string all = request.get_header_value("Cookie");
  std::string_view header = all;
  while (!header.empty()) {
    const std::size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    // Requiring '=' right after the name keeps korva_boat from matching a cookie named
    // korva_boat2; the pair "korva_boat=" yields an empty value.
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    // With no ';' left, this was the last pair.
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
  }
  return {};
}

// With expire set, Max-Age=0 tells the browser to drop the cookie at once; SameSite=Strict keeps
// it off requests started from other sites.
void SetConsoleCookie(httplib::Response& response, const std::string& value, bool expire = false) {
  response.set_header("Set-Cookie", std::string(kConsoleCookie) + "=" + value +
                                        "; Path=/; HttpOnly; SameSite=Strict" +
                                        (expire ? "; Max-Age=0" : ""));
}

// Each console error is a JSON object {"error": message} sent with the given status.
void Fail(httplib::Response& response, int status, std::string_view message) {
  response.status = status;
  response.set_content(JsonWriter().BeginObject().Key("error").String(message).EndObject().Text(), kJson);
}

void Ok(httplib::Response& response) {
  response.set_content(JsonWriter().BeginObject().Key("ok").Bool(true).EndObject().Text(), kJson);
}

// Gives the console its CSRF token; technician is null while the session has no signed-in name.
void SessionJson(httplib::Response& response, const ConsoleSession& session) {
  JsonWriter json;
  json.BeginObject().Key("csrf").String(session.Csrf).Key("technician");
  session.Technician.empty() ? json.Null() : json.String(session.Technician);
  response.set_content(json.EndObject().Text(), kJson);
}

// Parses the whole text as a decimal integer: "42" gives 42, while "", "4x" or a value beyond
// int64 give nothing. A leading '-' is accepted, so "-5" gives -5.
std::optional<std::int64_t> Whole(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "http://host:port" or "https://host:port" naming the host the request was sent to.
bool SameOrigin(const httplib::Request& request) {
  const std::string origin = request.get_header_value("Origin");
  const std::string host = request.get_header_value("Host");
  return !host.empty() && (origin == "http://" + host || origin == "https://" + host);
}

// Turns the desk's result into the console's answer: {"ok":true} on success, 404 for an unknown
// conversation, 409 when it ended or no settings are known yet, and 400 naming the field in
// Detail.
void ReportDeskResult(httplib::Response& response, const DeskResult& result) {
  switch (result.Error) {
    case DeskError::None:
      return Ok(response);
    case DeskError::UnknownConversation:
      return Fail(response, 404, "no such conversation");
    case DeskError::Ended:
      return Fail(response, 409, "the boat has left this conversation");
    case DeskError::NoSettings:
      return Fail(response, 409, "no settings received from this regulator yet");
    case DeskError::BadField:
      return Fail(response, 400, "not a valid value for " + result.Detail);
  }
}

std::optional<int> Regulator(const httplib::Request& request) {
  const std::string text = request.get_param_value("regulator");
  // Only the exact strings "1" and "2" pass, so "01" or " 1" do not; subtracting '0' turns the
  // digit into 1 or 2.
  if (text == "1" || text == "2") return text[0] - '0';
  return std::nullopt;
}

// Collects each parameter named field.NAME as an edit of NAME, so field.absorb=14.4 gives {absorb,
// 14.4}. With no such parameter the list is empty.
std::vector<SettingsField> Edits(const httplib::Request& request) {
  std::vector<SettingsField> edits;
  for (const auto& [name, value] : request.params)
    if (name.starts_with(kFieldPrefix))
      edits.push_back({name.substr(std::string_view(kFieldPrefix).size()), value});
  return edits;
}

// A connection in memory: reads take the request bytes in turn, writes collect the answer.
class MemoryStream final : public httplib::Stream {
 public:
  // input_ only views the caller's bytes, so they must outlive the stream; Answer keeps them alive
  // for the whole call.
  MemoryStream(std::string_view input, std::string address) : input_(input), address_(std::move(address)) {}

  bool AtEnd() const { return input_.empty(); }
  std::string& Written() { return output_; }

  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  // Hands out at most size of the remaining bytes and drops them from the view; once the input is
  // used up it returns 0.
  ssize_t read(char* bytes, size_t size) override {
    const std::size_t count = std::min(size, input_.size());
    std::memcpy(bytes, input_.data(), count);
    input_.remove_prefix(count);
    return static_cast<ssize_t>(count);
  }
  // Each write succeeds in full and is kept for Answer to return.
  ssize_t write(const char* bytes, size_t size) override {
    output_.append(bytes, size);
    return static_cast<ssize_t>(size);
  }
  // The peer is the address the caller chose, which becomes request.remote_addr and so the key of
  // the per-address rate limits; both ports are 0.
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = address_;
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  // No socket lies behind this stream.
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  std::string_view input_;
  std::string address_;
  std::string output_;
};

}  // namespace

// The initialisers read options_ after it has been moved into, which works only because options_
// is declared before desk_, sessions_ and the limiters; each is given the same clock.
RelayServer::RelayServer(RelayOptions options)
    : options_(std::move(options)),
      desk_(options_.Data, options_.Now),
      sessions_(options_.Now),
      addressRequests_(options_.AddressRequests, options_.Now),
      newConversations_(options_.NewConversations, options_.Now),
      boatPolls_(options_.BoatPolls, options_.Now),
      signIns_(options_.SignIns, options_.Now) {
  Configure();
  Route();
}

// Connections, limits and the headers every answer carries.
void RelayServer::Configure() {
  const std::size_t threads = options_.Threads;
  // A pool of Threads workers serves the connections, so Threads bounds how many are served at
  // once.
  server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // httplib refuses bodies over kMaxBody (8192 bytes) before any handler runs.
  server_.set_payload_max_length(kMaxBody);
  // A connection serves up to 1000 requests and is closed after 2 seconds idle; reads and writes
  // time out after 5 seconds.
  server_.set_keep_alive_max_count(1000);
  server_.set_keep_alive_timeout(2);
  server_.set_read_timeout(5);
  server_.set_write_timeout(5);
  server_.set_tcp_nodelay(true);
  // SO_REUSEADDR only: a restart may bind at once, but a second relay on the same port is refused
  // (httplib's default, SO_REUSEPORT, would let both share it).
  server_.set_socket_options([this](socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The listening socket is kept so that Bind can widen its backlog after httplib has bound it.
    listeningSocket_ = socket;
  });
  // Sent with every answer: no caching, no MIME sniffing, no framing, and scripts, styles and form
  // targets only from this origin.
  server_.set_default_headers({
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'; form-action 'self'"},
  });
  // A handler's exception is logged when it derives from std::exception; the client gets a 500
  // JSON error without the message.
  server_.set_exception_handler([](const Request&, Response& response, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::cerr << "korva-support-relay: " << e.what() << '\n';
    }
    Fail(response, 500, "internal error");
  });
}

void RelayServer::Route() {
  // Wraps a member handler in the callable httplib expects, capturing this.
  const auto bind = [this](void (RelayServer::*handler)(const Request&, Response&)) {
    return
        [this, handler](const Request& request, Response& response) { (this->*handler)(request, response); };
  };
  // Serves a compiled-in asset; the view and content type are captured, so the route keeps no
  // other state.
  const auto asset = [](std::string_view body, const char* type) {
    return [body, type](const Request&, Response& response) {
      response.set_content(body.data(), body.size(), type);
    };
  };
  server_.Get("/support.php", bind(&RelayServer::Support));
  server_.Get("/", asset(kConsolePage, "text/html; charset=utf-8"));
  server_.Get("/console.js", asset(kConsoleScript, "text/javascript; charset=utf-8"));
  server_.Get("/console.css", asset(kConsoleStyle, "text/css; charset=utf-8"));
  // An empty 204 answer instead of a 404.
  server_.Get("/favicon.ico", [](const Request&, Response& response) { response.status = 204; });
  server_.Get("/api/session", bind(&RelayServer::Session));
  server_.Post("/api/sign-in", bind(&RelayServer::SignIn));
  server_.Post("/api/sign-out", bind(&RelayServer::SignOut));
  server_.Get("/api/conversations", bind(&RelayServer::Conversations));
  // The id is 1 to 18 digits, at most 999,999,999,999,999,999, which fits int64, so the handlers'
  // *Whole(matches[1]) always has a value.
  server_.Get(R"(/api/conversations/(\d{1,18}))", bind(&RelayServer::Conversation));
  // Only these four action names match; other paths get httplib's 404 before Act runs.
  server_.Post(R"(/api/conversations/(\d{1,18})/(chat|request-telemetry|read-settings|send-settings))",
               bind(&RelayServer::Act));
}

int RelayServer::Bind(const std::string& host, int port) {
  // Port 0 asks httplib for any free port and returns it or -1; otherwise the result is the given
  // port or -1.
  const int bound =
      port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
  if (bound < 0) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  // httplib as built listens with a backlog of 5: boats connecting in a burst would be dropped and
  // retry only a second later. Listening again on the bound socket widens it.
  ::listen(listeningSocket_, SOMAXCONN);
  return bound;
}

// Serves on the socket bound by Bind, so Bind must have succeeded first.
void RelayServer::Run() { server_.listen_after_bind(); }

void RelayServer::Stop() { server_.stop(); }

// Serves requests in turn until httplib reports one it could not process, a response closes the
// connection, or the input runs out. Two pipelined GETs give two answers back to back.
std::string RelayServer::Answer(std::string_view bytes, const std::string& address) {
  MemoryStream stream(bytes, address);
  bool closed = false;
  bool served = true;
  while (served && !closed && !stream.AtEnd())
    served = server_.process_request(stream, false, closed, nullptr);
  return std::move(stream.Written());
}

// True means the response is already a 429 with Retry-After: 1 and the handler must return; a call
// that passes takes one token from key's bucket.
bool RelayServer::Limited(RateLimiter& limiter, const std::string& key, Response& response) {
  if (limiter.Allow(key)) return false;
  response.status = 429;
  response.set_header("Retry-After", "1");
  return true;
}

void RelayServer::Support(const Request& request, Response& response) {
  // httplib answers HEAD from the GET routes, but a poll records the boat's message and takes the
  // technician's: with no body to carry it, that message would be lost.
  if (request.method == "HEAD") {
    response.status = 405;
    response.set_header("Allow", "GET");
    return;
  }
  // The query is measured first, so an overlong one costs no rate-limit token and is never parsed:
  // it gets 414.
  const std::size_t question = request.target.find('?');
  if (question != std::string::npos && request.target.size() - question - 1 > kMaxQueryLength) {
    response.status = 414;
    return;
  }
  // Every poll of acceptable size counts against its address, even one that turns out malformed.
  if (Limited(addressRequests_, request.remote_addr, response)) return;
  // A missing data parameter, or one that does not parse as a boat message, gives a bare 400.
  const auto data = DataParameter(request.target);
  const auto message = data ? ParseBoatMessage(*data) : std::nullopt;
  if (!message) {
    response.status = 400;
    return;
  }
  const std::string cookie = CookieValue(request, kBoatCookie);
  // A cookie counts only if the desk still holds a live conversation for it; an unknown or stale
  // cookie is treated like none.
  const bool known = !cookie.empty() && desk_.IsLive(cookie);
  // Known boats are limited per cookie by BoatPolls. Any other poll is limited per address by
  // NewConversations.
  if (Limited(known ? boatPolls_ : newConversations_, known ? cookie : request.remote_addr, response)) return;
  const PollAnswer answer = desk_.Poll(cookie, request.remote_addr, *message);
  // A non-empty NewCookie is set on the boat and sent back by it on later polls; unlike the
  // console cookie it carries no SameSite attribute.
  if (!answer.NewCookie.empty())
    response.set_header("Set-Cookie",
                        std::string(kBoatCookie) + "=" + answer.NewCookie + "; Path=/; HttpOnly");
  response.set_content(SupportPage(answer.Reply), "text/html");
}

std::optional<ConsoleSession> RelayServer::Postable(const Request& request, Response& response) {
  auto session = sessions_.Find(CookieValue(request, kConsoleCookie));
  const std::string csrf = request.get_header_value(kCsrfHeader);
  // All four must hold. The empty check keeps a request without the header from matching a session
  // whose token is empty.
  if (SameOrigin(request) && session && !csrf.empty() && csrf == session->Csrf) return session;
  Fail(response, 403, "refused: not from this console");
  return std::nullopt;
}

std::optional<ConsoleSession> RelayServer::SignedIn(const Request& request, Response& response) {
  auto session = sessions_.Find(CookieValue(request, kConsoleCookie));
  if (session && !session->Technician.empty()) return session;
  Fail(response, 401, "sign in first");
  return std::nullopt;
}

// Rate-limited per address. A missing or unknown cookie opens a fresh session and sets its cookie,
// which is how the console gets the CSRF token each POST must carry.
void RelayServer::Session(const Request& request, Response& response) {
  if (Limited(addressRequests_, request.remote_addr, response)) return;
  auto session = sessions_.Find(CookieValue(request, kConsoleCookie));
  if (!session) {
    session = sessions_.Open();
    SetConsoleCookie(response, session->Token);
  }
  SessionJson(response, *session);
}

void RelayServer::SignIn(const Request& request, Response& response) {
  const auto session = Postable(request, response);
  if (!session) return;
  const std::string name = request.get_param_value("username");
  // Both buckets live in the one signIns_ limiter, and the "name:" prefix keeps name keys apart
  // from addresses. With 5 and 0.2 per second, a sixth quick try is refused and one token returns
  // every 5 seconds. When the address is refused, the name's bucket is not charged.
  if (Limited(signIns_, request.remote_addr, response) || Limited(signIns_, "name:" + name, response)) return;
  const auto hash = desk_.PasswordHash(name);
  // An unknown name and a wrong password get the same answer.
  if (!hash || !PasswordMatches(*hash, request.get_param_value("password")))
    return Fail(response, 401, "wrong name or password");
  // The cookie is rewritten with the token SignIn returns.
  const ConsoleSession signedIn = sessions_.SignIn(session->Token, name);
  SetConsoleCookie(response, signedIn.Token);
  SessionJson(response, signedIn);
}

void RelayServer::SignOut(const Request& request, Response& response) {
  const auto session = Postable(request, response);
  if (!session) return;
  // The session is closed and its cookie expired with an empty value.
  sessions_.Close(session->Token);
  SetConsoleCookie(response, "", true);
  Ok(response);
}

void RelayServer::Conversations(const Request& request, Response& response) {
  if (!SignedIn(request, response)) return;
  // Each read of the list or of one conversation calls TechnicianPresent, always after the sign-in
  // check.
  desk_.TechnicianPresent();
  response.set_content(ConversationListJson(desk_.LiveConversations()), kJson);
}

void RelayServer::Conversation(const Request& request, Response& response) {
  if (!SignedIn(request, response)) return;
  desk_.TechnicianPresent();
  // A missing after reads as 0. An after that is present but not a whole number is a 400.
  const auto after =
      request.has_param("after") ? Whole(request.get_param_value("after")) : std::optional<std::int64_t>{0};
  if (!after) return Fail(response, 400, "after: not a whole number");
  const auto view = desk_.View(*Whole(request.matches[1].str()), *after);
  // View gives nothing for an unknown id, answered with 404.
  if (!view) return Fail(response, 404, "no such conversation");
  response.set_content(ConversationJson(*view), kJson);
}

void RelayServer::Act(const Request& request, Response& response) {
  // Each check writes its own failure. Postable runs first, so a cross-origin or tokenless POST
  // gets 403 even when nobody is signed in.
  if (!Postable(request, response) || !SignedIn(request, response)) return;
  const std::int64_t id = *Whole(request.matches[1].str());
  const std::string action = request.matches[2].str();
  if (action == "request-telemetry") return ReportDeskResult(response, desk_.RequestTelemetry(id));
  if (action == "chat") {
    const std::string text = request.get_param_value("text");
    if (text.empty() || text.size() > kMaxChatLine)
      return Fail(response, 400, "a chat line of 1 to 1000 characters");
    // The program takes a message whose data is "nil" for no message: it would be delivered and lost.
    if (text == kNoData) return Fail(response, 400, "the boat reads \"nil\" as no message");
    return ReportDeskResult(response, desk_.Chat(id, text));
  }
  // The two remaining actions, read-settings and send-settings, both name a regulator.
  const auto regulator = Regulator(request);
  if (!regulator) return Fail(response, 400, "regulator: 1 or 2");
  if (action == "read-settings") return ReportDeskResult(response, desk_.ReadSettings(id, *regulator));
  // Only send-settings reaches here, as the route allows no other action; its edit list may be
  // empty.
  ReportDeskResult(response, desk_.WriteSettings(id, *regulator, Edits(request)));
}

}  // namespace korva::relay
