// The relay's request handling as boats and a technician's console drive it, from httplib's parser to
// the answer, without sockets: each input is a short visit in which a technician signs in first; the
// input then chooses each request and which of its parts are right and which are its own bytes, and now
// and then hands the parser bytes of its own. Whatever comes in: every answer has a status the relay or
// httplib defines (a handler that throws answers 500, which is none of them), a boat's page has the
// program's form, no page carries what a boat sent unescaped, console answers are JSON, a POST without a
// session's CSRF token and the console's origin changes nothing, and only a boat's GET poll or an
// accepted console POST changes what the store holds.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "protocol/settings_fields.h"
#include "protocol/support_message.h"
#include "protocol/telemetry_frame.h"
#include "relay/console_assets.h"
#include "relay/passwords.h"
#include "relay/relay_server.h"
#include "relay/store.h"
#include "tests/testkit/percent_encoding.h"

namespace {

using namespace korva;
using namespace korva::relay;
using korva::testkit::PercentEncoded;

const std::string kHost = "relay.example:8080";
const std::string kOrigin = "http://" + kHost;
const std::string kName = "tess";
const std::string kPassword = "correct horse";
constexpr int kMaxRequests = 32;
constexpr Millis kStart = 1'765'000'000'000;

std::filesystem::path dataFolder;
std::string passwordHash;

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// %XX as the byte, as httplib reads a path.
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool escape = text[i] == '%' && i + 2 < text.size() &&
                        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                        std::isxdigit(static_cast<unsigned char>(text[i + 2]));
    decoded +=
        escape ? static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)) : text[i];
    i += escape ? 2 : 0;
  }
  return decoded;
}

struct Request {
  std::string Method = "GET";
  std::string Target;
  std::string Version = "HTTP/1.1";
  Fields Headers;
  std::string Body;

  // The first header of that name in any case, as httplib reads it: without surrounding blanks.
  std::string Header(const std::string& name) const {
    const auto found =
        std::ranges::find(Headers, Lower(name), [](const auto& header) { return Lower(header.first); });
    if (found == Headers.end()) return {};
    const std::size_t from = found->second.find_first_not_of(" \t");
    const std::size_t to = found->second.find_last_not_of(" \t");
    return from == std::string::npos ? std::string() : found->second.substr(from, to - from + 1);
  }
  // A boat's poll: the one GET that may change what the store holds.
  bool Polls() const {
    return Method == "GET" && PercentDecoded(Target.substr(0, Target.find('?'))) == "/support.php";
  }
  bool ToConsoleApi() const { return Target.starts_with("/api/"); }
  std::string Wire() const {
    std::string wire = Method + " " + Target + " " + Version + "\r\n";
    for (const auto& [name, value] : Headers) wire += name + ": " + value + "\r\n";
    return wire + "\r\n" + Body;
  }
};

struct Answer {
  int Status = 0;
  std::multimap<std::string, std::string> Headers;  // names in lower case
  std::string Body;

  std::string Header(const std::string& name) const {
    const auto found = Headers.find(name);
    return found == Headers.end() ? std::string() : found->second;
  }
};

// One answer off the front of `wire`, its body left out for a HEAD request; nothing when it is not one.
std::optional<Answer> TakeAnswer(std::string_view& wire, bool head) {
  const std::size_t end = wire.find("\r\n\r\n");
  if (!wire.starts_with("HTTP/1.1 ") || end == std::string_view::npos || end < 12) return std::nullopt;
  Answer answer;
  answer.Status = std::atoi(std::string(wire.substr(9, 3)).c_str());
  std::string_view lines = wire.substr(0, end + 2);
  lines.remove_prefix(lines.find("\r\n") + 2);
  while (!lines.empty()) {
    const std::string_view line = lines.substr(0, lines.find("\r\n"));
    const std::size_t colon = line.find(": ");
    FUZZ_CHECK(colon != std::string_view::npos);
    answer.Headers.emplace(Lower(std::string(line.substr(0, colon))), line.substr(colon + 2));
    lines.remove_prefix(line.size() + 2);
  }
  wire.remove_prefix(end + 4);
  const std::size_t length = head ? 0 : std::strtoul(answer.Header("content-length").c_str(), nullptr, 10);
  FUZZ_CHECK(length <= wire.size());
  answer.Body = wire.substr(0, length);
  wire.remove_prefix(length);
  return answer;
}

