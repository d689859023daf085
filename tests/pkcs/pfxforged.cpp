// PKCS #12 files that no tool would write, put together in hex and given their MAC by libcrypto.

#include <vex/zrt.h>

#include <gmock/gmock.h>
#include <openssl/pkcs12.h>

#include "items.h"
#include "support/errors.h"
#include "support/freedmemory.h"
#include "support/pki.h"

namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string pkcs7Type = "06092a864886f70d0107";  // each of these lacks its last arc
const std::string pkcs9Type = "06092a864886f70d0109";
const std::string bagType = "060b2a864886f70d010c0a01";
const std::string dataType = pkcs7Type + "01";
const std::string sha1 = "300706052b0e03021a";
const std::string salt = "0102030405060708";

std::string sequence(const std::string& content) {
    return element("30", content);
}

/// A PrivateKeyInfo for Ed25519 whose key is this byte over and over.
std::string key(char digit) {
    // The 64 digits are 32 bytes. The last digit of the whole encoding is therefore the given one,
    // which is how the tests tell the imported keys apart: key('1') ends in 1.
    return "302e020100300506032b657004220420" + std::string(64, digit);
}

// The kind is the last byte of the bag's type, and the value is wrapped in [0]. Without attributes
// the set is left out altogether instead of being written empty.
std::string bag(const std::string& kind, const std::string& value, const std::string& attributes = "") {
    return sequence(bagType + kind + element("a0", value) +
                    (attributes.empty() ? "" : element("31", attributes)));
}

std::string keyBag(char digit, const std::string& attributes = "") {
    return bag("01", key(digit), attributes);
}

// The values are elements joined in hex. There may be several, or none, which gives an empty set.
std::string attribute(const std::string& kind, const std::string& values) {
    return sequence(pkcs9Type + kind + element("31", values));
}

std::string data(const std::string& octets) {
    return sequence(dataType + element("a0", element("04", octets)));
}

std::string part(const std::string& bags) {
    return data(sequence(bags));
}

/// A part that claims to be under triple DES, and holds a block that is not.
std::string encryptedPart(const std::string& version, const std::string& iterations,
                          const std::string& content = "8008" + salt) {
    // Version and iterations are the raw content of an INTEGER in hex, so callers can write
    // negative numbers and ones wider than an int. With empty content the part has no cipher text
    // at all.
    const std::string scheme =
        sequence("060a2a864886f70d010c0103" + sequence(element("04", salt) + element("02", iterations)));
    return sequence(pkcs7Type + "06" +
                    element("a0", sequence(element("02", version) + sequence(dataType + scheme + content))));
}

VEXBuffer libcryptoKey(const VEXBuffer& secret, const VEXBuffer& saltOctets, int id, int iterations, int size,
                       const EVP_MD* hash) {
    // The const_casts below are there for the parameter types of libcrypto, which just reads both
    // inputs. The result is written straight into the room that grow makes.
    VEXASNBuffer out;
    EXPECT_TRUE(PKCS12_key_gen_uni(const_cast<unsigned char*>(secret.getValue()), secret.getLength(),
                                   const_cast<unsigned char*>(saltOctets.getValue()), saltOctets.getLength(),
                                   id, iterations, size, out.grow(size), hash));
    return out;
}

/// The MacData for an AuthenticatedSafe. The MAC is right for one iteration.
std::string macData(const std::string& safe, const std::string& iterations = "01") {
    // The key is derived from the widened password and is 20 bytes long, the size of a SHA-1
    // digest. It is made for one iteration whatever count the structure then states, so a stated
    // count above one does not fit the MAC.
    const VEXBuffer macKey = libcryptoKey(VEXKRYUtility::getVirtualPassword(password), unhex(salt),
                                          PKCS12_MAC_ID, 1, 20, EVP_sha1());
    const VEXBuffer mac = VEXKRYUtility::digestData_SHA1(macKey.get(), unhex(safe).get());
    return sequence(sequence(sha1 + element("04", hex(mac))) + element("04", salt) +
                    element("02", iterations));
}

