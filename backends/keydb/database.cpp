#include "database.h"

#include <vex/store/keydb/vexdbexception.h>

#include <sqlite3.h>

#include <new>

namespace keydb {
namespace {

constexpr int busyLimitMs = 5000;
constexpr int busyPauseMs = 2;

// SQLite's own handler pauses ever longer, and then misses the gaps between another writer's transactions.
int waitForLock(void*, int attempts) {
    if (attempts >= busyLimitMs / busyPauseMs)
        return 0;
    sqlite3_sleep(busyPauseMs);
    return 1;
}

int errorFor(int status, int otherFailure) {
    switch (status) {
        case SQLITE_BUSY:
            return VEXDB_ERR_DB_BUSY;
        case SQLITE_NOTADB:
            return VEXDB_ERR_INVALID_DB_HEADER;
        case SQLITE_CORRUPT:
        case SQLITE_ERROR:  // our statements are sound, so the tables are not
            return VEXDB_ERR_DB_CORRUPTION;
        default:
            return otherFailure;
    }
}

// A failure names the caller's `file` and `line`, where SQLite was called.
void check(const char* file, int line, sqlite3* connection, int status, int otherFailure) {
    if (status == SQLITE_NOMEM)
        throw std::bad_alloc();
    if (status != SQLITE_OK && status != SQLITE_ROW && status != SQLITE_DONE)
        throw VEXDBException(file, line, errorFor(status, otherFailure), sqlite3_errmsg(connection));
}

// The file may come from anyone, and must not bring code of its own.
void distrustSchema(sqlite3* connection) {
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    for (const int feature :
         {SQLITE_DBCONFIG_TRUSTED_SCHEMA, SQLITE_DBCONFIG_ENABLE_TRIGGER, SQLITE_DBCONFIG_ENABLE_VIEW})
        sqlite3_db_config(connection, feature, 0, nullptr);
}

}  // namespace

Rows::Rows(sqlite3* connection, const std::string& sql, std::vector<Value> parameters, int otherFailure)
    : parameters_(std::move(parameters)), statement_(nullptr, sqlite3_finalize), otherFailure_(otherFailure) {
    sqlite3_stmt* statement = nullptr;
    check(VEX_HERE, connection, sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr),
          otherFailure);
    statement_.reset(statement);
    int position = 0;
    for (const Value& value : parameters_)
        check(VEX_HERE, connection, bind(++position, value), otherFailure);
}

int Rows::bind(int position, const Value& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return sqlite3_bind_int64(statement_.get(), position, *integer);
    const auto* bytes = std::get_if<VEXBuffer>(&value);
    if (!bytes)
        return sqlite3_bind_null(statement_.get(), position);
    if (bytes->empty())  // its null pointer would bind NULL
        return sqlite3_bind_zeroblob(statement_.get(), position, 0);
    return sqlite3_bind_blob64(statement_.get(), position, bytes->getValue(), bytes->getLength(),
                               SQLITE_STATIC);
}

bool Rows::next() {
    const int status = sqlite3_step(statement_.get());
    check(VEX_HERE, sqlite3_db_handle(statement_.get()), status, otherFailure_);
    return status == SQLITE_ROW;
}

std::int64_t Rows::integer(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

VEXBuffer Rows::bytes(int column) const {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement_.get(), column));
    return {bytes, static_cast<unsigned int>(sqlite3_column_bytes(statement_.get(), column))};
}

// A reader opens for writing too, where it may: it has to undo what a writer left half done when it died.
Database::Database(const std::string& path, bool readOnly) : connection_(nullptr, sqlite3_close_v2) {
    sqlite3* connection = nullptr;
    const int status = sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    connection_.reset(connection);
    check(VEX_HERE, connection, status, VEXDB_ERR_DB_OPEN_FAILED);
    sqlite3_busy_handler(connection, waitForLock, nullptr);
    distrustSchema(connection);

    // A commit is the removal of the journal, which only EXTRA makes sure of.
    query("PRAGMA synchronous = EXTRA").next();
    // Deleted keys, and keys under a former password, must not linger in free pages or in temporary files.
    query("PRAGMA secure_delete = ON").next();
    query("PRAGMA temp_store = MEMORY").next();
    if (readOnly)
        query("PRAGMA query_only = ON").next();
}

Rows Database::query(const std::string& sql, std::vector<Value> parameters) {
    return {connection_.get(), sql, std::move(parameters), VEXDB_ERR_DB_READ_FAILED};
}

std::int64_t Database::queryInteger(const std::string& sql) {
    Rows rows = query(sql);
    return rows.next() ? rows.integer(0) : 0;
}

void Database::change(const std::string& sql, std::vector<Value> parameters) {
    // SQLite rolls back by itself after an I/O error. What follows must not be committed on its own.
    if (depth_ > 0 && !isInTransaction())
        throw VEXDBException(VEX_HERE, VEXDB_ERR_DB_WRITE_FAILED, "The transaction has been rolled back");
    Rows(connection_.get(), sql, std::move(parameters), VEXDB_ERR_DB_WRITE_FAILED).next();
}

void Database::begin() {
    change(depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
    ++depth_;
}

void Database::commit() {
    if (depth_ == 0)
        throw VEXDBException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "There is no transaction to commit");
    const bool wasOpen = isInTransaction();
    try {
        change(depth_ == 1 ? "COMMIT" : "RELEASE nested");
    } catch (const VEXDBException&) {
        if (!wasOpen || !onlyFolderFlushFailed())
            throw;
    }
    --depth_;
}

void Database::rollback() noexcept {
    if (depth_ == 0)
        return;
    if (--depth_ == 0 || !attempt("ROLLBACK TO nested; RELEASE nested"))
        attempt("ROLLBACK");
}

bool Database::isInTransaction() const {
    return sqlite3_get_autocommit(connection_.get()) == 0;
}

// The folder is flushed once the journal is gone, and so the change stands. To call that a failure would
// leave the caller with a password that no longer opens the file.
bool Database::onlyFolderFlushFailed() const {
    return depth_ == 1 && sqlite3_extended_errcode(connection_.get()) == SQLITE_IOERR_DIR_FSYNC;
}

bool Database::attempt(const char* sql) noexcept {
    return sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Snapshot::Snapshot(Database& database) : database_(database) {
    if (database_.isInTransaction())
        return;
    database_.query("BEGIN DEFERRED").next();
    began_ = true;
}

// It has written nothing, so that a commit only lets go of the read lock.
Snapshot::~Snapshot() {
    if (began_ && !database_.attempt("COMMIT"))
        database_.attempt("ROLLBACK");
}

}  // namespace keydb
