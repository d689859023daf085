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

struct TokenStore : SoftToken {
    TokenStore() {
        pki.issueRoot("root");
        pki.issue("alice", "root");
    }

    Labels certs() { return labelsAlong(store, store.getCertIterator(), &Store::getNextCertItem); }
    Labels pairs() { return labelsAlong(store, store.getKeyCertIterator(), &Store::getNextKeyCertItem); }
    VEXKeyCertItem storedPair(const std::string& label) {
        return *own(store.getItem(Store::KEYCERT_BY_LABEL, *utf8(label)));
    }
    /// Another certificate for the key of "alice".
    VEXBuffer renewal(const std::string& serial) {
        pki.openssl(
            "x509 -req -in alice.csr -CA root.pem -CAkey root.key -outform DER -out renewed -set_serial " +
            serial);
        return pki.read("renewed");
    }

    VEXSlotDataStore store = loggedInStore();
};

// The common name of "odd" as a PrintableString that holds an octet above 0x7F, in issuer and subject alike;
// the signature does not matter to a store.
TEST_F(TokenStore, SourceFindsACertificateByASubjectThatHoldsNoText) {
    pki.issueRoot("odd");
    std::string encoding = hex(pki.certificate("odd"));
    for (auto at = encoding.find("0c036f6464"); at != std::string::npos; at = encoding.find("0c036f6464"))
        encoding.replace(at, 10, "13036fe964");
    const VEXBuffer odd = unhex(encoding);
    ASSERT_TRUE(store.insertItem(VEXCertItem(odd, bytes("odd"))));

    const auto certificate = vex::decoded<VEXASNx509Certificate>(odd);
    const auto source = own(VEXPKCS11DataSource(connect().release()).duplicate());
    EXPECT_EQ(encodingsOf(source->getCACertificates(certificate->tbsCertificate.subject)), Encodings{odd});
}

TEST_F(TokenStore, ListsAndFindsByEveryIndex) {
    EXPECT_TRUE(store.isEmpty());
    EXPECT_TRUE(store.insertItem(cert("root")));
    EXPECT_TRUE(store.insertItem(pair("alice")));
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
        const VEXASNObject* unique[] = {label.get(), &certificate->signatureValue, &fields, &identity};
        for (int index = 0; index < 4; ++index) {
            EXPECT_EQ(labelOf(store.getItem(Store::CertUniqueIndex(index), *unique[index])), name);
            EXPECT_EQ(labelOf(store.getItem(Store::KeyCertUniqueIndex(index), *unique[index])),
                      name == "alice" ? name : "(none)");
        }
        // This name has PrintableStrings where the certificate has UTF8Strings.
        EXPECT_EQ(labelsOf(store.getItems(Store::CERT_BY_SUBJECT, *nameOf("/O=Test/CN=" + name))),
                  Labels{name});
        EXPECT_EQ(labelsOf(store.getItems(Store::CERT_BY_PUBLIC_KEY, fields.subjectPublicKeyInfo)),
                  Labels{name});
        EXPECT_EQ(store.getItemCount(Store::KEYCERT_BY_SUBJECT, fields.subject), name == "alice" ? 1u : 0u);
    }
    EXPECT_ERROR(store.getItems(Store::CERT_BY_SUBJECT, any), VEXPKCS11Exception, VEX_ERR_INVALID_ARGUMENT);
}

TEST_F(TokenStore, HandsOutACertificateAsOpensslSignedIt) {
    const VEXBuffer issued = pki.spelledOut(pki.issueCA("bob", "root"), "root");
    EXPECT_TRUE(store.insertItem(VEXCertItem(issued, bytes("bob"))));
    const auto certificate = vex::decoded<VEXASNx509Certificate>(issued);
    for (VEXCertItem* found : {store.getItem(Store::CERT_BY_LABEL, *utf8("bob")),
                               store.getItem(Store::CERT_BY_SIGNED_PART, certificate->tbsCertificate)}) {
        ASSERT_TRUE(found);
        const VEXBuffer handedOut = own(found)->getCertificateDER();
        EXPECT_EQ(hex(handedOut), hex(issued));
        EXPECT_TRUE(pki.verifies(handedOut, "root"));
    }
}

