/*
 * Tests how a key store finds, lists and counts its items, against a database file on disk.
 * Lookups starts from a small mixed store and tries the indexes, iterators, wrong passwords and
 * damaged records; NameLookups holds the search by name against the library's own comparison of
 * names; SignedOctets checks that certificates and CRLs come back octet for octet as they were
 * signed. The store hands out raw pointers, which the tests pass straight to own, labelOf or
 * labelsOf. Where a state cannot be reached through the store, a test goes to the manager's
 * records, to the octets of the file or to a second SQLite connection.
 */
#include "fixture.h"

#include <algorithm>
#include <functional>

#include "support/roots.h"
#include "support/system.h"
#include "support/trace.h"

#include <sqlite3.h>

using namespace test;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A store with items of all four kinds: certificates, keys with certificates, requests and CRLs.
// Tests name the items by the labels given here.
class Lookups : public KeyDbTest {
protected:
    // The order matters: listings are expected to give "root" before "peer", and the key item
    // inserted between them must not appear among the certificates. The member `crl` is declared
    // further down but is initialised before this body runs.
    Lookups() {
        store.insertItem(certItem("root"));
        store.insertItem(keyCertItem("server"));
        store.insertItem(certItem("peer"));
        store.insertItem(requestItem("pending"));
        store.insertItem(crl);
    }

    // Drains an iterator with the getNext function of its kind until that returns null. The
    // function comes as a member pointer, so one template serves all four kinds.
    template <class Item>
    Labels listed(Store::Iterator* iterator, Item* (Store::*next)(Store::Iterator&)) {
        const auto owned = own(iterator);
        Labels labels;
        while (Item* item = (store.*next)(*owned))
            labels.push_back(labelOf(item));
        return labels;
    }

    /// What each reader of the keys "server" and "pending" throws, 0 for none.
    std::vector<int> keyReadingErrors(VEXDataStore& reader) {
        // Three ways to read for each of the two kinds that hold a private key: by label, as a
        // list and through an iterator. The password change comes last. Tests compare the results
        // by position, so a new entry shifts what they expect; the two lists are the second and
        // the fifth.
        const std::function<void()> reads[] = {
            [&] { own(reader.getItem(Store::KEYCERT_BY_LABEL, *utf8("server"))); },
            [&] { own(reader.getItems(Store::KEYCERT_ALL, any)); },
            [&] { own(reader.getNextKeyCertItem(*own(reader.getKeyCertIterator()))); },
            [&] { own(reader.getItem(Store::KEYCERTREQ_BY_LABEL, *utf8("pending"))); },
            [&] { own(reader.getItems(Store::KEYCERTREQ_ALL, any)); },
            [&] { own(reader.getNextKeyCertReqItem(*own(reader.getKeyCertReqIterator()))); },
            [&] { reader.setPassword(password, newPassword); }};
        std::vector<int> errors;
        for (const auto& read : reads)
            errors.push_back(thrownBy(read).getError());
        return errors;
    }

    // Kept as a member so that tests can search by the signature and the signed part of the very
    // CRL that was stored.
    const VEXCrlItem crl = crlItem("list");
};

using NameLookups = KeyDbTest;

/// The hex of the content of `tlv`, the hex of a whole element.
std::string contentOf(const std::string& tlv) {
    // The first length octet decides where the content starts. Up to 0x80 it stands alone; above
    // that its low seven bits count the length octets after it. For 30 82 01 00 that is two more,
    // so the content begins at octet 4, hex digit 8.
    const unsigned long first = std::stoul(tlv.substr(2, 2), nullptr, 16);
    return tlv.substr(2 * (2 + (first > 0x80 ? first & 0x7f : 0)));
}

/// `tlv` with `to` in the place of `from`, which it holds once, and its length made anew.
std::string replacedIn(const std::string& tlv, const std::string& from, const std::string& to) {
    // Only the outermost length is made anew, so `from` has to be a field directly inside `tlv`,
    // as the subject and the extensions are in a signed part. Anything deeper would leave an
    // enclosing length wrong.
    std::string edited = contentOf(tlv);
    const std::size_t at = edited.find(from);
    // A second occurrence would make it unclear which one to replace.
    EXPECT_TRUE(at != std::string::npos && edited.find(from, at + 1) == std::string::npos) << from;
    return element(tlv.substr(0, 2), edited.replace(at, from.size(), to));
}

/// `extensions`, the hex of a tagged list of them (RFC 5280, 4.1 and 5.1), with one more whose identifier,
/// 1.2, has two arcs.
std::string withTwoArcExtension(const std::string& extensions) {
    // The identifier is the single octet 2a, that is 42 = 40 * 1 + 2, which gives the two arcs 1
    // and 2.
    const std::string added = element("30", "06012a" + element("04", "0500"));
    // The inner contentOf takes off the tag around the list and the outer one the SEQUENCE, which
    // leaves the extensions end to end. The new one goes after them, and both layers are put back
    // with their new lengths.
    return element(extensions.substr(0, 2), element("30", contentOf(contentOf(extensions)) + added));
}

