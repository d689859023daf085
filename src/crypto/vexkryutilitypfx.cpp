// The key derivation of PKCS #12 (RFC 7292, appendix B).

#include <vex/crypto/vexkryalgorithm.h>
#include <vex/crypto/vexkryutility.h>

#include <climits>
#include <utility>

namespace {

constexpr unsigned long blockLength = 64;  // of SHA-1 and of MD5

/// Appends `pattern` over and over, up to the end of the block in which its first copy ends.
void appendAsBlocks(VEXASNBuffer& out, const VEXASNCBuffer& pattern) {
    const unsigned long blocks = (pattern.size() + blockLength - 1) / blockLength;
    for (unsigned long index = 0; index < blocks * blockLength; ++index)
        out.append(pattern[index % pattern.size()]);
}

/// Appends the big-endian sum of `block`, of `digest` repeated to the same length, and of 1.
void appendSum(VEXASNBuffer& out, const VEXASNCBuffer& block, const VEXASNCBuffer& digest) {
    unsigned char* sum = out.grow(blockLength);
    unsigned int carry = 1;
    for (unsigned long index = blockLength; index-- > 0; carry >>= CHAR_BIT) {
        carry += block[index] + digest[index % digest.size()];
        sum[index] = static_cast<unsigned char>(carry);
    }
}

/// What is hashed for the first piece of the key (B.2, steps 1 to 4).
VEXASNBuffer firstInput(unsigned char purpose, const VEXASNCBuffer& salt, const VEXASNCBuffer& password) {
    VEXASNBuffer input(VEXASN_SECURE);
    appendAsBlocks(input, {&purpose, 1});
    appendAsBlocks(input, salt);
    appendAsBlocks(input, password);
    return input;
}

/// What is hashed for the piece after `piece` (B.2, steps 6B and 6C). The block of the purpose stays.
VEXASNBuffer nextInput(VEXASNCBuffer input, const VEXASNCBuffer& piece) {
    VEXASNBuffer next(VEXASN_SECURE);
    next.append(input.take(blockLength));
    while (!input.empty())
        appendSum(next, input.take(blockLength), piece);
    return next;
}

/// Hashes once even for a count of 0.
VEXBuffer hashRepeatedly(VEXKRYDigestAlgorithm& hash, const VEXASNCBuffer& input, unsigned int iterations) {
    VEXBuffer digest = hash.digestData(input);
    digest.setSensitiveData();
    for (unsigned int done = 1; done < iterations; ++done) {
        digest = hash.digestData(digest.get());
        digest.setSensitiveData();
    }
    return digest;
}

}  // namespace

VEXBuffer VEXKRYUtility::derivePFXBytes(VEXKRYDigestAlgorithm& hash, unsigned char purpose,
                                        const Bytes& password, const Bytes& salt, unsigned int iterations,
                                        unsigned int length) {
    VEXASNBuffer input = firstInput(purpose, salt, password);
    VEXASNBuffer derived(VEXASN_SECURE);
    while (derived.size() < length) {
        const VEXBuffer piece = hashRepeatedly(hash, input, iterations);
        derived.append(piece.get().first(length - derived.size()));
        input = nextInput(input, piece.get());
    }
    return {std::move(derived)};
}
