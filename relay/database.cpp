/*
 * Wraps SQLite in three RAII classes. Database owns the connection, Statement owns a prepared
 * statement on it, and Transaction holds an IMMEDIATE transaction that rolls back unless
 * committed. Errors become std::runtime_error carrying SQLite's message. A Statement keeps the raw
 * connection handle, so it must not outlive its Database.
 */
#include "relay/database.h"

#include <sqlite3.h>

#include <stdexcept>

namespace korva::relay {
namespace {

// A null handle means SQLite could not allocate the connection at all.
[[noreturn]] void Fail(sqlite3* db, const char* what) {
  throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

Database::Database(const std::filesystem::path& file) {
  // NOMUTEX leaves the connection without SQLite's own locking, so it must not be used from two
  // threads at once.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite may return a handle even when opening fails, so its message is read before the handle
    // is closed.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + file.string() + ": " + message);
  }
  // Another process (add-technician beside a running relay) may hold the write lock for a moment.
  sqlite3_busy_timeout(db_, 5000);
}

Database::~Database() { sqlite3_close(db_); }

void Database::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db_, sql);
}

std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

Statement::Statement(Database& database, const char* sql) : db_(database.Handle()) {
  // The PERSISTENT flag tells SQLite the statement will be kept and reused many times.
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK)
    Fail(db_, sql);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::Check(int code) const {
  if (code != SQLITE_OK) Fail(db_, sqlite3_sql(statement_));
}

Statement& Statement::Bind(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after Bind. Parameter
  // indexes start at 1.
  Check(sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

bool Statement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // The message is taken first; the statement is then reset so it can be used again after the
  // exception.
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(statement_);
  throw std::runtime_error(message);
}

void Statement::Run() {
  while (Step()) {
  }
  // Bindings are cleared as well, so the next use starts with every parameter NULL.
  Reset();
}

void Statement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::Text(int column) const {
  // A NULL column reads as empty text, and using the byte count keeps any embedded NUL characters.
  // Columns are numbered from 0.
  const auto* text = sqlite3_column_text(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string();
}

// IMMEDIATE takes the write lock at BEGIN, so a busy database fails here, after the busy timeout,
// rather than at the first write.
Transaction::Transaction(Database& database) : database_(database) { database_.Execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  // The result of the rollback is ignored so that the destructor never throws.
  if (!done_) sqlite3_exec(database_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
  // If COMMIT throws, done_ stays false and the destructor rolls back.
  database_.Execute("COMMIT");
  done_ = true;
}

}  // namespace korva::relay
