/*
 * Issues keys, certificates and CRLs by running openssl in a temporary folder, and rebuilds signed
 * objects in encodings that openssl would not write. issue() and crl() prepare the serial and
 * index files and go through runCA(). The rebuilding methods split an object into its three parts
 * as hex, alter one, and either sign again through signedAs() or keep the old signature. Fixed
 * file names carry data between the steps, so calls on one folder must not run at the same time.
 */
#include "support/pki.h"

#include <vex/asn1/vexasnheader.h>
#include <vex/x509/vexasnutility.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <stdexcept>

#include "support/asn1.h"
#include "support/bytes.h"

namespace test {
namespace {

// Ends with the header of the extensions section, so the lines that runCA() appends fall into it
// and may open further sections after it.
constexpr char caSettings[] = R"(
[ca]
default_ca = authority
[authority]
database = index
serial = serial
crlnumber = crlnumber
new_certs_dir = .
default_md = sha256
unique_subject = no
policy = anything
[anything]
[extensions]
)";

std::string timeFromNow(long seconds) {
    const std::time_t when = std::time(nullptr) + seconds;
    std::tm fields{};
    // Fourteen digits, the Z and the terminating NUL fill it exactly.
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", gmtime_r(&when, &fields));
    return text;
}

std::string serialText(unsigned int number) {
    std::ostringstream text;
    // The first certificate gets 1001. The offset keeps serials at four digits, and so at one
    // length, up to FFFF.
    text << std::hex << std::uppercase << 0x1000 + number;
    return text.str();
}

/// The elements inside the element `tlv`, each whole, in hex.
std::vector<std::string> partsOf(const std::string& tlv) {
    const VEXBuffer octets = unhex(tlv);
    VEXASNCBuffer content = octets.get();
    VEXASNHeader header;
    // Steps over the outer header only, which leaves the view at the first inner element.
    header.read(content);
    std::vector<std::string> parts;
    while (!content.empty()) {
        VEXASNCBuffer rest = content;
        if (header.read(rest) != 0 || header.indefinite)
            throw std::runtime_error("not DER: " + hex(content.first(16)));
        // What `rest` has lost is the header. With 020105040100 left, 6 - 4 + 1 takes three
        // octets, 020105, and the loop goes on at 04.
        parts.push_back(hex(content.take(content.size() - rest.size() + header.length)));
    }
    return parts;
}

/// Adds BOOLEAN FALSE after the extnID of every Extension (RFC 5280, 4.1) that has no critical flag.
std::string withFalseFlags(const std::string& tlv) {
    const std::string identifier = tlv.substr(0, 2);
    // Bit 0x20 marks a constructed element: 30 has it and is entered, 04 lacks it. The recursion
    // therefore ends at an extnValue and never alters what is inside.
    if ((std::stoi(identifier, nullptr, 16) & 0x20) == 0)  // primitive
        return tlv;
    const std::vector<std::string> parts = partsOf(tlv);
    // An Extension with its flag has three parts, so exactly two, an object identifier and an
    // octet string, mean that the flag is missing.
    const bool isFlagless = identifier == "30" && parts.size() == 2 && parts[0].substr(0, 2) == "06" &&
                            parts[1].substr(0, 2) == "04";
    std::string content;
    for (std::size_t index = 0; index < parts.size(); ++index)
        content += withFalseFlags(parts[index]) + (isFlagless && index == 0 ? "010100" : "");
    // Lengths are computed anew at each level on the way out: 30090603551d0e04023000 becomes
    // 300c0603551d0e01010004023000.
    return element(identifier, content);
}

/// The element with four length octets, whatever its length.
std::string withFourLengthOctets(const std::string& tlv) {
    const VEXBuffer octets = unhex(tlv);
    VEXASNCBuffer content = octets.get();
    VEXASNHeader header;
    header.read(content);
    char length[9];
    std::snprintf(length, sizeof length, "%08lx", content.size());
    // 84 announces four length octets, so 300 octets of content are written as 840000012c.
    return tlv.substr(0, 2) + "84" + length + hex(content);
}

}  // namespace

VEXBuffer Pki::spelledOut(const VEXBuffer& signedObject, const std::string& issuer) const {
    const std::string signedPart = partsOf(hex(signedObject)).at(0);
    // Without a change the result would be in the same form as the input, and a test using it
    // would prove nothing.
    if (withFalseFlags(signedPart) == signedPart)
        throw std::invalid_argument("no extension leaves its flag out");
    return resigned(signedObject, withFalseFlags(signedPart), issuer);
}

