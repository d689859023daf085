// Key databases in the first four versions of the format, each made by the last build that wrote it: see
// format1/make.cpp, format2/make.cpp, format3/README.md and format4/README.md; and one of the third whose
// hints and label keys were made before text was checked: see texthints/README.md.

#include "fixture.h"
#include "support/trace.h"

#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <functional>

using namespace test;
using testing::AnyOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing::UnorderedElementsAre;

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

std::string encodingOf(VEXCertItem* item) {
    return item ? hex(own(item)->getCertificateDER()) : "(none)";
}
std::string encodingOf(VEXKeyCertItem* item) {
    return item ? hex(own(item)->getCertificateDER()) : "(none)";
}
std::string encodingOf(VEXCrlItem* item) {
    return item ? hex(own(item)->getCrlDER()) : "(none)";
}

template <class Container>
Texts encodingsOf(Container* items) {
    Texts encodings;
    for (const auto holder = own(items); auto* item = holder->pop_front();)
        encodings.push_back(encodingOf(item));
    return encodings;
}

/// The same values as `part`, decoded from their DER, or null where they have none.
template <class SignedPart>
std::unique_ptr<SignedPart> inDer(const SignedPart& part) {
    try {
        return vex::decoded<SignedPart>(VEXASNUtility::getValuesDEREncoding(part));
    } catch (const VEXASNException&) {
        return nullptr;
    }
}

const VEXASNObject& signedPartOf(const VEXASNx509Certificate& certificate) {
    return certificate.tbsCertificate;
}
const VEXASNObject& signedPartOf(const VEXASNCertificateList& crl) {
    return crl.tbsCertList;
}

/// `signedObject` under another signature, with its signed part as it was read or in DER.
template <class Signed>
VEXBuffer resignedWithout(const VEXBuffer& signedObject, bool asRead) {
    const auto parts = vex::decoded<Signed>(signedObject);
    const VEXASNObject& signedPart = signedPartOf(*parts);
    const std::string part = asRead ? der(signedPart) : hex(VEXASNUtility::getValuesDEREncoding(signedPart));
    return unhex(element("30", part + der(parts->signatureAlgorithm) + element("03", "00c0ffee")));
}

class EarlierFormat : public KeyDbTest {
protected:
    EarlierFormat() { fs::copy_file(FORMAT1_DATABASE, file); }

    std::unique_ptr<VEXDBManager> open(Info::AccessMode mode) {
        return connect(file, earlierPassword, Info::OPEN, mode);
    }

    /// The version of the format, and then every row in full, as SQLite has them.
    Texts contents() const {
        sqlite3* database = nullptr;
        sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
        Texts rows;
        const auto collect = [](void* into, int count, char** values, char**) {
            std::string row;
            for (int column = 0; column < count; ++column)
                row.append(values[column] ? values[column] : "NULL").append("|");
            static_cast<Texts*>(into)->push_back(row);
            return 0;
        };
        for (const char* sql : {"PRAGMA user_version",
                                "SELECT id, kind, hex(der), hex(checksum), hex(label), hex(signature), "
                                "hex(signed_part), hex(issuer_and_serial), hex(name), hex(public_key) "
                                "FROM record ORDER BY id"})
            EXPECT_EQ(sqlite3_exec(database, sql, collect, &rows, nullptr), SQLITE_OK) << sql;
        sqlite3_close(database);
        return rows;
    }

    std::string version() const { return contents().front(); }

    /// Changes the file as another connection would.
    void change(const std::string& sql) const {
        sqlite3* database = nullptr;
        sqlite3_open(file.c_str(), &database);
        EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(database);
    }

