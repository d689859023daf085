#pragma once

// The format of a key database:
//
//     password(salt, verifier)                         one row
//     record(id, kind, der, checksum, label, ...)      the three tables, told apart by `kind`
//
// `id` grows with each insertion and is never used again. The columns from `label` on are those of indexes.h.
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
/// by the DER of its values, with an object identifier of two arcs as it was read.
constexpr std::int64_t formatVersion = 3;

/// Throws unless the file is a key database in this format or an earlier one.
Database openFile(const std::string& path, bool readOnly);
/// The version of the format of the file that `database` opened.
std::int64_t versionOf(Database& database);
/// Marks the file as in this version of the format. Call it in a transaction.
void markCurrent(Database& database);

}  // namespace keydb
