#pragma once

// The format of a key database:
//
//     password(salt, verifier)                         one row
//     record(id, kind, der, checksum, label, ..., format)   the three tables, told apart by `kind`
//
// `id` grows with each insertion and is never used again. The columns from `label` on are those of indexes.h.
// `format` holds the version of the format that the record is in: the one that wrote it, or that an upgrade
// brought it to. It may not be NULL nor name an earlier version: an earlier build names no such column, or
// writes its own version there, and so cannot insert or replace a record in a file that it could no longer
// read.
// SQLite's application_id marks the file, and its user_version holds the version of the format.

#include <vex/store/keydb/vexdbconnectinfo.h>

#include "database.h"

namespace keydb {

/// The absolute path that `info` names, which stays right when the working directory changes.
std::string pathOf(const VEXDBConnectInfo::FILE& info);

/// Makes an empty key database for its owner alone, with the password of `info`. Never replaces a file, and
/// leaves none behind when it throws.
void createFile(const std::string& path, const VEXDBConnectInfo::FILE& info);

/// The version of the format that this build writes. The first indexed a signed part by the octets it was
/// read from; the second by the DER of its values, or by those octets where the values had no DER; the third
/// by the DER of its values, with an object identifier of two arcs as it was read. The fourth indexes as the
/// third, and adds the column `format`. The fifth indexes a name by the characters of each value, those of a
/// BMPString with its surrogate pairs combined, where the earlier took a BMPString's 16-bit units alone, and
/// takes no record of an earlier version.
constexpr std::int64_t formatVersion = 5;
/// The first version whose index of signed parts this build can trust.
constexpr std::int64_t firstVersionOfTheseKeys = 3;
/// The first version whose index of names this build can trust.
constexpr std::int64_t firstVersionOfTheseNames = 5;

/// Throws unless the file is a key database in this format or an earlier one.
Database openFile(const std::string& path, bool readOnly);
/// The version of the format of the file that `database` opened.
std::int64_t versionOf(Database& database);
/// Marks the file as in this version of the format. Call it in a transaction.
void markCurrent(Database& database);
/// Makes the table of records of a file of an earlier version anew, in this version, keeping their ids and
/// the ids yet to be drawn: a build of an earlier version can then no longer write a record into it. Call
/// it in a transaction, and index every record anew after it.
void makeRecordTableAnew(Database& database);

}  // namespace keydb