bool PayloadSafe(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!$()*+-._").find(c) != std::string_view::npos;
}

// "<html><body>\n", "nil" or the technician's message (kind, origin 1, payload-safe data) in a form the
// program reads as a message, "</body></html>".
bool IsBoatPage(std::string_view body) {
  constexpr std::string_view kHead = "<html><body>\n";
  constexpr std::string_view kTail = "</body></html>";
  if (!body.starts_with(kHead) || !body.ends_with(kTail)) return false;
  const std::string_view message = body.substr(kHead.size(), body.size() - kHead.size() - kTail.size());
  if (message == kNoData) return true;
  return message.size() >= 3 && message[0] >= '0' && message[0] <= '3' && message[1] == '1' &&
         std::ranges::all_of(message.substr(2), PayloadSafe) && DecodeSupportReply(message, {}).has_value();
}

bool KnownStatus(int status) {
  static constexpr std::array kStatuses{200, 204, 206, 400, 401, 403, 404, 405, 409, 413, 414, 416, 429};
  return std::ranges::find(kStatuses, status) != kStatuses.end();
}

// What holds for every answer; `request` when the harness made it and so knows what was asked.
void CheckAnswer(const Answer& answer, const Request* request) {
  FUZZ_CHECK(KnownStatus(answer.Status));
  FUZZ_CHECK(answer.Header("x-content-type-options") == "nosniff");
  // A part of a body, or a compressed one, is no page to judge.
  if (answer.Status == 206 || !answer.Header("content-encoding").empty()) return;
  const std::string& body = answer.Body;
  const bool asset = body == kConsolePage || body == kConsoleScript || body == kConsoleStyle;
  if (body.find('<') != std::string::npos) FUZZ_CHECK(asset || IsBoatPage(body));
  if (!request) return;
  if (request->Polls() && answer.Status == 200) FUZZ_CHECK(IsBoatPage(body));
  if (request->ToConsoleApi() && !body.empty()) {
    FUZZ_CHECK(answer.Header("content-type") == "application/json");
    FUZZ_CHECK(body.front() == '{' && body.back() == '}');
  }
}

// The value a Set-Cookie gives to `name`; nothing when it names another cookie.
std::optional<std::string> GivenCookie(const Answer& answer, const std::string& name) {
  const auto [from, to] = answer.Headers.equal_range("set-cookie");
  for (auto it = from; it != to; ++it)
    if (it->second.starts_with(name + "="))
      return it->second.substr(name.size() + 1, it->second.find(';') - name.size() - 1);
  return std::nullopt;
}

// The "csrf" member of a session answer ({"csrf":"<hex>",...}).
std::optional<std::string> GivenCsrf(const Answer& answer) {
  constexpr std::string_view kKey = R"({"csrf":")";
  if (answer.Status != 200 || !answer.Body.starts_with(kKey)) return std::nullopt;
  const std::size_t end = answer.Body.find('"', kKey.size());
  return answer.Body.substr(kKey.size(), end - kKey.size());
}

// Line breaks would end the request line or a header early: the parts made of input bytes stay whole.
std::string OneLine(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

std::vector<std::string> SettingsFieldNames() {
  std::vector<std::string> names;
  for (const SettingsField& field : SettingsFields(RegulatorSettings{})) names.push_back(field.Name);
  return names;
}

// What the store holds of the conversations seen since a time. Only a boat's poll and an accepted
// console POST change it; only the POST makes technician messages.
struct Footprint {
  std::size_t Conversations = 0;
  std::size_t Messages = 0;
  std::size_t FromTechnician = 0;
  std::int64_t Undelivered = 0;

  bool operator==(const Footprint&) const = default;
};

Footprint Measure(Store& store, Millis since) {
  Footprint footprint;
  for (const StoredConversation& conversation : store.ConversationsSeenSince(since)) {
    ++footprint.Conversations;
    for (const StoredMessage& message : store.Messages(conversation.Id, 0)) {
      ++footprint.Messages;
      footprint.FromTechnician += message.Origin == kOriginTechnician;
    }
    footprint.Undelivered += store.UndeliveredCount(conversation.Id);
  }
  return footprint;
}

// The input, read front to back so that seeds can be written by hand: a byte is a choice among `count`
// ('0' the first, '1' the next...), a text runs to a line break, raw bytes to a NUL. An input that has
// run out chooses 0, the ordinary choice, and reads empty texts.
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : input_(bytes.data(), bytes.size()) {}

  bool Empty() const { return input_.Empty(); }
  std::size_t Choice(std::size_t count) {
    if (input_.Empty()) return 0;
    return static_cast<std::uint8_t>(input_.Byte() - '0') % count;
  }
  std::string Text() { return std::string(input_.Until('\n')); }
  std::string Raw() { return std::string(input_.Until('\0')); }
  // Exactly `count` bytes, zeros where the input has run out.
  std::vector<std::uint8_t> Bytes(std::size_t count) {
    std::vector<std::uint8_t> taken = input_.Bytes(count);
    taken.resize(count);
    return taken;
  }

 private:
  FuzzInput input_;
};

