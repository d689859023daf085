#include "fixture.h"

#include "support/freedmemory.h"
#include "support/trace.h"

#include <algorithm>

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Changes = KeyDbTest;

template <class Item>
Item relabelled(Item item, const char* label) {
    item.setLabel(bytes(label));
    return item;
}

class PasswordChange : public KeyDbTest {
protected:
    PasswordChange() {
        store.insertItem(keyCertItem("a"));
        store.insertItem(certItem("root"));
        store.insertItem(requestItem("b"));
    }

    const std::vector<VEXBuffer> keys = {key("a").getKeyBlob(), key("b").getKeyBlob()};
};

/// An application's whole use of a database, step by step.
class Road : public KeyDbTest {
protected:
    void request(VEXDataStore& keys) {
        VEXKeyCertReqItem item(pair.getPublicKey(), pair.getPrivateKey(), *name, *utf8("pending"));
        item.setAlgorithmIdentifier(VEXASNOID::VALUE_SHA256WithRSASignature, 7);
        keys.insertItem(item);
        VEXASNCertificationRequest stored;
        own(keys.getItem(Store::KEYCERTREQ_BY_LABEL, *utf8("pending")))->getCertificationRequest(stored);
        pki.write("request", VEXASNUtility::getDEREncoding(stored));
        EXPECT_THAT(pki.openssl("req -verify -noout -inform DER -in request"),
                    testing::HasSubstr("verify OK"));
    }

    void receive(VEXDataStore& keys) {
        pki.openssl(
            "x509 -req -inform DER -in request -CA root.pem -CAkey root.key -outform DER -out issued");
        const auto pending = own(keys.getItem(Store::KEYCERTREQ_BY_LABEL, *utf8("pending")));
        EXPECT_EQ(keys.updateItem(*pending, VEXCertItem(pki.read("issued"), bytes("mine"))), 1);
        EXPECT_EQ(keys.getItemCount(Store::KEYCERTREQ_ALL, any), 0U);
        EXPECT_THAT(labelsOf(keys.getItems(Store::KEYCERT_BY_SUBJECT, *name)), ElementsAre("mine"));
    }

    void sign(VEXDataStore& keys) {
        const VEXKRYKey mine = own(keys.getItem(Store::KEYCERT_BY_LABEL, *utf8("mine")))->getKey();
        pki.write("message", bytes("hello"));
        pki.write("signature", VEXKRYUtility::signData_SHA256WithRSA(mine, VEXASNCBuffer("hello")));
        pki.openssl("x509 -inform DER -in issued -pubkey -noout -out public");
        pki.openssl("sha256 -verify public -signature signature message");
    }

    void travel(const std::string& file) {
        VEXDBDataStore keys(*connect(file, password, Info::CREATE), password);
        request(keys);
        receive(keys);
        sign(keys);
        keys.insertItem(crl);
        keys.insertItem(anchor());
        keys.setPassword(password, newPassword);
    }

    void reopen(const std::string& file) {
        const auto reopened = connect(file, newPassword, Info::OPEN, Info::READ_ONLY);
        VEXDBDataStore keys(*reopened, newPassword);
        sign(keys);
        const auto issued = parsed(pki.read("issued"));
        const VEXASNx500Name& issuer = issued->tbsCertificate.issuer;
        EXPECT_THAT(encodingsOf(VEXDBTrustPoints(*reopened).getCACertificates(issuer)),
                    ElementsAre(certificate("root")));
        EXPECT_THAT(encodingsOf(VEXDBDataSource(*reopened).getCRLs(issuer)), ElementsAre(crl.getCrlDER()));
    }

    VEXCertItem anchor() {
        VEXCertItem item = certItem("root");
        item.setTrusted(true);
        return item;
    }

    const VEXKRYKeyPair pair = VEXKRYUtility::generateKeyPair_RSA(2048);
    const std::unique_ptr<VEXASNx500Name> name = commonName("0c", "Me");
    const VEXCrlItem crl = crlItem("crl");
};

}  // namespace

TEST_F(Road, RunsFromANewKeyToAnotherProcess) {
    travel(pki.path("road.db"));
    inChildProcess([&] { reopen(pki.path("road.db")); });
    EXPECT_ERROR(connect(pki.path("road.db"), password), VEXDBException, VEXDB_ERR_INVALID_DB_PASSWORD);
}

