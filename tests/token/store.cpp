// The store and the sources of a token, against SoftHSM.

#include <gmock/gmock.h>

#include "softtoken.h"
#include "support/asn1.h"
#include "support/system.h"
#include "support/trace.h"

using namespace test;
using testing::UnorderedElementsAre;
using Store = VEXDataStore;

namespace {

// The base makes the token first, then the `store` member logs in, and the body issues the
// certificates last. So a test starts with an empty store, while "root" and "alice" exist just as
// files of `pki`.
struct TokenStore : SoftToken {
    TokenStore() {
        pki.issueRoot("root");
        pki.issue("alice", "root");
    }

    Labels certs() { return labelsAlong(store, store.getCertIterator(), &Store::getNextCertItem); }
    Labels pairs() { return labelsAlong(store, store.getKeyCertIterator(), &Store::getNextKeyCertItem); }
    VEXKeyCertItem storedPair(const std::string& label) {
        // The item is copied out before its owner goes at the end of the statement. The label has
        // to be in the store, as the result is dereferenced unchecked.
        return *own(store.getItem(Store::KEYCERT_BY_LABEL, *utf8(label)));
    }
    /// Another certificate for the key of "alice".
    VEXBuffer renewal(const std::string& serial) {
        // The request file is the same for each call, so subject and key stay those of "alice" and
        // the serial number differs. Each call overwrites "renewed", which is why it is read back
        // at once.
        pki.openssl(
            "x509 -req -in alice.csr -CA root.pem -CAkey root.key -outform DER -out renewed -set_serial " +
            serial);
        return pki.read("renewed");
    }

    /// Whether that flag of the object is on, as the module reads it to a session of the test's own.
    bool isOn(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) {
        CK_BBOOL value = CK_FALSE;
        // The login state belongs to the token and not to one session, so this new session sees
        // private keys for as long as the store is logged in.
        inSession([&](CK_SESSION_HANDLE session) {
            CK_ATTRIBUTE attribute{type, &value, sizeof value};
            EXPECT_EQ(module.C_GetAttributeValue(session, object, &attribute, 1), CKR_OK);
        });
        return value != CK_FALSE;
    }
    /// pkcs11-tool's command line for the test token.
    std::string tool(const std::string& arguments) {
        // The redirection at the end puts the tool's error output into the returned text as well.
        return pki.run(std::string("pkcs11-tool --module ") + SOFTHSM_MODULE +
                       " --token-label 'Test token' " + "--login --pin " + text(pin) + " " + arguments +
                       " 2>&1");
    }