class SignedOctets : public KeyDbTest {
protected:
    /// Certificates and a CRL that openssl accepts, though their values have no DER: a subject with an
    /// attribute of type 0.4, and extensions one of which is of type 1.2. Each is labelled with its name.
    std::vector<std::pair<std::string, VEXBuffer>> withoutDer() {
        // The second certificate is issued with a subject key identifier so that it has a list of
        // extensions to add to; the first only has its subject replaced.
        const VEXBuffer first = pki.issue("subject", "root"), second = pki.issue("extension", "root", {ski});
        const VEXBuffer list = pki.crl("root", {{"subject"}});
        const auto subject = parsed(first), extension = parsed(second);
        const auto crl = vex::decoded<VEXASNCertificateList>(list);
        // A name of one attribute, whose type is the single content octet 04, or 0.4, and whose
        // value is the UTF8String "Odd".
        const std::string odd =
            element("30", element("31", element("30", "060104" + element("0c", "4f6464"))));
        const auto withOddExtension = [](const VEXASNObject& signedPart, const VEXASNObject& extensions) {
            return replacedIn(der(signedPart), der(extensions), withTwoArcExtension(der(extensions)));
        };
        const VEXASNTBSCertificate& named = subject->tbsCertificate;
        // Each edit changes octets that the signature covers, so root has to sign the edited part
        // again. The CRL stays last, because tests fetch it with back().
        return {
            {"subject", pki.resigned(first, replacedIn(der(named), der(named.subject), odd), "root")},
            {"extension",
             pki.resigned(second,
                          withOddExtension(extension->tbsCertificate, extension->tbsCertificate.extensions),
                          "root")},
            {"crl",
             pki.resigned(list, withOddExtension(crl->tbsCertList, crl->tbsCertList.crlExtensions), "root")}};
    }

    // Extension text for pki.issue, which makes the certificate carry an extension list.
    const std::string ski = "subjectKeyIdentifier=hash\n";
};

}  // namespace

TEST_F(Lookups, EachKindListsAndCountsItsOwnItemsInOrder) {
    // The three other items lie among or after these two in the store, so the lists also show that
    // an iterator passes over other kinds.
    EXPECT_THAT(listed(store.getCertIterator(), &Store::getNextCertItem), ElementsAre("root", "peer"));
    EXPECT_THAT(listed(store.getKeyCertIterator(), &Store::getNextKeyCertItem), ElementsAre("server"));
    EXPECT_THAT(listed(store.getKeyCertReqIterator(), &Store::getNextKeyCertReqItem), ElementsAre("pending"));
    EXPECT_THAT(listed(store.getCrlIterator(), &Store::getNextCrlItem), ElementsAre("list"));

    EXPECT_THAT(labelsOf(store.getItems(Store::CERT_ALL, any)), ElementsAre("root", "peer"));
    EXPECT_EQ(store.getItemCount(Store::CERT_ALL, any), 2U);
    EXPECT_EQ(store.getItemCount(Store::KEYCERT_ALL, any), 1U);
    EXPECT_EQ(store.getItemCount(Store::CRL_ALL, any), 1U);
    EXPECT_FALSE(store.isEmpty());
    EXPECT_EQ(store.getLabel(), "my keys");
}

TEST_F(Lookups, EveryIndexFindsItsItem) {
    // Lookup values are taken from the fixture's certificates rather than from the store, so a
    // search cannot succeed merely by returning its own input.
    const auto peer = parsed(certificate("peer")), server = parsed(certificate("server")),
               pending = parsed(certificate("pending"));
    const VEXASNTBSCertificate& part = peer->tbsCertificate;
    VEXASNIssuerAndSerialNumber id;
    VEXASNUtility::getIssuerAndSerialNumber(part.issuer, part.serialNumber, id);
    VEXASNCertificateList list;
    crl.getCrl(list);

    // Indexes that identify one item go through getItem, and those that several items may share go
    // through getItems and getItemCount.
    EXPECT_EQ(labelOf(store.getItem(Store::CERT_BY_LABEL, *utf8("peer"))), "peer");
    EXPECT_EQ(labelOf(store.getItem(Store::CERT_BY_SIGNATURE, peer->signatureValue)), "peer");
    EXPECT_EQ(labelOf(store.getItem(Store::CERT_BY_SIGNED_PART, part)), "peer");
    EXPECT_EQ(labelOf(store.getItem(Store::CERT_BY_ISSUER_AND_SERIAL, id)), "peer");
    EXPECT_EQ(labelOf(store.getItem(Store::KEYCERT_BY_SIGNATURE, server->signatureValue)), "server");
    EXPECT_EQ(labelOf(store.getItem(Store::KEYCERTREQ_BY_LABEL, *utf8("pending"))), "pending");
    EXPECT_EQ(labelOf(store.getItem(Store::CRL_BY_LABEL, *utf8("list"))), "list");
    EXPECT_EQ(labelOf(store.getItem(Store::CRL_BY_SIGNATURE, list.signatureValue)), "list");
    EXPECT_EQ(labelOf(store.getItem(Store::CRL_BY_SIGNED_PART, list.tbsCertList)), "list");

    EXPECT_THAT(labelsOf(store.getItems(Store::CERT_BY_SUBJECT, part.subject)), ElementsAre("peer"));
    EXPECT_THAT(labelsOf(store.getItems(Store::CERT_BY_PUBLIC_KEY, part.subjectPublicKeyInfo)),
                ElementsAre("peer"));
    // The subject of "peer" is in the store, but only under a plain certificate; the indexes of
    // one kind do not see the items of another.
    EXPECT_THAT(labelsOf(store.getItems(Store::KEYCERT_BY_SUBJECT, part.subject)), IsEmpty());
    // "peer" and the CRL were both issued by root, so the issuer name of the one finds the other.
    EXPECT_THAT(labelsOf(store.getItems(Store::CRL_BY_ISSUER, part.issuer)), ElementsAre("list"));
    EXPECT_THAT(labelsOf(store.getItems(Store::KEYCERTREQ_BY_SUBJECT, pending->tbsCertificate.subject)),
                ElementsAre("pending"));
    EXPECT_EQ(store.getItemCount(Store::KEYCERTREQ_BY_SUBJECT, part.subject), 0U);
}