TEST_F(TokenStore, FindsAndRefusesSignedPartsByTheValuesTheyHold) {
    const VEXBuffer issued = pki.issue("bob", "root"), lengthened = pki.lengthened(issued, "root");
    EXPECT_TRUE(store.insertItem(VEXCertItem(issued, bytes("bob"))));
    const auto reading = vex::decoded<VEXASNx509Certificate>(lengthened);
    EXPECT_EQ(labelOf(store.getItem(Store::CERT_BY_SIGNED_PART, reading->tbsCertificate)), "bob");
    EXPECT_ERROR(store.insertItem(VEXCertItem(lengthened, bytes("again"))), VEXPKCS11Exception,
                 VEXPKCS11_ERR_DUP_UNIQUE_INDEX_UNSIGNED_CERTIFICATE);
}

// As an earlier build stored it: its subject has an attribute of type 0.4, which reads but has no DER.
TEST_F(TokenStore, CertificateWhoseValuesHaveNoDerHidesNoOtherAndIsFoundAsItWasRead) {
    const VEXBuffer model = pki.issue("odd", "root");
    const std::string part = der(vex::decoded<VEXASNx509Certificate>(model)->tbsCertificate);
    const std::string subject = der(vex::decoded<VEXASNx509Certificate>(model)->tbsCertificate.subject);
    const std::string odd = element("30", element("31", element("30", "060104" + element("0c", "4f6464"))));
    std::string content = part.substr(8);  // after four octets of tag and length
    ASSERT_EQ(part.substr(0, 4), "3082");
    content.replace(content.find(subject), subject.size(), odd);
    const VEXBuffer issued = pki.resigned(model, element("30", content), "root");
    ASSERT_TRUE(pki.verifies(issued, "root"));
    inSession([&](CK_SESSION_HANDLE session) {
        CK_OBJECT_CLASS type = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE kind = CKC_X_509;
        CK_BBOOL yes = CK_TRUE;
        const VEXBuffer name = unhex(odd);
        CK_ATTRIBUTE attributes[] = {
            {CKA_CLASS, &type, sizeof type},
            {CKA_CERTIFICATE_TYPE, &kind, sizeof kind},
            {CKA_TOKEN, &yes, sizeof yes},
            {CKA_LABEL, const_cast<char*>("odd"), 3},
            {CKA_SUBJECT, const_cast<unsigned char*>(name.getValue()), name.getLength()},
            {CKA_VALUE, const_cast<unsigned char*>(issued.getValue()), issued.getLength()}};
        CK_OBJECT_HANDLE object = 0;
        ASSERT_EQ(module.C_CreateObject(session, attributes, std::size(attributes), &object), CKR_OK);
    });

    EXPECT_TRUE(store.insertItem(cert("alice")));
    EXPECT_THAT(certs(), UnorderedElementsAre("odd", "alice"));
    for (const auto& [name, encoding] :
         {std::pair("odd", issued), std::pair("alice", pki.certificate("alice"))}) {
        const auto certificate = vex::decoded<VEXASNx509Certificate>(encoding);
        const auto found = own(store.getItem(Store::CERT_BY_SIGNED_PART, certificate->tbsCertificate));
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(hex(found->getCertificateDER()), hex(encoding)) << name;
    }
    const std::string algorithm = der(vex::decoded<VEXASNx509Certificate>(model)->signatureAlgorithm);
    const VEXBuffer again =
        unhex(element("30", element("30", content) + algorithm + element("03", "00c0ffee")));
    EXPECT_ERROR(store.insertItem(VEXCertItem(again, bytes("again"))), VEXPKCS11Exception,
                 VEXPKCS11_ERR_DUP_UNIQUE_INDEX_UNSIGNED_CERTIFICATE);
}