std::string fileOf(const std::string& parts, const std::string& macIterations = "01") {
    // The MAC covers the content of the OCTET STRING, that is the sequence of parts, without the
    // header that data puts around it. Both arguments must therefore be the same sequence.
    return sequence("020103" + data(sequence(parts)) + macData(sequence(parts), macIterations));
}

/// The status that `decode` returns or throws, and the first digit of each plain key that it has imported.
struct Import {
    // A throw leaves the returned status at 0, since the assignment in imported never happens. In
    // the tables {0, X} thus means that X was thrown, and {X} that it was returned.
    int returned = 0;
    int thrown = 0;
    std::string keys = {};

    bool operator==(const Import& other) const {
        return std::tie(returned, thrown, keys) == std::tie(other.returned, other.thrown, other.keys);
    }
    // googletest finds this function through its argument and uses it to show outcomes in its
    // failure messages, with the codes in hex.
    friend void PrintTo(const Import& outcome, std::ostream* out) {
        *out << std::hex << "returned " << outcome.returned << ", threw " << outcome.thrown << ", keys "
             << outcome.keys;
    }
};

Import imported(const std::string& file) {
    VEXASNPFX pfx;
    Import outcome;
    // The error is 0 when nothing was thrown, so successful imports need no case of their own.
    outcome.thrown = thrownBy<VEXASNException>([&] {
                         outcome.returned = pfx.decode(password, unhex(file).get());
                     }).getError();
    // The list is read after a failure too, because an exception can leave keys imported before
    // it.
    for (const Item& item : plainKeysOf(pfx))
        outcome.keys += std::get<0>(item).back();
    return outcome;
}

TEST(ForgedPfx, ChecksTheOuterStructure) {
    const std::string safe = sequence(part(keyBag('1')));
    const std::string signedData =
        sequence(pkcs7Type + "02" + element("a0", sequence("0201013100" + sequence(dataType) + "3100")));
    // An OCTET STRING of indefinite length in two pieces, cut after 20 digits or 10 bytes. In the
    // streamed file below, three end markers close this string, its [0] and the content info. A
    // fourth closes the file. The MAC is made over the joined octets and must still match.
    const std::string segments = "2480" + element("04", safe.substr(0, 20)) + element("04", safe.substr(20));
    const std::tuple<const char*, std::string, Import> cases[] = {
        {"bytes after the file", fileOf(part(keyBag('1'))) + "ffff", {0, 0, "1"}},
        {"bytes after the parts", sequence("020103" + data(safe + "ff") + macData(safe + "ff")), {0, 0, "1"}},
        {"streamed",
         "30800201033080" + dataType + "a080" + segments + "000000000000" + macData(safe) + "0000",
         {0, 0, "1"}},
        {"version 2", sequence("020102" + data(safe) + macData(safe)), {0, ASN_PKCS12_BAD_VERSION}},
        {"signed", sequence("020103" + signedData), {ASN_INVALID_VALUE}},
        {"of another type", sequence("020103" + encryptedPart("00", "01")), {0, ASN_INVALID_VALUE}},
        {"no content", sequence("020103" + sequence(dataType) + macData("")), {0, ASN_VALUE_NOT_SET}},
        {"an empty MAC",
         sequence("020103" + data(safe) + sequence(sequence(sha1 + "0400") + "0400")),
         {0, ASN_INVALID_VALUE}},
        {"no parts", fileOf(""), {0, ASN_INVALID_VALUE}}};
    // The wrong kinds of content fail in two ways: signed data is returned as a status, while the
    // other refusals are thrown.
    for (const auto& [name, file, outcome] : cases)
        EXPECT_EQ(imported(file), outcome) << name;
}

TEST(ForgedPfx, TracesAMissingMac) {
    VEXASNPFX pfx;
    EXPECT_EQ(pfx.validateVersion(), ASN_VALUE_NOT_SET);
    // On an object that was never filled, validateMAC returns its error and says why in the trace,
    // instead of throwing.
    EXPECT_THAT(messagesOf([&] { EXPECT_EQ(pfx.validateMAC({}), ASN_INVALID_VALUE); }),
                ElementsAre("VEXASNPFX::validateMAC we have no MAC"));
}

