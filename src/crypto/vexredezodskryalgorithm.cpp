/*
 * Computes SHA-224, SHA-256, SHA-384 and SHA-512 digests, and makes and checks RSA signatures over
 * them with PKCS #1 v1.5 padding. The digest, signature and verification classes each own one
 * running hash, picked by algorithm ID at construction, and feed it through init, update and final
 * calls; the one-call methods run that same sequence. Signing and verification wrap the digest in
 * a DigestInfo and leave the RSA operation to VEXKRYUtility. Final calls reset the hash, so one
 * object can process several messages in turn, but interleaved messages would mix in its single
 * state.
 */
#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/crypto/vexredezodskryalgorithm.h>
#include <vex/keys/vexasndigestinfo.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <algorithm>
#include <climits>
#include <variant>

#include "crypto/arcs.h"
#include "crypto/blockhash.h"

using Algorithm = VEXRedezodsKRYUtility::Algorithm;

/// A running hash of one of the four variants.
class vex::Sha2 {
public:
    static std::unique_ptr<Sha2> create(Algorithm::ID id);

    // Engine has to be one of the two types that hash_ can hold; its constructor flag has already
    // settled the digest length.
    template <class Engine>
    Sha2(const Engine& engine, Arcs identifier) : hash_(BlockHash<Engine>(engine)), identifier_(identifier) {}

    void restart() {
        std::visit([](auto& hash) { hash.restart(); }, hash_);
    }
    void update(const VEXASNCBuffer& chunk) {
        std::visit([&](auto& hash) { hash.update(chunk); }, hash_);
    }
    /// The digest of what came since the last restart, after which the hash starts afresh.
    VEXBuffer finish() {
        // The digest has to be taken before the restart, which discards the message.
        VEXBuffer digest =
            std::visit([](const auto& hash) { return hash.finished().digestDataFinal(); }, hash_);
        restart();
        return digest;
    }
    /// The same in the DER of a DigestInfo (RFC 8017, 9.2), whose digestAlgorithm has NULL parameters.
    VEXBuffer finishInfo();

private:
    // Two engines cover four hashes: SHA-224 runs on the SHA-256 engine and SHA-384 on the SHA-512
    // engine, each chosen by passing false in create.
    std::variant<BlockHash<vexRedezodsKRYUtilitySHA256>, BlockHash<vexRedezodsKRYUtilitySHA512>> hash_;
    Arcs identifier_;
};

// An ID with RSA selects the same hash as the plain one, since the key is handled by the classes
// that own the hash. The identifier stored here ends up in the DigestInfo, so it must match the
// engine and its flag, or signatures would name the wrong hash.
std::unique_ptr<vex::Sha2> vex::Sha2::create(Algorithm::ID id) {
    switch (id) {
        case Algorithm::SHA224:
        case Algorithm::SHA224WithRSA:
            return std::make_unique<Sha2>(vexRedezodsKRYUtilitySHA256(false),
                                          VEXASNOID::VALUE_SHA224DigestAlgorithm);
        case Algorithm::SHA256:
        case Algorithm::SHA256WithRSA:
            return std::make_unique<Sha2>(vexRedezodsKRYUtilitySHA256(true),
                                          VEXASNOID::VALUE_SHA256DigestAlgorithm);
        case Algorithm::SHA384:
        case Algorithm::SHA384WithRSA:
            return std::make_unique<Sha2>(vexRedezodsKRYUtilitySHA512(false),
                                          VEXASNOID::VALUE_SHA384DigestAlgorithm);
        case Algorithm::SHA512:
        case Algorithm::SHA512WithRSA:
            return std::make_unique<Sha2>(vexRedezodsKRYUtilitySHA512(true),
                                          VEXASNOID::VALUE_SHA512DigestAlgorithm);
    }
    // Reached by an ID that has no case above, so the constructors of the owning classes throw
    // too.
    throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_ALGORITHM);
}

