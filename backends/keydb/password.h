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
    /// Throws VEXDB_ERR_INVALID_DB_PASSWORD for any other password. An empty password and the default one
    /// are one password, as they are to keys (see keyPasswordOf).
    void check(const VEXASNCBuffer& password, const VEXKRYAlgorithmFactory& factory) const;

    bool operator==(const PasswordVerifier& other) const { return verifier_ == other.verifier_; }

private:
    bool takes(const VEXASNCBuffer& password, const VEXKRYAlgorithmFactory& factory) const;
    VEXBuffer derive(const VEXASNCBuffer& password, const VEXKRYAlgorithmFactory& factory) const;

    VEXBuffer salt_;
    VEXBuffer verifier_;
};

/// What a key is encrypted under when `password` is given: an empty one stands for VEXKRYUtility's default
/// password. The result is sensitive.
VEXBuffer keyPasswordOf(const VEXASNCBuffer& password);

}  // namespace keydb
