/*
 * Wraps the SQLite C API in three types. Database owns the connection and its mutex. Statement
 * prepares one SQL text, then binds values, steps through rows and reads columns. Transaction
 * brackets writes with BEGIN IMMEDIATE and rolls back on destruction. A Statement's ok_ flag turns
 * false at the first failed prepare, bind or step, after which every later bind or step does
 * nothing, so callers check once at next() or run().
 */
#include "devserver/store/database.h"

#include <sqlite3.h>

namespace vd::devserver {

std::unique_ptr<Database> Database::open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails; that handle carries the message
        // and must still be closed. Without a handle, the path is reported instead.
        if (error) *error = db ? sqlite3_errmsg(db) : "cannot open " + path;
        sqlite3_close(db);
        return nullptr;
    }
    // The connection waits up to 5000 ms for another connection's lock instead of failing at once
    // as busy.
    sqlite3_busy_timeout(db, 5000);
    std::unique_ptr<Database> out(new Database(db));
    // WAL keeps readers of a test (or sqlite3 at the prompt) from blocking the server.
    if (!out->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;")) {
        if (error) *error = sqlite3_errmsg(db);
        return nullptr;
    }
    return out;
}

Database::~Database() { sqlite3_close_v2(db_); }

bool Database::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

long long Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::changes() const { return sqlite3_changes(db_); }

Statement::Statement(Database& db, std::string_view sql) {
    ok_ = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) == SQLITE_OK;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string_view need not outlive the call;
    // the explicit length means no NUL terminator is needed.
    if (ok_)
        ok_ =
            sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
}

Statement& Statement::bind(int index, long long value) {
    if (ok_) ok_ = sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (ok_) ok_ = sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
    return *this;
}

bool Statement::next() {
    if (!ok_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // SQLITE_DONE simply ends the rows; any other code marks the statement as failed, which run()
    // then reports.
    if (rc != SQLITE_DONE) ok_ = false;
    return false;
}

bool Statement::run() {
    // Every row is stepped through and discarded, so run() suits statements that return no rows.
    while (next()) {}
    return ok_;
}

long long Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL column gives an empty string, and the byte count keeps any embedded NUL bytes.
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

int Statement::columns() const { return sqlite3_column_count(stmt_); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// IMMEDIATE takes the write lock at the start, so a transaction that reads and then writes never
// has to upgrade its lock later.
Transaction::Transaction(Database& db) : db_(db) { began_ = db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (began_ && !done_) db_.exec("ROLLBACK");
}

bool Transaction::commit() {
    if (!began_ || done_) return false;
    // done_ becomes true only when COMMIT succeeds, so a failed COMMIT is still rolled back by the
    // destructor.
    done_ = db_.exec("COMMIT");
    return done_;
}

}  // namespace vd::devserver
