/*
 * Keeps the relay's data in SQLite: the constructor opens the file, creates the schema and
 * prepares each statement once. Each method binds its parameters, steps, copies out what it needs
 * and resets the statement, so the same prepared statement serves the next call. Non-boat messages
 * wait undelivered until TakeUndelivered hands them out one at a time, oldest first.
 */
#include "relay/store.h"

#include <sqlite3.h>

namespace korva::relay {
namespace {

// Schema first, so the statements below can be prepared against it.
Database& Opened(Database& db) {
  // WAL lets readers proceed while a writer commits, and foreign_keys requires messages and
  // telemetry to refer to an existing conversation. Every CREATE has IF NOT EXISTS, so reopening
  // an existing file keeps its data.
  db.Execute(
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "PRAGMA foreign_keys=ON;"
      "CREATE TABLE IF NOT EXISTS technicians("
      "  name TEXT PRIMARY KEY, password_hash TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS conversations("
      "  id INTEGER PRIMARY KEY, cookie_hash TEXT NOT NULL UNIQUE, address TEXT NOT NULL,"
      "  started INTEGER NOT NULL, last_seen INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS conversations_by_last_seen ON conversations(last_seen);"
      "CREATE TABLE IF NOT EXISTS messages("
      "  id INTEGER PRIMARY KEY, conversation INTEGER NOT NULL REFERENCES conversations(id),"
      "  time INTEGER NOT NULL, origin INTEGER NOT NULL, kind INTEGER NOT NULL, data TEXT NOT NULL,"
      "  delivered INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS messages_by_conversation ON messages(conversation, id);"
      "CREATE TABLE IF NOT EXISTS telemetry("
      "  conversation INTEGER PRIMARY KEY REFERENCES conversations(id), time INTEGER NOT NULL,"
      "  data TEXT NOT NULL);");
  return db;
}

// ReadMessage reads columns by index in this order: 0 id, 1 time, 2 origin, 3 kind, 4 data.
constexpr const char* kMessageColumns = "id, time, origin, kind, data";

// Each message query selects the same columns, so ReadMessage fits them all.
std::string MessageQuery(const char* condition) {
  return std::string("SELECT ") + kMessageColumns + " FROM messages WHERE " + condition;
}

}  // namespace

// Opened(db_) runs inside the first statement's initialiser so the tables exist before any
// statement is prepared; this relies on db_ being declared before the statements.
Store::Store(const std::filesystem::path& folder)
    : db_(folder / "relay.db"),
      addTechnician_(Opened(db_), "INSERT OR IGNORE INTO technicians(name, password_hash) VALUES(?, ?)"),
      passwordHash_(db_, "SELECT password_hash FROM technicians WHERE name = ?"),
      openConversation_(
          db_, "INSERT INTO conversations(cookie_hash, address, started, last_seen) VALUES(?, ?, ?, ?)"),
      touch_(db_, "UPDATE conversations SET last_seen = ? WHERE id = ?"),
      conversation_(db_,
                    "SELECT id, cookie_hash, address, started, last_seen FROM conversations WHERE id = ?"),
      conversationsSince_(db_,
                          "SELECT id, cookie_hash, address, started, last_seen FROM conversations "
                          "WHERE last_seen >= ? ORDER BY id"),
      addMessage_(db_,
                  "INSERT INTO messages(conversation, time, origin, kind, data, delivered) "
                  "VALUES(?, ?, ?, ?, ?, ?)"),
      oldestUndelivered_(db_, MessageQuery("conversation = ? AND delivered = 0 ORDER BY id LIMIT 1").c_str()),
      markDelivered_(db_, "UPDATE messages SET delivered = 1 WHERE id = ?"),
      undeliveredCount_(db_, "SELECT count(*) FROM messages WHERE conversation = ? AND delivered = 0"),
      messages_(db_, MessageQuery("conversation = ? AND id > ? ORDER BY id").c_str()),
      latestFromBoat_(
          db_, MessageQuery("conversation = ? AND origin = 0 AND kind = ? ORDER BY id DESC LIMIT 1").c_str()),
      setTelemetry_(db_,
                    "INSERT INTO telemetry(conversation, time, data) VALUES(?, ?, ?) "
                    "ON CONFLICT(conversation) DO UPDATE SET time = excluded.time, data = excluded.data"),
      telemetry_(db_, "SELECT time, data FROM telemetry WHERE conversation = ?") {}

StoredMessage Store::ReadMessage(const Statement& row) {
  return {.Id = row.Integer(0),
          .Time = row.Integer(1),
          .Origin = static_cast<std::uint8_t>(row.Integer(2)),
          .Kind = static_cast<std::uint8_t>(row.Integer(3)),
          .Data = row.Text(4)};
}

// The column order matches the SELECTs of conversation_ and conversationsSince_.
StoredConversation Store::ReadConversation(const Statement& row) {
  return {.Id = row.Integer(0),
          .CookieHash = row.Text(1),
          .Address = row.Text(2),
          .Started = row.Integer(3),
          .LastSeen = row.Integer(4)};
}

bool Store::AddTechnician(std::string_view name, std::string_view passwordHash) {
  addTechnician_.Bind(1, name).Bind(2, passwordHash).Run();
  // INSERT OR IGNORE changes no row when the name already exists, so a duplicate gives false.
  return sqlite3_changes(db_.Handle()) == 1;
}

std::optional<std::string> Store::PasswordHash(std::string_view name) {
  std::optional<std::string> hash;
  // The text is copied out before Reset, while the row is still current.
  if (passwordHash_.Bind(1, name).Step()) hash = passwordHash_.Text(0);
  passwordHash_.Reset();
  return hash;
}

std::int64_t Store::OpenConversation(std::string_view cookieHash, std::string_view address, Millis now) {
  // started and last_seen both begin at now; the returned id is the new row's, taken from the last
  // insert on this connection.
  openConversation_.Bind(1, cookieHash).Bind(2, address).Bind(3, now).Bind(4, now).Run();
  return db_.LastInsertId();
}

// last_seen is parameter 1 and the id parameter 2, in the order of the UPDATE.
void Store::Touch(std::int64_t conversation, Millis now) { touch_.Bind(1, now).Bind(2, conversation).Run(); }

std::optional<StoredConversation> Store::Conversation(std::int64_t id) {
  std::optional<StoredConversation> found;
  if (conversation_.Bind(1, id).Step()) found = ReadConversation(conversation_);
  conversation_.Reset();
  return found;
}

std::vector<StoredConversation> Store::ConversationsSeenSince(Millis time) {
  std::vector<StoredConversation> found;
  // The comparison is last_seen >= time, so a conversation seen exactly at time is included;
  // results come in id order.
  conversationsSince_.Bind(1, time);
  while (conversationsSince_.Step()) found.push_back(ReadConversation(conversationsSince_));
  conversationsSince_.Reset();
  return found;
}

std::int64_t Store::AddMessage(std::int64_t conversation, Millis time, std::uint8_t origin, std::uint8_t kind,
                               std::string_view data) {
  // Origin 0 is the boat: origin 0 stores delivered = 1, and any other origin stores 0 until
  // TakeUndelivered hands it out.
  const bool delivered = origin == 0;
  addMessage_.Bind(1, conversation)
      .Bind(2, time)
      .Bind(3, std::int64_t{origin})
      .Bind(4, std::int64_t{kind})
      .Bind(5, data)
      .Bind(6, std::int64_t{delivered})
      .Run();
  return db_.LastInsertId();
}

std::optional<StoredMessage> Store::TakeUndelivered(std::int64_t conversation) {
  std::optional<StoredMessage> found;
  if (oldestUndelivered_.Bind(1, conversation).Step()) found = ReadMessage(oldestUndelivered_);
  // The select is reset before the update runs, and the row is marked by its id. With waiting ids
  // 7 and 9, the first call returns 7, the next 9, then nothing.
  oldestUndelivered_.Reset();
  if (found) markDelivered_.Bind(1, found->Id).Run();
  return found;
}

std::int64_t Store::UndeliveredCount(std::int64_t conversation) {
  // count(*) always yields one row, so Step's result needs no check.
  undeliveredCount_.Bind(1, conversation).Step();
  const std::int64_t count = undeliveredCount_.Integer(0);
  undeliveredCount_.Reset();
  return count;
}

std::vector<StoredMessage> Store::Messages(std::int64_t conversation, std::int64_t afterId) {
  std::vector<StoredMessage> found;
  // Only ids above afterId come back: 0 gives the whole conversation, and passing the last id seen
  // gives just the newer messages.
  messages_.Bind(1, conversation).Bind(2, afterId);
  while (messages_.Step()) found.push_back(ReadMessage(messages_));
  messages_.Reset();
  return found;
}

std::optional<StoredMessage> Store::LatestFromBoat(std::int64_t conversation, std::uint8_t kind) {
  std::optional<StoredMessage> found;
  // The newest boat message of that kind by id, or nothing when there is none.
  if (latestFromBoat_.Bind(1, conversation).Bind(2, std::int64_t{kind}).Step())
    found = ReadMessage(latestFromBoat_);
  latestFromBoat_.Reset();
  return found;
}

void Store::SetTelemetry(std::int64_t conversation, Millis time, std::string_view data) {
  // The upsert keeps one row per conversation, and each call replaces its time and data.
  setTelemetry_.Bind(1, conversation).Bind(2, time).Bind(3, data).Run();
}

std::optional<StoredTelemetry> Store::Telemetry(std::int64_t conversation) {
  std::optional<StoredTelemetry> found;
  // Nothing comes back until SetTelemetry has run for this conversation.
  if (telemetry_.Bind(1, conversation).Step())
    found = StoredTelemetry{telemetry_.Integer(0), telemetry_.Text(1)};
  telemetry_.Reset();
  return found;
}

}  // namespace korva::relay