    // Destroyed before ~SoftToken() restores the table, so functions that a test has put in are
    // still in place while the store closes.
    VEXSlotDataStore store = loggedInStore();
};

// The common name of "odd" as a PrintableString that holds an octet above 0x7F, in issuer and subject alike;
// the signature does not matter to a store.
TEST_F(TokenStore, SourceFindsACertificateByASubjectThatHoldsNoText) {
    // Root certificates name themselves as issuer, so the text to be replaced occurs twice, and
    // the loop below runs until it is found no more. Old and new text both have ten hex digits,
    // which keeps the enclosing lengths right.
    pki.issueRoot("odd");
    std::string encoding = hex(pki.certificate("odd"));
    for (auto at = encoding.find("0c036f6464"); at != std::string::npos; at = encoding.find("0c036f6464"))
        encoding.replace(at, 10, "13036fe964");
    const VEXBuffer odd = unhex(encoding);
    ASSERT_TRUE(store.insertItem(VEXCertItem(odd, bytes("odd"))));

    const auto certificate = vex::decoded<VEXASNx509Certificate>(odd);
    // The first source is a temporary and ends with this statement, so the search below shows that
    // a duplicate works on its own.
    const auto source = own(VEXPKCS11DataSource(connect().release()).duplicate());
    EXPECT_EQ(encodingsOf(source->getCACertificates(certificate->tbsCertificate.subject)), Encodings{odd});
}

TEST_F(TokenStore, ListsAndFindsByEveryIndex) {
    EXPECT_TRUE(store.isEmpty());
    EXPECT_TRUE(store.insertItem(cert("root")));
    EXPECT_TRUE(store.insertItem(pair("alice")));
    // Either answer being true fails the check: the store has to be filled and writable.
    EXPECT_FALSE(store.isEmpty() || store.isReadOnly());
    EXPECT_EQ(store.getLabel(), "Test token");
    EXPECT_THAT(certs(), UnorderedElementsAre("root", "alice"));
    EXPECT_EQ(pairs(), Labels{"alice"});

    for (const std::string name : {"root", "alice"}) {
        const auto certificate = vex::decoded<VEXASNx509Certificate>(pki.certificate(name));
        const VEXASNTBSCertificate& fields = certificate->tbsCertificate;
        VEXASNIssuerAndSerialNumber identity;
        VEXASNUtility::getIssuerAndSerialNumber(fields.issuer, fields.serialNumber, identity);
        const auto label = utf8(name);
        // The order has to follow the values of the index enumerations, because the loop casts its
        // counter to them: 0 is the label, 1 the signature, 2 the signed part, 3 issuer and serial
        // number. The pointers lead into `certificate` and `identity`, which live to the end of
        // the round.
        const VEXASNObject* unique[] = {label.get(), &certificate->signatureValue, &fields, &identity};
        for (int index = 0; index < 4; ++index) {
            EXPECT_EQ(labelOf(store.getItem(Store::CertUniqueIndex(index), *unique[index])), name);
            // "root" was stored without a key, so a search among pairs must not find it, although
            // its certificate is there.
            EXPECT_EQ(labelOf(store.getItem(Store::KeyCertUniqueIndex(index), *unique[index])),
                      name == "alice" ? name : "(none)");
        }
        // This name has PrintableStrings where the certificate has UTF8Strings.
        EXPECT_EQ(labelsOf(store.getItems(Store::CERT_BY_SUBJECT, *nameOf("/O=Test/CN=" + name))),
                  Labels{name});
        // Searched by the whole key structure of the certificate; "root" and "alice" have keys of
        // their own, so one label comes back.
        EXPECT_EQ(labelsOf(store.getItems(Store::CERT_BY_PUBLIC_KEY, fields.subjectPublicKeyInfo)),
                  Labels{name});
        EXPECT_EQ(store.getItemCount(Store::KEYCERT_BY_SUBJECT, fields.subject), name == "alice" ? 1u : 0u);
    }
    // An ASN.1 NULL is no name, so a search by subject reports a wrong argument and not an empty
    // result.
    EXPECT_ERROR(store.getItems(Store::CERT_BY_SUBJECT, any), VEXPKCS11Exception, VEX_ERR_INVALID_ARGUMENT);
}

TEST_F(TokenStore, HandsOutACertificateAsOpensslSignedIt) {
    // The signature covers exact octets. Were the certificate encoded anew on its way through the
    // store, both the comparison and the verification below could fail.
    const VEXBuffer issued = pki.spelledOut(pki.issueCA("bob", "root"), "root");
    EXPECT_TRUE(store.insertItem(VEXCertItem(issued, bytes("bob"))));
    const auto certificate = vex::decoded<VEXASNx509Certificate>(issued);
    // Both searches run before the first round starts; each result is then owned and deleted in
    // its own round.
    for (VEXCertItem* found : {store.getItem(Store::CERT_BY_LABEL, *utf8("bob")),
                               store.getItem(Store::CERT_BY_SIGNED_PART, certificate->tbsCertificate)}) {
        ASSERT_TRUE(found);
        const VEXBuffer handedOut = own(found)->getCertificateDER();
        EXPECT_EQ(hex(handedOut), hex(issued));
        EXPECT_TRUE(pki.verifies(handedOut, "root"));
    }
}

TEST_F(TokenStore, FindsAndRefusesSignedPartsByTheValuesTheyHold) {
    // Both certificates are signed by "root" and hold the same values, but their octets differ.
    const VEXBuffer issued = pki.issue("bob", "root"), lengthened = pki.lengthened(issued, "root");
    EXPECT_TRUE(store.insertItem(VEXCertItem(issued, bytes("bob"))));
    const auto reading = vex::decoded<VEXASNx509Certificate>(lengthened);
    // The store was given `issued` and is asked with the signed part of `lengthened`: the index
    // goes by what was read and not by how it was encoded.
    EXPECT_EQ(labelOf(store.getItem(Store::CERT_BY_SIGNED_PART, reading->tbsCertificate)), "bob");
    // The label "again" is free, so the refusal can come from the signed part alone.
    EXPECT_ERROR(store.insertItem(VEXCertItem(lengthened, bytes("again"))), VEXPKCS11Exception,
                 VEXPKCS11_ERR_DUP_UNIQUE_INDEX_UNSIGNED_CERTIFICATE);
}

// As an earlier build stored it: its subject has an attribute of type 0.4, which reads but has no DER.
TEST_F(TokenStore, CertificateWhoseValuesHaveNoDerHidesNoOtherAndIsFoundAsItWasRead) {
    const VEXBuffer model = pki.issue("odd", "root");
    const std::string part = der(vex::decoded<VEXASNx509Certificate>(model)->tbsCertificate);
    const std::string subject = der(vex::decoded<VEXASNx509Certificate>(model)->tbsCertificate.subject);
    // A name with a single attribute: the object identifier 06 01 04 has one octet, 4, which reads
    // as 0.4, and the value is the UTF8String "Odd".
    const std::string odd = element("30", element("31", element("30", "060104" + element("0c", "4f6464"))));
    std::string content = part.substr(8);  // after four octets of tag and length
    // 30 82 announces a sequence whose length takes two octets, so the header has four in all, or
    // eight hex digits. With a shorter length form the cut above would take content away.
    ASSERT_EQ(part.substr(0, 4), "3082");
    // The issuer is "root", so the first match is the subject. The new name may have another
    // length; that is why the outer sequence is built again around the content before signing.
    content.replace(content.find(subject), subject.size(), odd);
    const VEXBuffer issued = pki.resigned(model, element("30", content), "root");
    ASSERT_TRUE(pki.verifies(issued, "root"));
    // Written through the module directly, so that the store's own checks on insertion play no
    // part.
    inSession([&](CK_SESSION_HANDLE session) {
        CK_OBJECT_CLASS type = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE kind = CKC_X_509;
        CK_BBOOL yes = CK_TRUE;
        const VEXBuffer name = unhex(odd);
        // The identifier 0d0d is the one that the key gets when it is imported further down.
        // Identifiers that match would make the two a pair if the subject could be put into a
        // reference.
        CK_ATTRIBUTE attributes[] = {
            {CKA_CLASS, &type, sizeof type},
            {CKA_CERTIFICATE_TYPE, &kind, sizeof kind},
            {CKA_TOKEN, &yes, sizeof yes},
            {CKA_LABEL, const_cast<char*>("odd"), 3},
            {CKA_ID, const_cast<char*>("\x0d\x0d"), 2},
            {CKA_SUBJECT, const_cast<unsigned char*>(name.getValue()), name.getLength()},
            {CKA_VALUE, const_cast<unsigned char*>(issued.getValue()), issued.getLength()}};
        CK_OBJECT_HANDLE object = 0;
        ASSERT_EQ(module.C_CreateObject(session, attributes, std::size(attributes), &object), CKR_OK);
    });

    // Its key is there too, but a reference to it would have to hold that subject.
    pki.run("softhsm2-util --import odd.key --token 'Test token' --label odd --id 0d0d --pin " + text(pin));
    EXPECT_TRUE(store.insertItem(pair("alice")));
    // The odd certificate is listed as a certificate but not as a pair, and it does not stop the
    // listing before "alice".
    EXPECT_THAT(certs(), UnorderedElementsAre("odd", "alice"));
    EXPECT_EQ(pairs(), Labels{"alice"});
    EXPECT_EQ(labelsOf(store.getItems(Store::KEYCERT_ALL, any)), Labels{"alice"});
    // Both certificates are searched by a signed part read from their own octets. For "odd" this
    // has to work although its values cannot be turned back into DER.
    for (const auto& [name, encoding] :
         {std::pair("odd", issued), std::pair("alice", pki.certificate("alice"))}) {
        const auto certificate = vex::decoded<VEXASNx509Certificate>(encoding);
        const auto found = own(store.getItem(Store::CERT_BY_SIGNED_PART, certificate->tbsCertificate));
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(hex(found->getCertificateDER()), hex(encoding)) << name;
    }
    const std::string algorithm = der(vex::decoded<VEXASNx509Certificate>(model)->signatureAlgorithm);
    // The same signed part under a made-up signature: a BIT STRING with no unused bits and three
    // octets of content. Label and signature are both new, so the signed part is what makes it a
    // duplicate.
    const VEXBuffer again =
        unhex(element("30", element("30", content) + algorithm + element("03", "00c0ffee")));
    EXPECT_ERROR(store.insertItem(VEXCertItem(again, bytes("again"))), VEXPKCS11Exception,
                 VEXPKCS11_ERR_DUP_UNIQUE_INDEX_UNSIGNED_CERTIFICATE);
}

TEST_F(TokenStore, HandsOutAKeyOnlyAsAReference) {
    store.insertItem(pair("alice"));
    const VEXKeyCertItem item = storedPair("alice");
    EXPECT_EQ(item.getCertificateDER(), pki.certificate("alice"));
    // The pair went in with the private key itself and comes out with a reference to the object in
    // the token.
    ASSERT_TRUE(
        item.getKey().is(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA, VEXKRYKey::FORMAT_PKCS11));
    const VEXPKCS11ASNKeyRecord record(item.getKey().getKeyBlob());
    EXPECT_EQ(record.getTokenLabel(), "Test token");
    EXPECT_EQ(record.getKeySize(), 1024u);
    // Compared as names, because the two encodings may use different string types for the same
    // text.
    EXPECT_EQ(VEXASNx500Name::compare(*vex::decoded<VEXASNx500Name>(record.getSubjectName()),
                                      *nameOf("/O=Test/CN=alice")),
              0);

    inSession([&](CK_SESSION_HANDLE session) {
        const CK_OBJECT_HANDLE key = objectsOf(CKO_PRIVATE_KEY).at(0);
        // Without a buffer the call asks for the length alone, and even that is refused for a
        // sensitive attribute.
        CK_ATTRIBUTE secret{CKA_PRIVATE_EXPONENT, nullptr, 0};
        EXPECT_EQ(module.C_GetAttributeValue(session, key, &secret, 1), CKR_ATTRIBUTE_SENSITIVE);
        // Logging out through the store ends the login for the whole process, so the private key
        // disappears from the test's own sessions too.
        store.logout();
        EXPECT_TRUE(objectsOf(CKO_PRIVATE_KEY).empty());
    });
}

TEST_F(TokenStore, ProtectsAKeyThatAnotherToolLeftReadableWhenItStoresAPairWithIt) {
    // The identifier under which we look for a key of our own: the SHA-1 of its modulus.
    const std::string modulus = pki.openssl("rsa -in alice.key -noout -modulus");
    const VEXBuffer id =
        VEXKRYUtility::digestData_SHA1(unhex(modulus.substr(modulus.find('=') + 1, 256)).get());
    // pkcs11-tool can leave a key extractable, though not readable.
    tool("--write-object alice.key --type privkey --extractable --id " + hex(id));
    const CK_OBJECT_HANDLE key = objectsOf(CKO_PRIVATE_KEY).at(0);
    // Without this state to begin with, the checks after the insertion would prove nothing.
    ASSERT_TRUE(isOn(key, CKA_EXTRACTABLE));

    EXPECT_TRUE(store.insertItem(pair("alice")));
    // The handle is the same as before: the store has taken over the key it found and made no
    // second one.
    EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY), std::vector{key});
    EXPECT_TRUE(isOn(key, CKA_SENSITIVE));
    EXPECT_FALSE(isOn(key, CKA_EXTRACTABLE));
    EXPECT_EQ(pairs(), Labels{"alice"});
}