VEXBuffer Pki::lengthened(const VEXBuffer& signedObject, const std::string& issuer) const {
    return resigned(signedObject, withFourLengthOctets(partsOf(hex(signedObject)).at(0)), issuer);
}

VEXBuffer Pki::lengthenedAfterSigning(const VEXBuffer& signedObject) {
    const std::vector<std::string> parts = partsOf(hex(signedObject));
    // The old signature covers the signed part with its short length, not the octets now in its
    // place.
    return unhex(element("30", withFourLengthOctets(parts.at(0)) + parts.at(1) + parts.at(2)));
}

std::vector<Pki::Form> Pki::indefiniteForms(const VEXBuffer& signedObject) {
    const std::vector<std::string> parts = partsOf(hex(signedObject));
    const std::string algorithm = parts.at(1);
    // Drops two digits of identifier and two of length, which holds while the content is under 128
    // octets.
    const std::string algorithmContent = algorithm.substr(4);  // after a short length
    // 80 opens an indefinite length and 0000 closes it.
    return {{"an indefinite length", unhex("3080" + parts.at(0) + algorithm + parts.at(2) + "0000")},
            {"an indefinite signatureAlgorithm",
             unhex(element("30", parts.at(0) + "3080" + algorithmContent + "0000" + parts.at(2)))}};
}

VEXBuffer Pki::resigned(const VEXBuffer& signedObject, const std::string& signedPart,
                        const std::string& issuer) const {
    // The old algorithm is kept while the digest is fixed, so the object must have been signed
    // with SHA-256, as runCA() does.
    return signedAs(signedPart, partsOf(hex(signedObject)).at(1), "sha256", issuer);
}

VEXBuffer Pki::withOuterAlgorithm(const VEXBuffer& signedObject, const std::string& outer,
                                  const std::string& digest, const std::string& issuer) const {
    return signedAs(partsOf(hex(signedObject)).at(0), outer, digest, issuer);
}

VEXBuffer Pki::signedAs(const std::string& signedPart, const std::string& algorithm,
                        const std::string& digest, const std::string& issuer) const {
    write("resigned", unhex(signedPart));
    openssl("dgst -" + digest + " -sign " + issuer + ".key -out resigned.sig resigned");
    // The 00 before the signature is the BIT STRING's count of unused bits.
    return unhex(element("30", signedPart + algorithm + element("03", "00" + hex(read("resigned.sig")))));
}

VEXBuffer Pki::withTwoArcs(const VEXBuffer& issued, const std::string& name,
                           const std::string& issuer) const {
    std::string signedPart = partsOf(hex(issued)).at(0);
    const auto replace = [&](const std::string& from, const std::string& to) {
        // Only the first occurrence is replaced, and a certificate names its issuer before its
        // subject.
        const std::size_t at = signedPart.find(from);
        if (at == std::string::npos)
            throw std::invalid_argument("no " + from + " to replace");
        signedPart.replace(at, from.size(), to);
    };
    const std::string commonName = hex(bytes(name));
    // The identifier shrinks from 0603550403 to 060104, two octets less, and "xx" adds two to the
    // name, so the enclosing lengths stay true.
    replace(element("06", "550403") + element("0c", commonName),
            element("06", "04") + element("0c", commonName + "7878"));
    // Here too the identifier loses two octets, so the octet strings grow from 22 to 24 and from
    // 20 to 22.
    replace(element("06", "551d0e") + "0416" + "0414", element("06", "2a") + "0418" + "0416");
    // Skips the 14 digits just written and the 40 of the 20-octet key identifier. The two zero
    // octets inserted there fill the announced lengths.
    const std::size_t identifierEnd = signedPart.find(element("06", "2a") + "04180416") + 14 + 40;
    signedPart.insert(identifierEnd, "0000");
    return resigned(issued, signedPart, issuer);
}

