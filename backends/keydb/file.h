#pragma once

// The format of a key database:
//
//     password(salt, verifier)                         one row
//     record(id, kind, der, checksum, label, ...)      the three tables, told apart by `kind`
//
// `id` grows with each insertion and is never used again. The columns from `label` on are those of indexes.h.

#include <vex/store/keydb/vexdbconnectinfo.h>

#include "database.h"

namespace keydb {

/// The absolute path that `info` names, which stays right when the working directory changes.
std::string pathOf(const VEXDBConnectInfo::FILE& info);

/// Makes an empty key database for its owner alone, with the password of `info`. Never replaces a file, and
/// leaves none behind when it throws.
void createFile(const std::string& path, const VEXDBConnectInfo::FILE& info);

/// Throws unless the file is a key database in this format.
Database openFile(const std::string& path, bool readOnly);

}  // namespace keydb