TEST_F(TokenStore, KeepsAKeyAsLongAsACertificateUsesIt) {
    store.insertItem(pair("alice"));
    // This item brings alice's key itself, while the next refers to the key in the token. Both
    // have to lead to the one stored key object.
    const VEXKeyCertItem byValue(pair("alice").getKey(), renewal("2"), bytes("by value"));
    const VEXKeyCertItem byReference(storedPair("alice").getKey(), renewal("3"), bytes("alice"));
    EXPECT_TRUE(store.insertItem(byValue));
    // The new item keeps the label "alice". That is no duplicate, since the item that holds the
    // label is the one being replaced.
    EXPECT_TRUE(store.updateItem(storedPair("alice"), byReference));
    EXPECT_EQ(storedPair("alice").getCertificateDER(), byReference.getCertificateDER());

    // Taken for a mere certificate, it would leave its key behind.
    EXPECT_FALSE(store.deleteItem(byValue.getCertItem()) ||
                 store.updateItem(byValue.getCertItem(), cert("root")));
    // The certificate goes and the key stays, because the certificate with serial number 3 still
    // uses it.
    EXPECT_TRUE(store.deleteItem(byValue));
    // A pair that is no longer there gives false and not an exception.
    EXPECT_FALSE(store.deleteItem(byValue));
    EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size(), 1u);

    // This takes away the last certificate for alice's key, so that key goes and root's comes: the
    // count stays at one.
    EXPECT_TRUE(store.updateItem(byReference, pair("root")));
    EXPECT_EQ(pairs(), Labels{"root"});
    EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size(), 1u);
    EXPECT_TRUE(store.deleteItem(pair("root")));
    EXPECT_TRUE(objectsOf(CKO_PRIVATE_KEY).empty() && store.isEmpty());
}

TEST_F(TokenStore, DoesNotMistakeAnotherKeyWithTheSameIdForTheOneGiven) {
    store.insertItem(pair("alice"));
    // Has to be read before the next line, which removes alice's pair and her key from the token.
    VEXBuffer id = VEXPKCS11ASNKeyRecord(storedPair("alice").getKey().getKeyBlob()).getObjectId();
    store.updateItem(pair("alice"), pair("root"));
    inSession([&](CK_SESSION_HANDLE session) {
        CK_ATTRIBUTE attribute{CKA_ID, &id.getMutableReference(0), id.getLength()};
        // The one private key left is root's, and it now carries the identifier that alice's key
        // would get.
        ASSERT_EQ(module.C_SetAttributeValue(session, objectsOf(CKO_PRIVATE_KEY).at(0), &attribute, 1),
                  CKR_OK);
    });
    // The identifier leads to a key with another modulus. Accepting it would join alice's
    // certificate to root's key.
    EXPECT_ERROR(store.insertItem(pair("alice")), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_KEY);
}

TEST_F(TokenStore, PairsACertificateOnlyWithTheKeyOfItsPublicKey) {
    store.insertItem(pair("alice"));
    pki.issue("carol", "root");
    // Puts a key into the token that has no certificate, under an identifier of our choice.
    pki.run("softhsm2-util --import carol.key --token 'Test token' --label carol --id 0c0d --pin " +
            text(pin));
    store.insertItem(cert("root"));
    inSession([&](CK_SESSION_HANDLE session) {
        CK_ATTRIBUTE id{CKA_ID, const_cast<char*>("\x0c\x0d"), 2};
        // The second certificate is root's, as SoftHSM lists them here in the order they were
        // stored. It now has the identifier of carol's key.
        ASSERT_EQ(module.C_SetAttributeValue(session, objectsOf(CKO_CERTIFICATE).at(1), &id, 1), CKR_OK);
    });
    // An equal identifier is not enough to make a pair: root's certificate does not hold carol's
    // public key.
    EXPECT_EQ(pairs(), Labels{"alice"});
    EXPECT_THAT(certs(), UnorderedElementsAre("alice", "root"));
    EXPECT_TRUE(store.deleteItem(cert("root")));
    // Deleting the certificate leaves carol's key alone, so hers and alice's remain.
    EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size(), 2u);

    // A certificate with the identifier of alice's key, but not for it, does not keep it.
    store.insertItem(cert("root"));
    // Read while alice's pair is stored; the certificate of "root" gets the same identifier below.
    VEXBuffer id = VEXPKCS11ASNKeyRecord(storedPair("alice").getKey().getKeyBlob()).getObjectId();
    inSession([&](CK_SESSION_HANDLE session) {
        CK_ATTRIBUTE attribute{CKA_ID, &id.getMutableReference(0), id.getLength()};
        ASSERT_EQ(module.C_SetAttributeValue(session, objectsOf(CKO_CERTIFICATE).at(1), &attribute, 1),
                  CKR_OK);
    });
    EXPECT_TRUE(store.deleteItem(pair("alice")));
    // Alice's key is gone and carol's is left. Had the equal identifier counted as use, there
    // would be two.
    EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size(), 1u);
    EXPECT_EQ(certs(), Labels{"root"});
}

// The module refuses `refusedType` of `refused` with `refusal`; with no object named, every object's.
struct RefusingTokenStore : TokenStore {
    RefusingTokenStore() {
        // The member is static, so a handle from an earlier test would still be in it.
        refused = CK_INVALID_HANDLE;
        // The table holds plain function pointers, so the lambda can capture nothing. That is why
        // the three settings below are static.
        module.C_GetAttributeValue = [](CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                                        CK_ATTRIBUTE* wanted, CK_ULONG count) {
            // Only the first attribute of a request is compared. With `refusedType` at CKA_VALUE,
            // a request for value and label is refused, while one for label and value goes
            // through.
            const bool isRefused = (refused == CK_INVALID_HANDLE || object == refused) &&
                                   (refusedType == CKA_VENDOR_DEFINED || wanted[0].type == refusedType);
            // A refused call does not reach the module, so lengths and buffers stay as the caller
            // set them.
            return refusal != CKR_OK && isRefused
                       ? refusal
                       : original.C_GetAttributeValue(session, object, wanted, count);
        };
    }
    // Runs before the store and the base are destroyed, so their clean-up meets no refusal, and
    // the next test starts without one.
    ~RefusingTokenStore() override { refusal = CKR_OK; }

    static inline CK_OBJECT_HANDLE refused;
    static inline CK_ATTRIBUTE_TYPE refusedType;  // CKA_VENDOR_DEFINED for every attribute
    static inline CK_RV refusal = CKR_OK;
};

TEST_F(RefusingTokenStore, LeavesOutAnObjectThatRefusesAnAttribute) {
    store.insertItem(cert("root"));
    store.insertItem(pair("alice"));
    pki.issue("bob", "root");
    // Root's certificate, stored first. The handle comes from a search, which the replaced
    // function does not touch.
    refused = objectsOf(CKO_CERTIFICATE).at(0);
    // Whichever of these attributes is refused, the one object drops out of the listing and the
    // rest of the store goes on working.
    for (const CK_ATTRIBUTE_TYPE type : {CKA_VALUE, CKA_ID, CKA_TRUSTED}) {
        refusedType = type;
        refusal = CKR_ATTRIBUTE_SENSITIVE;
        EXPECT_EQ(certs(), Labels{"alice"}) << type;
        EXPECT_EQ(pairs(), Labels{"alice"}) << type;
        EXPECT_TRUE(store.insertItem(cert("bob"))) << type;
        // Taken out again, so that the next round starts with the same two items.
        EXPECT_TRUE(store.deleteItem(cert("bob"))) << type;
    }
}

// A refusal that may be the token's for every object is no object's fault: an empty listing would hide every
// certificate, let duplicates in and report what is there as gone.
// PKCS #11 does not require a private key to keep its public exponent.
TEST_F(RefusingTokenStore, PairsAKeyThatHasNoPublicExponentByItsModulus) {
    store.insertItem(pair("alice"));
    // No object is named, so this attribute is refused for every object in the token.
    refusedType = CKA_PUBLIC_EXPONENT;
    refusal = CKR_ATTRIBUTE_TYPE_INVALID;
    EXPECT_EQ(pairs(), Labels{"alice"});
    // Deletion has to recognise the key by its modulus too, or the key would be left behind.
    EXPECT_TRUE(store.deleteItem(pair("alice")));
    EXPECT_TRUE(objectsOf(CKO_PRIVATE_KEY).empty());
}