TEST_F(Lookups, NullMeansNotFoundOrAValueOfTheWrongType) {
    // Labels are matched exactly and within one kind: another case, the label of a key item, a
    // quoted SQL condition and a LIKE wildcard are all plain text that no certificate bears.
    for (const char* label : {"", "PEER", "server", "caf\xc3\xa9", "' OR 1=1 --", "%"})
        EXPECT_EQ(store.getItem(Store::CERT_BY_LABEL, *utf8(label)), nullptr) << label;
    EXPECT_EQ(store.getItem(Store::KEYCERT_BY_LABEL, *utf8("peer")), nullptr);
    // For a value of the wrong type getItem answers null, just as for one it does not find, while
    // getItems below throws.
    EXPECT_EQ(store.getItem(Store::CERT_BY_LABEL, any), nullptr);
    EXPECT_EQ(store.getItem(Store::CERT_BY_SIGNATURE, any), nullptr);

    EXPECT_ERROR(store.getItems(Store::CERT_BY_SUBJECT, any), VEXDBException, VEX_ERR_INVALID_ARGUMENT);
    // An index outside its enumeration must be reported from the place that checks it. The
    // expected line is looked up by the text of that check in the named source, so rewording the
    // check there means changing the text here too.
    constexpr char unit[] = "src/store/keydb/vexdbdatastore.cpp";
    const struct {
        VEXException failure;
        const char* check;
    } outOfRange[] = {
        {thrownBy([&] { store.getItem(Store::CrlUniqueIndex(3), any); }),
         "findRecord<Kind>(manager, vex::checkedIndex("},
        {thrownBy([&] { store.getItemCount(Store::CertMultiIndex(-1), any); }), "{ ++count; }"}};
    for (const auto& [failure, check] : outOfRange) {
        EXPECT_EQ(failure.getError(), VEX_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(failure.getFile(), unit);
        EXPECT_EQ(failure.getLine(), sourceLine(unit, check)) << check;
    }
}

TEST_F(Lookups, IteratorServesOnlyItsOwnKind) {
    // An iterator that no store made. It is refused like one of another kind, and so is a record
    // iterator handed to the wrong function of the manager.
    Store::Iterator foreign;
    const auto certificates = own(store.getCertIterator());
    EXPECT_ERROR(store.getNextCertItem(foreign), VEXException, VEX_ERR_INVALID_ARGUMENT);
    EXPECT_ERROR(store.getNextCrlItem(*certificates), VEXException, VEX_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(thrownBy([&] { store.getNextKeyCertItem(*certificates); }).getMessage(),
              "The iterator is not compatible with the function");
    EXPECT_ERROR(manager->getNextCRLRecord(*own(manager->getKeyRecordIterator())), VEXDBException,
                 VEX_ERR_INVALID_ARGUMENT);
    // The kind is asked for by the exact class name: the name of the nested base type,
    // "VEXDataStore::Iterator", is not recognised.
    EXPECT_TRUE(certificates->isKindOf("VEXDBDataStoreIterator"));
    EXPECT_FALSE(certificates->isKindOf("VEXDataStore::Iterator"));
}

TEST_F(Lookups, ItemsMayBeChangedWhileTheyAreListed) {
    // The updates go through a duplicate of the store while this one is in the middle of its list.
    // An updated record must neither come up again nor make the iterator lose its place: after two
    // items the list has to end.
    const auto writer = own(store.duplicate());
    const auto iterator = own(store.getCertIterator());
    for (const char* label : {"root", "peer"}) {
        const auto item = own(store.getNextCertItem(*iterator));
        ASSERT_EQ(item->getLabelAsString(), label);
        item->setTrusted(true);
        EXPECT_EQ(writer->updateItem(*item, *item), 1);
    }
    EXPECT_EQ(store.getNextCertItem(*iterator), nullptr);
}

TEST_F(Lookups, WrongPasswordIsToldFromADamagedKeyAndCountingNeedsNone) {
    VEXDBDataStore wrong(*manager, bytes("wrong"));
    // With intact keys, all seven ways must blame the password, the two lists included. Compare
    // the next test, where the password is right and the keys are damaged.
    EXPECT_THAT(keyReadingErrors(wrong), Each(VEXDB_ERR_INVALID_DB_PASSWORD));

    // Traces the entries of the crypto component while counting. No line may mention decrypting,
    // which explains why the count succeeds under a wrong password.
    const auto calls = tracedBy(VEX_COMPONENT_CRYPTO, VEX_LEVEL_ENTRY, [&] {
        EXPECT_EQ(wrong.getItemCount(Store::KEYCERT_ALL, any), 1U);
        EXPECT_EQ(wrong.getItemCount(Store::KEYCERTREQ_ALL, any), 1U);
    });
    EXPECT_THAT(calls, testing::Each(testing::Not(testing::HasSubstr("decrypt"))));
}

TEST_F(Lookups, DamagedKeyIsReportedAsItWas) {
    // Without its last octet, the cipher text fails under any password, and no padding can look right.
    const auto damage = [](VEXASNEncryptedPrivateKeyInfo& key) {
        const VEXBuffer cipherText(vex::viewOf(key.encryptedData));
        EXPECT_EQ(key.encryptedData.set_value(cipherText.get().first(cipherText.get().size() - 1)), 0);
    };
    // The intact items go first, since the damaged records take over their labels and
    // certificates. The damaged ones are inserted through the manager, because the store would
    // encrypt the keys afresh and leave them intact.
    store.deleteItem(keyCertItem("server"));
    store.deleteItem(requestItem("pending"));
    VEXASNKeyRecord key;
    // Encrypted under the right password, so that the damage alone can make decryption fail.
    VEXDBUtility::buildASNRecord(keyCertItem("server"), key, password);
    damage(*key.getEncryptedPrivateKeyInfo());
    manager->insertKeyRecord(key);
    VEXKeyCertReqItem request = requestItem("pending");
    request.signCertificationRequest();
    VEXASNKeyPairRecord pair;
    VEXDBUtility::buildASNRecord(request, pair, password);
    damage(pair.getKeyPair().privateKey);
    manager->insertKeyPairRecord(pair);

    // A listing leaves the damaged key out instead.
    constexpr int failed = VEXKRY_ERR_DECRYPTION_FAILED;
    // The zeros in second and fifth place are the two lists, which throw nothing; each other way,
    // the password change included, reports the failed decryption.
    EXPECT_THAT(keyReadingErrors(store), ElementsAre(failed, 0, failed, failed, 0, failed, failed));
    store.insertItem(keyCertItem("other"));
    // The list gives only "other", yet the count is 2: counting decrypts nothing, so the damaged
    // key still counts.
    EXPECT_THAT(labelsOf(store.getItems(Store::KEYCERT_ALL, any)), ElementsAre("other"));
    EXPECT_EQ(store.getItemCount(Store::KEYCERT_ALL, any), 2U);
}

TEST_F(Lookups, DamagedRecordIsReportedAndDoesNotHideTheRest) {
    // A second certificate with the subject of root, so that a search by that name has one damaged
    // and one intact match.
    VEXCertItem twin(pki.issue("twin", "root", {"", -days, days, "/O=Test/CN=root"}), bytes("twin"));
    twin.setTrusted(true);
    store.insertItem(twin);
    const auto root = parsed(certificate("root"));
    // Changes the file itself, behind the database's back. The 32 octets from offset 200 of the
    // certificate serve to find its place in the file, and one bit of the first of them is
    // flipped.
    std::string file = text(readFile(path));
    file[file.find(text(certificate("root")).substr(200, 32))] ^= 1;  // in the modulus, so it still decodes
    writeFile(path, bytes(file));
    VEXDBDataStore damaged(*manager, password);

    EXPECT_ERROR(damaged.getItem(Store::CERT_BY_LABEL, *utf8("root")), VEXDBException,
                 VEXDB_ERR_DB_CORRUPTION);
    // The iterator reports the damaged record by throwing once, and has moved past it by the next
    // call. The lists below leave it out without an error.
    const auto iterator = own(damaged.getCertIterator());
    EXPECT_ERROR(damaged.getNextCertItem(*iterator), VEXDBException, VEXDB_ERR_DB_CORRUPTION);
    EXPECT_EQ(labelOf(damaged.getNextCertItem(*iterator)), "peer");
    EXPECT_THAT(labelsOf(damaged.getItems(Store::CERT_ALL, any)), ElementsAre("peer", "twin"));
    EXPECT_THAT(labelsOf(damaged.getItems(Store::CERT_BY_SUBJECT, root->tbsCertificate.subject)),
                ElementsAre("twin"));
    EXPECT_THAT(encodingsOf(VEXDBDataSource(*manager).getCACertificates(root->tbsCertificate.subject)),
                ElementsAre(twin.getCertificateDER()));
    // Three certificates were stored and two are counted: unlike a key that does not decrypt, a
    // damaged certificate record is not counted.
    EXPECT_EQ(damaged.getItemCount(Store::CERT_ALL, any), 2U);
    // A password change that meets the damaged record must fail as a whole. Comparing all records
    // shows that none was left under the new password.
    const auto before = records();
    EXPECT_ERROR(damaged.setPassword(password, newPassword), VEXDBException, VEXDB_ERR_DB_CORRUPTION);
    EXPECT_EQ(records(), before);

    // The damaged record can still be deleted by giving the original item. The count stays at 2,
    // because the record was not part of it before.
    EXPECT_EQ(damaged.deleteItem(certItem("root")), 1);
    EXPECT_EQ(damaged.getItemCount(Store::CERT_ALL, any), 2U);
}

TEST_F(NameLookups, MatchExactlyTheNamesThatCompareEqual) {
    // Pairs of an ASN.1 string tag and the octets of a common name. Later checks use positions in
    // this list as serial number and label, so a new pair belongs at the end.
    const std::pair<const char*, std::string> spellings[] = {
        {"13", "Big Box"},
        {"13", " BIG   box "},
        {"13", "BigBox"},
        {"0c", "Big Box"},
        {"0c", "big box"},
        {"14", "Big Box"},
        {"1e", text(unhex("0042 0069 0067 0020 0042 006f 0078"))},
        {"04", "Big Box"},
        {"0c", "caf\xc3\xa9"},
        {"14", "caf\xc2\x65"},
        {"14", "caf\xe9"},
        {"16", "caf\xe9"},
        {"0c", "caf\xe9"},
        {"14", "#1"},
        {"14", "\xa6\x31"},
        {"0c", "#1"},
        {"13", ""},
        {"0c", ""},
        {"1e", text(unhex("d83d de00"))},  // U+1F600 as a surrogate pair
        {"0c", text(unhex("f09f9880"))},
        {"1c", text(unhex("0001f600"))},
        {"1e", text(unhex("0041 d83d de00"))},
        {"0c", text(unhex("61 f09f9880"))}};
    std::vector<std::unique_ptr<VEXASNx500Name>> names;
    for (const auto& [tag, spelling] : spellings) {
        const auto number = static_cast<long>(names.size());
        names.push_back(commonName(tag, spelling));
        // All variants share the issuer root, so each needs a serial number of its own; the
        // position in the list serves for that and for the label.
        store.insertItem(VEXCertItem(variantOf(certificate("root"), number, *names.back()),
                                     bytes(std::to_string(number))));
    }
    // The records are written once and then searched under both readings of T61String, so what is
    // stored with them has to serve either setting. The false setting comes last and still holds
    // for the lookup after the loop.
    for (const bool latin1 : {true, false}) {
        VEXZRTGlobal::setT61asLatin1(latin1);
        for (const auto& wanted : names) {
            Labels equal;
            // The expected result comes from comparing every stored name with the wanted one. It
            // is built in order of insertion, which is also the order in which the store must list
            // its matches.
            for (std::size_t number = 0; number < names.size(); ++number) {
                if (VEXASNx500Name::compare(*names[number], *wanted) == 0)
                    equal.push_back(std::to_string(number));
            }
            EXPECT_EQ(labelsOf(store.getItems(Store::CERT_BY_SUBJECT, *wanted)), equal) << der(*wanted);
        }
    }
    // Fixed expectations keep the comparison itself in check. "Big Box" equals " BIG   box ", also
    // a PrintableString, and its own spelling as UTF8String, T61String and BMPString. It does not
    // equal the UTF8String "big box" at 4, "BigBox" at 2 or the octet string at 7.
    EXPECT_THAT(labelsOf(store.getItems(Store::CERT_BY_SUBJECT, *names[0])),
                ElementsAre("0", "1", "3", "5", "6"));
}

TEST_F(NameLookups, RefuseTheSameSerialOfAnIssuerInAnotherStringType) {
    // One character, U+1F600, in three string types: as a surrogate pair, as four octets of UTF-8
    // and as one 32-bit unit.
    const std::pair<const char*, std::string> issuers[] = {
        {"1e", text(unhex("d83d de00"))}, {"0c", text(unhex("f09f9880"))}, {"1c", text(unhex("0001f600"))}};
    // Subject and signature both follow the label, so the certificates do not clash there and a
    // refusal can only come from issuer and serial number.
    const auto issuedBy = [&](const auto& issuer, long serial, const std::string& label) {
        const auto certificate =
            parsed(variantOf(this->certificate("root"), serial, *commonName("13", label)));
        vex::copyInto(certificate->tbsCertificate.issuer, *commonName(issuer.first, issuer.second));
        VEXASNUtility::setASNBitString(certificate->signatureValue, bytes(label));
        return VEXCertItem(*certificate, bytes(label));
    };
    for (std::size_t stored = 0; stored < std::size(issuers); ++stored) {
        // The three issuers count as equal, so each stored certificate takes a new serial number:
        // 1, 2 and 3. Repeating the number would have the store refuse the insert itself.
        const auto serial = static_cast<long>(stored + 1);
        store.insertItem(issuedBy(issuers[stored], serial, std::to_string(stored)));
        // Runs over all pairs, the issuer's own string type included. Nothing inserted here is
        // kept, which is why "other" can serve as the label each time.
        for (std::size_t other = 0; other < std::size(issuers); ++other) {
            SCOPED_TRACE(testing::Message() << stored << " beside " << other);
            EXPECT_ERROR(store.insertItem(issuedBy(issuers[other], serial, "other")), VEXDBException,
                         VEXDB_ERR_DUP_UNIQUE_KEY_ISSUER_AND_SERIAL_NUMBER);
        }
    }
}

// A value with a character above U+FFFF has one hint whatever its string type, a BMPString's surrogate pair
// combined, and so a name of many such values is sought through the index alone.
TEST_F(NameLookups, ReadOnlyTheCandidatesOfANameOfManyValuesAboveUFFFF) {
    // Thirty certificates that do not match. If a search read the whole store, they would show up
    // in the number of reads below.
    for (long number = 0; number < 30; ++number)
        store.insertItem(VEXCertItem(variantOf(certificate("root"), number, *commonName("13", "host")),
                                     bytes("host " + std::to_string(number))));
    // String types for the values of a name; the last spelling mixes three types within one name.
    const std::vector<std::vector<std::string>> spellings = {
        {"1e"}, {"0c"}, {"1c"}, {"1e", "0c", "1c", "0c"}};
    // Sets the issuer after variantOf, which varies serial number and subject, and makes the
    // signature unique by the label.
    const auto issuedBy = [&](const VEXASNx500Name& issuer, long serial, const std::string& label) {
        const auto certificate =
            parsed(variantOf(this->certificate("root"), serial, *commonName("13", label)));
        vex::copyInto(certificate->tbsCertificate.issuer, issuer);
        VEXASNUtility::setASNBitString(certificate->signatureValue, bytes(label));
        return VEXCertItem(*certificate, bytes(label));
    };
    // Starts above the numbers 0 to 29 of the host certificates, because all of these have root as
    // their issuer.
    long serial = 100;
    for (const int values : {7, 10, 11, 40}) {
        SCOPED_TRACE(values);
        Labels stored;
        for (const auto& tags : spellings) {
            // The number of tags is part of the label because two spellings begin with 1e: for
            // seven values the labels are "7 1e1", "7 0c1", "7 1c1" and "7 1e4".
            stored.push_back(std::to_string(values) + " " + tags.front() + std::to_string(tags.size()));
            store.insertItem(
                VEXCertItem(variantOf(certificate("root"), ++serial, *nameAboveUFFFF(values, tags)),
                            bytes(stored.back())));
        }
        for (const auto& tags : spellings) {
            const auto name = nameAboveUFFFF(values, tags);
            Labels found;
            // Counts the trace lines written at the data level during the search. There must be
            // four, one for each stored spelling of the name, so neither the hosts nor the names
            // of other lengths were read.
            const auto reads = tracedBy(VEX_COMPONENT_KEYDB, VEX_LEVEL_DATA, [&] {
                found = labelsOf(store.getItems(Store::CERT_BY_SUBJECT, *name));
            });
            EXPECT_EQ(found, stored);
            EXPECT_EQ(reads.size(), stored.size());
        }
        // The insert's check of the issuer and serial number seeks the same way.
        const auto issuer = nameAboveUFFFF(values, {"0c"});
        const auto reads = tracedBy(VEX_COMPONENT_KEYDB, VEX_LEVEL_DATA, [&] {
            store.insertItem(issuedBy(*issuer, 1, "issued " + stored.back()));
        });
        // Serial number 1 is taken by "host 1" under root and, from the second round on, by
        // certificates whose issuers have another number of values. None of them may be read as a
        // candidate.
        EXPECT_EQ(reads.size(), 0U);
        EXPECT_ERROR(store.insertItem(issuedBy(*nameAboveUFFFF(values, spellings.back()), 1, "again")),
                     VEXDBException, VEXDB_ERR_DUP_UNIQUE_KEY_ISSUER_AND_SERIAL_NUMBER);
    }
}

// Runs `between` as each connection opened meanwhile starts its second statement that asks for hints.
class BetweenGroups {
public:
    // The action is set before the hook is registered, so no watched connection can start without
    // it. SQLite keeps such hooks for the whole process, and therefore the destructor has to
    // withdraw this one.
    explicit BetweenGroups(std::function<void()> between) {
        action() = std::move(between);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
    }
    // Takes back the hook first, so that no further connection is watched, and then drops the
    // action, which may refer to locals of the test.
    ~BetweenGroups() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch));
        action() = nullptr;
    }

