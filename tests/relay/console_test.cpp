/*
 * Exercises the technician console over HTTP against a relay started by the RelayTest fixture,
 * where technician_ is already signed in as tess. Technician objects carry a session cookie and a
 * CSRF token between requests. Boat objects poll as the program would, so each test can check both
 * what the console answers and what, if anything, reaches the boat. Status turns a failed request
 * into -1, so a dropped connection fails the comparison instead of dereferencing an empty result.
 */
#include <QJsonArray>

#include "tests/relay/relay_harness.h"

namespace korva::relay {
namespace {

using ConsoleTest = RelayTest;

int Status(const httplib::Result& result) { return result ? result->status : -1; }

TEST_F(ConsoleTest, ThePageScriptAndStyleAreServedWithTheElementsTheConsoleNeeds) {
  httplib::Client client("127.0.0.1", relay_->Port());
  const auto page = client.Get("/");
  ASSERT_EQ(Status(page), 200);
  // Each id must appear as an exact id="..." attribute in the page.
  for (const char* id : {"username", "password", "sign-in", "chat-input", "chat-send", "chat-log",
                         "request-telemetry", "read-settings-1", "read-settings-2", "settings-editor",
                         "send-settings", "settings-outcome", "telemetry", "sign-out", "conversations"})
    EXPECT_NE(page->body.find("id=\"" + std::string(id) + "\""), std::string::npos) << id;
  // Only the default-src 'self' part of the policy is checked; an unknown path is answered with
  // 404, not with the page.
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
  EXPECT_EQ(Status(client.Get("/console.js")), 200);
  EXPECT_EQ(Status(client.Get("/console.css")), 200);
  EXPECT_EQ(Status(client.Get("/nothing-here")), 404);
}

TEST_F(ConsoleTest, EveryConsoleAnswerNeedsASignedInTechnician) {
  Technician stranger(relay_->Port());
  EXPECT_EQ(Status(stranger.Get("/api/conversations")), 401);
  // A failed sign-in still leaves the stranger with an anonymous session, and that session alone
  // opens no console answer.
  EXPECT_EQ(stranger.SignIn("tess", "wrong horse"), 401);
  EXPECT_EQ(Status(stranger.Get("/api/conversations")), 401) << "an anonymous session is not enough";
  EXPECT_EQ(Status(stranger.Get("/api/conversations/1")), 401);
  EXPECT_EQ(Status(stranger.Post("/api/conversations/1/chat", {{"text", "hi"}})), 401);
  EXPECT_EQ(stranger.SignIn("nobody", "correct horse"), 401);
  EXPECT_EQ(stranger.SignIn("tess", "correct horse"), 200);
  EXPECT_EQ(Status(stranger.Get("/api/conversations")), 200);
}

TEST_F(ConsoleTest, SigningInGivesANewStrictHttpOnlySessionAndSigningOutEndsIt) {
  Technician visitor(relay_->Port());
  ASSERT_EQ(visitor.SignIn("tess", "correct horse"), 200);
  // Once the relay knows the session, a GET sends no new cookie.
  EXPECT_TRUE(visitor.Get("/api/session")->get_header_value("Set-Cookie").empty())
      << "a known session is kept";
  const std::string session = visitor.SessionCookie();
  // Signing in again from an existing session must hand out a fresh id: the old id appears nowhere
  // in the new cookie.
  const auto signIn = visitor.Post("/api/sign-in", {{"username", "tess"}, {"password", "correct horse"}});
  const std::string cookie = signIn->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  EXPECT_EQ(cookie.find(session), std::string::npos) << "the session id changes at sign-in";

  // Signing out ends technician_'s own session, so its next request is refused.
  ASSERT_EQ(Status(technician_->Post("/api/sign-out", {})), 200);
  EXPECT_EQ(Status(technician_->Get("/api/conversations")), 401);
}

TEST_F(ConsoleTest, APostWithoutTheCsrfTokenOrFromAnotherOriginIsRefused) {
  // The boat's first poll opens the conversation that the chat path then names.
  Boat boat(relay_->Port());
  boat.Send(SupportMessage{KindTelemetry, kOriginProgram, ""});
  const std::string chat = "/api/conversations/" + std::to_string(NewestConversation()) + "/chat";
  const std::string cookie = "korva_console=" + technician_->SessionCookie();
  const std::string origin = technician_->Origin();
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  // Every case drops or spoils one of the three things a console POST needs: the session cookie,
  // an Origin matching both host and port, and the session's CSRF token.
  const Case cases[] = {
      {"no token", {{"Cookie", cookie}, {"Origin", origin}}},
      {"a wrong token", {{"Cookie", cookie}, {"Origin", origin}, {"X-CSRF-Token", "0123"}}},
      {"another origin",
       {{"Cookie", cookie}, {"Origin", "http://evil.example"}, {"X-CSRF-Token", technician_->Csrf()}}},
      {"the same host on another port",
       {{"Cookie", cookie}, {"Origin", "http://127.0.0.1:1"}, {"X-CSRF-Token", technician_->Csrf()}}},
      {"no origin", {{"Cookie", cookie}, {"X-CSRF-Token", technician_->Csrf()}}},
      {"no session", {{"Origin", origin}, {"X-CSRF-Token", technician_->Csrf()}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Status(technician_->PostWith(chat, c.headers, "text=hi")), 403) << c.what;
  // The same headers are refused at sign-in too, so the checks also cover the step before a
  // technician is known.
  for (const Case& c : cases)
    EXPECT_EQ(
        Status(technician_->PostWith("/api/sign-in", c.headers, "username=tess&password=correct+horse")), 403)
        << c.what;
  // The boat still gets only the keep-alive, which shows none of the refused chats was queued; the
  // final well-formed post then succeeds.
  EXPECT_EQ(boat.Send(SupportMessage{KindTelemetry, kOriginProgram, ""}), kKeptAlive)
      << "nothing reached the boat";
  EXPECT_EQ(Status(technician_->Post(chat, {{"text", "hi"}})), 200);
}

TEST_F(ConsoleTest, SignInAttemptsAreRateLimited) {
  Stop();
  // Burst 3 at 0.1 per second: the fixture's own sign-in took one token and the two guesses take
  // the rest. After 10,000 ms, 0.1 × 10 = 1 token has come back.
  options_.SignIns = {.Burst = 3, .PerSecond = 0.1};
  Start();
  Technician guesser(relay_->Port());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(guesser.SignIn("tess", "guess" + std::to_string(i)), 401);
  EXPECT_EQ(guesser.SignIn("tess", "correct horse"), 429)
      << "three attempts from this address, the sign-in of the set-up included";
  clock_.Advance(10'000);
  EXPECT_EQ(guesser.SignIn("tess", "correct horse"), 200);
}

TEST_F(ConsoleTest, TextFromEitherSideReachesTheConsoleAsJsonTextNeverAsMarkup) {
  Boat boat(relay_->Port());
  // A poll whose data holds markup is refused outright with 400.
  EXPECT_EQ(Status(boat.Poll("20<img src=x onerror=alert(1)>")), 400)
      << "markup is not in the boat's encoding";
  boat.Send(SupportMessage{KindChat, kOriginProgram, "<img src=x onerror=alert(1)>"});
  const std::int64_t id = NewestConversation();
  technician_->Post("/api/conversations/" + std::to_string(id) + "/chat", {{"text", "</script><b>&amp;"}});
  const auto body = technician_->Get("/api/conversations/" + std::to_string(id))->body;
  // The raw JSON body holds no < or > at all, since the writer escapes them.
  EXPECT_EQ(body.find('<'), std::string::npos) << body;
  EXPECT_EQ(body.find('>'), std::string::npos) << body;
  const auto messages = technician_->Conversation(id)["messages"].toArray();
  ASSERT_EQ(messages.size(), 2);
  // The boat's text arrives with <, = and > shown as spaces, while the technician's line is stored
  // as typed and only escaped in the JSON.
  EXPECT_EQ(messages[0].toObject()["text"].toString(), " img src x onerror alert(1) ");
  EXPECT_EQ(messages[1].toObject()["text"].toString(), "</script><b>&amp;");
  // On its way to the boat, the technician's line has each of <, /, >, & and ; replaced by an
  // underscore.
  EXPECT_EQ(boat.Send(SupportMessage{KindTelemetry, kOriginProgram, ""}), "21__script__b__amp_");
}

TEST_F(ConsoleTest, AChatLineMustHoldOneToAThousandCharactersTheBoatReadsAsAMessage) {
  Boat boat(relay_->Port());
  boat.Send(SupportMessage{KindTelemetry, kOriginProgram, ""});
  const std::string chat = "/api/conversations/" + std::to_string(NewestConversation()) + "/chat";
  struct Case {
    std::string text;
    int status;
  };
  // Empty text, text over 1000 characters and exactly "nil" are refused. One character more than
  // nil, or exactly 1000 characters, is accepted.
  const Case cases[] = {
      {"", 400},     {std::string(1001, 'x'), 400}, {"nil", 400},  // the program's word for no message
      {"nil?", 200}, {std::string(1000, 'x'), 200},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Status(technician_->Post(chat, {{"text", c.text}})), c.status) << c.text;
  // The boat's next poll carries the first accepted line, nil? with its ? turned into an
  // underscore, so the boat does not read it as the no-message word.
  EXPECT_EQ(boat.Send(SupportMessage{KindTelemetry, kOriginProgram, ""}), "21nil_");
  // A conversation id that does not exist gives 404.
  EXPECT_EQ(Status(technician_->Post("/api/conversations/999/chat", {{"text", "x"}})), 404);
}

}  // namespace
}  // namespace korva::relay