TEST_F(RefusingTokenStore, ReportsARefusalThatConcernsTheToken) {
    store.insertItem(cert("root"));
    store.insertItem(pair("alice"));
    refusedType = CKA_VENDOR_DEFINED;
    // Made while `refusal` is still CKR_OK, so it is the later search that fails and not the
    // construction.
    VEXSlotTrustPoints roots(*connect());
    for (const CK_RV rv :
         {CKR_DEVICE_ERROR, CKR_GENERAL_ERROR, CKR_FUNCTION_FAILED, CKR_SESSION_HANDLE_INVALID}) {
        refusal = rv;
        // Listings, a search and changes alike have to report the failure. Returning an empty or
        // false result would look like a true answer about the token's content.
        const std::function<void()> uses[] = {[&] { certs(); },
                                              [&] { pairs(); },
                                              [&] { store.isEmpty(); },
                                              [&] { store.insertItem(cert("root")); },
                                              [&] { store.deleteItem(pair("alice")); },
                                              [&] { delete roots.getCACertificates(*nameOf("")); }};
        for (const auto& use : uses)
            EXPECT_ERROR(use(), VEXPKCS11Exception, VEXPKCS11_ERR_OBJECTFUNCTION_FAILED) << rv;
    }
    refusal = CKR_OK;
    // The insertions and deletions that failed above have changed nothing.
    EXPECT_THAT(certs(), UnorderedElementsAre("root", "alice"));
    EXPECT_EQ(pairs(), Labels{"alice"});
}

// Its issuer and serial number still tell it apart.
TEST_F(RefusingTokenStore, StoresNoSecondCopyOfACertificateThatHidesItsValue) {
    pki.issue("bob", "root");
    store.insertItem(cert("bob"));
    store.insertItem(pair("alice"));
    // Bob's certificate, the first one stored. The next two lines make it hide its value from here
    // on.
    refused = objectsOf(CKO_CERTIFICATE).at(0);
    refusedType = CKA_VALUE;
    refusal = CKR_ATTRIBUTE_SENSITIVE;
    const VEXCertItem again(pki.certificate("bob"), bytes("again"));
    EXPECT_ERROR(store.insertItem(cert("bob")), VEXPKCS11Exception, VEXPKCS11_ERR_DUP_UNIQUE_INDEX_LABEL);
    // With the label changed to "again", the label check passes and the duplicate shows by issuer
    // and serial number, which are still readable.
    EXPECT_ERROR(store.insertItem(again), VEXPKCS11Exception,
                 VEXPKCS11_ERR_DUP_UNIQUE_INDEX_ISSUER_AND_SERIAL_NUMBER);
    // The labels differ, and the value that could settle whether this is the stored item is
    // hidden, so the update fails instead of answering "not there".
    EXPECT_ERROR(store.updateItem(again, cert("root")), VEXPKCS11Exception,
                 VEXPKCS11_ERR_OBJECTFUNCTION_FAILED);
    EXPECT_ERROR(store.deleteItem(pair("bob")), VEXPKCS11Exception, VEXPKCS11_ERR_OBJECTFUNCTION_FAILED);
    EXPECT_EQ(objectsOf(CKO_CERTIFICATE).size(), 2u);
    // Root's certificate differs from bob's in what can still be read, so the hidden value does
    // not stand in its way.
    EXPECT_TRUE(store.insertItem(cert("root")));

    // Where it hides what would tell it apart as well, it may be the one to insert.
    refusedType = CKA_VENDOR_DEFINED;
    pki.issue("carol", "root");
    // With each attribute of bob's object refused, nothing shows that it is not carol's
    // certificate, and the insertion has to fail.
    EXPECT_ERROR(store.insertItem(cert("carol")), VEXPKCS11Exception, VEXPKCS11_ERR_OBJECTFUNCTION_FAILED);
    refusedType = CKA_VALUE;
    // Given with its own label, the certificate can be deleted although its value is hidden.
    EXPECT_TRUE(store.deleteItem(cert("bob")));
    EXPECT_THAT(certs(), UnorderedElementsAre("alice", "root"));
    EXPECT_EQ(objectsOf(CKO_CERTIFICATE).size(), 2u);
}

TEST_F(TokenStore, UpdatesAndDeletesCertificatesAndKeepsNoRequests) {
    store.insertItem(cert("root"));
    // The same certificate under a label that is not ASCII: c3 a4 is one letter in UTF-8. The
    // update replaces the item itself, so its signature is no duplicate.
    const VEXCertItem renamed(pki.certificate("root"), bytes("Wurzel \xc3\xa4"));
    EXPECT_TRUE(store.updateItem(cert("root"), renamed));
    // "alice" is not in the store, and "root" is there without a key and so is no pair. Both calls
    // give false and throw nothing.
    EXPECT_FALSE(store.updateItem(cert("alice"), cert("alice")) || store.deleteItem(pair("root")));
    EXPECT_EQ(certs(), Labels{"Wurzel \xc3\xa4"});
    EXPECT_TRUE(store.deleteItem(renamed));

    const VEXKeyCertReqItem request;
    // An update from a request to a certificate must not insert the certificate either; the empty
    // store at the end confirms it.
    EXPECT_FALSE(store.insertItem(request) || store.updateItem(request, request) ||
                 store.updateItem(request, cert("alice")) || store.deleteItem(request));
    EXPECT_EQ(labelsAlong(store, store.getKeyCertReqIterator(), &Store::getNextKeyCertReqItem), Labels{});
    EXPECT_EQ(labelsOf(store.getItems(Store::KEYCERTREQ_ALL, any)), Labels{});
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(TokenStore, RefusesDuplicatesAndWrongKeysWithoutAChange) {
    store.insertItem(pair("alice"));
    // The comma makes the order certain: pair("bob") reads files that issue() writes first.
    const VEXKeyCertItem bob = (pki.issue("bob", "root"), pair("bob"));
    store.insertItem(bob);
    VEXBuffer resigned(pki.certificate("alice").get());
    // The signature stands last in a certificate, so one flipped bit changes it and leaves the
    // signed part as it was. The row that uses this therefore passes the signature check and fails
    // on the signed part.
    resigned.getMutableReference(resigned.getLength() - 1) ^= 1;
    const VEXBuffer root = pki.certificate("root");
    const VEXKRYKey aliceKey = pair("alice").getKey();
    const auto keyOf = [](VEXKRYKey::Format format, const VEXBuffer& blob) {
        return VEXKRYKey(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA, format, blob.get());
    };
    // A reference made by hand, with a key identifier that no key in the token has. The label
    // decides whether it is refused for the token or for the identifier.
    const auto reference = [&](const char* token) {
        return keyOf(VEXKRYKey::FORMAT_PKCS11,
                     VEXPKCS11ASNKeyRecord(token, bytes("id"), 1024, {}).getBuffer());
    };

    // Each row breaks one rule and keeps to those checked before it. The rows labelled "new" get
    // past the label check, and those with root's certificate are no duplicate, so their key or
    // reference is what gets refused.
    const struct {
        VEXKeyCertItem item;
        int error;
    } cases[] = {
        {{pair("root").getKey(), root, bytes("alice")}, VEXPKCS11_ERR_DUP_UNIQUE_INDEX_LABEL},
        {{aliceKey, pki.certificate("alice"), bytes("new")}, VEXPKCS11_ERR_DUP_UNIQUE_INDEX_SIGNATURE},
        {{aliceKey, resigned, bytes("new")}, VEXPKCS11_ERR_DUP_UNIQUE_INDEX_UNSIGNED_CERTIFICATE},
        {{aliceKey, renewal("0x1002"), bytes("new")},
         VEXPKCS11_ERR_DUP_UNIQUE_INDEX_ISSUER_AND_SERIAL_NUMBER},
        {{aliceKey, root, bytes("new")}, VEXPKCS11_ERR_INVALID_KEY},
        {{storedPair("alice").getKey(), root, bytes("new")}, VEXPKCS11_ERR_INVALID_KEY},
        {{VEXKRYKey(), root, bytes("new")}, VEXPKCS11_ERR_INVALID_KEY},
        {{keyOf(VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER, root), root, bytes("new")},
         VEXPKCS11_ERR_INVALID_KEY},
        {{reference("Another token"), root, bytes("new")}, VEXPKCS11_ERR_TOKEN_LABEL_MISMATCH},
        {{reference("Test token"), root, bytes("new")}, VEXPKCS11_ERR_INVALID_OBJECTID}};
    constexpr char keys[] = "backends/pkcs11/keys.cpp";
    for (const auto& row : cases) {
        const VEXException failure = thrownBy<VEXPKCS11Exception>([&] { store.insertItem(row.item); });
        EXPECT_EQ(failure.getError(), row.error);
        // The same item has to fail in the same way when it would replace bob's pair, and bob's
        // pair has to survive that.
        EXPECT_ERROR(store.updateItem(bob, row.item), VEXPKCS11Exception, row.error);
        // One error code covers several causes, so the place is checked as well. The message is
        // searched for in the source as the argument of an invalidKey() call, and the reported
        // line has to be that call's.
        if (row.error == VEXPKCS11_ERR_INVALID_KEY) {
            const std::string refusal = "invalidKey(VEX_HERE, \"" + std::string(failure.getMessage().c_str());
            EXPECT_EQ(failure.getFile(), keys);
            EXPECT_EQ(failure.getLine(), sourceLine(keys, refusal)) << refusal;
        }
    }
    EXPECT_THAT(pairs(), UnorderedElementsAre("alice", "bob"));
    EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size(), 2u);
}