private:
    // The callback that SQLite runs on opening a connection receives no pointer of ours, so the
    // action lives in a static. Only one BetweenGroups can exist at a time for that reason.
    static std::function<void()>& action() {
        static std::function<void()> between;
        return between;
    }
    // SQLite calls this for each connection as it opens, and the count of statements starts again
    // from zero. The result of sqlite3_trace_v2 is passed on because an error returned here would
    // make the open fail.
    static int watch(sqlite3* database, char**, const void*) {
        static int groups = 0;
        groups = 0;
        return sqlite3_trace_v2(
            database, SQLITE_TRACE_STMT,
            [](unsigned, void*, void*, void* sql) {
                // For this event the last argument is the SQL text. Only statements with " IN ("
                // are counted, and since the count goes on rising, the action runs once, at the
                // second. The test for an empty action covers a connection that outlives the hook.
                if (std::string_view(static_cast<const char*>(sql)).find(" IN (") != std::string_view::npos &&
                    ++groups == 2 && action())
                    action()();
                return 0;
            },
            nullptr);
    }
};

// A lookup whose hints take several queries, a reader's in a file of an earlier version, sees one state of
// the file, so that a record that another connection replaces meanwhile is found once, before or after, and
// neither missed nor found twice.
TEST_F(NameLookups, FindARecordReplacedDuringALookupOnce) {
    // The same name in two string types, so that both the record and its replacement match the
    // search.
    const auto original = nameAboveUFFFF(7, {"1e"});
    const auto respelled = nameAboveUFFFF(7, {"0c"});
    store.insertItem(VEXCertItem(variantOf(certificate("root"), 1, *original), bytes("before")));
    store.insertItem(VEXCertItem(variantOf(certificate("root"), 2, *respelled), bytes("after")));
    // A plain SQLite connection plays the other program. It is opened before the hook is
    // registered, so its own statements are not watched.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(other, sqlite3_close);
    const auto run = [&](const char* sql) { return sqlite3_exec(other, sql, nullptr, nullptr, nullptr); };
    // The second record stands for the first one as rewritten by another program, under a new id.
    ASSERT_EQ(run("CREATE TEMP TABLE later AS SELECT * FROM record WHERE id = (SELECT max(id) FROM record);"
                  "DELETE FROM record WHERE id = (SELECT id FROM later);"
                  "CREATE TEMP TABLE earlier AS SELECT max(id) AS id FROM record;"
                  "PRAGMA user_version = 4"),
              SQLITE_OK);
    // After the preparation above, the table holds "before" alone, and "after" waits in a
    // temporary table with its higher id. This swaps them in one transaction, so the file never
    // shows both or neither.
    const char* replace =
        "BEGIN IMMEDIATE; DELETE FROM record WHERE id = (SELECT id FROM earlier);"
        "INSERT INTO record SELECT * FROM later; COMMIT";
    // Stands for an action that never ran; the results of SQLite are not negative. The ASSERT_NE
    // below keeps the test from passing when nothing happened between the queries.
    int replaced = -1;
    Labels found;
    {
        // A reader's lock can make the replacement fail after its transaction has begun. The
        // rollback ends that transaction, so that the second attempt further down can begin one.
        const BetweenGroups hook([&] {
            replaced = run(replace);
            if (replaced != SQLITE_OK)
                run("ROLLBACK");
        });
        // Has to be opened after the hook, which only reaches new connections. It closes at the
        // end of this block, before the hook goes, and gives up its lock then.
        const auto reader = connect(path, password, Info::OPEN, Info::READ_ONLY);
        VEXDBDataStore readerStore(*reader, password);
        // Searches with a third string type, so that neither record matches simply by having the
        // same octets.
        found = labelsOf(readerStore.getItems(Store::CERT_BY_SUBJECT, *nameAboveUFFFF(7, {"1c"})));
    }
    ASSERT_NE(replaced, -1);
    // One label in either case. If the replacement went through, the lookup must give the new
    // record, and if the reader kept it out, the old one.
    EXPECT_EQ(found, Labels{replaced == SQLITE_OK ? "after" : "before"});
    // With the reader gone the same replacement must succeed, and the store that was open all
    // along must find the new record.
    if (replaced != SQLITE_OK) {
        EXPECT_EQ(run(replace), SQLITE_OK);
        EXPECT_EQ(labelsOf(store.getItems(Store::CERT_BY_SUBJECT, *original)), Labels{"after"});
    }
}

