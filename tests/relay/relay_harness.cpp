/*
 * Builds the shared test harness. TestOptions gives limits too wide to meet, RunningRelay owns a
 * RelayServer serving on its own thread, and Boat and Technician wrap httplib clients that keep
 * the cookies the relay hands out. RelayTest::SetUp stores the technician in the data folder
 * before the relay starts, and each Start signs technician_ in. Every test therefore begins with a
 * signed-in console session and with the rate limiters already charged for that sign-in.
 */
#include "tests/relay/relay_harness.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "relay/passwords.h"
#include "relay/store.h"
#include "tests/testkit/percent_encoding.h"

namespace korva::relay {
namespace {

using testkit::PercentEncoded;

constexpr const char* kHost = "127.0.0.1";

// The value a Set-Cookie header gives to `name`, or "".
std::string SetCookieValue(const httplib::Result& result, const std::string& name) {
  // A failed request has no headers, so it yields an empty value.
  if (!result) return {};
  const std::size_t count = result->get_header_value_count("Set-Cookie");
  for (std::size_t i = 0; i < count; ++i) {
    const std::string header = result->get_header_value("Set-Cookie", i);
    // Only the first Set-Cookie for the name counts, and its value ends at the first ';'. With no
    // ';', find gives npos, the length wraps to a huge count, and substr takes the rest of the
    // header.
    if (header.starts_with(name + "="))
      return header.substr(name.size() + 1, header.find(';') - name.size() - 1);
  }
  return {};
}

}  // namespace

RelayOptions TestOptions(const std::filesystem::path& data, Clock clock) {
  // Each bucket holds 1e6 tokens and refills 1e6 per second, far beyond any test's traffic.
  return RelayOptions{.Data = data,
                      .Now = std::move(clock),
                      .AddressRequests = {1e6, 1e6},
                      .NewConversations = {1e6, 1e6},
                      .BoatPolls = {1e6, 1e6},
                      .SignIns = {1e6, 1e6},
                      .Threads = 8};
}

RunningRelay::RunningRelay(RelayOptions options)
    : server_(std::make_unique<RelayServer>(std::move(options))) {
  // Binding to port 0 leaves the choice of port to the server; the result of Bind is the port that
  // tests connect to.
  port_ = server_->Bind(kHost, 0);
  thread_ = std::thread([this] { server_->Run(); });
}

RunningRelay::~RunningRelay() {
  // Stop must come first: the thread only ends once Run returns, so joining first would block.
  server_->Stop();
  thread_.join();
}

Boat::Boat(int port) : client_(kHost, port) {
  client_.set_default_headers(
      {{"Accept", "text/html, */*"}, {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}});
}

httplib::Result Boat::Poll(const std::string& message) {
  httplib::Headers headers;
  // Until a cookie is given, the poll goes without one, which is how a first poll opens a
  // conversation.
  if (!cookie_.empty()) headers.emplace("Cookie", "korva_boat=" + cookie_);
  auto result = client_.Get("/support.php?data=" + PercentEncoded(message), headers);
  const std::string given = SetCookieValue(result, "korva_boat");
  // opened_ reflects only this response. A poll that sets no cookie clears it, while the stored
  // cookie is kept.
  opened_ = !given.empty();
  if (opened_) cookie_ = given;
  return result;
}

std::string Boat::Send(const std::string& message) {
  const auto result = Poll(message);
  EXPECT_TRUE(result && result->status == 200) << message;
  if (!result) return {};
  const auto cut = CutSupportPage(result->body);
  EXPECT_TRUE(cut.has_value()) << result->body;
  // A page with no message, or one CutSupportPage cannot read, maps to kNoData, so callers compare
  // against a single word.
  return cut && !cut->empty() ? *cut : std::string(kNoData);
}

Technician::Technician(int port)
    : client_(kHost, port), origin_("http://127.0.0.1:" + std::to_string(port)) {}

void Technician::TakeSession(const httplib::Result& result) {
  const std::string given = SetCookieValue(result, "korva_console");
  // A response without the cookie leaves the current session in place.
  if (!given.empty()) cookie_ = given;
  // Only a 200 carries the JSON whose csrf field becomes the token; a refused sign-in keeps the
  // old token.
  if (result && result->status == 200) {
    const auto json = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    csrf_ = json["csrf"].toString().toStdString();
  }
}

int Technician::SignIn(const std::string& name, const std::string& password) {
  // The GET first opens an anonymous session and fetches its CSRF token, without which the sign-in
  // POST is refused.
  TakeSession(Get("/api/session"));
  const auto result = Post("/api/sign-in", {{"username", name}, {"password", password}});
  TakeSession(result);
  return result ? result->status : -1;
}

httplib::Result Technician::Get(const std::string& path) {
  return client_.Get(path, {{"Cookie", "korva_console=" + cookie_}});
}

httplib::Result Technician::Post(const std::string& path, const httplib::Params& fields) {
  // Every POST carries the session cookie, the relay's own origin and the token, the three things
  // the console checks.
  return client_.Post(
      path, {{"Cookie", "korva_console=" + cookie_}, {"Origin", origin_}, {"X-CSRF-Token", csrf_}}, fields);
}

httplib::Result Technician::PostWith(const std::string& path, const httplib::Headers& headers,
                                     const std::string& body) {
  // No session headers are added; the caller gives exactly what is sent.
  return client_.Post(path, headers, body, "application/x-www-form-urlencoded");
}

QJsonObject Technician::Json(const std::string& path) {
  const auto result = Get(path);
  EXPECT_TRUE(result && result->status == 200) << path;
  // A failed request gives an empty object, so callers' lookups find nothing.
  return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

std::vector<std::int64_t> Technician::LiveConversations() {
  std::vector<std::int64_t> ids;
  for (const auto& conversation : Json("/api/conversations")["conversations"].toArray())
    ids.push_back(conversation.toObject()["id"].toInteger());
  return ids;
}

void RelayTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  options_ = TestOptions(folder_.path().toStdString(), clock_.AsClock());
  // The technician is written straight into the store before the relay starts, using the lowest
  // hashing cost.
  Store(options_.Data).AddTechnician("tess", HashPassword("correct horse", PasswordCost::Minimum()));
  Start();
}

void RelayTest::Start() {
  // Each Start builds a new relay and a new console client from options_, so tests change options_
  // between Stop and Start.
  relay_ = std::make_unique<RunningRelay>(options_);
  technician_ = std::make_unique<Technician>(relay_->Port());
  ASSERT_EQ(technician_->SignIn("tess", "correct horse"), 200);
}

std::int64_t RelayTest::NewestConversation() {
  const auto ids = technician_->LiveConversations();
  EXPECT_FALSE(ids.empty());
  // 0 stands for no conversation, after the expectation has already failed.
  return ids.empty() ? 0 : ids.back();
}

}  // namespace korva::relay