TEST_F(TokenStore, UndoesAChangeAtWhicheverStepTheTokenFails) {
    store.insertItem(pair("alice"));
    const VEXKeyCertItem oldPair = pair("alice"), newPair = pair("root");
    // Static, because the lambdas below become plain function pointers and cannot capture.
    // Creating and destroying share this one count.
    static int stepsLeft;
    module.C_CreateObject = [](auto... arguments) {
        // With 2 steps left, the first call counts down to 1 and goes through, and the second
        // reaches 0 and fails. Later calls count below zero and go through again, so the store is
        // able to undo what it did.
        return --stepsLeft ? original.C_CreateObject(arguments...) : CKR_DEVICE_MEMORY;
    };
    module.C_DestroyObject = [](auto... arguments) {
        return --stepsLeft ? original.C_DestroyObject(arguments...) : CKR_DEVICE_MEMORY;
    };

    // `steps` is the number of create and destroy calls in which the change can fail. With a
    // number too high, the last round would meet no failure and no exception would come.
    const auto failAtEach = [&](int steps, const std::function<void()>& change) {
        for (int step = 1; step <= steps; ++step) {
            stepsLeft = step;
            const VEXException failure = thrownBy<VEXPKCS11Exception>(change);
            EXPECT_EQ(failure.getError(), VEXPKCS11_ERR_OBJECTFUNCTION_FAILED);
            EXPECT_THAT(failure.getMessage().c_str(), testing::EndsWith("0x31 (CKR_DEVICE_MEMORY)"));
            // The listing creates and destroys nothing, so it does not disturb the count.
            EXPECT_EQ(pairs(), Labels{"alice"}) << step;
            // One key and one certificate: neither a half-made new pair nor a leftover of the old
            // one.
            EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size() + objectsOf(CKO_CERTIFICATE).size(), 2u) << step;
        }
    };
    // An insertion can fail in two such calls, an update in four and a deletion in two. The order
    // matters little, as each round ends with alice's pair as it was.
    failAtEach(2, [&] { store.insertItem(newPair); });
    failAtEach(4, [&] { store.updateItem(oldPair, newPair); });
    failAtEach(2, [&] { store.deleteItem(oldPair); });
}

TEST_F(TokenStore, PutsBackACertificateWithEveryAttributeWhenItsKeyCannotGo) {
    store.insertItem(pair("alice"));
    // As another application might have stored it: private, and in a category.
    CK_BBOOL yes = CK_TRUE;
    CK_OBJECT_CLASS type = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE kind = CKC_X_509;
    CK_ULONG category = 1;  // the token's user
    // Read while the pair is still whole: the certificate is destroyed below, and the new one
    // needs this identifier to belong to the key.
    VEXBuffer id = VEXPKCS11ASNKeyRecord(storedPair("alice").getKey().getKeyBlob()).getObjectId();
    VEXBuffer value = pki.certificate("alice");
    VEXBuffer subject = VEXASNUtility::getDEREncoding(*nameOf("/O=Test/CN=alice"));
    inSession([&](CK_SESSION_HANDLE session) {
        ASSERT_EQ(module.C_DestroyObject(session, objectsOf(CKO_CERTIFICATE).at(0)), CKR_OK);
        // CKA_PRIVATE and the category are the attributes that kept() compares later. A
        // certificate rebuilt from label, identifier and value alone would lose them.
        CK_ATTRIBUTE attributes[] = {{CKA_CLASS, &type, sizeof type},
                                     {CKA_CERTIFICATE_TYPE, &kind, sizeof kind},
                                     {CKA_TOKEN, &yes, sizeof yes},
                                     {CKA_PRIVATE, &yes, sizeof yes},
                                     {CKA_LABEL, const_cast<char*>("alice"), 5},
                                     {CKA_ID, &id.getMutableReference(0), id.getLength()},
                                     {CKA_SUBJECT, &subject.getMutableReference(0), subject.getLength()},
                                     {CKA_VALUE, &value.getMutableReference(0), value.getLength()},
                                     {CKA_CERTIFICATE_CATEGORY, &category, sizeof category}};
        CK_OBJECT_HANDLE object = 0;
        ASSERT_EQ(module.C_CreateObject(session, attributes, std::size(attributes), &object), CKR_OK);
    });
    static CK_OBJECT_HANDLE key;
    // Assigned apart from the declaration, because the initialiser of a static variable runs once,
    // even when the test is repeated in one process.
    key = objectsOf(CKO_PRIVATE_KEY).at(0);
    module.C_DestroyObject = [](CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object) {
        // The certificate can be destroyed and the key cannot, so the store finds out about the
        // failure when the certificate may already be gone.
        return object == key ? CKR_ACTION_PROHIBITED : original.C_DestroyObject(session, object);
    };
    // What the token holds of the certificate besides its label and identifiers.
    const auto kept = [&] {
        CK_ULONG held = 0;
        CK_BBOOL isPrivate = CK_FALSE;
        // Looked up anew on each call, since a certificate that was put back may have another
        // handle.
        const CK_OBJECT_HANDLE certificate = objectsOf(CKO_CERTIFICATE).at(0);
        inSession([&](CK_SESSION_HANDLE session) {
            CK_ATTRIBUTE wanted[] = {{CKA_PRIVATE, &isPrivate, sizeof isPrivate},
                                     {CKA_CERTIFICATE_CATEGORY, &held, sizeof held}};
            const CK_RV rv = module.C_GetAttributeValue(session, certificate, wanted, 2);
            EXPECT_EQ(rv, CKR_OK);
        });
        // Category 1 of a private certificate gives "1 private".
        return std::to_string(held) + (isPrivate ? " private" : " public");
    };
    const std::string before = kept();
    ASSERT_EQ(before, "1 private");
    // In the first round the token can copy objects. In the second it cannot, so the certificate
    // has to come back complete by another way.
    for (const bool copies : {true, false}) {
        if (!copies)
            module.C_CopyObject = [](auto...) -> CK_RV { return CKR_FUNCTION_NOT_SUPPORTED; };
        EXPECT_ERROR(store.deleteItem(pair("alice")), VEXPKCS11Exception,
                     VEXPKCS11_ERR_OBJECTFUNCTION_FAILED);
        EXPECT_EQ(pairs(), Labels{"alice"}) << copies;
        EXPECT_EQ(kept(), before) << copies;
    }
    // Now the key can go. C_CopyObject stays replaced, so this deletion has to manage without a
    // copy.
    module.C_DestroyObject = original.C_DestroyObject;
    EXPECT_TRUE(store.deleteItem(pair("alice")));
    EXPECT_TRUE(objectsOf(CKO_PRIVATE_KEY).empty() && objectsOf(CKO_CERTIFICATE).empty());
}