TEST_F(TokenStore, HandsOutAKeyOnlyAsAReference) {
    store.insertItem(pair("alice"));
    const VEXKeyCertItem item = storedPair("alice");
    EXPECT_EQ(item.getCertificateDER(), pki.certificate("alice"));
    ASSERT_TRUE(
        item.getKey().is(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA, VEXKRYKey::FORMAT_PKCS11));
    const VEXPKCS11ASNKeyRecord record(item.getKey().getKeyBlob());
    EXPECT_EQ(record.getTokenLabel(), "Test token");
    EXPECT_EQ(record.getKeySize(), 1024u);
    EXPECT_EQ(VEXASNx500Name::compare(*vex::decoded<VEXASNx500Name>(record.getSubjectName()),
                                      *nameOf("/O=Test/CN=alice")),
              0);

    inSession([&](CK_SESSION_HANDLE session) {
        const CK_OBJECT_HANDLE key = objectsOf(CKO_PRIVATE_KEY).at(0);
        CK_ATTRIBUTE secret{CKA_PRIVATE_EXPONENT, nullptr, 0};
        EXPECT_EQ(module.C_GetAttributeValue(session, key, &secret, 1), CKR_ATTRIBUTE_SENSITIVE);
        store.logout();
        EXPECT_TRUE(objectsOf(CKO_PRIVATE_KEY).empty());
    });
}

TEST_F(TokenStore, KeepsAKeyAsLongAsACertificateUsesIt) {
    store.insertItem(pair("alice"));
    const VEXKeyCertItem byValue(pair("alice").getKey(), renewal("2"), bytes("by value"));
    const VEXKeyCertItem byReference(storedPair("alice").getKey(), renewal("3"), bytes("alice"));
    EXPECT_TRUE(store.insertItem(byValue));
    EXPECT_TRUE(store.updateItem(storedPair("alice"), byReference));
    EXPECT_EQ(storedPair("alice").getCertificateDER(), byReference.getCertificateDER());

    // Taken for a mere certificate, it would leave its key behind.
    EXPECT_FALSE(store.deleteItem(byValue.getCertItem()) ||
                 store.updateItem(byValue.getCertItem(), cert("root")));
    EXPECT_TRUE(store.deleteItem(byValue));
    EXPECT_FALSE(store.deleteItem(byValue));
    EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size(), 1u);

    EXPECT_TRUE(store.updateItem(byReference, pair("root")));
    EXPECT_EQ(pairs(), Labels{"root"});
    EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size(), 1u);
    EXPECT_TRUE(store.deleteItem(pair("root")));
    EXPECT_TRUE(objectsOf(CKO_PRIVATE_KEY).empty() && store.isEmpty());
}

TEST_F(TokenStore, DoesNotMistakeAnotherKeyWithTheSameIdForTheOneGiven) {
    store.insertItem(pair("alice"));
    VEXBuffer id = VEXPKCS11ASNKeyRecord(storedPair("alice").getKey().getKeyBlob()).getObjectId();
    store.updateItem(pair("alice"), pair("root"));
    inSession([&](CK_SESSION_HANDLE session) {
        CK_ATTRIBUTE attribute{CKA_ID, &id.getMutableReference(0), id.getLength()};
        ASSERT_EQ(module.C_SetAttributeValue(session, objectsOf(CKO_PRIVATE_KEY).at(0), &attribute, 1),
                  CKR_OK);
    });
    EXPECT_ERROR(store.insertItem(pair("alice")), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_KEY);
}

