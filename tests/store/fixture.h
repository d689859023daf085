#pragma once

#include <vex/zrt.h>

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "support/asn1.h"
#include "support/bytes.h"
#include "support/errors.h"
#include "support/items.h"
#include "support/pki.h"

namespace test {

/// A name with one CN, of the string type whose tag is given in hex.
std::unique_ptr<VEXASNx500Name> commonName(const std::string& tag, const std::string& text);
/// A name of `count` RDNs, each a CN of one character above U+FFFF, U+1F600 and on, in the string types whose
/// tags are given, one after the other: BMPString (a surrogate pair), UTF8String or UniversalString.
std::unique_ptr<VEXASNx500Name> nameAboveUFFFF(int count, const std::vector<std::string>& tags);
std::unique_ptr<VEXASNx509Certificate> parsed(const VEXBuffer& certificate);
/// Another certificate for the key of `model`. Its signature is unique, and worthless.
VEXBuffer variantOf(const VEXBuffer& model, long serial, const VEXASNx500Name& subject);

/// Stands between SQLite and the system, and strikes at one of the calls that change a file.
class Saboteur {
public:
    enum Blow { KILL, IO_ERROR };

    /// For the rest of the process: the blow falls on the call after `sparedCalls` of them.
    static void arm(int sparedCalls, Blow chosen);
    /// For the rest of the process, folders cannot be flushed to the disk.
    static void spoilFolders();
};

/// Items of what openssl has made, labelled with its name. The issuer is "root".
class ItemTest : public testing::Test {
protected:
    ItemTest() { pki.issueRoot("root"); }

    /// Each makes the certificate if need be.
    VEXBuffer certificate(const std::string& name);
    VEXKRYKey key(const std::string& name);
    VEXCertItem certItem(const std::string& name) { return {certificate(name), bytes(name)}; }
    VEXKeyCertItem keyCertItem(const std::string& name) {
        return {key(name), certificate(name), bytes(name)};
    }
    VEXKeyCertReqItem requestItem(const std::string& name);
    VEXCrlItem crlItem(const std::string& label, const CrlProfile& profile = {});

    Pki pki;
};

/// A new key database, and a store over it.
class KeyDbTest : public ItemTest {
protected:
    using Info = VEXDBConnectInfo;
    using Store = VEXDataStore;

    static std::unique_ptr<VEXDBManager> connect(const std::string& file, const VEXBuffer& secret,
                                                 Info::ConnectType type = Info::OPEN,
                                                 Info::AccessMode mode = Info::READ_WRITE);

    /// The encoding of every record, table by table.
    std::vector<VEXBuffer> records();
    /// The keys of the certificates and then of the requests.
    static std::vector<VEXBuffer> keysIn(VEXDataStore& source);
    /// Changes the file behind the back end's back.
    void tamper(const std::string& sql);

    const VEXBuffer password = bytes("first Password 1"), newPassword = bytes("second Password 2");
    const VEXASNNull any;
    const std::string path = pki.path("keys.db");
    const std::unique_ptr<VEXDBManager> manager = connect(path, password, Info::CREATE);
    VEXDBDataStore store{*manager, password};
};

}  // namespace test