// One visit: a technician's console and boats, their cookies and tokens as the relay handed them out.
class Visit {
 public:
  Visit(Input& input, RelayServer& relay, Store& store, Millis& now)
      : in_(input), relay_(relay), store_(store), now_(now), since_(now) {}

  void SignIn() {
    Request session{.Target = "/api/session"};
    session.Headers = {{"Host", kHost}};
    FUZZ_CHECK(Send(session).Status == 200);
    FUZZ_CHECK(
        Send(ConsolePost("/api/sign-in", {{"username", kName}, {"password", kPassword}}, true)).Status ==
        200);
  }

  void Next() {
    switch (in_.Choice(11)) {
      case 0:
        return Poll();
      case 1:
        return ConsoleGet("/api/session");
      case 2:
        return SignInAgain();
      case 3:
        return Post("/api/sign-out", {});
      case 4:
        return ConsoleGet("/api/conversations");
      case 5:
        return Conversation();
      case 6:
        return Act();
      case 7:
        return ConsoleGet(Either(Pick<std::string>({"/", "/console.js", "/console.css", "/favicon.ico"})));
      case 8:
        return Raw();
      default:
        now_ += Pause();
    }
  }

 private:
  template <typename T>
  T Pick(std::initializer_list<T> values) {
    return *(values.begin() + in_.Choice(values.size()));
  }
  // Time passing: to either side of the relay's limits, or some minutes.
  Millis Pause() {
    static constexpr std::array<Millis, 8> kPauses{1,      2'999,  3'000,  9'999,
                                                   10'000, 59'999, 60'000, 30 * 60'000};
    const std::size_t pick = in_.Choice(kPauses.size() + 1);
    return pick < kPauses.size() ? kPauses[pick] : static_cast<Millis>(in_.Choice(256)) * 60'000;
  }
  std::string Fuzzed() { return OneLine(in_.Text()); }
  // One of `values` or, choosing the one after the last, the input's own text.
  std::string PickOrText(std::initializer_list<std::string> values) {
    const std::size_t pick = in_.Choice(values.size() + 1);
    return pick < values.size() ? *(values.begin() + pick) : Fuzzed();
  }
  // Mostly the value meant; with a '7', the input's own text instead.
  std::string Either(const std::string& meant) { return in_.Choice(8) == 7 ? Fuzzed() : meant; }
  std::string Whole() { return std::to_string(static_cast<int>(in_.Choice(256)) - 2); }
  // One of this visit's conversations, or any number.
  std::string Id() {
    const auto conversations = store_.ConversationsSeenSince(since_);
    const std::size_t pick = in_.Choice(conversations.size() + 1);
    return pick < conversations.size() ? std::to_string(conversations[pick].Id) : Either(Whole());
  }