    /// What each index finds, looked up by the parts of the certificate that `label` finds, and by its signed
    /// part as it was read and as the DER of its values, where it has one. Each is expected to be that
    /// certificate, as its issuer signed it.
    template <class Unique, class Multi>
    void expectFoundByEveryIndex(VEXDataStore& earlier, const std::string& label) {
        const std::string stored = encodingOf(earlier.getItem(Unique(0), *utf8(label)));
        ASSERT_NE(stored, "(none)") << label;
        EXPECT_TRUE(pki.verifies(unhex(stored), "earlier")) << label;
        const auto certificate = parsed(unhex(stored));
        const VEXASNTBSCertificate& part = certificate->tbsCertificate;
        VEXASNIssuerAndSerialNumber id;
        VEXASNUtility::getIssuerAndSerialNumber(part.issuer, part.serialNumber, id);
        Texts found = {encodingOf(earlier.getItem(Unique(1), certificate->signatureValue)),
                       encodingOf(earlier.getItem(Unique(2), part)),
                       encodingOf(earlier.getItem(Unique(3), id))};
        if (const auto values = inDer(part))
            found.push_back(encodingOf(earlier.getItem(Unique(2), *values)));
        EXPECT_THAT(found, Each(stored)) << label;
        EXPECT_THAT(encodingsOf(earlier.getItems(Multi(1), part.subject)), ElementsAre(stored)) << label;
        EXPECT_THAT(encodingsOf(earlier.getItems(Multi(2), part.subjectPublicKeyInfo)), Contains(stored))
            << label;
    }

    void expectCrlFoundByEveryIndex(VEXDataStore& earlier, const std::string& label) {
        const std::string stored = encodingOf(earlier.getItem(Store::CRL_BY_LABEL, *utf8(label)));
        ASSERT_NE(stored, "(none)") << label;
        EXPECT_TRUE(pki.verifies(unhex(stored), "earlier")) << label;
        const auto crl = vex::decoded<VEXASNCertificateList>(unhex(stored));
        Texts found = {encodingOf(earlier.getItem(Store::CRL_BY_SIGNATURE, crl->signatureValue)),
                       encodingOf(earlier.getItem(Store::CRL_BY_SIGNED_PART, crl->tbsCertList)),
                       encodingOf(earlier.getItem(Store::CRL_BY_SIGNED_PART, *inDer(crl->tbsCertList)))};
        EXPECT_THAT(found, Each(stored)) << label;
        EXPECT_THAT(encodingsOf(earlier.getItems(Store::CRL_BY_ISSUER, crl->tbsCertList.issuer)),
                    Contains(stored));
    }

    void expectEveryRecordFound(VEXDataStore& earlier) {
        EXPECT_THAT(labelsOf(earlier.getItems(Store::CERT_ALL, any)),
                    ElementsAre("root", "long", "two arcs"));
        EXPECT_THAT(labelsOf(earlier.getItems(Store::KEYCERT_ALL, any)), ElementsAre("peer"));
        EXPECT_THAT(labelsOf(earlier.getItems(Store::CRL_ALL, any)), ElementsAre("crl", "crl long"));
        pki.write("earlier.der",
                  own(earlier.getItem(Store::CERT_BY_LABEL, *utf8("root")))->getCertificateDER());
        pki.openssl("x509 -inform DER -in earlier.der -out earlier.pem");
        for (const char* label : {"root", "long", "two arcs"})
            expectFoundByEveryIndex<Store::CertUniqueIndex, Store::CertMultiIndex>(earlier, label);
        expectFoundByEveryIndex<Store::KeyCertUniqueIndex, Store::KeyCertMultiIndex>(earlier, "peer");
        for (const char* label : {"crl", "crl long"})
            expectCrlFoundByEveryIndex(earlier, label);
    }

    /// Has `upgrade` open the file for writing while a connection of an earlier build holds it open with its
    /// insert prepared, and expects that insert, and the same prepared anew, to fail and store nothing. The
    /// insert is put together as the builds of the first three versions do, with the values of a record in
    /// place of its parameters, or as those of the fourth do where `format` is given.
    void expectEarlierInsertsRefusedOnce(const std::function<void()>& upgrade,
                                         const char* format = nullptr) const {
        const std::string insert =
            std::string(
                "INSERT OR REPLACE INTO record (id, kind, der, checksum, label, signature, signed_part, "
                "issuer_and_serial, name, public_key") +
            (format ? ", format" : "") +
            ") VALUES (NULL, 0, x'3000', x'00', x'01', x'02', x'03', x'04', x'05', x'06'" +
            (format ? std::string(", ") + format : "") + ")";
        sqlite3* earlier = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &earlier, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt* held = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(earlier, insert.c_str(), -1, &held, nullptr), SQLITE_OK);
        upgrade();
        const Texts upgraded = contents();
        EXPECT_EQ(sqlite3_step(held), SQLITE_CONSTRAINT);
        EXPECT_EQ(sqlite3_exec(earlier, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_CONSTRAINT);
        sqlite3_finalize(held);
        sqlite3_close(earlier);
        EXPECT_EQ(contents(), upgraded);
    }