// Consumes the running hash as finish does. For SHA-256 the result has 51 bytes: 19 of DER framing
// and identifier, then the 32 of the digest. The NULL has to be written out because verification
// compares these bytes exactly.
VEXBuffer vex::Sha2::finishInfo() {
    VEXASNDigestInfo info;
    VEX_ASN_CHECK(info.digestAlgorithm.algorithm.set_value(identifier_.values, identifier_.count));
    copyInto(info.digestAlgorithm.parameters, VEXASNNull());
    VEX_ASN_CHECK(info.digest.set_value(finish().get()));
    return VEXASNUtility::getDEREncoding(info);
}

namespace {

// EMSA-PKCS1-v1_5 (RFC 8017, 9.2): 00 01, at least eight FF, 00, and the DigestInfo up to the end.
bool isSignatureBlock(VEXASNCBuffer block, const VEXASNCBuffer& digestInfo) {
    constexpr unsigned long framing = 3, leastPadding = 8;
    // Also keeps the unsigned subtraction below from wrapping around. A SHA-256 DigestInfo of 51
    // bytes needs a block of at least 3 + 8 + 51 = 62 bytes.
    if (block.size() < framing + leastPadding + digestInfo.size())
        return false;
    // The padding must fill all the space left over: with a 256-byte block and a 51-byte
    // DigestInfo, that is 256 - 3 - 51 = 202 bytes of FF.
    const unsigned long paddingSize = block.size() - framing - digestInfo.size();
    // Each take removes bytes from the front of block, so the order of these declarations is the
    // layout of the block. What remains afterwards is exactly as long as digestInfo.
    const VEXASNCBuffer head = block.take(2), padding = block.take(paddingSize), separator = block.take(1);
    const auto isFiller = [](unsigned char byte) { return byte == 0xFF; };
    return head[0] == 0 && head[1] == 1 && std::all_of(padding.begin(), padding.end(), isFiller) &&
           separator[0] == 0 && block == digestInfo;
}

// Nothing that the signature holds is parsed, since a lenient parser leaves room for a forger's bytes: the
// DigestInfo must be the one DER gives, with its NULL, as libcrypto also requires. Nor is the provider
// trusted to have checked the length or the padding (RFC 8017, 8.2.2).
bool isSignatureOf(const VEXBuffer& digestInfo, const VEXKRYKey& key, const VEXASNCBuffer& signature) {
    // Rounds up to whole bytes: 2048 bits give 256, and 1025 bits give 129.
    const unsigned long modulusSize = (VEXKRYUtility::getKeySizeInBits(key) + CHAR_BIT - 1) / CHAR_BIT;
    // The length is compared first, so a signature of the wrong size never reaches the RSA
    // operation.
    if (signature.size() != modulusSize ||
        VEXKRYUtility::decryptData_RSAPKCS(key, signature, nullptr) != digestInfo)
        return false;
    // The first decryption yields the content without its padding; this raw one yields the whole
    // block, so that the padding itself can be examined.
    return isSignatureBlock(VEXKRYUtility::decryptData_RSA(key, signature, nullptr).get(), digestInfo.get());
}

}  // namespace

VEXRedezodsKRYDigestAlgorithm::VEXRedezodsKRYDigestAlgorithm(Algorithm::ID id)
    : hash_(vex::Sha2::create(id)) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYDigestAlgorithm::ctor");
}

VEXRedezodsKRYDigestAlgorithm::~VEXRedezodsKRYDigestAlgorithm() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYDigestAlgorithm::dtor");
}

// Starts by resetting the hash, so chunks from an unfinished earlier message are dropped.
VEXBuffer VEXRedezodsKRYDigestAlgorithm::digestData(const VEXASNCBuffer& data) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYDigestAlgorithm::digestData");
    digestDataInit();
    digestDataUpdate(data);
    return digestDataFinal();
}

