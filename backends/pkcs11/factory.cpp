/*
 * Offers a token as a provider of RSA signatures and random data. The factory holds one session
 * that keeps the login alive and shares it with its signers, while the signing itself runs in a
 * further session per signature. Data goes through init, update and final in that order. A request
 * that the factory does not serve gets a null pointer, not an exception.
 */
#include "factory.h"

#include <vex/keys/vexasntokenkeyrecord.h>

#include "keys.h"

namespace p11 {
namespace {

using SharedSession = std::shared_ptr<const Session>;

// Each signature has a session of its own, since closing that is the only way to abandon one.
class Signer : public VEXKRYSignatureAlgorithm {
public:
    // Sharing the login session lets a signer outlive the factory that made it.
    Signer(SharedSession login, const VEXKRYKey& key, CK_MECHANISM_TYPE mechanism)
        : login_(std::move(login)), key_(key), mechanism_(mechanism) {}

    // Goes through the same three steps as a caller with chunks would, so it also abandons a
    // signature that was under way.
    VEXBuffer signData(const VEXASNCBuffer& data) override {
        signDataInit();
        signDataUpdate(data);
        return signDataFinal();
    }

    void signDataInit() override {
        // emplace first destroys the session of an unfinished signature, if there is one, which
        // abandons it. The key is then looked up anew for the new session.
        const Session& session = signing_.emplace(*login_);
        const CK_OBJECT_HANDLE key = resolveKey(session, key_);
        requireNoOtherHolder(session, key);
        // These mechanisms take no parameter. The token does the hashing as well, so it is given
        // the data itself and not a digest.
        CK_MECHANISM mechanism{mechanism_, nullptr, 0};
        P11_CALL(failed, session, C_SignInit, session.handle(), &mechanism, key);
    }

    void signDataUpdate(const VEXASNCBuffer& chunk) override {
        const Session& session = started();
        P11_CALL(failed, session, C_SignUpdate, session.handle(), inputOf(chunk), chunk.size());
    }

    VEXBuffer signDataFinal() override {
        const Session& session = started();
        CK_ULONG length = 0;
        // With a null buffer, C_SignFinal only reports the room needed and leaves the signature
        // active, so the second call can still finish it. The second call sets the length again,
        // and the buffer is cut to that.
        P11_CALL(failed, session, C_SignFinal, session.handle(), nullptr, &length);
        VEXASNBuffer signature;
        CK_BYTE* room = signature.grow(length);
        P11_CALL(failed, session, C_SignFinal, session.handle(), room, &length);
        signature.truncate(length);
        // Closes the session, so a further update or final throws until signDataInit is called
        // again.
        signing_.reset();
        return signature;
    }

private:
    static constexpr int failed = VEXPKCS11_ERR_SIGNATURE_FAILED;

    const Session& started() const {
        if (!signing_)
            throw VEXPKCS11Exception(VEX_HERE, failed, "signDataInit has not been called");
        return *signing_;
    }

    SharedSession login_;
    VEXKRYKey key_;
    CK_MECHANISM_TYPE mechanism_;
    // Empty except between signDataInit and the end of signDataFinal. Being declared after login_,
    // it is destroyed before the login is let go.
    std::optional<Session> signing_;
};

class RandomGenerator : public VEXKRYRandomDataGenAlgorithm {
public:
    RandomGenerator(const Session& login, const VEXASNCBuffer* seed) : session_(login) {
        // No seed, or an empty one, leaves the generator to the token alone.
        if (!seed || seed->empty())
            return;
        // Called directly and not through P11_CALL, because one of the failure codes has to be let
        // through.
        const CK_RV rv = session_.functions().C_SeedRandom(session_.handle(), inputOf(*seed), seed->size());
        // A seed only adds to the token's own entropy, so a token may well do without.
        if (rv != CKR_RANDOM_SEED_NOT_SUPPORTED)
            check(VEX_HERE, failed, "C_SeedRandom", rv);
    }

    VEXBuffer generateRandomData(unsigned int length) override {
        VEXASNBuffer bytes(VEXASN_SECURE);
        // A length of zero gives an empty buffer without asking the token.
        if (length != 0)
            P11_CALL(failed, session_, C_GenerateRandom, session_.handle(), bytes.grow(length), length);
        return bytes;
    }

private:
    static constexpr int failed = VEXPKCS11_ERR_RANDOMDATAGEN_FAILED;

    Session session_;
};

class VEXPKCS11AlgorithmFactory : public VEXKRYAlgorithmFactory {
public:
    VEXPKCS11AlgorithmFactory(const Session& session, bool givesRandomData)
        : login_(std::make_shared<Session>(session)), givesRandomData_(givesRandomData) {}

    // The copy shares the login session through its pointer and opens none of its own.
    VEXPKCS11AlgorithmFactory* duplicate() const override { return new VEXPKCS11AlgorithmFactory(*this); }
    VEX_IDENTITY(VEXPKCS11AlgorithmFactory, VEXKRYAlgorithmFactory)

    VEXKRYRandomDataGenAlgorithm* make_Default_RandomDataGenAlgorithm(
        const VEXASNCBuffer* seed) const override {
        return givesRandomData_ ? new RandomGenerator(*login_, seed) : nullptr;
    }
    Signer* make_SHA1WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const override {
        return signer(key, CKM_SHA1_RSA_PKCS);
    }
    Signer* make_SHA224WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const override {
        return signer(key, CKM_SHA224_RSA_PKCS);
    }
    Signer* make_SHA256WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const override {
        return signer(key, CKM_SHA256_RSA_PKCS);
    }
    Signer* make_SHA384WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const override {
        return signer(key, CKM_SHA384_RSA_PKCS);
    }
    Signer* make_SHA512WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const override {
        return signer(key, CKM_SHA512_RSA_PKCS);
    }

private:
    // Any other key is left to the next provider, which may be another token.
    Signer* signer(const VEXKRYKey& key, CK_MECHANISM_TYPE mechanism) const {
        // The format is tested first, and && stops there for a foreign key, so recordOf is only
        // applied to a key in the PKCS11 format. The token is then matched by its label.
        const bool isOurs =
            key.is(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA, VEXKRYKey::FORMAT_PKCS11) &&
            recordOf(key).getTokenLabel() == login_->token().label();
        return isOurs ? new Signer(login_, key, mechanism) : nullptr;
    }

    SharedSession login_;  // does no work: a login lasts only while some session is open
    bool givesRandomData_;
};

}  // namespace

// Random data needs both the caller's consent in the info and the token's CKF_RNG flag; signatures
// are offered either way.
VEXKRYAlgorithmFactory* newFactory(const Session& session, const VEXKRYAttachInfo::PKCS11& info) {
    return new VEXPKCS11AlgorithmFactory(session,
                                         info.is_enable_randatagen() && session.token().has(CKF_RNG));
}

}  // namespace p11