TEST_F(TokenStore, LosesNoKeyWhereTheTokenCannotCopyAndRefusesADestroy) {
    store.insertItem(pair("alice"));
    // Stays in force for the whole test, so neither part of it can fall back on a copy.
    module.C_CopyObject = [](auto...) -> CK_RV { return CKR_FUNCTION_NOT_SUPPORTED; };
    static CK_OBJECT_HANDLE refused;
    module.C_DestroyObject = [](CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object) {
        return object == refused ? CKR_ACTION_PROHIBITED : original.C_DestroyObject(session, object);
    };
    // First the certificate is the object that will not go. Its key has to be left as well, or the
    // certificate would remain without one.
    refused = objectsOf(CKO_CERTIFICATE).at(0);
    // Both changes have to remove alice's pair; the update has root's new pair to take back as
    // well.
    const std::function<void()> changes[] = {[&] { store.deleteItem(pair("alice")); },
                                             [&] { store.updateItem(pair("alice"), pair("root")); }};
    for (const auto& change : changes) {
        EXPECT_ERROR(change(), VEXPKCS11Exception, VEXPKCS11_ERR_OBJECTFUNCTION_FAILED);
        EXPECT_EQ(pairs(), Labels{"alice"});
        EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size() + objectsOf(CKO_CERTIFICATE).size(), 2u);
    }

    // The key will not go, and the certificate cannot be made again: the failure says what is left.
    refused = objectsOf(CKO_PRIVATE_KEY).at(0);
    // From here on nothing can be created, so a certificate that is destroyed before the key
    // refuses cannot come back.
    module.C_CreateObject = [](auto...) -> CK_RV { return CKR_DEVICE_MEMORY; };
    const VEXException failure = thrownBy<VEXPKCS11Exception>([&] { store.deleteItem(pair("alice")); });
    EXPECT_EQ(failure.getError(), VEXPKCS11_ERR_OBJECTFUNCTION_FAILED);
    EXPECT_THAT(failure.getMessage().c_str(),
                testing::HasSubstr("the key is left, but its certificate is gone"));
    // The key is the part that could not be replaced, so it has to be there even when the
    // certificate is lost.
    EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size(), 1u);
}

// The key is gone, and so is the change made; only the copy that stood in for the certificate is left.
TEST_F(TokenStore, SaysSoWhereTheCopyOfTheCertificateWillNotGo) {
    static CK_OBJECT_HANDLE spare;
    // Copies as usual and remembers the handle of the copy, so that the function below refuses to
    // destroy just that object.
    module.C_CopyObject = [](CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE* changes,
                             CK_ULONG count, CK_OBJECT_HANDLE* copied) {
        const CK_RV rv = original.C_CopyObject(session, object, changes, count, copied);
        spare = *copied;
        return rv;
    };
    module.C_DestroyObject = [](CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object) {
        return object == spare ? CKR_ACTION_PROHIBITED : original.C_DestroyObject(session, object);
    };
    // Each change comes with the labels of the pairs that are left after it: none after the
    // deletion, "root" after the update.
    const std::tuple<std::function<void()>, Labels> changes[] = {
        {[&] { store.deleteItem(pair("alice")); }, Labels{}},
        {[&] { store.updateItem(pair("alice"), pair("root")); }, Labels{"root"}}};
    for (const auto& [change, left] : changes) {
        store.insertItem(pair("alice"));
        const VEXException failure = thrownBy<VEXPKCS11Exception>(change);
        EXPECT_EQ(failure.getError(), VEXPKCS11_ERR_OBJECTFUNCTION_FAILED);
        EXPECT_THAT(failure.getMessage().c_str(), testing::HasSubstr("a copy of the certificate is left"));
        // The remaining copy does not count as a pair, since the key it belonged to is gone.
        EXPECT_EQ(pairs(), left);
        EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size(), left.size());
        // No object has this handle, so the refusal is lifted and the leftover copy can be
        // deleted.
        spare = CK_INVALID_HANDLE;
        // Needed for the next round too, which inserts alice's pair again and would meet the copy
        // as a duplicate.
        EXPECT_TRUE(store.deleteItem(cert("alice")));
        EXPECT_EQ(certs(), left);
    }
}