TEST_F(Road, LeavesNoSecretInFreedMemoryOrInTheFile) {
    const auto info = vex::decoded<VEXASNPrivateKeyInfo>(pair.getPrivateKey().getKeyBlob());
    const auto numbers = vex::decoded<VEXASNRSAPrivateKey>(vex::viewOf(info->privateKey));
    const VEXASNCBuffer prime = vex::viewOf(numbers->prime1);
    const VEXBuffer wide = VEXKRYUtility::getVirtualPassword(password);
    const std::initializer_list<VEXASNCBuffer> secrets = {password.get(), newPassword.get(), wide.get(),
                                                          prime.first(32)};

    EXPECT_EQ(freedBlocksHolding(secrets,
                                 [&] {
                                     travel(pki.path("road.db"));
                                     reopen(pki.path("road.db"));
                                 }),
              0);
    const VEXBuffer file = pki.read("road.db");
    for (const VEXASNCBuffer& secret : secrets)
        EXPECT_EQ(file.get().chars().find(secret.chars()), std::string::npos);
}

TEST_F(Changes, EachDuplicateHasItsOwnCode) {
    const VEXCrlItem crl = crlItem("a");
    store.insertItem(keyCertItem("a"));
    store.insertItem(requestItem("a"));
    store.insertItem(crl);
    const auto before = records();

    const auto resigned = parsed(certificate("a"));
    VEXASNUtility::setASNBitString(resigned->signatureValue, bytes("other"));
    const VEXBuffer sameSerial = variantOf(certificate("a"), 0x1002, *commonName("0c", "b"));
    VEXASNCertificateList resignedCrl;
    VEXASNUtility::setASNBitString(crl.getCrl(resignedCrl).signatureValue, bytes("other"));

    const auto refusal = [&](const auto& item) {
        return thrownBy<VEXDBException>([&] { store.insertItem(item); }).getError();
    };
    EXPECT_EQ(refusal(relabelled(certItem("root"), "a")), VEXDB_ERR_DUP_UNIQUE_KEY_LABEL);
    EXPECT_EQ(refusal(relabelled(certItem("a"), "b")), VEXDB_ERR_DUP_UNIQUE_KEY_SIGNATURE);
    EXPECT_EQ(refusal(VEXCertItem(*resigned, bytes("b"))), VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CERTIFICATE);
    EXPECT_EQ(refusal(VEXCertItem(sameSerial, bytes("b"))),
              VEXDB_ERR_DUP_UNIQUE_KEY_ISSUER_AND_SERIAL_NUMBER);
    EXPECT_EQ(refusal(relabelled(requestItem("a"), "b")), VEXDB_ERR_DUP_UNIQUE_KEY_SUBJECT_PUBLIC_KEY_INFO);
    EXPECT_EQ(refusal(relabelled(crl, "b")), VEXDB_ERR_DUP_UNIQUE_KEY_SIGNATURE);
    EXPECT_EQ(refusal(VEXCrlItem(resignedCrl, bytes("b"))), VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CRL);
    EXPECT_EQ(records(), before);
}

TEST_F(Changes, UpdateOfEachKindIsWholeOrNothing) {
    const auto check = [&](const auto& item, const auto& other, auto all) {
        const auto taken = relabelled(other, "taken");
        EXPECT_EQ(store.updateItem(item, item), 0);
        store.insertItem(item);
        store.insertItem(taken);
        const auto before = records();
        EXPECT_ERROR(store.updateItem(item, relabelled(item, "taken")), VEXDBException,
                     VEXDB_ERR_DUP_UNIQUE_KEY_LABEL);
        EXPECT_ERROR(store.updateItem(item, relabelled(item, "\n")), VEXASNException, ASN_CANT_CONVERT);
        EXPECT_EQ(records(), before);

        EXPECT_EQ(store.updateItem(item, relabelled(item, "new")), 1);
        EXPECT_THAT(labelsOf(store.getItems(all, any)), ElementsAre("taken", "new"));
        EXPECT_FALSE(store.isEmpty());
        EXPECT_EQ(store.deleteItem(item) + store.deleteItem(taken), 2);
        EXPECT_EQ(store.deleteItem(item), 0);
        EXPECT_TRUE(store.isEmpty());
    };
    check(crlItem("a"), crlItem("b"), Store::CRL_ALL);
    check(certItem("a"), certItem("root"), Store::CERT_ALL);
    check(keyCertItem("a"), keyCertItem("root"), Store::KEYCERT_ALL);
    check(requestItem("a"), requestItem("root"), Store::KEYCERTREQ_ALL);
}