  std::string Method(const std::string& meant) {
    if (in_.Choice(10) != 9) return meant;
    return PickOrText({"HEAD", "GET", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"});
  }

  // Headers a client may add to anything.
  void AddExtras(Request& request) {
    static const Fields extras{
        {"Connection", "close"},
        {"Connection", "keep-alive"},
        {"Expect", "100-continue"},
        {"Content-Type", "application/json"},
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
    };
    while (in_.Choice(6) == 5) {
      const std::size_t pick = in_.Choice(extras.size() + 1);
      request.Headers.push_back(pick < extras.size() ? extras[pick] : Fields::value_type{Fuzzed(), Fuzzed()});
    }
    if (in_.Choice(16) == 15) request.Version = PickOrText({"HTTP/1.0", "HTTP/2"});
  }

  // The boat's support message: a keep-alive, a chat line, telemetry or settings in the program's own
  // form, or the input's bytes.
  std::string BoatMessage() {
    switch (in_.Choice(6)) {
      case 0:
        return "00nil";
      case 1:
        return EncodeSupportMessage(
            {KindChat, kOriginProgram,
             Either(Pick<std::string>({"regulator #1 settings could not be read",
                                       "regulator #2 settings update declined by the boat owner",
                                       "Hello <b>shore</b> & all"}))});
      case 2: {
        TelemetryRecord record;
        const auto frame = in_.Bytes(kTelemetryFrameSize);
        DecodeTelemetryFrame(TelemetryFrame(frame.data(), kTelemetryFrameSize), record);
        return EncodeSupportMessage(
            {KindTelemetry, kOriginProgram, EncodeTelemetry(record, Pick({'.', ','}))});
      }
      case 3: {
        SettingsImage image{};
        std::ranges::copy(in_.Bytes(image.size()), image.begin());
        return EncodeSupportMessage({Pick<std::uint8_t>({KindRegulator1Settings, KindRegulator2Settings}),
                                     kOriginProgram, EncodeSettingsImage(image)});
      }
      default:
        return Fuzzed();
    }
  }

  void Poll() {
    const std::string message = BoatMessage();
    const std::string data = in_.Choice(2) == 1 ? PercentEncoded(message) : message;
    const std::string query = PickOrText({"data=" + data, "data=" + data + "&", "x=1&data=" + data});
    Request request{.Method = Method("GET"), .Target = "/support.php?" + query};
    request.Headers = {{"Host", kHost}};
    // The newest boat's cookie unless the input says which, or none.
    const std::size_t cookie = in_.Choice(boats_.size() + 1);
    if (cookie < boats_.size())
      request.Headers.emplace_back("Cookie", "korva_boat=" + Either(boats_[boats_.size() - 1 - cookie]));
    AddExtras(request);
    Send(request);
  }

  void ConsoleGet(const std::string& target) {
    Request request{.Method = Method("GET"), .Target = target};
    request.Headers = {{"Host", Either(kHost)},
                       {"Cookie", "korva_console=" + Either(Recent(consoles_, true))}};
    AddExtras(request);
    Send(request);
  }

  // The console's POST with its session, token and origin, each now and then missing or the input's.
  Request ConsolePost(const std::string& target, const Fields& fields, bool meant) {
    const auto part = [&](const std::string& name,
                          const std::string& value) -> std::optional<Fields::value_type> {
      if (meant) return Fields::value_type{name, value};
      switch (in_.Choice(10)) {
        case 8:
          return std::nullopt;
        case 9:
          return Fields::value_type{name, Fuzzed()};
        default:
          return Fields::value_type{name, value};
      }
    };
    Request request{.Method = meant ? "POST" : Method("POST"), .Target = target};
    const std::string origin =
        meant ? kOrigin : Pick<std::string>({kOrigin, "https://" + kHost, "http://evil.example"});
    // An earlier session's cookie or token now and then, so that no token serves another session.
    for (const auto& header :
         {part("Host", kHost), part("Cookie", "korva_console=" + Recent(consoles_, meant)),
          part("Origin", origin), part("X-CSRF-Token", Recent(tokens_, meant))})
      if (header) request.Headers.push_back(*header);
    std::string body;
    for (const auto& [name, value] : fields)
      body += (body.empty() ? "" : "&") + PercentEncoded(name) + "=" +
              (meant || in_.Choice(2) == 0 ? PercentEncoded(value) : value);
    request.Body = meant ? body : Either(body);
    request.Headers.emplace_back("Content-Type",
                                 meant ? "application/x-www-form-urlencoded"
                                       : PickOrText({"application/x-www-form-urlencoded",
                                                     "multipart/form-data; boundary=x", "application/json"}));
    if (!meant) AddExtras(request);
    request.Headers.emplace_back("Content-Length", std::to_string(request.Body.size()));
    return request;
  }

  void Post(const std::string& target, const Fields& fields) { Send(ConsolePost(target, fields, false)); }

  void SignInAgain() { Post("/api/sign-in", {{"username", Either(kName)}, {"password", Either(kPassword)}}); }

  void Conversation() {
    const std::string path = "/api/conversations/" + Id();
    ConsoleGet(path + Either("?after=" + Whole()));
  }

  void Act() {
    const std::string action =
        Either(Pick<std::string>({"chat", "request-telemetry", "read-settings", "send-settings"}));
    Fields fields;
    if (action == "chat")
      fields.emplace_back("text", in_.Choice(2) == 0 ? Fuzzed() : std::string(999 + in_.Choice(3), 'x'));
    if (action.ends_with("settings")) fields.emplace_back("regulator", Either(Pick<std::string>({"1", "2"})));
    static const std::vector<std::string> names = SettingsFieldNames();
    while (action == "send-settings" && in_.Choice(3) != 0) {
      const std::string name = "field." + Either(names[in_.Choice(names.size())]);
      fields.emplace_back(name, Either(Whole()));
    }
    const Request request = ConsolePost("/api/conversations/" + Id() + "/" + action, fields, false);
    if (Send(request).Status == 200 && action == "send-settings") CheckSettingsWrite(request);
  }

  // The image an accepted write queued for the boat differs from the boat's own, as the program packs
  // it (the filler bytes set), only in fields the request named: nothing else on the regulator may
  // change behind the technician's back.
  void CheckSettingsWrite(const Request& request) {
    std::optional<StoredMessage> sent;
    std::int64_t conversation = 0;
    for (const StoredConversation& stored : store_.ConversationsSeenSince(since_))
      for (StoredMessage& message : store_.Messages(stored.Id, 0))
        if (!sent || message.Id > sent->Id) {
          conversation = stored.Id;
          sent = std::move(message);
        }
    FUZZ_CHECK(sent && sent->Origin == kOriginTechnician);
    const auto boat = store_.LatestFromBoat(conversation, sent->Kind);
    FUZZ_CHECK(boat.has_value());
    auto before = DecodeSettingsImage(boat->Data);
    const auto after = DecodeSettingsImage(sent->Data);
    FUZZ_CHECK(before && after);
    RegulatorSettings settings;
    UnpackSettingsImage(*before, settings);
    PackSettingsImage(settings, *before);
    const std::string asked = PercentDecoded(request.Wire());
    for (const SettingsChange& change : SettingsChanges(*before, *after))
      FUZZ_CHECK(asked.find("field." + change.Name) != std::string::npos);
  }

  // The input's bytes as they come, one or more requests: the parser's part.
  void Raw() {
    const std::string bytes = in_.Raw();
    const Footprint before = Measure(store_, since_);
    const std::string written = relay_.Answer(bytes, Address());
    std::string_view wire = written;
    // Their methods unknown, only the first answer is read, and as one without a body.
    if (const auto answer = TakeAnswer(wire, true)) CheckAnswer(*answer, nullptr);
    FUZZ_CHECK(Measure(store_, since_).FromTechnician == before.FromTechnician);
  }

  std::string Address() { return Pick<std::string>({"192.0.2.1", "192.0.2.2", "2001:db8::7"}); }

  // The newest of `values` unless the input picks an earlier one.
  std::string Recent(const std::vector<std::string>& values, bool newest) {
    if (values.empty()) return {};
    return values[values.size() - 1 - (newest ? 0 : in_.Choice(values.size()))];
  }

  static std::string SessionCookie(const Request& request) {
    constexpr std::string_view kPrefix = "korva_console=";
    const std::string cookie = request.Header("Cookie");
    return cookie.starts_with(kPrefix) ? cookie.substr(kPrefix.size()) : std::string();
  }

  // A POST may act only with the token of the session its cookie names and an origin naming the host
  // it was sent to.
  bool Guarded(const Request& request) const {
    const auto csrf = csrfOf_.find(SessionCookie(request));
    const std::string host = request.Header("Host");
    const std::string origin = request.Header("Origin");
    return csrf != csrfOf_.end() && request.Header("X-CSRF-Token") == csrf->second && !host.empty() &&
           (origin == "http://" + host || origin == "https://" + host);
  }

  Answer Send(const Request& request) {
    const bool unguarded = request.Method == "POST" && !Guarded(request);
    const Footprint before = Measure(store_, since_);
    const std::string written = relay_.Answer(request.Wire(), Address());
    std::string_view wire = written;
    auto answer = TakeAnswer(wire, request.Method == "HEAD");
    FUZZ_CHECK(answer.has_value());
    if (answer->Status == 100) answer = TakeAnswer(wire, request.Method == "HEAD");
    FUZZ_CHECK(answer.has_value());
    CheckAnswer(*answer, &request);
    // What a broken request line or header leaves is read as requests of its own, which may poll.
    const bool alone = wire.empty();
    while (!wire.empty()) {
      const auto rest = TakeAnswer(wire, false);
      FUZZ_CHECK(rest.has_value());
      CheckAnswer(*rest, nullptr);
    }
    const Footprint after = Measure(store_, since_);
    if (unguarded) FUZZ_CHECK(answer->Status != 200 && after.FromTechnician == before.FromTechnician);
    if (!request.Polls() && request.Method != "POST" && alone) FUZZ_CHECK(after == before);
    Remember(*answer, request);
    return *answer;
  }

  // A session answer's token belongs to the session it sets, or else to the one the request named.
  void Remember(const Answer& answer, const Request& request) {
    if (const auto cookie = GivenCookie(answer, "korva_boat")) boats_.push_back(*cookie);
    const auto session = GivenCookie(answer, "korva_console");
    if (session) consoles_.push_back(*session);
    if (const auto csrf = GivenCsrf(answer)) {
      tokens_.push_back(*csrf);
      csrfOf_[session ? *session : SessionCookie(request)] = *csrf;
    }
  }

  Input& in_;
  RelayServer& relay_;
  Store& store_;
  Millis& now_;
  const Millis since_;
  std::vector<std::string> consoles_;
  std::vector<std::string> tokens_;
  std::map<std::string, std::string> csrfOf_;  // session cookie to its token
  std::vector<std::string> boats_;
};

// One relay serves many inputs, each a day after the last, so that no conversation, session or rate
// limit of an earlier input is still alive; a new database every so many inputs keeps it small. Starting
// a relay costs a thread of its own, which on a busy machine takes longer than a whole input.
struct Relay {
  static constexpr int kInputs = 1000;
  static constexpr Millis kBetweenInputs = 24 * 3'600'000;

  Relay() : server(Options()) { store.AddTechnician(kName, passwordHash); }
  RelayOptions Options() {
    RelayOptions options;
    options.Data = dataFolder;
    options.Now = [this] { return now; };
    return options;
  }

  Millis now = kStart;
  Store store{dataFolder};
  RelayServer server;
  int inputs = 0;
};

std::unique_ptr<Relay> relay;

Relay& NextRelay() {
  if (relay && relay->inputs < Relay::kInputs) {
    ++relay->inputs;
    relay->now += Relay::kBetweenInputs;
    return *relay;
  }
  relay.reset();
  for (const char* file : {"relay.db", "relay.db-wal", "relay.db-shm"})
    std::filesystem::remove(dataFolder / file);
  relay = std::make_unique<Relay>();
  return *relay;
}

void RemoveDataFolder() {
  relay.reset();
  std::filesystem::remove_all(dataFolder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The relay lives on from one input to the next, so nearly every input leaves memory behind by
  // design, and libFuzzer would search the whole heap for leaks after each: ten times the input's own
  // work. Leaks are still looked for at exit, once the relay is gone. Flags given later win.
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static char noLeakSearchPerInput[] = "-detect_leaks=0";
  arguments.insert(arguments.begin() + 1, noLeakSearchPerInput);
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size() - 1);
  *argv = arguments.data();
  // In memory when the machine has a tmpfs.
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string folder = (base / "korva-relay-fuzz-XXXXXX").string();
  FUZZ_CHECK(mkdtemp(folder.data()) != nullptr);
  dataFolder = folder;
  std::atexit(RemoveDataFolder);
  passwordHash = HashPassword(kPassword, PasswordCost::Minimum());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Relay& current = NextRelay();
  Input input({data, size});
  Visit visit(input, current.server, current.store, current.now);
  visit.SignIn();
  for (int i = 0; i < kMaxRequests && !input.Empty(); ++i) visit.Next();
  return 0;
}