    const std::string file = pki.path("earlier.db");
    const VEXBuffer earlierPassword = bytes("earlier Password 1");
};

class InterruptedUpgrade : public EarlierFormat, public testing::WithParamInterface<Saboteur::Blow> {};

INSTANTIATE_TEST_SUITE_P(, InterruptedUpgrade, testing::Values(Saboteur::KILL, Saboteur::IO_ERROR),
                         [](const auto& blow) { return blow.param == Saboteur::KILL ? "Kill" : "IoError"; });

}  // namespace

TEST_F(EarlierFormat, FindsEveryRecordByEveryIndexReadOnlyAndOnceBroughtUpToDate) {
    const Texts before = contents();
    ASSERT_EQ(version(), "1|");
    const auto reader = open(Info::READ_ONLY);
    VEXDBDataStore readOnly(*reader, earlierPassword);
    expectEveryRecordFound(readOnly);
    EXPECT_EQ(contents(), before);

    VEXDBDataStore writer(*open(Info::READ_WRITE), earlierPassword);
    EXPECT_EQ(version(), "5|");
    expectEveryRecordFound(writer);
    expectEveryRecordFound(readOnly);
    VEXDBDataStore reopened(*open(Info::READ_ONLY), earlierPassword);
    expectEveryRecordFound(reopened);
    EXPECT_EQ(own(reopened.getItem(Store::KEYCERT_BY_LABEL, *utf8("peer")))->getKey().getKeyBlob(),
              own(readOnly.getItem(Store::KEYCERT_BY_LABEL, *utf8("peer")))->getKey().getKeyBlob());
}

TEST_F(EarlierFormat, RefusesDuplicatesByTheirSignedPartsOnceBroughtUpToDate) {
    VEXDBDataStore earlier(*open(Info::READ_WRITE), earlierPassword);
    const VEXBuffer certificate =
        own(earlier.getItem(Store::CERT_BY_LABEL, *utf8("long")))->getCertificateDER();
    const VEXBuffer crl = own(earlier.getItem(Store::CRL_BY_LABEL, *utf8("crl long")))->getCrlDER();
    for (const bool asRead : {true, false}) {
        EXPECT_ERROR(earlier.insertItem(VEXCertItem(
                         resignedWithout<VEXASNx509Certificate>(certificate, asRead), bytes("again"))),
                     VEXDBException, VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CERTIFICATE);
        const auto again =
            vex::decoded<VEXASNCertificateList>(resignedWithout<VEXASNCertificateList>(crl, asRead));
        EXPECT_ERROR(earlier.insertItem(VEXCrlItem(*again, bytes("again"))), VEXDBException,
                     VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CRL);
    }
    EXPECT_EQ(earlier.getItemCount(Store::CRL_ALL, any), 2U);
}

TEST_F(EarlierFormat, StopsAnEarlierBuildThatHoldsTheFileOpenFromWritingOnceBroughtUpToDate) {
    expectEarlierInsertsRefusedOnce([this] { open(Info::READ_WRITE); });
    VEXDBDataStore writer(*open(Info::READ_WRITE), earlierPassword);
    expectEveryRecordFound(writer);
}

TEST_F(EarlierFormat, DrawsNoIdOfARemovedRecordAgainOnceBroughtUpToDate) {
    // Six were drawn.
    change("DELETE FROM record");
    {
        VEXDBDataStore writer(*open(Info::READ_WRITE), earlierPassword);
        writer.insertItem(VEXCertItem(pki.issueRoot("new"), bytes("new")));
    }
    EXPECT_THAT(contents(), ElementsAre("5|", StartsWith("7|")));
}

TEST_F(EarlierFormat, LeavesADamagedRecordAsItWasWhenBroughtUpToDate) {
    change("UPDATE record SET der = substr(der, 1, 300) WHERE id = 3");
    const Texts before = contents();

    VEXDBDataStore earlier(*open(Info::READ_WRITE), earlierPassword);
    const Texts after = contents();
    EXPECT_EQ(after.front(), "5|");
    EXPECT_EQ(after.at(3), before.at(3));
    EXPECT_THAT(labelsOf(earlier.getItems(Store::CERT_ALL, any)), ElementsAre("root", "two arcs"));
    EXPECT_ERROR(earlier.getItem(Store::CERT_BY_LABEL, *utf8("long")), VEXDBException,
                 VEXDB_ERR_DB_CORRUPTION);
}

