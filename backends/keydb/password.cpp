#include "password.h"

#include <vex/crypto/vexkryutility.h>
#include <vex/store/keydb/vexdbexception.h>

namespace keydb {
namespace {

constexpr unsigned int saltLength = 16;
// Part of the format. More would buy nothing, since a guess can be tried on a stored key in five.
constexpr unsigned int iterations = 2048;

}  // namespace

PasswordVerifier::PasswordVerifier(const VEXASNCBuffer& password, const VEXKRYAlgorithmFactory& factory)
    : salt_(VEXKRYUtility::generateRandomData(saltLength, nullptr, &factory)),
      verifier_(derive(password, factory)) {}

PasswordVerifier::PasswordVerifier(Database& database) {
    Rows rows = database.query("SELECT salt, verifier FROM password");
    if (!rows.next())
        throw VEXDBException(VEX_HERE, VEXDB_ERR_DB_CORRUPTION, "The key database has no password verifier");
    salt_ = rows.bytes(0);
    verifier_ = rows.bytes(1);
}

void PasswordVerifier::store(Database& database) const {
    database.change("DELETE FROM password");
    database.change("INSERT INTO password (salt, verifier) VALUES (?, ?)", {salt_, verifier_});
}

// A database made under an empty password opens under the default one, and the other way round, since keys
// take the two alike. The password as given is tried first: it is the likelier to have made the verifier.
void PasswordVerifier::check(const VEXASNCBuffer& password, const VEXKRYAlgorithmFactory& factory) const {
    if (takes(password, factory))
        return;
    const VEXBuffer standIn = VEXKRYUtility::getDefaultPassword();
    if (password.empty() && takes(standIn.get(), factory))
        return;
    if (VEXASNCBuffer::isSameSecret(password, standIn.get()) && takes({}, factory))
        return;
    throw VEXDBException(VEX_HERE, VEXDB_ERR_INVALID_DB_PASSWORD);
}

bool PasswordVerifier::takes(const VEXASNCBuffer& password, const VEXKRYAlgorithmFactory& factory) const {
    return derive(password, factory) == verifier_;
}

// RFC 7292, appendix B. That repeats the password to fill a block, so without the terminator of its wide form
// "ab" would pass for "abab".
VEXBuffer PasswordVerifier::derive(const VEXASNCBuffer& password,
                                   const VEXKRYAlgorithmFactory& factory) const {
    const VEXBuffer wide = VEXKRYUtility::getVirtualPassword(VEXBuffer(password, VEXASN_SECURE));
    return VEXKRYUtility::generateKey_PFXDES3KEYWithSHA1(wide.get(), salt_.get(), iterations, nullptr,
                                                         &factory)
        .getKeyBlob();
}

VEXBuffer keyPasswordOf(const VEXASNCBuffer& password) {
    return password.empty() ? VEXKRYUtility::getDefaultPassword() : VEXBuffer(password, VEXASN_SECURE);
}

}  // namespace keydb