bool Pki::verifies(const VEXBuffer& signedObject, const std::string& issuer) const {
    write("to-verify", signedObject);
    // What does not parse as a certificate is taken for a CRL, and for that the printed message
    // decides, not the exit status.
    if (attempt("openssl x509 -inform DER -in to-verify -out to-verify.pem").status == 0)
        return attempt("openssl verify -CAfile " + issuer + ".pem to-verify.pem").status == 0;
    return attempt("openssl crl -inform DER -in to-verify -noout -CAfile " + issuer + ".pem").output ==
           "verify OK\n";
}

void Pki::expectWrittenAsSigned(VEXASNObject& object, const VEXBuffer& spelledOut,
                                const std::string& issuer) const {
    EXPECT_EQ(hex(VEXASNUtility::getDEREncoding(object)), hex(spelledOut));
    EXPECT_TRUE(verifies(VEXASNUtility::getDEREncoding(object), issuer));
    // Changes the caller's object for good, so the checks of the signed form come first.
    object.set_bug56mode(false);  // which rewrites it as DER
    const VEXBuffer rewritten = VEXASNUtility::getDEREncoding(object);
    EXPECT_LT(rewritten.getLength(), spelledOut.getLength());
    EXPECT_FALSE(verifies(rewritten, issuer));
}

VEXBuffer Pki::issue(const std::string& name, const std::string& issuer, const CertificateProfile& profile) {
    const std::string subject = profile.subject.empty() ? "/O=Test/CN=" + name : profile.subject;
    // Writes the key first, since a self-signed certificate is signed with it below. The subject
    // stands in single quotes and so cannot contain one.
    openssl("req -new -utf8 -noenc " + profile.key + " -keyout " + name + ".key -subj '" + subject +
            "' -out " + name + ".csr");
    // Issuing again under a name replaces its serial, so later indexes list only the newest.
    serials_[name] = serialText(++issued_);
    write("serial", bytes(serials_[name]));
    write("index", {});
    runCA(issuer, profile.extensions,
          (name == issuer ? "-selfsign" : "-cert " + issuer + ".pem") +
              " -extensions extensions -notext -in " + name + ".csr -out " + name + ".pem -startdate " +
              timeFromNow(profile.notBefore) + " -enddate " + timeFromNow(profile.notAfter));
    write(name + ".der", derFrom("x509 -in " + name + ".pem"));
    return certificate(name);
}

VEXBuffer Pki::crl(const std::string& issuer, const CrlProfile& profile) {
    // Only the first CRL creates the file. openssl then advances it, so issuers in one folder
    // share the count.
    run("[ -e crlnumber ] || echo 01 >crlnumber");
    writeIndex("index", profile.revoked);
    runCA(issuer, profile.extensions,
          "-gencrl -cert " + issuer + ".pem -crlexts extensions -out crl.pem -crl_lastupdate " +
              timeFromNow(profile.thisUpdate) + " -crl_nextupdate " + timeFromNow(profile.nextUpdate));
    return derFrom("crl -in crl.pem");
}

VEXBuffer Pki::privateKey(const std::string& name) const {
    return derFrom("pkcs8 -topk8 -nocrypt -in " + name + ".key");
}

VEXBuffer Pki::request(const std::string& name) const {
    return derFrom("req -in " + name + ".csr");
}

void Pki::writeIndex(const std::string& file, const std::vector<std::string>& revoked) const {
    std::string rows;
    for (const auto& [name, serial] : serials_) {
        const bool isRevoked = std::count(revoked.begin(), revoked.end(), name) != 0;
        // Both forms fill three tab-separated fields. A valid row leaves the revocation field
        // empty but keeps its tab, or the serial would move into its place.
        rows += isRevoked ? "R\t491231235959Z\t200101000000Z,keyCompromise\t" : "V\t491231235959Z\t\t";
        rows += serial + "\tunknown\t/CN=" + name + '\n';
    }
    write(file, bytes(rows));
}

VEXBuffer Pki::derFrom(const std::string& arguments) const {
    // Each conversion overwrites the same file, so it is read back before another can run.
    openssl(arguments + " -outform DER -out last-result");
    return read("last-result");
}

void Pki::runCA(const std::string& issuer, const std::string& extensions,
                const std::string& arguments) const {
    write("ca.cnf", bytes(caSettings + extensions + '\n'));
    // Batch mode asks for no confirmation, and -preserveDN keeps the subject's attributes in the
    // order of the request.
    openssl("ca -batch -preserveDN -config ca.cnf -keyfile " + issuer + ".key " + arguments);
}

}  // namespace test