TEST_F(TokenStore, ShowsOnlyCertificatesBeforeALogin) {
    store.insertItem(pair("alice"));
    EXPECT_FALSE(store.isLoginRequired());
    store.logout();
    // A second logout without a login in between has to pass without an exception.
    store.logout();
    EXPECT_TRUE(store.isLoginRequired());
    // Certificates are stored as public objects, so they can be listed without a login. Pairs need
    // the private keys, which the token hides.
    EXPECT_EQ(certs(), Labels{"alice"});
    EXPECT_ERROR(pairs(), VEXPKCS11Exception, VEXPKCS11_ERR_LOGIN_REQUIRED);
    EXPECT_ERROR(store.insertItem(pair("root")), VEXPKCS11Exception, VEXPKCS11_ERR_LOGIN_REQUIRED);
    // Even a lone certificate cannot be deleted through the store without a login.
    EXPECT_ERROR(store.deleteItem(cert("alice")), VEXPKCS11Exception, VEXPKCS11_ERR_LOGIN_REQUIRED);

    inSession([&](CK_SESSION_HANDLE session) {
        // The application removes the public certificate itself, without a login. The store then
        // finds nothing: it counts what can be seen, and the private key cannot.
        module.C_DestroyObject(session, objectsOf(CKO_CERTIFICATE).at(0));
    });
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(TokenStore, ChecksThePinEvenWhileLoggedIn) {
    const VEXBuffer next = bytes("654321");
    auto other = connect();
    other->login(pin);
    // The token is logged in already, so the PIN has to be compared by the library; a wrong one
    // must not pass because no login is needed.
    EXPECT_ERROR(other->login(next), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    EXPECT_ERROR(store.setPassword(next, next), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    store.setPassword(pin, next);
    // The PIN was changed through `store`, and the other manager has to accept the new one at
    // once.
    other->login(next);

    store.logout();
    // After the logout the PIN goes to the token itself, as the C_Login() in the message shows.
    const VEXException failure = thrownBy<VEXPKCS11Exception>([&] { store.login(pin); });
    EXPECT_EQ(failure.getError(), VEXPKCS11_ERR_INVALID_PIN);
    EXPECT_EQ(failure.getMessage(), "C_Login() returned error 0xa0 (CKR_PIN_INCORRECT)");
    // An empty PIN is reported as a wrong one.
    EXPECT_ERROR(store.login({}), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    store.login(next);
    // The login made through `store` holds for the other manager as well.
    EXPECT_FALSE(other->isLoginRequired());

    // The application changes the PIN itself. While the login holds, the PIN of our login is the one taken,
    // since the token does not say that no other session of the process is open.
    inSession([&](CK_SESSION_HANDLE session) {
        ASSERT_EQ(module.C_SetPIN(session, const_cast<CK_BYTE*>(next.getValue()), next.getLength(),
                                  const_cast<CK_BYTE*>(pin.getValue()), pin.getLength()),
                  CKR_OK);
    });
    other.reset();
    // The token would take this PIN now, but the library still measures it against the PIN of its
    // own login, which is 654321.
    EXPECT_ERROR(store.login(pin), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    VEXKRYCompositeAlgorithmFactory composite;
    // Attaching an algorithm implementation follows the same rule as a store's login.
    EXPECT_ERROR(composite.attachImpl(VEXKRYAttachInfo::PKCS11(SOFTHSM_MODULE, slot, pin)),
                 VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    EXPECT_FALSE(store.isLoginRequired());

    // Where it says so, the token checks the PIN with the login made anew.
    module.C_GetTokenInfo = [](CK_SLOT_ID slotId, CK_TOKEN_INFO* info) {
        const CK_RV rv = original.C_GetTokenInfo(slotId, info);
        // A count of one tells the library that no session besides its own is open, so it can log
        // out and in again without harm to others.
        info->ulSessionCount = 1;
        return rv;
    };
    store.login(pin);
    // The check fails after a login that worked, and the token has to be logged in again
    // afterwards, as the next line expects.
    EXPECT_ERROR(store.login(next), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    EXPECT_FALSE(store.isLoginRequired());
}

// The application shares the module with the store, and keeps a session of its own open all along.
struct TokenBesideAnApplication : SoftToken {
    TokenBesideAnApplication() {
        // `held` is initialised before this body runs, so the module is ready when the session is
        // opened.
        EXPECT_EQ(module.C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session), CKR_OK);
    }
    // Goes through the saved table, as the base restores `module` later, and runs while `held`
    // still keeps the module initialised.
    ~TokenBesideAnApplication() override { original.C_CloseSession(session); }

    /// Signs on the application's session with a key whose handle it holds.
    void applicationSigns(CK_OBJECT_HANDLE key) {
        CK_MECHANISM mechanism{CKM_SHA256_RSA_PKCS, nullptr, 0};
        CK_BYTE data[] = {'m'};
        // Room for keys of up to 4096 bits; the keys here have 1024 and give signatures of 128
        // octets.
        CK_BYTE signature[512];
        CK_ULONG length = sizeof signature;
        // The module drops handles of private keys when the login ends, so a stale `key` already
        // fails here.
        ASSERT_EQ(module.C_SignInit(session, &mechanism, key), CKR_OK);
        EXPECT_EQ(module.C_Sign(session, data, sizeof data, signature, &length), CKR_OK);
    }

    // Keeps the module initialised between the stores and managers that a test opens and closes.
    std::unique_ptr<VEXPKCS11Manager> held = own(VEXPKCS11Manager::connectPKCS11(SOFTHSM_MODULE));
    CK_SESSION_HANDLE session = 0;
};

// Ending a login that the application shares would end it for the application too.
TEST_F(TokenBesideAnApplication, RefusesAWrongPinWithoutEndingAnotherLogin) {
    const VEXBuffer wrong = bytes("000000");
    const auto stateOfTheApplication = [&] {
        CK_SESSION_INFO info{};
        EXPECT_EQ(module.C_GetSessionInfo(session, &info), CKR_OK);
        return info.state;
    };
    auto manager = connect();
    manager->login(pin);
    EXPECT_ERROR(connect()->login(wrong), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    EXPECT_ERROR(VEXSlotDataStore(*connect()).login(wrong), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    // The application's session is read-only and still logged in: the two wrong PINs have not
    // ended the login.
    EXPECT_EQ(stateOfTheApplication(), CKS_RO_USER_FUNCTIONS);
    manager.reset();
    // The manager is gone, but the application's open session has kept the login, so the
    // application can end it here.
    ASSERT_EQ(module.C_Logout(session), CKR_OK);
    VEXSlotDataStore store(*connect());
    // The library notices here that its login has ended. Without this step it would measure the
    // next PIN against the old login.
    EXPECT_TRUE(store.isLoginRequired());

    // Our login has ended, as the store has seen: the application's own login is used as it is.
    ASSERT_EQ(module.C_Login(session, CKU_USER, const_cast<CK_BYTE*>(pin.getValue()), pin.getLength()),
              CKR_OK);
    // The wrong PIN is accepted because the login is the application's: checking it would mean
    // logging out, which would end the login for the application.
    store.login(wrong);
    EXPECT_FALSE(store.isLoginRequired());
    EXPECT_EQ(stateOfTheApplication(), CKS_RO_USER_FUNCTIONS);
    ASSERT_EQ(module.C_Logout(session), CKR_OK);
    // The application's logout counts for the store too; the store must not log in again with a
    // PIN that it took unchecked.
    EXPECT_TRUE(store.isLoginRequired());
}

// Ending the login would end it for the application, and the module would drop its handles of private keys.
TEST_F(TokenBesideAnApplication, KeepsTheApplicationsKeyUsableThroughAWrongPin) {
    pki.issueRoot("root");
    pki.issue("alice", "root");
    VEXSlotDataStore store = loggedInStore();
    store.insertItem(pair("alice"));
    const CK_OBJECT_HANDLE key = objectsOf(CKO_PRIVATE_KEY).at(0);
    store.login(pin);
    applicationSigns(key);
    EXPECT_ERROR(store.login(bytes("000000")), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    // The same handle as before: a logout and a new login in between would have made it invalid.
    applicationSigns(key);
}

// The application's session keeps our login after the store that made it is gone: it is still ours.
TEST_F(TokenBesideAnApplication, ChecksThePinOfALoginThatOutlivedTheStoreThatMadeIt) {
    pki.issueRoot("root");
    pki.issue("alice", "root");
    // The store is a temporary: it logs in, inserts and is gone at the end of the statement, while
    // the application's session keeps the token logged in.
    loggedInStore().insertItem(pair("alice"));
    const CK_OBJECT_HANDLE key = objectsOf(CKO_PRIVATE_KEY).at(0);
    applicationSigns(key);

    const VEXBuffer wrong = bytes("000000");
    VEXKRYCompositeAlgorithmFactory composite;
    // A new store knows nothing of the earlier one, so the PIN of the login has to be kept outside
    // the stores.
    EXPECT_ERROR(VEXSlotDataStore(*connect()).login(wrong), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    EXPECT_ERROR(composite.attachImpl(VEXKRYAttachInfo::PKCS11(SOFTHSM_MODULE, slot, wrong)),
                 VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    applicationSigns(key);

    VEXSlotDataStore store(*connect());
    store.login(pin);
    EXPECT_EQ(labelsAlong(store, store.getKeyCertIterator(), &Store::getNextKeyCertItem), Labels{"alice"});
    // The key is taken out of the item before the item is deleted at the end of the statement; it
    // holds a reference, not the key's value.
    const VEXKRYKey reference = own(store.getItem(Store::KEYCERT_BY_LABEL, *utf8("alice")))->getKey();
    EXPECT_ERROR(store.login(wrong), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    // Attached with the right PIN after the wrong one was refused, so the signature below can use
    // the reference to the key in the token.
    composite.attachImpl(VEXKRYAttachInfo::PKCS11(SOFTHSM_MODULE, slot, pin));
    pki.write("message", bytes("m"));
    pki.write("signature", VEXKRYUtility::signData_SHA256WithRSA(reference, bytes("m").get(), &composite));
    // OpenSSL checks the signature with the key file, independently of the library and the token.
    EXPECT_EQ(pki.attempt("openssl dgst -sha256 -prverify alice.key -signature signature message").output,
              "Verified OK\n");
    applicationSigns(key);
}

// Our login has ended; then the application changes the PIN and logs in itself.
struct TokenAfterOurLogin : SoftToken {
    // PKCS #11 declares even its input buffers as not const.
    static CK_BYTE* in(const VEXBuffer& bytes) { return const_cast<CK_BYTE*>(bytes.getValue()); }

    /// The application's session, logged in with the PIN that it has just set.
    CK_SESSION_HANDLE applicationChangesThePinAndLogsIn() {
        // Our login has to have ended before this, or C_Login() would report that the user is
        // logged in already. The session is left open, since closing the last one would end the
        // application's login.
        CK_SESSION_HANDLE session = 0;
        EXPECT_EQ(module.C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session),
                  CKR_OK);
        EXPECT_EQ(module.C_SetPIN(session, in(pin), pin.getLength(), in(next), next.getLength()), CKR_OK);
        EXPECT_EQ(module.C_Login(session, CKU_USER, in(next), next.getLength()), CKR_OK);
        return session;
    }
    /// The application's login is used as it is, not measured against the PIN of ours.
    void expectTheNewPinTaken() {
        // Passes if nothing is thrown. Measured against the PIN of our former login, the new one
        // would be refused.
        VEXSlotDataStore(*connect()).login(next);
        VEXKRYCompositeAlgorithmFactory composite;
        composite.attachImpl(VEXKRYAttachInfo::PKCS11(SOFTHSM_MODULE, slot, next));
    }

    const VEXBuffer next = bytes("654321");
};

// Without a session of the application's, our last session ends our login.
TEST_F(TokenAfterOurLogin, ForgetsOurLoginWhenItsLastSessionCloses) {
    // Keeps the module initialised without a session of its own, so the end of the login below
    // comes from the closed session and not from C_Finalize.
    const auto held = own(VEXPKCS11Manager::connectPKCS11(SOFTHSM_MODULE));
    // The manager lives for this statement, and its session is the last one open: closing it logs
    // the token out.
    connect()->login(pin);
    const CK_SESSION_HANDLE session = applicationChangesThePinAndLogsIn();
    expectTheNewPinTaken();

    // Nor is the application's login taken for ours: its logout holds.
    VEXSlotDataStore store(*connect());
    // Accepted on the strength of the application's login, so the store must not remember it as a
    // login of ours.
    store.login(next);
    ASSERT_EQ(module.C_Logout(session), CKR_OK);
    EXPECT_TRUE(VEXSlotDataStore(*connect()).isLoginRequired());
    // Had the store taken the login for its own, it would have made it anew here, as it does after
    // its sessions were closed.
    EXPECT_TRUE(store.isLoginRequired());
    module.C_CloseSession(session);
}

// The application's session keeps our login past our last session, until C_Finalize ends both.
TEST_F(TokenAfterOurLogin, ForgetsOurLoginWhenItFinalisesTheModule) {
    {
        // The block ends the one connection there is, and with it the module is finalised.
        const auto manager = connect();
        CK_SESSION_HANDLE session = 0;
        ASSERT_EQ(module.C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session), CKR_OK);
        manager->login(pin);
    }
    // CKR_OK shows that the module had been finalised: one still initialised would answer that it
    // is initialised already.
    ASSERT_EQ(module.C_Initialize(nullptr), CKR_OK);
    applicationChangesThePinAndLogsIn();
    expectTheNewPinTaken();
    // Ends the application's own initialisation, and with it the session that was left open above.
    module.C_Finalize(nullptr);
}

TEST_F(TokenStore, GoesOnAfterTheApplicationHasClosedEverySession) {
    store.insertItem(pair("alice"));
    for (int round = 0; round < 2; ++round) {
        // Closing the sessions also logs the token out, so the store has to open a new session and
        // log in with the PIN it was given.
        ASSERT_EQ(module.C_CloseAllSessions(slot), CKR_OK);
        EXPECT_EQ(certs(), Labels{"alice"});
        EXPECT_EQ(pairs(), Labels{"alice"});
        EXPECT_FALSE(store.isLoginRequired());
    }
    ASSERT_EQ(module.C_CloseAllSessions(slot), CKR_OK);
    // Here the first use after the closing is a change and not a listing.
    EXPECT_TRUE(store.insertItem(cert("root")));
    EXPECT_THAT(certs(), UnorderedElementsAre("alice", "root"));

    // Another store of the token has our login back too.
    ASSERT_EQ(module.C_CloseAllSessions(slot), CKR_OK);
    VEXSlotDataStore another(*connect());
    // This store was given no PIN. It is logged in because our login is restored for the token and
    // not just for the store that made it.
    EXPECT_FALSE(another.isLoginRequired());
    EXPECT_EQ(labelsAlong(another, another.getKeyCertIterator(), &Store::getNextKeyCertItem),
              Labels{"alice"});

    // The module may give the closed session's handle to a session of another slot.
    ASSERT_EQ(module.C_CloseAllSessions(slot), CKR_OK);
    module.C_GetSessionInfo = [](CK_SESSION_HANDLE session, CK_SESSION_INFO* info) {
        const CK_RV rv = original.C_GetSessionInfo(session, info);
        if (rv != CKR_SESSION_HANDLE_INVALID)
            return rv;
        *info = {};
        // Stands for a slot other than the token's. The handle looks valid, so the store has to
        // compare the slot to see that the session is not its own.
        info->slotID = ~CK_SLOT_ID{0};
        return CKR_OK;
    };
    EXPECT_THAT(certs(), UnorderedElementsAre("alice", "root"));
}

TEST_F(TokenStore, ServesAsASourceWithoutALogin) {
    store.insertItem(cert("root"));
    store.insertItem(pair("alice"));
    inSession([&](CK_SESSION_HANDLE session) {
        CK_OBJECT_CLASS objectClass = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE type = CKC_X_509;
        CK_BBOOL yes = CK_TRUE;
        // Subject and value are a single octet each, so this object cannot be read as a
        // certificate. Both sources below have to pass over it.
        CK_ATTRIBUTE junk[] = {{CKA_CLASS, &objectClass, sizeof objectClass},
                               {CKA_CERTIFICATE_TYPE, &type, sizeof type},
                               {CKA_TOKEN, &yes, 1},
                               {CKA_SUBJECT, &yes, 1},
                               {CKA_VALUE, &yes, 1}};
        CK_OBJECT_HANDLE object;
        ASSERT_EQ(module.C_CreateObject(session, junk, std::size(junk), &object), CKR_OK);
    });
    // Done before the sources are made, so they have nothing but the public objects to work with.
    store.logout();

    const auto source = own(VEXPKCS11DataSource(connect().release()).duplicate());
    const auto trustPoints = own(VEXSlotTrustPoints(*connect()).duplicate());
    const VEXBuffer root = pki.certificate("root"), alice = pki.certificate("alice");
    // An empty name stands for any subject. The data source then returns alice's certificate too,
    // while the trust points return the root alone.
    EXPECT_THAT(encodingsOf(source->getCACertificates(*nameOf(""))), UnorderedElementsAre(root, alice));
    EXPECT_EQ(encodingsOf(source->getUserCertificates(*nameOf("/O=Test/CN=alice"))), Encodings{alice});
    EXPECT_EQ(encodingsOf(trustPoints->getCACertificates(*nameOf(""))), Encodings{root});
    EXPECT_EQ(encodingsOf(trustPoints->getCACertificates(*nameOf("/O=Test/CN=alice"))), Encodings{});

    // The copy made by duplicate() shows up between its entry and the destructor that the deletion
    // runs. The expected list is in parentheses because the macro would split it at its commas.
    EXPECT_EQ(tracedBy(VEX_COMPONENT_SOURCE | VEX_COMPONENT_SLOT, VEX_LEVEL_ENTRY,
                       [&] {
                           delete source->getCRLs(*nameOf(""));
                           delete trustPoints->duplicate();
                       }),
              (Labels{"VEXPKCS11DataSource::getCRLs", "VEXSlotTrustPoints::duplicate()",
                      "VEXSlotTrustPoints::VEXSlotTrustPoints(VEXSlotTrustPoints&)",
                      "VEXSlotTrustPoints::~VEXSlotTrustPoints()"}));
}

TEST_F(TokenStore, LendsItsRootsToAValidation) {
    pki.issueCA("issuing", "root");
    // This root stays out of the token, so a certificate below it has no trust point.
    pki.issueRoot("stranger");
    store.insertItem(cert("root"));
    store.insertItem(cert("issuing"));
    VEXSlotTrustPoints roots(*connect());
    VEXPKCS11DataSource intermediates(connect().release());
    // The lists hold plain pointers. Both sources are declared before the validator, so they
    // outlive it.
    VEXVALMethod::Sources trustPoints, certificateSources;
    trustPoints.push_back(&roots);
    certificateSources.push_back(&intermediates);
    const VEXVALMethod::X509 method(&trustPoints, &certificateSources, nullptr);
    const auto validator = own(VEXValidator::create(method));
    const auto verdictOn = [&](const VEXBuffer& der) {
        return validator->validateCertificate(*vex::decoded<VEXASNx509Certificate>(der), nullptr);
    };

    const VEXBuffer leaf = pki.issue("leaf", "issuing");
    // The path runs from the leaf to "issuing", found among the intermediates, and on to "root",
    // found among the trust points.
    EXPECT_EQ(verdictOn(leaf), 0);
    EXPECT_NE(verdictOn(pki.issue("foreign", "stranger")), 0);
    store.deleteItem(cert("root"));
    // The validator and the leaf are the same as before, so the roots are read from the token at
    // each validation and not kept from the first.
    EXPECT_NE(verdictOn(leaf), 0);
}

}  // namespace