void VEXRedezodsKRYDigestAlgorithm::digestDataInit() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYDigestAlgorithm::digestDataInit");
    hash_->restart();
}

void VEXRedezodsKRYDigestAlgorithm::digestDataUpdate(const VEXASNCBuffer& chunk) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYDigestAlgorithm:digestDataUpdate");
    hash_->update(chunk);
}

// The hash is already reset on return, so the next message can start with an update; calling this
// again at once gives the digest of empty input.
VEXBuffer VEXRedezodsKRYDigestAlgorithm::digestDataFinal() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYDigestAlgorithm::digestDataFinal");
    return hash_->finish();
}

VEXRedezodsKRYSignatureAlgorithm::VEXRedezodsKRYSignatureAlgorithm(const VEXKRYKey& key, Algorithm::ID id)
    : key_(key), hash_(vex::Sha2::create(id)) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYSignatureAlgorithm::ctor");
}

VEXRedezodsKRYSignatureAlgorithm::~VEXRedezodsKRYSignatureAlgorithm() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYSignatureAlgorithm::dtor");
}

VEXBuffer VEXRedezodsKRYSignatureAlgorithm::signData(const VEXASNCBuffer& data) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYSignatureAlgorithm::signData");
    signDataInit();
    signDataUpdate(data);
    return signDataFinal();
}

void VEXRedezodsKRYSignatureAlgorithm::signDataInit() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYSignatureAlgorithm::signDataInit");
    hash_->restart();
}

void VEXRedezodsKRYSignatureAlgorithm::signDataUpdate(const VEXASNCBuffer& chunk) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYSignatureAlgorithm:signDataUpdate");
    hash_->update(chunk);
}

// Applying the private key to the padded DigestInfo is what makes the signature. Failures of the
// RSA operation reach the caller as exceptions, unlike in verifyDataFinal.
VEXBuffer VEXRedezodsKRYSignatureAlgorithm::signDataFinal() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYSignatureAlgorithm::signDataFinal");
    return VEXKRYUtility::encryptData_RSAPKCS(key_, hash_->finishInfo().get(), nullptr);
}

VEXRedezodsKRYVerificationAlgorithm::VEXRedezodsKRYVerificationAlgorithm(const VEXKRYKey& key,
                                                                         Algorithm::ID id)
    : key_(key), hash_(vex::Sha2::create(id)) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYVerificationAlgorithm::ctor");
}

VEXRedezodsKRYVerificationAlgorithm::~VEXRedezodsKRYVerificationAlgorithm() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYVerificationAlgorithm::dtor");
}

bool VEXRedezodsKRYVerificationAlgorithm::verifyData(const VEXASNCBuffer& data,
                                                     const VEXASNCBuffer& signature) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYVerificationAlgorithm::verifyData");
    verifyDataInit();
    verifyDataUpdate(data);
    return verifyDataFinal(signature);
}

void VEXRedezodsKRYVerificationAlgorithm::verifyDataInit() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYVerificationAlgorithm::verifyDataInit");
    hash_->restart();
}

void VEXRedezodsKRYVerificationAlgorithm::verifyDataUpdate(const VEXASNCBuffer& chunk) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYVerificationAlgorithm:verifyDataUpdate");
    hash_->update(chunk);
}

bool VEXRedezodsKRYVerificationAlgorithm::verifyDataFinal(const VEXASNCBuffer& signature) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYVerificationAlgorithm::verifyDataFinal");
    // Built outside the try block, so a failure to encode the digest is reported as an exception
    // and not as a bad signature. It also resets the hash whatever the verdict: checking a second
    // signature over the same data means feeding the data again.
    const VEXBuffer digestInfo = hash_->finishInfo();
    try {
        return isSignatureOf(digestInfo, key_, signature);
    } catch (...) {
        // An exception during the RSA operation or the comparison counts as a signature that does
        // not match.
        return false;
    }
}
