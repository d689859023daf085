#pragma once

#include <vex/crypto/vexkryalgorithmfactory.h>

#include "database.h"

namespace keydb {

/// What a database keeps of its password: enough to recognise it.
class PasswordVerifier {
public:
    /// For `password`, with a new salt.
    PasswordVerifier(const VEXASNCBuffer& password, const VEXKRYAlgorithmFactory& factory);
    /// The one that `database` has now.
    explicit PasswordVerifier(Database& database);

    /// Takes the place of the database's former one. Call it in a transaction.
    void store(Database& database) const;
    /// Throws VEXDB_ERR_INVALID_DB_PASSWORD for any other password.
    void check(const VEXASNCBuffer& password, const VEXKRYAlgorithmFactory& factory) const;

    bool operator==(const PasswordVerifier& other) const { return verifier_ == other.verifier_; }

private:
    VEXBuffer derive(const VEXASNCBuffer& password, const VEXKRYAlgorithmFactory& factory) const;

    VEXBuffer salt_;
    VEXBuffer verifier_;
};

}  // namespace keydb