TEST_F(Changes, CertificateItemDeletesAKeyButNeverUpdatesItAway) {
    store.insertItem(keyCertItem("a"));
    const auto before = records();
    EXPECT_EQ(store.updateItem(certItem("a"), relabelled(certItem("a"), "new")), 0);
    EXPECT_EQ(records(), before);
    EXPECT_EQ(store.deleteItem(certItem("a")), 1);
    EXPECT_THAT(records(), IsEmpty());
}

TEST_F(Changes, RequestStaysUntilItsOwnCertificateIsStored) {
    const VEXKeyCertReqItem request = requestItem("a");
    store.insertItem(request);
    store.insertItem(certItem("root"));
    const auto before = records();
    EXPECT_ERROR(store.updateItem(request, certItem("b")), VEXKRYException, VEXKRY_ERR_INVALID_KEY);
    EXPECT_ERROR(store.updateItem(request, relabelled(certItem("a"), "root")), VEXDBException,
                 VEXDB_ERR_DUP_UNIQUE_KEY_LABEL);
    EXPECT_EQ(records(), before);
    EXPECT_EQ(store.updateItem(request, certItem("a")), 1);
    EXPECT_THAT(keysIn(store), ElementsAre(pki.privateKey("a")));
}

TEST_F(PasswordChange, ReplacesNothingButTheEncryptedKeys) {
    // What only another writer would store: a request with attributes, in the key table, with flags and
    // fields that items know nothing of.
    pki.openssl(
        "req -new -key root.key -subj /CN=odd -addext keyUsage=digitalSignature -outform DER -out odd");
    VEXKeyCertReqItem odd = requestItem("root");
    odd.setCertificationRequest(*vex::decoded<VEXASNCertificationRequest>(pki.read("odd")));
    VEXASNKeyPairRecord record;
    VEXDBUtility::buildASNRecord(relabelled(odd, "odd"), record, password);
    record.flags.set_value(0x43);
    ASSERT_EQ(decode(record.userFields, "3009 3007 06022a03 0101ff"), 0);
    manager->insertKeyPairRecord(record);
    manager->insertKeyRecord(*vex::decoded<VEXASNKeyRecord>(VEXASNUtility::getDEREncoding(record)));

    // Each record, with its key decrypted in place.
    const auto opened = [&](const VEXBuffer& secret) {
        std::vector<std::string> result;
        for (const VEXBuffer& encoding : records()) {
            const auto stored = vex::decoded<VEXASNKeyRecord>(encoding);
            const bool isPair = stored->entry.selected() == VEXASNKeyRecordEntry::KEY_PAIR;
            result.push_back(hex(encoding));
            if (const auto* encrypted =
                    isPair ? &stored->entry.keyPair.inner.privateKey : stored->getEncryptedPrivateKeyInfo()) {
                VEXASNPrivateKeyInfo plain;
                VEXKRYUtility::getPrivateKeyInfo(*encrypted, secret.get(), plain);
                result.back().replace(result.back().find(der(*encrypted)), der(*encrypted).size(),
                                      der(plain));
            }
        }
        return result;
    };
    const auto before = opened(password);
    store.setPassword(password, newPassword);
    EXPECT_EQ(opened(newPassword), before);

    const VEXASNCBuffer oldCipherText = vex::viewOf(record.getKeyPair().privateKey.encryptedData);
    EXPECT_EQ(text(readFile(path)).find(oldCipherText.first(32).chars()), std::string::npos);
}

TEST_F(PasswordChange, EmptyPasswordStandsForTheDefaultOne) {
    store.setPassword(password, {});
    EXPECT_EQ(keysIn(store), keys);
    VEXDBDataStore reopened(*connect(path, {}), VEXKRYUtility::getDefaultPassword());
    EXPECT_EQ(keysIn(reopened), keys);
    EXPECT_EQ(reopened.insertItem(keyCertItem("c")), 1);
    EXPECT_EQ(reopened.deleteItem(keyCertItem("c")), 1);
    store.setPassword({}, newPassword);
    EXPECT_EQ(keysIn(store), keys);
}

