#pragma once

// Keys, certificates and CRLs made by the openssl command.

#include <vex/asn1/vexasnobject.h>

#include <map>
#include <string>
#include <vector>

#include "support/system.h"

namespace test {

constexpr long minutes = 60, hours = 60 * minutes, days = 24 * hours;

/// Extensions are lines of openssl's configuration, which may go on to sections of their own.
inline const std::string caExtensions = "basicConstraints=critical,CA:true\nkeyUsage=keyCertSign,cRLSign\n";

/// Times are seconds from now.
struct CertificateProfile {
    std::string extensions = {};
    long notBefore = -1 * days;
    long notAfter = 30 * days;
    std::string subject = {};              ///< "/O=Test/CN=<name>" when empty
    std::string key = "-newkey rsa:1024";  ///< options of `openssl req`; a short key is quick to make
};

struct CrlProfile {
    std::vector<std::string> revoked = {};  ///< names of certificates
    std::string extensions = {};
    long thisUpdate = -1 * hours;
    long nextUpdate = 1 * days;
};

/// A folder of certificates, each known by a name that the shell takes without quotes. For each it holds
/// <name>.key, <name>.csr and <name>.pem in PEM, and <name>.der. Every result is DER.
class Pki : public TempDir {
public:
    /// Makes a key and its certificate, which is self-signed when `issuer` is `name`. Serial numbers count
    /// up from 0x1001.
    VEXBuffer issue(const std::string& name, const std::string& issuer,
                    const CertificateProfile& profile = {});
    VEXBuffer issueCA(const std::string& name, const std::string& issuer,
                      const std::string& extensions = "") {
        return issue(name, issuer, {caExtensions + extensions});
    }
    VEXBuffer issueRoot(const std::string& name) { return issueCA(name, name); }

    /// CRL numbers count up from 1.
    VEXBuffer crl(const std::string& issuer, const CrlProfile& profile = {});

    VEXBuffer certificate(const std::string& name) const { return read(name + ".der"); }
    /// PKCS #8, not encrypted.
    VEXBuffer privateKey(const std::string& name) const;
    /// PKCS #10.
    VEXBuffer request(const std::string& name) const;

    /// A certificate or CRL that `issuer` has signed, with "critical FALSE" spelled out in each extension
    /// that leaves it out, as DER would not, and signed anew by openssl over those octets.
    VEXBuffer spelledOut(const VEXBuffer& signedObject, const std::string& issuer) const;
    /// The same with four length octets for its signed part, a BER form (X.690, 8.1.3.5), signed anew.
    VEXBuffer lengthened(const VEXBuffer& signedObject, const std::string& issuer) const;
    /// The same with four length octets for its signed part, and the signature it had: re-encoded on the
    /// way after its issuer signed the DER.
    static VEXBuffer lengthenedAfterSigning(const VEXBuffer& signedObject);
    /// The certificate or CRL as it was issued, lengthened and spelled out, each signed by `issuer`.
    struct Form {
        const char* name;
        VEXBuffer der;
    };
    std::vector<Form> signedForms(const VEXBuffer& signedObject, const std::string& issuer) const {
        return {{"DER", signedObject},
                {"a long length", lengthened(signedObject, issuer)},
                {"explicit FALSE", spelledOut(signedObject, issuer)}};
    }
    /// The same with indefinite lengths (X.690, 8.1.3.6), after its issuer signed it: once for the whole,
    /// and once for its signatureAlgorithm alone. Its signed part is untouched, so each still verifies.
    static std::vector<Form> indefiniteForms(const VEXBuffer& signedObject);
    /// The certificate `name` as `issuer` issued it with a subject key identifier, its common name typed
    /// 0.4 and its key identifier's extnID 1.2, and signed anew: object identifiers of two arcs, which a
    /// reader takes and DER has no form for. The common name grows by "xx" to keep every length.
    VEXBuffer withTwoArcs(const VEXBuffer& issued, const std::string& name, const std::string& issuer) const;
    /// The same with `signedPart`, the hex of a whole element, signed by `issuer` in place of its own.
    VEXBuffer resigned(const VEXBuffer& signedObject, const std::string& signedPart,
                       const std::string& issuer) const;
    /// The same with `outer`, the hex of an AlgorithmIdentifier, as its signatureAlgorithm, and its signed
    /// part as it is, signed by `issuer` with `digest`, an openssl digest name, whatever the signed part
    /// names.
    VEXBuffer withOuterAlgorithm(const VEXBuffer& signedObject, const std::string& outer,
                                 const std::string& digest, const std::string& issuer) const;
    /// Whether openssl finds the signature of this certificate or CRL to be `issuer`'s.
    bool verifies(const VEXBuffer& signedObject, const std::string& issuer) const;
    /// Expects `object`, read from such a certificate or CRL, to write it back as it was signed, and the
    /// DER of the same values, which is shorter, not to verify.
    void expectWrittenAsSigned(VEXASNObject& object, const VEXBuffer& spelledOut,
                               const std::string& issuer) const;

    /// Writes the database that `openssl ca` and `openssl ocsp` read: every certificate so far is in it.
    void writeIndex(const std::string& file, const std::vector<std::string>& revoked) const;

private:
    VEXBuffer signedAs(const std::string& signedPart, const std::string& algorithm, const std::string& digest,
                       const std::string& issuer) const;
    VEXBuffer derFrom(const std::string& arguments) const;
    void runCA(const std::string& issuer, const std::string& extensions, const std::string& arguments) const;

    std::map<std::string, std::string> serials_;
    unsigned int issued_ = 0;
};

}  // namespace test