TEST_F(NameLookups, FindEachRootOfTheSystemAsItWasStored) {
    // Inserts all roots in one transaction, which spares a commit for each. The SHA-1 digest of
    // the certificate makes a label that differs for each.
    manager->atomically([&] {
        for (const auto& root : roots()) {
            VEXASNKeyRecord record;
            const VEXCertItem item(root.der, bytes(hex(VEXKRYUtility::digestData_SHA1(root.der.get()))));
            manager->insertKeyRecord(VEXDBUtility::buildASNRecord(item, record));
        }
    });
    for (const auto& root : roots()) {
        const auto found =
            own(store.getItems(Store::CERT_BY_SUBJECT, parsed(root.der)->tbsCertificate.subject));
        // Roots may share a subject, so the search may return several. What counts is that the
        // stored certificate is among them exactly once, octet for octet.
        const auto isRoot = [&](const VEXCertItem& item) { return item.getCertificateDER() == root.der; };
        EXPECT_EQ(std::count_if(found->begin(), found->end(), isRoot), 1);
    }
}

TEST_F(SignedOctets, ComeBackFromTheFileAsOpensslSignedThem) {
    const VEXBuffer alone = pki.spelledOut(pki.issueCA("peer", "root"), "root");
    const VEXBuffer withKey = pki.spelledOut(pki.issueCA("server", "root"), "root");
    const VEXBuffer crl = pki.spelledOut(pki.crl("root", {{"peer"}}), "root");
    store.insertItem(VEXCertItem(alone, bytes("peer")));
    store.insertItem(VEXKeyCertItem(key("server"), withKey, bytes("server")));
    const auto list = vex::decoded<VEXASNCertificateList>(crl);
    store.insertItem(VEXCrlItem(*list, bytes("list")));

    // A second connection to the same file, so the items have to be read back rather than come
    // from the store that took them.
    VEXDBDataStore reopened(*connect(path, password), password);
    const auto signedPart = parsed(alone);
    // Pairs what each way of reading hands out with what was stored: by label, by signed part and,
    // for the CRL, also through the data source.
    const std::pair<VEXBuffer, VEXBuffer> handedOut[] = {
        {own(reopened.getItem(Store::CERT_BY_LABEL, *utf8("peer")))->getCertificateDER(), alone},
        {own(reopened.getItem(Store::CERT_BY_SIGNED_PART, signedPart->tbsCertificate))->getCertificateDER(),
         alone},
        {own(reopened.getItem(Store::KEYCERT_BY_LABEL, *utf8("server")))->getCertificateDER(), withKey},
        {own(reopened.getItem(Store::CRL_BY_LABEL, *utf8("list")))->getCrlDER(), crl},
        {own(reopened.getItem(Store::CRL_BY_SIGNED_PART, list->tbsCertList))->getCrlDER(), crl},
        {encodingsOf(VEXDBDataSource(*manager).getCRLs(list->tbsCertList.issuer)).at(0), crl},
    };
    for (const auto& [given, stored] : handedOut) {
        EXPECT_EQ(hex(given), hex(stored));
        // The signature covers exact octets, so it would fail if any of these ways had encoded the
        // object anew.
        EXPECT_TRUE(pki.verifies(given, "root"));
    }
}