TEST(ForgedPfx, BoundsIterationCounts) {
    // A count of zero works like one: the MAC was made with one iteration and still matches.
    EXPECT_EQ(imported(fileOf(part(keyBag('1')), "00")), (Import{0, 0, "1"}));
    // The first count is negative, and 00989681 is 10,000,001. The last two do not fit in 32 bits,
    // and the lower 32 bits of both are 1, so a reader that cut them down would take them for the
    // count that the MAC was made with.
    for (const char* count : {"ff", "00989681", "7fffffff", "0100000001", "ff00000001"}) {
        EXPECT_EQ(imported(fileOf(part(keyBag('1')), count)), (Import{0, ASN_INVALID_VALUE})) << count;
        // Here the MAC is right and the count of the cipher is the one refused.
        EXPECT_EQ(imported(fileOf(encryptedPart("00", count))), (Import{0, ASN_INVALID_VALUE})) << count;
    }
}

TEST(ForgedPfx, SkipsOrReportsAPartBetweenTwoGoodOnes) {
    Pki pki;
    pki.issueRoot("recipient");
    const auto enveloped = [&](const std::string& options) {
        pki.openssl("cms -encrypt -aes128 -in recipient.der -outform DER -out part " + options +
                    " recipient.pem");
        return hex(pki.read("part"));
    };
    std::string deep = "3080" + pkcs7Type + "09";
    // Opens 100,000 nested elements and closes them again. Together with the end marker added in
    // the table this is well formed, so it must be skipped like any unknown type, without using up
    // the stack.
    for (const char* octets : {"a080", "0000"})
        for (int level = 0; level < 100'000; ++level)
            deep += octets;

    // Each middle part stands between the keys 1 and 2. With "12" the import went on past it, with
    // "1" it stopped there by an exception, and with no keys the list of parts could not be read
    // at all. When two parts fail, the status of the first is returned: ASN_WRONG_TYPE, and not
    // the later ASN_PKCS12_BAD_VERSION.
    const std::tuple<const char*, std::string, Import> cases[] = {
        {"enveloped", enveloped(""), {0, 0, "12"}},
        {"enveloped and streamed", enveloped("-stream"), {0, 0, "12"}},
        {"unknown type", sequence(pkcs7Type + "09a0020500"), {0, 0, "12"}},
        {"unknown type, nested deeply", deep + "0000", {0, 0, "12"}},
        {"unknown type, never closed", "3080" + pkcs7Type + "09a080", {0, ASN_INVALID_ENCODING}},
        {"data without content", sequence(dataType), {0, 0, "12"}},
        {"data that is no octet string",
         sequence(dataType + element("a0", sequence("0201013100" + sequence(dataType) + "3100"))),
         {0, ASN_VALUE_NOT_SET, "1"}},
        {"no cipher text", encryptedPart("00", "01", ""), {0, 0, "12"}},
        {"encrypted data of version 2", encryptedPart("02", "01"), {ASN_PKCS12_BAD_VERSION, 0, "12"}},
        {"two failures", data("0500") + encryptedPart("02", "01"), {ASN_WRONG_TYPE, 0, "12"}},
        {"a bag that is none", part(keyBag('3') + "0500"), {ASN_WRONG_TYPE, 0, "12"}},
        {"no bags", part(""), {0, ASN_INVALID_VALUE, "1"}},
        {"a key that is none", part(bag("01", "0500")), {0, ASN_WRONG_TYPE, "1"}},
        {"a key that is none, then a part never closed",
         part(bag("01", "0500")) + "3080" + pkcs7Type + "09a080",
         {0, ASN_INVALID_ENCODING}},
        {"a certificate that is none",
         part(bag("03", sequence("060a2a864886f70d01091601a00404020500"))),
         {0, ASN_WRONG_TYPE, "1"}}};
    for (const auto& [name, middle, outcome] : cases)
        EXPECT_EQ(imported(fileOf(part(keyBag('1')) + middle + part(keyBag('2')))), outcome) << name;
}

TEST(ForgedPfx, AnExceptionKeepsWhatWasImportedUnlessTheListOfPartsIsBroken) {
    const std::string neverClosed = "3080" + pkcs7Type + "09a080";
    const std::string safe = sequence(part(keyBag('1')));
    // What is kept depends on where the file breaks. A bad bag keeps the keys before it, even
    // those of its own part, as in the second row. An element that is never closed spoils the list
    // of parts, so even the good part before it gives nothing.
    const struct {
        std::string file;
        const char* kept;
    } cases[] = {{fileOf(part(keyBag('1')) + part(bag("01", "0500")) + part(keyBag('2'))), "1"},
                 {fileOf(part(keyBag('1')) + part(keyBag('2') + bag("01", "0500"))), "12"},
                 {fileOf(part(keyBag('1')) + neverClosed), ""},
                 {fileOf(part(keyBag('1')) + part(bag("01", "0500")) + neverClosed), ""},
                 {sequence("020102" + data(safe) + macData(safe)), ""},
                 {fileOf(part(keyBag('1'))).substr(0, 40), ""}};
    VEXASNPFX pfx;
    for (const auto& row : cases) {
        // Every row starts with the keys 8 and 9 in the object. They must be gone after the
        // failure, whether or not new ones took their place.
        ASSERT_EQ(pfx.decode(password, unhex(fileOf(part(keyBag('8') + keyBag('9')))).get()), 0);
        EXPECT_NE(thrownBy<VEXASNException>([&] { pfx.decode(password, unhex(row.file).get()); }).getError(),
                  0);
        std::string keys;
        for (const Item& item : plainKeysOf(pfx))
            keys += std::get<0>(item).back();
        EXPECT_EQ(keys, row.kept) << row.file;
    }
}

/// The parts of a PKCS #12 file, each in hex, as libcrypto writes them.
std::vector<std::string> partsOf(const VEXBuffer& file) {
    // d2i_PKCS12 moves this pointer forward, so it gets a copy and not the buffer's own.
    const unsigned char* in = file.getValue();
    const std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pfx(d2i_PKCS12(nullptr, &in, file.getLength()),
                                                              PKCS12_free);
    // A file that cannot be read gives a null stack. Its count is -1, so the loop does not run,
    // and freeing it does nothing.
    STACK_OF(PKCS7)* parts = pfx ? PKCS12_unpack_authsafes(pfx.get()) : nullptr;
    std::vector<std::string> hexParts;
    for (int i = 0; i < sk_PKCS7_num(parts); ++i) {
        // Starting from null makes i2d_PKCS7 allocate the output itself, so it has to be released
        // with OPENSSL_free in each round.
        unsigned char* der = nullptr;
        const int length = i2d_PKCS7(sk_PKCS7_value(parts, i), &der);
        hexParts.push_back(hex(VEXASNCBuffer(der, length)));
        OPENSSL_free(der);
    }
    sk_PKCS7_pop_free(parts, PKCS7_free);
    return hexParts;
}

/// `part` with the identifier of the element that starts at `offset` changed from `from` to `to`.
std::string retagged(std::string part, unsigned long offset, const std::string& from, const std::string& to) {
    // Offsets count bytes and the string has two digits for each, hence the factor of 2. The check
    // catches an offset that misses the element. The replacement must be as long as the original,
    // or the lengths around it would no longer be right.
    EXPECT_EQ(part.substr(2 * offset, from.size()), from);
    return part.replace(2 * offset, from.size(), to);
}

// openssl writes the certificates under RC2 in the first part, and the shrouded key in the clear after them.
TEST(ForgedPfx, KeepsWhatItImportedBeforeAPartThatIsMalformed) {
    Pki pki;
    pki.issueRoot("root");
    pki.issue("user", "root");
    pki.openssl(
        "pkcs12 -export -legacy -in user.pem -inkey user.key -certfile root.pem -out theirs.p12 "
        "-passout 'pass:" +
        std::string(password) + "'");
    const std::vector<std::string> theirs = partsOf(pki.read("theirs.p12"));
    ASSERT_EQ(theirs.size(), 2U);
    // Past the headers of the ContentInfo, its type and its [0] come the EncryptedData's version and the
    // data's OCTET STRING.
    constexpr unsigned long contentOffset = 4 + 11 + 4;
    // The content starts at byte 19, and 4 more bytes pass the header of the EncryptedData itself,
    // so the version is at byte 23, or digit 46. Just its tag changes, from INTEGER to OCTET
    // STRING.
    const std::string encryptedWithoutVersion = retagged(theirs[0], contentOffset + 4, "020100", "040100");
    const std::string dataThatIsASequence = retagged(theirs[1], contentOffset, "04", "30");

    // The certificates are in the first part and the key is in the second, so the two counts tell
    // which parts were imported. In the last row the added part is closed and read, but its key is
    // a plain one and does not add to the shrouded keys that are counted.
    const struct {
        const char* fault;
        std::string parts;
        int thrown;
        unsigned int certificates, keys;
    } cases[] = {
        {"none", theirs[0] + theirs[1], 0, 2, 1},
        {"encrypted data without a version", theirs[1] + encryptedWithoutVersion, ASN_UNCONSUMED_DATA, 0, 1},
        {"data that is no octet string", theirs[0] + dataThatIsASequence, ASN_UNCONSUMED_DATA, 2, 0},
        {"no content info", theirs[0] + "0500" + theirs[1], ASN_WRONG_TYPE, 2, 0},
        {"no content info, then a part never closed",
         theirs[0] + "0500" + theirs[1] + "3080" + pkcs7Type + "09a080", ASN_INVALID_ENCODING, 0, 0},
        {"data never closed", theirs[0] + theirs[1] + "3080" + dataType + "a080", ASN_INVALID_ENCODING, 0, 0},
        {"data closed",
         theirs[0] + theirs[1] + "3080" + dataType + "a080" + element("04", sequence(keyBag('3'))) +
             "00000000",
         0, 2, 1}};
    for (const auto& row : cases) {
        VEXASNPFX pfx;
        EXPECT_EQ(thrownBy<VEXASNException>([&] {
                      // This check is reached only when decode does not throw. A row that expects
                      // 0 thus also demands a status of 0.
                      EXPECT_EQ(pfx.decode(password, unhex(fileOf(row.parts)).get()), 0);
                  }).getError(),
                  row.thrown)
            << row.fault;
        EXPECT_EQ(certificatesOf(pfx).size(), row.certificates) << row.fault;
        EXPECT_EQ(shroudedKeysOf(pfx).size(), row.keys) << row.fault;
    }
}

TEST(ForgedPfx, CopiesEachPartOnce) {
    // The octets of a part are copied with the authenticated safe, as the part and as its bags: three times.
    const std::string large = bag("05", element("04", std::string(2'000'000, 'a')));
    const VEXBuffer file = unhex(fileOf(part(keyBag('1')) + part(large)));
    VEXASNPFX pfx;
    const std::size_t allocated = bytesAllocatedBy([&] { EXPECT_EQ(pfx.decode(password, file.get()), 0); });
    // Three copies are three times the file's length. The remaining half leaves room for small
    // allocations, but not for a fourth copy.
    EXPECT_LT(allocated, 3.5 * file.getLength());
    EXPECT_EQ(plainKeysOf(pfx).size(), 1U);
}

TEST(ForgedPfx, PassesOnTheProvidersRefusalOfBadPadding) {
    // The MAC is right, so the import gets as far as decrypting. The error then has the provider's
    // exception type and not the one that the decoder throws for malformed files.
    EXPECT_THROW(VEXASNPFX().decode(password, unhex(fileOf(encryptedPart("00", "01"))).get()),
                 VEXKRYException);
}

TEST(ForgedPfx, TakesTheFirstValueOfEachLabelAndSkipsOtherBags) {
    // A key id must be an OCTET STRING, and this one holds an INTEGER.
    const std::string badId = attribute("15", "020107");
    const std::string sdsiCertificate = sequence("060a2a864886f70d01091602a003160178");
    // The first bag has two key ids, 07 and 0a, and two names, of which 07 and "a" count. The
    // attribute between them is of another type and is ignored.
    const std::string bags = keyBag('1', attribute("15", "04010704010a") + attribute("01", "160178") +
                                             attribute("14", "1e0200611e020062")) +
                             keyBag('2', badId + attribute("14", "")) + bag("03", sdsiCertificate) +
                             bag("04", "0500") + bag("05", "0500") + bag("06", sequence(keyBag('3'))) +
                             bag("7f", "0500", badId);

    VEXASNPFX pfx;
    EXPECT_EQ(pfx.decode(password, unhex(fileOf(part(bags))).get()), 0);
    // The second key is imported although its labels are unusable; they come out empty. Key 3 is
    // missing because it sits in a nested bag, which is passed over like the other kinds.
    EXPECT_EQ(plainKeysOf(pfx), (Items{{key('1'), "a", "07"}, {key('2'), "", ""}}));
    EXPECT_THAT(certificatesOf(pfx), IsEmpty());
}

TEST(ForgedPfx, WipesTheKeysOfStructuresThatFailToRead) {
    // These 64 digits are the 32 bytes that key('5') holds, so the search looks for the bare key
    // without its headers.
    const VEXBuffer secret = unhex(std::string(64, '5'));
    const std::string content = dataType + element("a0", element("04", sequence(keyBag('5'))));
    // Each structure holds the whole key and then one element too many: after the bag's value,
    // inside the key itself, and inside the content info. The key has thus been read into memory
    // by the time reading fails. In the second one, substr(4) drops the two header bytes so that a
    // new sequence can be put around the longer content.
    for (const std::string& parts :
         {part(sequence(bagType + "01" + element("a0", key('5')) + "0500")),
          part(bag("01", sequence(key('5').substr(4) + "0500"))), sequence(content + "0500")}) {
        const VEXBuffer file = unhex(fileOf(parts));
        const auto import = [&] {
            // A failure may come as a status or as an exception. Either is accepted, as long as
            // the import does not succeed.
            thrownBy([&] { EXPECT_NE(VEXASNPFX().decode(password, file.get()), 0); });
        };
        EXPECT_EQ(freedBlocksHolding({secret.get()}, import), 0) << parts;
    }
}

TEST(PfxKey, EqualsLibcryptosDerivation) {
    const std::string ones(130, 'f');  // 65 bytes: two blocks, and a carry through all of each
    // A size of 20 is one SHA-1 digest but more than one MD5 digest, and 40 is two of the former
    // and two and a half of the latter, so results that end inside a digest are covered too. The
    // rows also have an empty secret, an empty salt and an iteration count of zero.
    const struct {
        std::string secret, salt;
        int id, iterations, size;
    } cases[] = {{"00610000", salt, 3, 1, 20}, {"00610000", salt, 1, 1000, 24}, {"00610000", salt, 2, 0, 8},
                 {"", salt, 3, 2, 40},         {"00610000", "", 3, 2, 40},      {ones, ones, 1, 3, 200}};

    VEXASNPFX pfx;
    for (const auto& [algorithm, hash] :
         {std::pair{sha1, EVP_sha1()}, {"300a06082a864886f70d0205", EVP_md5()}}) {
        // computeP12Key takes no hash, salt or count as arguments. It reads them from macData, so
        // all three must be set before each call.
        decode(pfx.macData.mac.digestAlgorithm, algorithm);
        for (const auto& [secret, saltDigits, id, iterations, size] : cases) {
            pfx.macData.macSalt.set_value(unhex(saltDigits).get());
            pfx.macData.iterations.set_value(iterations);
            const VEXBuffer derived = pfx.computeP12Key(unhex(secret), id, size);
            EXPECT_EQ(derived, libcryptoKey(unhex(secret), unhex(saltDigits), id, iterations, size, hash));
            // The derived key must come in a secure buffer, even though the secret passed in is an
            // ordinary one.
            EXPECT_EQ(derived.security(), VEXASN_SECURE);
        }
    }
    // With a digest other than SHA-1 or MD5, such as SHA-256 here, the derivation is refused with
    // an exception.
    pfx.macData.mac.digestAlgorithm.algorithm.set_value(VEXASNOID::VALUE_SHA256DigestAlgorithm);
    EXPECT_ERROR(pfx.computeP12Key({}, 3, 20), VEXASNException, ASN_INVALID_VALUE);
}

}  // namespace