TEST_F(TokenStore, UpdatesAndDeletesCertificatesAndKeepsNoRequests) {
    store.insertItem(cert("root"));
    const VEXCertItem renamed(pki.certificate("root"), bytes("Wurzel \xc3\xa4"));
    EXPECT_TRUE(store.updateItem(cert("root"), renamed));
    EXPECT_FALSE(store.updateItem(cert("alice"), cert("alice")) || store.deleteItem(pair("root")));
    EXPECT_EQ(certs(), Labels{"Wurzel \xc3\xa4"});
    EXPECT_TRUE(store.deleteItem(renamed));

    const VEXKeyCertReqItem request;
    EXPECT_FALSE(store.insertItem(request) || store.updateItem(request, request) ||
                 store.updateItem(request, cert("alice")) || store.deleteItem(request));
    EXPECT_EQ(labelsAlong(store, store.getKeyCertReqIterator(), &Store::getNextKeyCertReqItem), Labels{});
    EXPECT_EQ(labelsOf(store.getItems(Store::KEYCERTREQ_ALL, any)), Labels{});
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(TokenStore, RefusesDuplicatesAndWrongKeysWithoutAChange) {
    store.insertItem(pair("alice"));
    const VEXKeyCertItem bob = (pki.issue("bob", "root"), pair("bob"));
    store.insertItem(bob);
    VEXBuffer resigned(pki.certificate("alice").get());
    resigned.getMutableReference(resigned.getLength() - 1) ^= 1;
    const VEXBuffer root = pki.certificate("root");
    const VEXKRYKey aliceKey = pair("alice").getKey();
    const auto keyOf = [](VEXKRYKey::Format format, const VEXBuffer& blob) {
        return VEXKRYKey(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA, format, blob.get());
    };
    const auto reference = [&](const char* token) {
        return keyOf(VEXKRYKey::FORMAT_PKCS11,
                     VEXPKCS11ASNKeyRecord(token, bytes("id"), 1024, {}).getBuffer());
    };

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
        EXPECT_ERROR(store.updateItem(bob, row.item), VEXPKCS11Exception, row.error);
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
    static int stepsLeft;
    module.C_CreateObject = [](auto... arguments) {
        return --stepsLeft ? original.C_CreateObject(arguments...) : CKR_DEVICE_MEMORY;
    };
    module.C_DestroyObject = [](auto... arguments) {
        return --stepsLeft ? original.C_DestroyObject(arguments...) : CKR_DEVICE_MEMORY;
    };

    const auto failAtEach = [&](int steps, const std::function<void()>& change) {
        for (int step = 1; step <= steps; ++step) {
            stepsLeft = step;
            const VEXException failure = thrownBy<VEXPKCS11Exception>(change);
            EXPECT_EQ(failure.getError(), VEXPKCS11_ERR_OBJECTFUNCTION_FAILED);
            EXPECT_THAT(failure.getMessage().c_str(), testing::EndsWith("0x31 (CKR_DEVICE_MEMORY)"));
            EXPECT_EQ(pairs(), Labels{"alice"}) << step;
            EXPECT_EQ(objectsOf(CKO_PRIVATE_KEY).size() + objectsOf(CKO_CERTIFICATE).size(), 2u) << step;
        }
    };
    failAtEach(2, [&] { store.insertItem(newPair); });
    failAtEach(4, [&] { store.updateItem(oldPair, newPair); });
    failAtEach(2, [&] { store.deleteItem(oldPair); });
}

TEST_F(TokenStore, ShowsOnlyCertificatesBeforeALogin) {
    store.insertItem(pair("alice"));
    EXPECT_FALSE(store.isLoginRequired());
    store.logout();
    store.logout();
    EXPECT_TRUE(store.isLoginRequired());
    EXPECT_EQ(certs(), Labels{"alice"});
    EXPECT_ERROR(pairs(), VEXPKCS11Exception, VEXPKCS11_ERR_LOGIN_REQUIRED);
    EXPECT_ERROR(store.insertItem(pair("root")), VEXPKCS11Exception, VEXPKCS11_ERR_LOGIN_REQUIRED);
    EXPECT_ERROR(store.deleteItem(cert("alice")), VEXPKCS11Exception, VEXPKCS11_ERR_LOGIN_REQUIRED);

    inSession([&](CK_SESSION_HANDLE session) {
        module.C_DestroyObject(session, objectsOf(CKO_CERTIFICATE).at(0));
    });
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(TokenStore, ChecksThePinEvenWhileLoggedIn) {
    const VEXBuffer next = bytes("654321");
    const auto other = connect();
    other->login(pin);
    EXPECT_ERROR(other->login(next), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    EXPECT_ERROR(store.setPassword(next, next), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    store.setPassword(pin, next);
    other->login(next);

    store.logout();
    const VEXException failure = thrownBy<VEXPKCS11Exception>([&] { store.login(pin); });
    EXPECT_EQ(failure.getError(), VEXPKCS11_ERR_INVALID_PIN);
    EXPECT_EQ(failure.getMessage(), "C_Login() returned error 0xa0 (CKR_PIN_INCORRECT)");
    EXPECT_ERROR(store.login({}), VEXPKCS11Exception, VEXPKCS11_ERR_INVALID_PIN);
    store.login(next);
    EXPECT_FALSE(other->isLoginRequired());
}

TEST_F(TokenStore, ServesAsASourceWithoutALogin) {
    store.insertItem(cert("root"));
    store.insertItem(pair("alice"));
    inSession([&](CK_SESSION_HANDLE session) {
        CK_OBJECT_CLASS objectClass = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE type = CKC_X_509;
        CK_BBOOL yes = CK_TRUE;
        CK_ATTRIBUTE junk[] = {{CKA_CLASS, &objectClass, sizeof objectClass},
                               {CKA_CERTIFICATE_TYPE, &type, sizeof type},
                               {CKA_TOKEN, &yes, 1},
                               {CKA_SUBJECT, &yes, 1},
                               {CKA_VALUE, &yes, 1}};
        CK_OBJECT_HANDLE object;
        ASSERT_EQ(module.C_CreateObject(session, junk, std::size(junk), &object), CKR_OK);
    });
    store.logout();

    const auto source = own(VEXPKCS11DataSource(connect().release()).duplicate());
    const auto trustPoints = own(VEXSlotTrustPoints(*connect()).duplicate());
    const VEXBuffer root = pki.certificate("root"), alice = pki.certificate("alice");
    EXPECT_THAT(encodingsOf(source->getCACertificates(*nameOf(""))), UnorderedElementsAre(root, alice));
    EXPECT_EQ(encodingsOf(source->getUserCertificates(*nameOf("/O=Test/CN=alice"))), Encodings{alice});
    EXPECT_EQ(encodingsOf(trustPoints->getCACertificates(*nameOf(""))), Encodings{root});
    EXPECT_EQ(encodingsOf(trustPoints->getCACertificates(*nameOf("/O=Test/CN=alice"))), Encodings{});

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
    pki.issueRoot("stranger");
    store.insertItem(cert("root"));
    store.insertItem(cert("issuing"));
    VEXSlotTrustPoints roots(*connect());
    VEXPKCS11DataSource intermediates(connect().release());
    VEXVALMethod::Sources trustPoints, certificateSources;
    trustPoints.push_back(&roots);
    certificateSources.push_back(&intermediates);
    const VEXVALMethod::X509 method(&trustPoints, &certificateSources, nullptr);
    const auto validator = own(VEXValidator::create(method));
    const auto verdictOn = [&](const VEXBuffer& der) {
        return validator->validateCertificate(*vex::decoded<VEXASNx509Certificate>(der), nullptr);
    };

    const VEXBuffer leaf = pki.issue("leaf", "issuing");
    EXPECT_EQ(verdictOn(leaf), 0);
    EXPECT_NE(verdictOn(pki.issue("foreign", "stranger")), 0);
    store.deleteItem(cert("root"));
    EXPECT_NE(verdictOn(leaf), 0);
}

}  // namespace