TEST_F(SignedOctets, AreFoundAndRefusedByTheValuesTheyHold) {
    const VEXBuffer peer = pki.issue("peer", "root"), other = pki.issue("other", "root");
    const VEXBuffer crl = pki.crl("root", {{"peer"}});
    store.insertItem(VEXCertItem(peer, bytes("peer")));
    // "peer" is stored as issued and "other" in its lengthened form. The searches below use the
    // opposite form of each, so a match cannot rest on equal octets, whichever form is in the
    // file.
    store.insertItem(VEXCertItem(pki.lengthened(other, "root"), bytes("other")));
    const std::pair<VEXBuffer, const char*> found[] = {
        {pki.lengthened(peer, "root"), "peer"},
        {Pki::lengthenedAfterSigning(peer), "peer"},
        {other, "other"},
    };
    for (const auto& [reading, label] : found)
        EXPECT_EQ(labelOf(store.getItem(Store::CERT_BY_SIGNED_PART, parsed(reading)->tbsCertificate)), label);

    // Neither a new label nor a new signature gets the same signed values in a second time; the
    // error names the signed part as the duplicate.
    EXPECT_ERROR(store.insertItem(VEXCertItem(pki.lengthened(peer, "root"), bytes("again"))), VEXDBException,
                 VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CERTIFICATE);
    store.insertItem(VEXCrlItem(*vex::decoded<VEXASNCertificateList>(crl), bytes("list")));
    const auto resigned = vex::decoded<VEXASNCertificateList>(pki.lengthened(crl, "root"));
    // A CRL follows the same rule: its lengthened form finds the one stored, and is itself
    // refused.
    EXPECT_EQ(labelOf(store.getItem(Store::CRL_BY_SIGNED_PART, resigned->tbsCertList)), "list");
    EXPECT_ERROR(store.insertItem(VEXCrlItem(*resigned, bytes("again"))), VEXDBException,
                 VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CRL);
}