// A reader may not index the file anew, and so computes the keys of this version for every record once, when
// first needed, and again only after another connection has changed the file. A lookup reads the records that
// its key matches, and those that cannot be read, which may hold it.
TEST_F(EarlierFormat, ReadsEachRecordOnceForTheSignedPartsOfAFileThatIsOnlyRead) {
    VEXDBDataStore reader(*open(Info::READ_ONLY), earlierPassword);
    const auto stored = [&](const char* label) {
        return parsed(own(reader.getItem(Store::CERT_BY_LABEL, *utf8(label)))->getCertificateDER());
    };
    const auto root = stored("root"), lengthened = stored("long");
    const auto absent = parsed(certificate("absent"));
    const auto crl = vex::decoded<VEXASNCertificateList>(
        own(reader.getItem(Store::CRL_BY_LABEL, *utf8("crl long")))->getCrlDER());
    const auto absentCrl = vex::decoded<VEXASNCertificateList>(crlItem("absent").getCrlDER());
    using Found = std::pair<std::string, std::size_t>;
    const auto lookUp = [&](const VEXASNTBSCertificate& part) {
        std::string label;
        const auto reads = tracedBy(VEX_COMPONENT_KEYDB, VEX_LEVEL_DATA, [&] {
            label = labelOf(reader.getItem(Store::CERT_BY_SIGNED_PART, part));
        });
        return Found(label, reads.size());
    };
    const auto lookUpCrl = [&](const VEXASNTBSCertList& part) {
        std::string label;
        const auto reads = tracedBy(VEX_COMPONENT_KEYDB, VEX_LEVEL_DATA, [&] {
            label = labelOf(reader.getItem(Store::CRL_BY_SIGNED_PART, part));
        });
        return Found(label, reads.size());
    };
    const auto inDerOfLong = inDer(lengthened->tbsCertificate);

    EXPECT_EQ(lookUp(absent->tbsCertificate), Found("(none)", 4));
    EXPECT_EQ(lookUp(absent->tbsCertificate), Found("(none)", 0));
    EXPECT_EQ(lookUp(lengthened->tbsCertificate), Found("long", 1));
    EXPECT_EQ(lookUp(*inDerOfLong), Found("long", 1));
    EXPECT_EQ(lookUpCrl(absentCrl->tbsCertList), Found("(none)", 2));
    EXPECT_EQ(lookUpCrl(*inDer(crl->tbsCertList)), Found("crl long", 1));

    // As a writer of an earlier build would, which leaves the file in the first format.
    change("UPDATE record SET id = id + 10");
    EXPECT_EQ(lookUp(*inDerOfLong), Found("long", 4 + 1));
    change("UPDATE record SET checksum = checksum || x'00' WHERE id = 14");
    EXPECT_ERROR(reader.getItem(Store::CERT_BY_SIGNED_PART, absent->tbsCertificate), VEXDBException,
                 VEXDB_ERR_DB_CORRUPTION);
    EXPECT_EQ(lookUp(*inDerOfLong), Found("long", 1 + 1));
    EXPECT_EQ(lookUp(root->tbsCertificate), Found("root", 1));
    change("UPDATE record SET checksum = substr(checksum, 1, 20) WHERE id = 14");

    // One of this build brings the file up to date, and from then on the index finds every signed part.
    open(Info::READ_WRITE);
    EXPECT_EQ(lookUp(absent->tbsCertificate), Found("(none)", 0));
    EXPECT_EQ(lookUp(*inDerOfLong), Found("long", 1));
}

