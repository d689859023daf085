#pragma once

// SQLite, with its failures turned into VEXDBException.

#include <vex/runtime/vexbuffer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace keydb {

/// A parameter of a statement. The default is NULL.
using Value = std::variant<std::monostate, std::int64_t, VEXBuffer>;

/// The result of a query. It holds a read lock from the first `next` until it is exhausted or destroyed.
class Rows {
public:
    /// Moves to the next row; false when there is none.
    bool next();
    std::int64_t integer(int column) const;
    VEXBuffer bytes(int column) const;

private:
    friend class Database;

    Rows(sqlite3* connection, const std::string& sql, std::vector<Value> parameters, int otherFailure);
    int bind(int position, const Value& value);

    std::vector<Value> parameters_;  ///< SQLite reads them in place
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement_;
    int otherFailure_;  ///< the code of a failure that has none of its own
};

/// One connection to an existing file. SQL is put together from constants only; all else is a parameter.
class Database {
public:
    /// `path` is absolute, so that SQLite cannot take it for a URI or for one of its special names.
    Database(const std::string& path, bool readOnly);

    Rows query(const std::string& sql, std::vector<Value> parameters = {});
    /// The first column of the first row; 0 without one.
    std::int64_t queryInteger(const std::string& sql);
    void change(const std::string& sql, std::vector<Value> parameters = {});

    /// Transactions nest. The outermost holds the write lock from its beginning.
    void begin();
    void commit();
    void rollback() noexcept;

private:
    friend class Snapshot;

    bool isInTransaction() const;
    bool onlyFolderFlushFailed() const;
    bool attempt(const char* sql) noexcept;

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection_;
    unsigned int depth_ = 0;
};

/// Keeps the queries made while it lives on one state of the file: where no transaction is open, it is a
/// read transaction, which takes no lock before the first of them and lets go at its end.
class Snapshot {
public:
    explicit Snapshot(Database& database);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    Database& database_;
    bool began_ = false;
};

}  // namespace keydb