TEST_F(PasswordChange, EmptyAndDefaultPasswordAreOneToTheDatabaseToo) {
    const VEXBuffer standIn = VEXKRYUtility::getDefaultPassword();
    // The verifier is slow to derive, so it must not be derived anew for each key, whichever spelling the
    // database and the store were given.
    const auto derivationsToInsert = [](VEXDataStore& writer, const VEXKeyCertItem& item) {
        const auto calls = tracedBy(VEX_COMPONENT_CRYPTO, VEX_LEVEL_ENTRY, [&] { writer.insertItem(item); });
        return std::count(calls.begin(), calls.end(), "generateKey_PFXDES3KEYWithSHA1");
    };
    store.setPassword(password, standIn);
    VEXDBDataStore empty(*connect(path, standIn), {});
    VEXDBDataStore plain(*connect(pki.path("empty.db"), {}, Info::CREATE), {});
    EXPECT_EQ(derivationsToInsert(empty, keyCertItem("c")), derivationsToInsert(plain, keyCertItem("c")));

    VEXDBDataStore(*connect(path, {}), {}).setPassword({}, {});
    VEXDBDataStore(*connect(path, standIn), standIn).setPassword(standIn, newPassword);
    VEXDBDataStore reopened(*connect(path, newPassword), newPassword);
    EXPECT_EQ(keysIn(reopened).size(), 3U);
}

TEST_F(PasswordChange, FailureLeavesDatabaseAndStoreAsTheyWere) {
    auto before = records();
    EXPECT_ERROR(store.setPassword(bytes("wrong"), newPassword), VEXDBException,
                 VEXDB_ERR_INVALID_DB_PASSWORD);
    EXPECT_EQ(records(), before);
    EXPECT_EQ(keysIn(store), keys);

    VEXKeyCertReqItem foreign = requestItem("root");
    foreign.signCertificationRequest();
    VEXASNKeyPairRecord unreadable;
    manager->insertKeyPairRecord(VEXDBUtility::buildASNRecord(foreign, unreadable, bytes("another")));
    before = records();
    EXPECT_THROW(store.setPassword(password, newPassword), VEXException);
    EXPECT_EQ(records(), before);
    EXPECT_EQ(labelOf(store.getItem(Store::KEYCERT_BY_LABEL, *utf8("a"))), "a");
    EXPECT_NO_THROW(connect(path, password));
}

TEST_F(PasswordChange, StoreWithAnotherPasswordWritesNoKey) {
    const auto before = records();
    for (const VEXBuffer& mistaken : {bytes("first Password 2"), VEXBuffer()}) {
        VEXDBDataStore other(*manager, mistaken);
        EXPECT_ERROR(other.insertItem(keyCertItem("c")), VEXDBException, VEXDB_ERR_INVALID_DB_PASSWORD);
        EXPECT_ERROR(other.insertItem(requestItem("c")), VEXDBException, VEXDB_ERR_INVALID_DB_PASSWORD);
        EXPECT_ERROR(other.updateItem(requestItem("b"), certItem("b")), VEXDBException,
                     VEXDB_ERR_INVALID_DB_PASSWORD);
        EXPECT_ERROR(other.updateItem(keyCertItem("a"), relabelled(keyCertItem("a"), "renamed")),
                     VEXDBException, VEXDB_ERR_INVALID_DB_PASSWORD);
        EXPECT_EQ(other.insertItem(certItem("c")), 1);
        EXPECT_EQ(other.deleteItem(certItem("c")), 1);
    }
    EXPECT_EQ(records(), before);
    store.setPassword(password, newPassword);
    EXPECT_EQ(keysIn(store), keys);
}

TEST_F(PasswordChange, StoreThatMissedItTakesNoMoreKeys) {
    VEXDBDataStore stale(store);
    store.setPassword(password, newPassword);
    EXPECT_ERROR(stale.insertItem(keyCertItem("c")), VEXDBException, VEXDB_ERR_INVALID_DB_PASSWORD);
    EXPECT_ERROR(stale.updateItem(requestItem("b"), certItem("b")), VEXDBException,
                 VEXDB_ERR_INVALID_DB_PASSWORD);
    EXPECT_EQ(keysIn(store), keys);

    EXPECT_EQ(VEXDBDataStore(*manager, newPassword).insertItem(keyCertItem("c")), 1);
    EXPECT_EQ(store.insertItem(requestItem("c")), 1);
    EXPECT_EQ(keysIn(store).size(), 4U);
}