TEST_P(InterruptedUpgrade, LeavesTheFileAsItWasAndOpenable) {
    constexpr int refused = 7;
    const Texts before = contents();
    int calls = 0;
    for (int status = -1; status != 0; ++calls) {
        fs::copy_file(FORMAT1_DATABASE, file, fs::copy_options::overwrite_existing);
        status = ChildProcess([&] {
                     Saboteur::arm(calls, GetParam());
                     if (thrownBy([&] { open(Info::READ_WRITE); }).getError() == VEXDB_ERR_DB_WRITE_FAILED)
                         _exit(refused);
                 }).wait();
        ASSERT_THAT(status, AnyOf(0, GetParam() == Saboteur::KILL ? 128 + SIGKILL : refused));
        if (status != 0) {
            VEXDBDataStore survivor(*open(Info::READ_ONLY), earlierPassword);
            EXPECT_EQ(survivor.getItemCount(Store::CERT_ALL, any), 3U) << calls;
            ASSERT_EQ(contents(), before) << calls;
        }
    }
    EXPECT_GT(calls, 3);
    EXPECT_EQ(version(), "5|");
    VEXDBDataStore earlier(*open(Info::READ_WRITE), earlierPassword);
    const auto certificate =
        parsed(own(earlier.getItem(Store::CERT_BY_LABEL, *utf8("long")))->getCertificateDER());
    EXPECT_EQ(labelOf(earlier.getItem(Store::CERT_BY_SIGNED_PART, *inDer(certificate->tbsCertificate))),
              "long");
}

namespace {

/// A file of a later version than the first, which holds signed parts without DER: of the second, which
/// keyed them by their octets as read, and of the third, which keyed them as this build does.
struct LaterFile {
    const char* path;
    const char* password;
    const char* version;
};

class LaterFormat : public EarlierFormat, public testing::WithParamInterface<LaterFile> {
protected:
    LaterFormat() { fs::copy_file(GetParam().path, file, fs::copy_options::overwrite_existing); }

    std::unique_ptr<VEXDBManager> open(Info::AccessMode mode) {
        return connect(file, bytes(GetParam().password), Info::OPEN, mode);
    }
};

INSTANTIATE_TEST_SUITE_P(, LaterFormat,
                         testing::Values(LaterFile{FORMAT2_DATABASE, "earlier Password 2", "2|"},
                                         LaterFile{FORMAT3_DATABASE, "earlier Password 3", "3|"}),
                         [](const auto& file) { return file.index == 0 ? "Second" : "Third"; });

}  // namespace

TEST_P(LaterFormat, StopsAnEarlierBuildThatHoldsTheFileOpenFromWritingOnceBroughtUpToDate) {
    expectEarlierInsertsRefusedOnce([this] { open(Info::READ_WRITE); });
}

TEST_P(LaterFormat, FindsAndRefusesSignedPartsWithoutDerOnceBroughtUpToDate) {
    ASSERT_EQ(version(), GetParam().version);
    const auto writer = open(Info::READ_WRITE);
    EXPECT_EQ(version(), "5|");
    VEXDBDataStore earlier(*writer, bytes(GetParam().password));
    EXPECT_THAT(labelsOf(earlier.getItems(Store::CERT_ALL, any)),
                ElementsAre("root", "two arcs", "two arcs long"));
    for (const char* label : {"two arcs", "two arcs long"}) {
        const auto certificate =
            parsed(own(earlier.getItem(Store::CERT_BY_LABEL, *utf8(label)))->getCertificateDER());
        EXPECT_EQ(labelOf(earlier.getItem(Store::CERT_BY_SIGNED_PART, certificate->tbsCertificate)), label);
        EXPECT_EQ(
            labelOf(earlier.getItem(Store::CERT_BY_SIGNED_PART,
                                    *vex::decoded<VEXASNTBSCertificate>(
                                        VEXASNUtility::getValuesDEREncoding(certificate->tbsCertificate)))),
            label);
    }
    for (const char* label : {"crl two arcs", "crl two arcs long"}) {
        const VEXBuffer stored = own(earlier.getItem(Store::CRL_BY_LABEL, *utf8(label)))->getCrlDER();
        const auto crl = vex::decoded<VEXASNCertificateList>(stored);
        EXPECT_EQ(labelOf(earlier.getItem(Store::CRL_BY_SIGNED_PART, crl->tbsCertList)), label);
        const auto again =
            vex::decoded<VEXASNCertificateList>(resignedWithout<VEXASNCertificateList>(stored, false));
        EXPECT_ERROR(earlier.insertItem(VEXCrlItem(*again, bytes("again"))), VEXDBException,
                     VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CRL)
            << label;
    }
    EXPECT_EQ(earlier.getItemCount(Store::CRL_ALL, any), 2U);
}

namespace {

/// A file of the fourth version, whose index holds a name with a BMPString beyond U+FFFF by the hint that a
/// BMPString's 16-bit units give, each alone: see format4/README.md.
class FourthFormat : public EarlierFormat {
protected:
    FourthFormat() { fs::copy_file(FORMAT4_DATABASE, file, fs::copy_options::overwrite_existing); }