TEST_F(SignedOctets, WithoutDerAreRefusedAgainInAnotherEncoding) {
    for (const auto& [label, signedObject] : withoutDer()) {
        const VEXBuffer again = pki.lengthened(signedObject, "root");
        // Openssl must accept the second encoding too, or a refusal below could be put down to a
        // broken object.
        ASSERT_TRUE(pki.verifies(again, "root")) << label;
        // The label tells which type to decode: withoutDer gives two certificates and one CRL.
        if (label == "crl") {
            store.insertItem(VEXCrlItem(*vex::decoded<VEXASNCertificateList>(signedObject), bytes(label)));
            const auto resigned = vex::decoded<VEXASNCertificateList>(again);
            EXPECT_EQ(labelOf(store.getItem(Store::CRL_BY_SIGNED_PART, resigned->tbsCertList)), label);
            EXPECT_ERROR(store.insertItem(VEXCrlItem(*resigned, bytes("again"))), VEXDBException,
                         VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CRL);
        } else {
            store.insertItem(VEXCertItem(signedObject, bytes(label)));
            EXPECT_EQ(labelOf(store.getItem(Store::CERT_BY_SIGNED_PART, parsed(again)->tbsCertificate)),
                      label);
            EXPECT_ERROR(store.insertItem(VEXCertItem(again, bytes("again"))), VEXDBException,
                         VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CERTIFICATE);
        }
    }
    // The lengthened CRL was refused under another label and left no record behind.
    EXPECT_EQ(store.getItemCount(Store::CRL_ALL, any), 1U);
}

