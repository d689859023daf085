/*
 * Checks that the classes for certificate and CRL extensions read, write and build their values in
 * DER, in part against what OpenSSL writes. Most checks compare hex: `valuesOf` takes the known
 * extensions out of a certificate, and the table of re-encoders picks the class that decodes a
 * value and writes it again, so a lost or changed member shows as different hex. The other tests
 * set members directly and compare `der` of the object with fixed octets or with the text of a
 * failure status. Certificates and CRLs come from a `Pki` made in each test that needs one, which
 * must issue its root before anything signed by it.
 */
#include <vex/zrt.h>

#include <gtest/gtest.h>

#include <map>

#include "support/asn1.h"
#include "support/pki.h"
#include "support/roots.h"

namespace {

using namespace test;

using Policies = VEXASNSequenceOf<VEXASNPolicyInformation>;
using DistributionPoints = VEXASNSequenceOf<VEXASNDistributionPoint>;
using Reencode = std::string (*)(std::string_view);

// Keyed by the dotted identifier, with a function that decodes a value as its class and returns it
// written again in hex. The test against OpenSSL wants as many values as there are rows here, so a
// new row also needs a line in the configuration there.
const std::map<std::string, Reencode> valueClasses = {
    {"2.5.29.15", reencoded<VEXASNXKeyUsage>},
    {"2.5.29.16", reencoded<VEXASNXPrivateKeyUsagePeriod>},
    {"2.5.29.17", reencoded<VEXASNGeneralNames>},
    {"2.5.29.18", reencoded<VEXASNGeneralNames>},
    {"2.5.29.19", reencoded<VEXASNXBasicConstraints>},
    {"2.5.29.30", reencoded<VEXASNXNameConstraints>},
    {"2.5.29.31", reencoded<DistributionPoints>},
    {"2.5.29.32", reencoded<Policies>},
    {"2.5.29.33", reencoded<VEXASNSequenceOf<VEXASNPolicyMapping>>},
    {"2.5.29.35", reencoded<VEXASNXAuthorityKeyID>},
    {"2.5.29.36", reencoded<VEXASNXPolicyConstraints>},
    {"2.5.29.54", reencoded<VEXASNXinhibitAnyPolicy>},
    {"1.3.6.1.5.5.7.1.1", reencoded<VEXASNSequenceOf<VEXASNAccessDescription>>},
};

/// The values, in hex and by their identifiers, of those extensions that have a class.
std::map<std::string, std::string> valuesOf(const VEXBuffer& encoding) {
    // One value is kept for each identifier: were an extension repeated, the last would win.
    std::map<std::string, std::string> values;
    const auto certificate = vex::decoded<VEXASNx509Certificate>(encoding);
    for (const auto& extension : certificate->tbsCertificate.extensions.inner) {
        VEXASNBuffer id;
        VEXASNCBuffer value;
        extension.extnID.display(id);
        extension.extnValue.get_view(value);
        // An extension without a row is passed over, so a root with an unlisted extension does not
        // fail the tests, and callers may look up each key they get with `at`.
        if (valueClasses.count(text(id)))
            values[text(id)] = hex(value);
    }
    return values;
}

std::string ascii(const VEXASNCharString& string) {
    VEXASNBuffer out;
    EXPECT_EQ(string.get_value_IA5(out), 0);
    return text(out);
}

template <class Type>
long numberOf(const Type& object) {
    // No test expects -1, so a getter that leaves the number untouched is noticed by the caller's
    // comparison too.
    long number = -1;
    EXPECT_EQ(object.get_value(number), 0);
    return number;
}

TEST(Extensions, OfEveryRootDecodeWithTheirClasses) {
    for (const auto& [file, encoding] : roots()) {
        for (const auto& [id, value] : valuesOf(encoding)) {
            // A few roots have trailing zero bits in their key usage, which DER drops.
            const std::string trimmed = id == "2.5.29.15" && value == "0303070600" ? "03020106" : value;
            // In 0303070600 the octets 06 00 have seven unused bits. Without the zeros at the end,
            // 06 with one unused bit is left, which is 03020106. All other values must come back
            // octet for octet.
            EXPECT_EQ(valueClasses.at(id)(value), trimmed) << file << ' ' << id;
        }
    }
}

TEST(Extensions, OfEveryClassReadWhatOpensslWrites) {
    Pki pki;
    pki.issueRoot("root");
    const auto values = valuesOf(pki.issue("ca", "root", {R"(
basicConstraints = critical, CA:true, pathlen:2
keyUsage = digitalSignature, cRLSign, decipherOnly
2.5.29.16 = ASN1:SEQUENCE:period
subjectAltName = otherName:1.2.3.4;UTF8:x, email:a@b, DNS:b, dirName:place, URI:http://b/, IP:::1, RID:1.2.3
issuerAltName = DNS:root
authorityKeyIdentifier = keyid:always, issuer:always
nameConstraints = permitted;DNS:.b, permitted;IP:10.0.0.0/255.0.0.0, excluded;email:c
crlDistributionPoints = full, relative
certificatePolicies = 1.2.3.1, @policy
policyMappings = 1.2.3.1:1.2.3.2
policyConstraints = requireExplicitPolicy:4, inhibitPolicyMapping:5
inhibitAnyPolicy = 6
authorityInfoAccess = OCSP;URI:http://ocsp/, caIssuers;URI:http://ca/
[period]
notBefore = IMPLICIT:0,GENTIME:20200101000000Z
notAfter = IMPLICIT:1,GENTIME:20210101000000Z
[place]
CN = Place
[full]
fullname = URI:http://crl/
reasons = keyCompromise, certificateHold, AACompromise
CRLissuer = dirName:place
[relative]
relativename = place
[policy]
policyIdentifier = 1.2.3.3
CPS = http://cps/
userNotice = @notice
[notice]
explicitText = UTF8:Read me
organization = Lab
noticeNumbers = 7, 8
)"}));
    // `valuesOf` returns only identifiers that have a row, so equal sizes mean that no row went
    // without a value. The calls of `at` further down rely on this, which is why the test stops
    // here otherwise.
    ASSERT_EQ(values.size(), valueClasses.size());
    for (const auto& [id, value] : values)
        EXPECT_EQ(valueClasses.at(id)(value), value) << id;
    // Bit n of the string is 1 << n in the number: digitalSignature is bit 0, cRLSign bit 6 and
    // decipherOnly bit 8, so 0x001 + 0x040 + 0x100 = 0x141.
    EXPECT_EQ(numberOf(*vex::decoded<VEXASNXKeyUsage>(unhex(values.at("2.5.29.15")))), 0x141);

    const auto points = vex::decoded<DistributionPoints>(unhex(values.at("2.5.29.31")));
    // The points stand in the order of the configuration, `full` and then `relative`. The
    // reference reaches into `points`, which has to outlive it.
    const VEXASNDistributionPoint& full = *points->get_child(0);
    EXPECT_EQ(ascii(full.distributionPoint.inner.fullName.inner[0]->uniformResourceIdentifier.inner),
              "http://crl/");
    // keyCompromise is bit 1 and certificateHold bit 6, so 0x02 + 0x40 = 0x42. AACompromise is bit
    // 8, outside the seven bits of this mask, and is missing from the number although the encoding
    // above kept it.
    EXPECT_EQ(numberOf(full.reasons.inner), 0x42);
    EXPECT_EQ(points->get_child(1)->distributionPoint.inner.selected(),
              VEXASNDistributionPointName::NAME_RELATIVE_TO_CRL_ISSUER);

    const auto policies = vex::decoded<Policies>(unhex(values.at("2.5.29.32")));
    const auto& qualifiers = policies->get_child(1)->policyQualifiers;
    EXPECT_EQ(ascii(qualifiers[0]->qualifier.cPSuri), "http://cps/");
    // The selection is settled before the member is used, since `userNotice` has a meaning only
    // while it is the chosen one.
    ASSERT_EQ(qualifiers[1]->qualifier.selected(), VEXASNPolicyQualifier::USER_NOTICE);
    const VEXASNUserNotice& notice = qualifiers[1]->qualifier.userNotice;
    EXPECT_EQ(ascii(notice.explicitText), "Read me");
    EXPECT_EQ(ascii(notice.noticeRef.organization), "Lab");
    EXPECT_EQ(numberOf(*notice.noticeRef.noticeNumbers[1]), 8);
}

TEST(Extensions, LeaveOutDefaultsAndRefuseWhatTheyDoNotKnow) {
    // Each row has a class, the hex it reads and the hex it must write, or the text of a failure.
    // A member equal to its default is dropped: 800100, a minimum of 0, goes, while 800101 stays.
    // A true value read as 01 is written as ff. An element that no optional member takes is left
    // over and gives ASN_UNCONSUMED_DATA, whereas one that a required choice cannot take gives
    // ASN_WRONG_TYPE.
    const struct {
        Reencode reencode;
        std::string read, written;
    } cases[] = {
        {reencoded<VEXASNXBasicConstraints>, "3003 010100", "3000"},
        {reencoded<VEXASNGeneralSubtree>, "3006 820161 800100", "3003820161"},
        {reencoded<VEXASNGeneralSubtree>, "3009 820161 800101 810102", "3009820161800101810102"},
        {reencoded<VEXASNXIssuingDistributionPoint>, "3009 810100 820100 840100", "3000"},
        {reencoded<VEXASNXIssuingDistributionPoint>, "3006 810101 8401ff", "30068101ff8401ff"},
        {reencoded<VEXASNXIssuingDistributionPoint>, "3003 8501ff", failure(ASN_UNCONSUMED_DATA)},
        {reencoded<VEXASNXCRLReason>, "0a0109", "0a0109"},
        {reencoded<VEXASNXCRLReason>, "020101", failure(ASN_WRONG_TYPE)},
        {reencoded<VEXASNUserNotice>, "3000", "3000"},
        {reencoded<VEXASNUserNotice>, "3003 130161", "3003130161"},
        {reencoded<VEXASNUserNotice>, "3004 1e020061", "30041e020061"},
        {reencoded<VEXASNUserNotice>, "3003 140161", failure(ASN_UNCONSUMED_DATA)},
        {reencoded<VEXASNUserNotice>, "3003 930161", failure(ASN_UNCONSUMED_DATA)},
        {reencoded<VEXASNPolicyQualifier>, "3003 140161", failure(ASN_WRONG_TYPE)},
    };
    for (const auto& [reencode, read, written] : cases)
        EXPECT_EQ(reencode(read), written) << read;
}

TEST(Extensions, WriteNoListThatHasNoElements) {
    EXPECT_EQ(der(VEXASNXAuthorityKeyID()), "3000");
    EXPECT_EQ(der(VEXASNXNameConstraints()), "3000");
    EXPECT_EQ(der(VEXASNDistributionPoint()), "3000");
    EXPECT_EQ(der(VEXASNUserNotice()), "3000");
    VEXASNPolicyInformation policy;
    // Only the identifier is set, 2.5.29.32.0 or 0604551d2000, and no empty list of qualifiers may
    // follow it.
    policy.policyIdentifier.set_value(VEXASNOID::VALUE_CertificatePolicies_anyPolicy);
    EXPECT_EQ(der(policy), "30060604551d2000");
}

TEST(Extensions, SayWhenTheirNameHasNoSelection) {
    EXPECT_EQ(der(VEXASNGeneralSubtree()), failure(ASN_NO_SELECTION));
    VEXASNAccessDescription access;
    // The status names the first thing that is missing: the method has no value, then the location
    // has no selection, and at last the selected name has no value.
    EXPECT_EQ(der(access), failure(ASN_VALUE_NOT_SET));
    access.accessMethod.set_value(VEXASNOID::VALUE_PKIX_AD_OCSP);
    EXPECT_EQ(der(access), failure(ASN_NO_SELECTION));
    access.accessLocation.select(VEXASNGeneralName::DNS_NAME);
    EXPECT_EQ(der(access), failure(ASN_VALUE_NOT_SET));
}

TEST(Extensions, NameConstraintsBuiltMemberByMemberAreWhatOpensslWrites) {
    VEXASNXNameConstraints constraints;
    auto& permitted = constraints.permittedSubtrees.inner.add_child()->base;
    permitted.select(VEXASNGeneralName::DNS_NAME);
    permitted.dNSName.inner.set_value_C(".example");
    auto& excluded = constraints.excludedSubtrees.inner.add_child()->base;
    // The value is set before the selection here, the other way round than for the permitted name,
    // so `select` has to leave the member as it is. The eight octets are the address and then its
    // mask.
    excluded.iPAddress.inner.set_value(unhex("0a000000 ff000000").get());
    excluded.select(VEXASNGeneralName::IP_ADDRESS);

    const auto values = valuesOf(Pki().issueCA(
        "root", "root", "nameConstraints=permitted;DNS:.example,excluded;IP:10.0.0.0/255.0.0.0"));
    EXPECT_EQ(der(constraints), values.at("2.5.29.30"));
}

TEST(KeyUsage, IsAMaskOfNineBits) {
    VEXASNXKeyUsage usage;
    long mask = -1;
    // A getter without a value fails and still writes: the mask goes from -1 to 0.
    EXPECT_EQ(usage.get_value(mask), ASN_VALUE_NOT_SET);
    EXPECT_EQ(mask, 0);

    // DER puts bit 0 at the top of the first octet. 0x060 is bits 5 and 6, 04 + 02 = 06 with one
    // unused bit; 0x100 is bit 8, the top of a second octet, 00 80 with seven unused. 0x200 is
    // past the nine bits and leaves an empty string, as 0 does.
    const std::pair<long, const char*> cases[] = {
        {0x060, "03020106"}, {0x100, "0303070080"}, {0x001, "03020780"}, {0x200, "030100"}, {0, "030100"}};
    for (const auto& [value, encoding] : cases) {
        EXPECT_EQ(usage.set_value(value), 0);
        EXPECT_EQ(der(usage), encoding);
        EXPECT_EQ(numberOf(usage), value & 0x1FF);
    }
}

TEST(ReasonFlags, AreAMaskOfSevenBits) {
    VEXASNDistributionPoint point;
    // Bits 0 to 6 fill the upper seven bits of one octet, fe, with one unused; bit 7 is dropped.
    // In 0x180 only bits 7 and 8 are set, so the string is empty, and nothing of the earlier mask
    // may remain.
    point.reasons.inner.set_value(0xFF);
    EXPECT_EQ(der(point), "3004810201fe");
    point.reasons.inner.set_value(0x180);
    EXPECT_EQ(der(point), "3003810100");
}

TEST(ReasonFlags, AreWrittenUnderTheirTagsAsOpensslWritesThem) {
    Pki pki;
    pki.issueRoot("root");
    const std::string place = "fullname = URI:http://crl/\n";
    const auto certificate = valuesOf(pki.issue(
        "leaf", "root",
        {"crlDistributionPoints = point\n[point]\n" + place + "reasons = keyCompromise, certificateHold"}));
    const auto crl = vex::decoded<VEXASNCertificateListEx>(
        pki.crl("root", {{},
                         "issuingDistributionPoint = critical, @scope\n[scope]\n" + place +
                             "onlysomereasons = keyCompromise"}));
    // The issuing distribution point is an extension of the CRL and has no row in `valueClasses`,
    // so it is looked up by identifier here. If it were absent, the buffer would stay empty and
    // the last comparison would fail.
    VEXASNCBuffer scopeWritten;
    for (const auto& extension : crl->tbsCertList.crlExtensions.inner)
        if (extension.extnID.is_equal(VEXASNOID::VALUE_IssuingDistributionPoint))
            extension.extnValue.get_view(scopeWritten);

    // Fills the two members that both structures share. The callers pass the insides of their own
    // tagged members, so the comparison with OpenSSL also covers the tags around them.
    const auto nameAndFlags = [](VEXASNDistributionPointName& name, VEXASNReasonFlags& flags,
                                 std::initializer_list<unsigned int> reasons) {
        name.select(VEXASNDistributionPointName::FULL_NAME);
        VEXASNGeneralName& uri = *name.fullName.inner.add_child();
        uri.select(VEXASNGeneralName::UNIFORM_RESOURCE_IDENTIFIER);
        uri.uniformResourceIdentifier.inner.set_value_C("http://crl/");
        // A bit that is set and cleared again, aACompromise here, leaves no trace in DER.
        flags.set_bit(8, true);
        flags.set_bit(8, false);
        for (const unsigned int reason : reasons)
            flags.set_bit(reason, true);
    };
    DistributionPoints points;
    VEXASNDistributionPoint& point = *points.add_child();
    // Reasons 1 and 6 are the keyCompromise and certificateHold of the configuration; the scope
    // below has reason 1 alone.
    nameAndFlags(point.distributionPoint.inner, point.reasons.inner, {1, 6});
    VEXASNXIssuingDistributionPoint scope;
    nameAndFlags(scope.distributionPoint.inner, scope.onlySomeReasons.inner, {1});
    EXPECT_EQ(der(points), certificate.at("2.5.29.31"));
    EXPECT_EQ(der(scope), hex(scopeWritten));
}

TEST(CrlReason, TakesTheCodesUpToRemoveFromCrl) {
    VEXASNXCRLReason reason;
    for (const long code : {0, 7, 8})
        EXPECT_EQ(reason.set_value(code), 0);
    // The setter has the range check, not the decoder: 0a0109 is read and written again in the
    // table of cases above. A refused code leaves the last accepted one, 8, in place.
    for (const long code : {-1, 9})
        EXPECT_EQ(reason.set_value(code), ASN_INVALID_VALUE);
    EXPECT_EQ(der(reason), "0a0108");
}

TEST(DisplayText, PicksTheNarrowestCodeSet) {
    const std::pair<const char*, const char*> cases[] = {{"a", "130161"}, {"@", "1a0140"}, {"\n", "16010a"}};
    // "a" fits PrintableString, 13; "@" does not, but fits VisibleString, 1a; a line feed is a
    // control character and needs IA5String, 16. T.61 is no choice of this type, so even "a" is
    // refused from it.
    VEXASNDisplayText display;
    for (const auto& [value, encoding] : cases) {
        EXPECT_EQ(display.set_value_C(value), 0);
        EXPECT_EQ(der(display), encoding);
    }
    EXPECT_EQ(display.set_value_T61("a"), ASN_CODESET_NOT_PERMITTED);
}

}  // namespace
