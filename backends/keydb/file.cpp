/*
 * Creates key database files, opens them after checking their mark and version, and rebuilds the
 * table of records of an older file. `createFile` claims the path first, then lays down tables,
 * version and password in one transaction, so a half-made file is not left to be opened.
 * `openFile` lets an earlier version through unchanged; bringing it up to date takes
 * `makeRecordTableAnew`, fresh index values and `markCurrent` within one transaction of the
 * caller's.
 */
#include "file.h"

#include <vex/store/keydb/vexdbexception.h>

#include "indexes.h"
#include "password.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace keydb {
namespace {

constexpr std::int64_t applicationId = 0x5A52544B;  // "ZRTK"
constexpr std::int64_t firstVersion = 1;

// The name is a parameter so that a new file and an upgraded one get the same columns. The CHECK
// puts the number into the table itself: format >= 5 refuses a record marked 4 and admits a later
// 6.
void createRecordTable(Database& database, const std::string& name) {
    database.change("CREATE TABLE " + name +
                    " (id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL, "
                    "der BLOB NOT NULL, checksum BLOB NOT NULL, " +
                    columnList() +
                    ", format INTEGER NOT NULL CHECK (format >= " + std::to_string(formatVersion) + "))");
}

void createIndexes(Database& database) {
    database.change("CREATE INDEX by_kind ON record (kind)");
    for (const char* column : columnNames)
        database.change(std::string("CREATE INDEX by_") + column + " ON record (kind, " + column + ")");
}

void createTables(Database& database) {
    database.change("PRAGMA application_id = " + std::to_string(applicationId));
    markCurrent(database);
    database.change("CREATE TABLE password (salt BLOB NOT NULL, verifier BLOB NOT NULL)");
    createRecordTable(database, "record");
    createIndexes(database);
}

void initialise(const std::string& path, const VEXDBConnectInfo::FILE& info) {
    Database database(path, false);
    database.begin();
    createTables(database);
    PasswordVerifier(info.logicalDBPassword.getPassword().get(), *info.algorithmFactory).store(database);
    database.commit();
}

}  // namespace

std::string pathOf(const VEXDBConnectInfo::FILE& info) {
    const std::string name(info.fileName1.data(), info.fileName1.length());
    std::error_code failure;
    const std::filesystem::path path = std::filesystem::absolute(name, failure);
    // SQLite would stop at a null character, and a name of `a`, null, `b` would open `a`.
    if (!failure && name.find('\0') == std::string::npos)
        return path;
    const bool creating = info.connectType == VEXDBConnectInfo::CREATE;
    throw VEXDBException(VEX_HERE, creating ? VEXDB_ERR_DB_CREATE_FAILED : VEXDB_ERR_DB_OPEN_FAILED,
                         "Not a file name");
}

void createFile(const std::string& path, const VEXDBConnectInfo::FILE& info) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        const std::string reason = std::generic_category().message(errno);
        throw VEXDBException(VEX_HERE, VEXDB_ERR_DB_CREATE_FAILED, reason.c_str());
    }
    // Closed before SQLite opens the file: closing any descriptor of a file drops the process's
    // POSIX locks on it, SQLite's among them.
    close(descriptor);
    try {
        initialise(path, info);
    } catch (...) {
        // O_EXCL made sure that the file is the one created above, so this cannot remove one that
        // was there before.
        unlink(path.c_str());
        throw;
    }
}

Database openFile(const std::string& path, bool readOnly) {
    Database database(path, readOnly);
    // An ordinary SQLite file has 0 here, and fails before its user_version is taken for ours.
    if (database.queryInteger("PRAGMA application_id") != applicationId)
        throw VEXDBException(VEX_HERE, VEXDB_ERR_INVALID_DB_HEADER, "The file is not a key database");
    const std::int64_t version = versionOf(database);
    if (version < firstVersion || version > formatVersion)
        throw VEXDBException(VEX_HERE, VEXDB_ERR_INVALID_DB_MAJOR, "The key database has another format");
    return database;
}

std::int64_t versionOf(Database& database) {
    return database.queryInteger("PRAGMA user_version");
}

void markCurrent(Database& database) {
    database.change("PRAGMA user_version = " + std::to_string(formatVersion));
}

// A column that may not be NULL can be added to a table that has rows only with a default, which would let an
// earlier build's insert, which names no such column, succeed, and SQLite adds no constraint to a table that
// has one; so the table is made anew, without a default. Dropping the old one drops the next id that it would
// have drawn, which the new one takes over.
void makeRecordTableAnew(Database& database) {
    const std::int64_t drawn = database.queryInteger("SELECT seq FROM sqlite_sequence WHERE name = 'record'");
    createRecordTable(database, "upgraded_record");
    const std::string columns = "id, kind, der, checksum, " + columnList();
    database.change(
        "INSERT INTO upgraded_record (" + columns + ", format) SELECT " + columns + ", ? FROM record",
        {formatVersion});
    database.change("DROP TABLE record");
    database.change("ALTER TABLE upgraded_record RENAME TO record");
    // Renaming the table renamed its row in sqlite_sequence too. If 9 was drawn but the highest
    // record left is 7, the copy counted to 7, and max(7, 9) makes the next id 10.
    database.change("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'record'", {drawn});
    // The old indexes went with the old table, which frees their names.
    createIndexes(database);
}

}  // namespace keydb