TEST_F(SignedOctets, WithoutDerAreStoredListedAndFoundAsAnyOther) {
    const auto odd = withoutDer();
    // An ordinary certificate goes in first, to show that the odd ones are listed beside it and in
    // order of insertion.
    store.insertItem(certItem("peer"));
    for (const auto& [label, signedObject] : odd) {
        ASSERT_TRUE(pki.verifies(signedObject, "root")) << label;
        if (label == "crl")
            store.insertItem(VEXCrlItem(*vex::decoded<VEXASNCertificateList>(signedObject), bytes(label)));
        else
            store.insertItem(VEXCertItem(signedObject, bytes(label)));
    }

    VEXDBDataStore reopened(*connect(path, password), password);
    EXPECT_THAT(labelsOf(reopened.getItems(Store::CERT_ALL, any)),
                ElementsAre("peer", "subject", "extension"));
    const auto list = vex::decoded<VEXASNCertificateList>(odd.back().second);
    // Each index of a CRL that this store offers here must lead to the same item. pop_front takes
    // the item out of its container, so that own can hold it after the container is gone.
    const std::unique_ptr<VEXCrlItem> crls[] = {
        own(reopened.getItem(Store::CRL_BY_LABEL, *utf8("crl"))),
        own(reopened.getItem(Store::CRL_BY_SIGNATURE, list->signatureValue)),
        own(reopened.getItem(Store::CRL_BY_SIGNED_PART, list->tbsCertList)),
        own(own(reopened.getItems(Store::CRL_BY_ISSUER, list->tbsCertList.issuer))->pop_front())};
    // An item not found becomes an empty buffer, so a failed lookup shows as a difference in hex
    // instead of ending the test program on a null pointer.
    for (const auto& crl : crls)
        EXPECT_EQ(hex(crl ? crl->getCrlDER() : VEXBuffer()), hex(odd.back().second));

    for (const auto& [label, signedObject] : odd) {
        if (label == "crl")
            continue;
        const auto certificate = parsed(signedObject);
        const VEXASNTBSCertificate& part = certificate->tbsCertificate;
        VEXASNIssuerAndSerialNumber id;
        VEXASNUtility::getIssuerAndSerialNumber(part.issuer, part.serialNumber, id);
        // The same object through six indexes. The subject and the extension without DER are parts
        // of the values searched for, so those indexes cannot depend on encoding them as DER.
        const std::unique_ptr<VEXCertItem> found[] = {
            own(reopened.getItem(Store::CERT_BY_LABEL, *utf8(label))),
            own(reopened.getItem(Store::CERT_BY_SIGNATURE, certificate->signatureValue)),
            own(reopened.getItem(Store::CERT_BY_SIGNED_PART, part)),
            own(reopened.getItem(Store::CERT_BY_ISSUER_AND_SERIAL, id)),
            own(own(reopened.getItems(Store::CERT_BY_SUBJECT, part.subject))->pop_front()),
            own(own(reopened.getItems(Store::CERT_BY_PUBLIC_KEY, part.subjectPublicKeyInfo))->pop_front())};
        for (const auto& item : found)
            EXPECT_EQ(hex(item ? item->getCertificateDER() : VEXBuffer()), hex(signedObject)) << label;
    }
}