    std::unique_ptr<VEXDBManager> open(Info::AccessMode mode) {
        return connect(file, bytes("earlier Password 4"), Info::OPEN, mode);
    }

    /// The labels of the CRLs whose issuer is `name`, and how many records the lookup read.
    static std::pair<Texts, std::size_t> issuedBy(VEXDBManager& earlier, const VEXASNx500Name& name) {
        VEXDBDataStore store(earlier, bytes("earlier Password 4"));
        Texts labels;
        const auto reads = tracedBy(VEX_COMPONENT_KEYDB, VEX_LEVEL_DATA,
                                    [&] { labels = labelsOf(store.getItems(Store::CRL_BY_ISSUER, name)); });
        return {labels, reads.size()};
    }

    /// The CRLs whose issuer is U+1F600 alone, in each of the forms that the file holds.
    const Texts pairs = {"pair", "pair in a long tag", "pair in a longer tag"};
};

}  // namespace

// Only the records whose names hold a BMPString with a surrogate pair are read and indexed anew, so that the
// upgrade of a large file stays short; and a damaged one of them is still found, and reported.
TEST_F(FourthFormat, IndexesAnewOnlyTheRecordsWhoseNamesHoldASurrogatePair) {
    change("UPDATE record SET der = substr(der, 1, length(der) - 8) WHERE id = 25");
    const auto reads = tracedBy(VEX_COMPONENT_KEYDB, VEX_LEVEL_DATA, [&] { open(Info::READ_WRITE); });
    EXPECT_THAT(reads, UnorderedElementsAre(HasSubstr("Record 1 read"), HasSubstr("Record 2 read"),
                                            HasSubstr("Record 23 read"), HasSubstr("Record 24 read"),
                                            HasSubstr("Record 25 read")));
    EXPECT_EQ(version(), "5|");
    const auto writer = open(Info::READ_WRITE);
    VEXDBDataStore earlier(*writer, bytes("earlier Password 4"));
    VEXASNInteger serial;
    serial.set_value(25L);
    VEXASNIssuerAndSerialNumber id;
    VEXASNUtility::getIssuerAndSerialNumber(*nameAboveUFFFF(1, {"0c"}), serial, id);
    EXPECT_ERROR(earlier.getItem(Store::CERT_BY_ISSUER_AND_SERIAL, id), VEXDBException,
                 VEXDB_ERR_DB_CORRUPTION);
    EXPECT_EQ(issuedBy(*writer, *nameAboveUFFFF(1, {"0c"})), std::make_pair(pairs, pairs.size()));
}

// A value that holds no whole characters keeps the hint of its octets, which an upgrade leaves as it is.
TEST_F(FourthFormat, FindsAUniversalStringOfNoWholeCharactersByItselfOnceBroughtUpToDate) {
    const auto name = vex::decoded<VEXASNx500Name>(unhex(nameWithCN("1c050001f60041")));
    const auto writer = open(Info::READ_WRITE);
    EXPECT_EQ(issuedBy(*writer, *name), std::make_pair(Texts{"odd universal"}, std::size_t{1}));
}

TEST_F(FourthFormat, StopsABuildOfThatVersionThatHoldsTheFileOpenFromWritingOnceBroughtUpToDate) {
    ASSERT_EQ(version(), "4|");
    expectEarlierInsertsRefusedOnce([this] { open(Info::READ_WRITE); }, "4");
    EXPECT_EQ(version(), "5|");
}

// A reader may not index the file anew, and so asks for every hint the name may have been stored under, or
// reads every record of its kind where they are too many; a writer indexes the file anew, and from then on
// one hint finds the name.
TEST_F(FourthFormat, FindsANameOfManyValuesBeyondUFFFFByItsOneHintOnceBroughtUpToDate) {
    constexpr std::size_t records = 25;
    const auto pair = nameAboveUFFFF(1, {"0c"}), eleven = nameAboveUFFFF(11, {"0c"});
    {
        const auto reader = open(Info::READ_ONLY);
        EXPECT_EQ(issuedBy(*reader, *pair), std::make_pair(pairs, pairs.size()));
        EXPECT_EQ(issuedBy(*reader, *eleven), std::make_pair(Texts{"eleven pairs"}, records));
    }
    EXPECT_EQ(version(), "4|");
    const auto writer = open(Info::READ_WRITE);
    EXPECT_EQ(version(), "5|");
    EXPECT_EQ(issuedBy(*writer, *pair), std::make_pair(pairs, pairs.size()));
    EXPECT_EQ(issuedBy(*writer, *eleven), std::make_pair(Texts{"eleven pairs"}, std::size_t{1}));
    const auto reader = open(Info::READ_ONLY);
    EXPECT_EQ(issuedBy(*reader, *eleven), std::make_pair(Texts{"eleven pairs"}, std::size_t{1}));
}

