// A thin owner of one SQLite connection. Every statement binds its values as
// parameters; nothing from a client is ever pasted into SQL text.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vd::devserver {

class Database {
public:
    // Opens (creating when missing) the database file; null with a reason on failure.
    static std::unique_ptr<Database> open(const std::string& path, std::string* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL text that takes no values (schema, pragmas). False on any error.
    bool exec(const char* sql);
    long long lastInsertId() const;
    int changes() const;

    // One connection serves every thread; whoever uses it holds this.
    std::mutex& lock() { return lock_; }
    sqlite3* handle() const { return db_; }

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
    std::mutex lock_;
};

class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, long long value);
    Statement& bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
    Statement& bind(int index, double value);

    // Steps once: true while a row is there.
    bool next();
    // Runs to the end; false on an error (a constraint, a bad statement).
    bool run();

    long long integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    int columns() const;
    bool ok() const { return ok_; }

    // Reads the row's columns, from the first, into the fields in the order given.
    template <typename... Fields>
    void read(Fields&... fields) const {
        int column = 0;
        (readColumn(column++, fields), ...);
    }

private:
    void readColumn(int column, long long& field) const { field = integer(column); }
    void readColumn(int column, int& field) const { field = static_cast<int>(integer(column)); }
    void readColumn(int column, double& field) const { field = real(column); }
    void readColumn(int column, std::string& field) const { field = text(column); }

    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

// BEGIN IMMEDIATE on construction; rolled back unless commit() succeeded, so a
// write that fails half-way, or a server killed meanwhile, leaves nothing behind.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool began() const { return began_; }
    bool commit();

private:
    Database& db_;
    bool began_ = false;
    bool done_ = false;
};

}  // namespace vd::devserver