namespace {

/// A file whose name hints and label keys were made before text was checked.
class UncheckedText : public KeyDbTest {
protected:
    static std::string copyOfFixture(const std::string& file) {
        fs::copy_file(TEXT_HINTS_DATABASE, file);
        return file;
    }

    static VEXASNLabelString& setPrintable(VEXASNLabelString& label, const std::string& text) {
        label.select(VEXASNLabelString::PRINTABLE);
        label.printable.set_value_printable(text.c_str());
        return label;
    }
    static std::unique_ptr<VEXASNCRLRecord> byLabel(VEXDBManager& source, const std::string& text) {
        VEXASNLabelString label;
        return own(source.getCRLRecord(VEXDBManager::BY_LABEL, setPrintable(label, text)));
    }

    const std::string file = copyOfFixture(pki.path("texthints.db"));
    const std::unique_ptr<VEXDBManager> earlier = connect(file, bytes("text hints 3"));
};

}  // namespace

TEST_F(UncheckedText, FindsEveryRecordByItsIssuerAndByItsLabelAndListsIt) {
    // An item shows a label that is no UTF-8 in hex.
    const struct {
        const char* issuerValue;
        std::string label, shown;
    } records[] = {{"1e04d83dde00", "pair", "pair"},
                   {"0c05f888808080", "five", "five"},
                   {"0c03eda080", "surrogate", "surrogate"},
                   {"130241e9", "Printable \xe9", "0x0c0b5072696e7461626c6520e9"},
                   {"1302414a", "plain", "plain"}};
    VEXDBDataStore earlierStore(*earlier, bytes("text hints 3"));
    Texts labels;
    for (const auto& [issuerValue, label, shown] : records) {
        SCOPED_TRACE(label);
        labels.push_back(shown);
        const auto issuer = vex::decoded<VEXASNx500Name>(unhex(nameWithCN(issuerValue)));
        EXPECT_EQ(own(earlier->getCRLRecords(VEXDBManager::BY_NAME, *issuer))->size(), 1U);
        EXPECT_EQ(labelsOf(earlierStore.getItems(Store::CRL_BY_ISSUER, *issuer)), Texts{shown});
        EXPECT_NE(byLabel(*earlier, label), nullptr);
    }
    EXPECT_EQ(labelsOf(earlierStore.getItems(Store::CRL_ALL, any)), labels);
}

TEST_F(UncheckedText, FindsASurrogatePairByTheCharacterItEncodes) {
    VEXDBDataStore earlierStore(*earlier, bytes("text hints 3"));
    for (const char* issuerValue : {"0c04f09f9880", "1c040001f600"}) {
        SCOPED_TRACE(issuerValue);
        const auto issuer = vex::decoded<VEXASNx500Name>(unhex(nameWithCN(issuerValue)));
        EXPECT_EQ(own(earlier->getCRLRecords(VEXDBManager::BY_NAME, *issuer))->size(), 1U);
        EXPECT_EQ(labelsOf(earlierStore.getItems(Store::CRL_BY_ISSUER, *issuer)), Texts{"pair"});
    }
}

TEST_F(UncheckedText, StoresAndRefusesALabelThatHoldsNoTextOfItsType) {
    const auto first = byLabel(*earlier, "plain");
    const auto second = byLabel(*earlier, "pair");
    ASSERT_TRUE(first && second);
    setPrintable(first->label, "\xe9t\xe9");
    setPrintable(second->label, "\xe9t\xe9");
    EXPECT_NO_THROW(manager->insertCRLRecord(*first));
    EXPECT_ERROR(manager->insertCRLRecord(*second), VEXDBException, VEXDB_ERR_DUP_UNIQUE_KEY_LABEL);
    EXPECT_NE(byLabel(*manager, "\xe9t\xe9"), nullptr);
}
