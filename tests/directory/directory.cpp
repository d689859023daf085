// The directory back end, against a slapd of the test's own and against servers that misbehave.

#include <vex/zrt.h>

#include <gmock/gmock.h>

#include "support/asn1.h"
#include "support/errors.h"
#include "support/items.h"
#include "support/pki.h"
#include "support/scriptedserver.h"
#include "support/system.h"

using namespace test;

namespace {

// The database lies in the working directory, which is where start() looks for data.mdb. slapd
// applies the first access clause that matches an entry, so cn=private is readable only to those
// who have bound as somebody, and the last line opens the rest to anonymous clients too.
constexpr char settings[] = R"(
include /etc/ldap/schema/core.schema
modulepath /usr/lib/ldap
moduleload back_mdb
database mdb
directory .
suffix "o=Test"
access to dn.base="cn=private,o=Test" by users read
access to * by * read
)";

constexpr char reader[] = "cn=reader,o=Test";

// The defaults give an anonymous bind on the loopback address. The buffer made from the password
// is a temporary, so its pointer holds for the connectDIR call and no longer.
std::unique_ptr<VEXDIRManager> connect(int port, const char* user = "", const char* password = "",
                                       const char* host = "127.0.0.1") {
    return own(VEXDIRManager::connectDIR({host, port, user, bytes(password).get()}));
}

// At this level slapd says only what goes wrong, such as a port that is taken.
std::string slapd(int port) {
    // The -d option also keeps slapd in the foreground, as a child that can be watched and
    // stopped. The path of slapd.conf is relative, so the command has to run where start() wrote
    // it.
    return "/usr/sbin/slapd -d none -f slapd.conf -h ldap://127.0.0.1:" + std::to_string(port) + '/';
}

// The constructor only collects LDIF text in entries; nothing is served until start() loads it, so
// a test that needs further entries adds them first. The order of the fields matters: the
// certificates and lists are made through pki, and server comes last so that it is destroyed
// before the pki it was given.
struct Directory : testing::Test {
    Directory() {
        pki.write("crl", crl);
        pki.write("arl", arl);
        add("o=Test", "objectClass: organization\no: Test\n");
        add(reader, "objectClass: person\nsn: reader\nuserPassword: secret\n");
        // Two values of cACertificate, one to each line, let a test see that the whole attribute
        // is read and not just its first value.
        addRole("cn=root,o=Test", binary("cACertificate", "root.der") + binary("cACertificate", "old.der") +
                                      binary("certificateRevocationList", "crl") +
                                      binary("authorityRevocationList", "arl"));
        addRole("cn=private,o=Test", binary("userCertificate", "alice.der"));
    }

    // In LDIF, ":<" takes the value from a URL, so slapadd reads the DER file while it loads the
    // entries. The file must therefore exist before start() is called.
    std::string binary(const std::string& attribute, const std::string& file) const {
        return attribute + ";binary:< file://" + pki.path(file) + '\n';
    }
    // The empty line made by the last newline ends the LDIF record. The attributes must bring
    // their own final newline, or that empty line is missing and the next entry runs into this
    // one.
    void add(const std::string& dn, const std::string& attributes) {
        entries += "dn: " + dn + '\n' + attributes + '\n';
    }
    // The class extensibleObject lets the entry hold attributes that a role does not have, such as
    // certificates and revocation lists.
    void addRole(const std::string& dn, const std::string& attributes) {
        add(dn, "objectClass: organizationalRole\nobjectClass: extensibleObject\n" + attributes);
    }

    void start() {
        pki.write("slapd.conf", bytes(settings));
        pki.write("entries", bytes(entries));
        // A second start() finds data.mdb and keeps it, so entries added after the first one are
        // not loaded. The -s option turns off the schema check, which would mind that the entries
        // do not repeat the naming attribute of their DN.
        pki.run("[ -e data.mdb ] || /usr/sbin/slapadd -q -s -f slapd.conf -l entries");
        // A successor takes its predecessor's port, where the clients that outlived it look.
        server.emplace(pki, slapd, port);
        port = server->port();
    }
    std::string url(const std::string& rest) const {
        return "ldap://127.0.0.1:" + std::to_string(port) + '/' + rest;
    }

    Pki pki;
    // Initialisers run from left to right and field by field: alice can be issued only once root
    // exists, and so can the lists below.
    const VEXBuffer root = pki.issueRoot("root"), old = pki.issueRoot("old"),
                    alice = pki.issue("alice", "root");
    // The first list is made with alice in it and the second without, so their encodings differ
    // and a test can tell which attribute an answer came from.
    const VEXBuffer crl = pki.crl("root", {{"alice"}}), arl = pki.crl("root");
    const std::unique_ptr<VEXASNx500Name> rootName = nameOf("/O=Test/CN=root");
    std::string entries;
    // Zero until start() stores the port that the server reports. A test may set it beforehand to
    // ask for a particular one.
    int port = 0;
    std::optional<Server> server;
};

TEST_F(Directory, ReadsEachAttributeOfAnEntry) {
    start();
    // The original connection is destroyed at the end of this statement, so the queries below also
    // show that a duplicate works without it.
    const auto directory = own(connect(port)->duplicate());
    // LDAP gives the values of an attribute in no particular order.
    EXPECT_THAT(encodingsOf(directory->getCACertificates(*rootName)),
                testing::UnorderedElementsAre(root, old));
    EXPECT_EQ(encodingsOf(directory->getCRLs(*rootName)), Encodings{crl});
    EXPECT_EQ(encodingsOf(directory->getARLs(*rootName)), Encodings{arl});
    // An entry without the attribute gives an empty result and no exception. The same holds below
    // for a name with no entry, a name outside the suffix and the empty name, and "*" is a plain
    // character, not a wildcard.
    EXPECT_EQ(encodingsOf(directory->getUserCertificates(*rootName)), Encodings{});
    for (const char* missing : {"/O=Test/CN=nobody", "/O=Elsewhere", "/O=Test/CN=*", ""})
        EXPECT_EQ(encodingsOf(directory->getCRLs(*nameOf(missing))), Encodings{}) << missing;
}

TEST_F(Directory, FindsTheEntryOfAnAwkwardName) {
    // The subject as openssl takes it, and its entry.
    const std::pair<const char*, const char*> cases[] = {
        {"/O=Test/CN=a\\,b\\+c=\"d\" <e>;#\\\\ (f)*", R"(cn=a\,b\+c\=\"d\" \<e\>\;#\\ (f)*,o=Test)"},
        {"/O=Test/CN=Zo\xc3\xab", R"(cn=Zo\c3\ab,o=Test)"},
        {"/O=Test/CN=both+title=Dr+postalCode=1", "cn=both+title=Dr+postalCode=1,o=Test"},
        {"/O=Test/emailAddress=a@b.example", "email=a@b.example,o=Test"}};
    Encodings certificates;
    for (const auto& [subject, dn] : cases) {
        // The size before the push numbers the files user0, user1 and so on. The entries have to
        // be added in this loop because start() loads them.
        const std::string name = "user" + std::to_string(certificates.size());
        certificates.push_back(pki.issue(name, "root", {"", -days, days, subject}));
        addRole(dn, binary("userCertificate", name + ".der"));
    }
    start();
    const auto directory = connect(port);
    // The name to look up comes from the decoded certificate, as a caller would have it. The
    // directory must turn it into the DN by itself: it has to escape the special characters, keep
    // the three parts of the multi-valued name together and find emailAddress under "email".
    for (const VEXBuffer& der : certificates) {
        const auto certificate = vex::decoded<VEXASNx509Certificate>(der);
        EXPECT_EQ(encodingsOf(directory->getUserCertificates(certificate->tbsCertificate.subject)),
                  Encodings{der});
    }
}

TEST_F(Directory, TakesOnlyTheEntryAndTheListFromAUrl) {
    start();
    // The script runs only when somebody connects, so a mere connection fails the test.
    const ScriptedServer stranger([](const Peer&) { ADD_FAILURE() << "another server was contacted"; });
    const auto directory = connect(port, reader, "secret");
    // With no attribute named, the revocation list is meant. Scope and filter are ignored:
    // (cn=nobody) still gives both lists, while "sub" does not lead from o=Test down to cn=root.
    // Attributes that hold no lists give nothing, and so does a URL that names another host or
    // port, whereas one without a host is answered by the present connection.
    const std::pair<std::string, Encodings> cases[] = {
        {url("cn=root,o=Test"), {crl}},
        {"LDAP:///cn=ro%6ft,o=Test?certificateRevocationList;binary", {crl}},
        {url("cn=root,o=Test?AuthorityRevocationList"), {arl}},
        {url("cn=root,o=Test?certificateRevocationList,authorityRevocationList;binary?base?(cn=nobody)"),
         {crl, arl}},
        {url("o=Test?certificateRevocationList?sub?(cn=root)"), {}},
        {url("cn=root,o=Test?cACertificate"), {}},
        {url("cn=reader,o=Test?userPassword"), {}},
        {url(""), {}},
        {"ldap://127.0.0.1:" + std::to_string(stranger.port()) + "/cn=root,o=Test", {}},
        {"ldap://elsewhere.invalid:" + std::to_string(port) + "/cn=root,o=Test", {}},
        {stranger.url("/cn=root,o=Test"), {}}};
    for (const auto& [uri, lists] : cases)
        EXPECT_EQ(encodingsOf(directory->getViaURI(uri.c_str())), lists) << uri;
    EXPECT_EQ(encodingsOf(directory->getViaURI(url("cn=root,o=Test????x-unknown=1").c_str())),
              Encodings{crl});
    for (const std::string& uri :
         {url("no name"), url("o=Test??wide"), url("cn=root,o=Test???\?!x-unknown=1"),
          url("cn=root%00,o=Test"), url("cn=root,o=Test%00")})
        EXPECT_ERROR(directory->getViaURI(uri.c_str()), VEXDIRException, VEXDIR_ERR_QUERY_ENTRY_FAILED)
            << uri;
}

TEST_F(Directory, FollowsNoReferral) {
    const ScriptedServer stranger([](const Peer&) { ADD_FAILURE() << "the referral was followed"; });
    // The reference names a server that would report the contact. A client that chases referrals,
    // as libldap does by default, would go there.
    add("cn=moved,o=Test", "objectClass: referral\nobjectClass: extensibleObject\nref: ldap://127.0.0.1:" +
                               std::to_string(stranger.port()) + "/o=Test\n");
    start();
    EXPECT_ERROR(connect(port, reader, "secret")->getCRLs(*nameOf("/O=Test/CN=moved")), VEXDIRException,
                 VEXDIR_ERR_QUERY_ENTRY_FAILED);
}

TEST_F(Directory, BindsAsTheUser) {
    start();
    const auto name = nameOf("/O=Test/CN=private");
    // Only a bound user may read this entry, so the certificate proves that the bind took place.
    // To the anonymous client below, the entry looks like one that does not exist.
    EXPECT_EQ(encodingsOf(connect(port, reader, "secret")->getUserCertificates(*name)), Encodings{alice});
    EXPECT_EQ(encodingsOf(connect(port)->getUserCertificates(*name)), Encodings{});

    // A name with an empty password is what LDAP calls an unauthenticated bind, which proves
    // nothing about the user. It has to be refused just like a wrong password.
    const std::pair<const char*, const char*> refused[] = {
        {reader, "wrong"}, {reader, ""}, {"cn=nobody,o=Test", "secret"}, {"no name", "secret"}};
    for (const auto& row : refused)
        EXPECT_ERROR(connect(port, row.first, row.second), VEXDIRException, VEXDIR_ERR_INVALID_CREDENTIALS)
            << row.first;
    // The port is live, so it is the form of the host alone that is refused. libldap would take a
    // host string with a space in it for a list of servers.
    for (const char* host : {"", "127.0.0.1 127.0.0.1", "127.0.0.1/"})
        EXPECT_ERROR(connect(port, "", "", host), VEXDIRException, VEXDIR_ERR_DIR_OPEN_FAILED) << host;
}

TEST_F(Directory, ReportsADeadServerAndReconnectsToItsSuccessor) {
    start();
    const auto directory = connect(port);
    EXPECT_TRUE(directory->isConnected());
    server.reset();
    // It is the failed query that finds the connection dead, and isConnected() is false from then
    // on.
    EXPECT_ERROR(directory->getCRLs(*rootName), VEXDIRException, VEXDIR_ERR_QUERY_ENTRY_FAILED);
    EXPECT_FALSE(directory->isConnected());
    EXPECT_ERROR(connect(port), VEXDIRException, VEXDIR_ERR_DIR_OPEN_FAILED);

    // The successor has the same port and database. The old object is used again without any call
    // to reconnect, so the next query must do that by itself.
    start();
    EXPECT_EQ(encodingsOf(directory->getCRLs(*rootName)), Encodings{crl});
    EXPECT_TRUE(directory->isConnected());
}

TEST_F(Directory, SaysWhyItCannotStart) {
    const UnusedPort taken;
    // With port set beforehand, start() asks for exactly the one that is occupied, and the
    // exception has to carry slapd's own words.
    port = taken.number();
    EXPECT_THAT([&] { start(); },
                testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Address already in use")));
}

using DirectoryThreads = Directory;

// The alias gives these tests a suite name of their own, by which they can be selected, with the
// same fixture. Each thread makes its own connection and name, and shares only values that nobody
// changes meanwhile.
TEST_F(DirectoryThreads, ConnectAndQuerySideBySide) {
    start();
    onThreads(4, [&](int) {
        EXPECT_EQ(encodingsOf(connect(port)->getCRLs(*nameOf("/O=Test/CN=root"))), Encodings{crl});
    });
}

// Accepts the bind, and answers the search with these messages (RFC 4511, 4.2.2 and 4.5.2).
Encodings listsAnsweredWith(const std::string& hexDigits, bool hangsUp = false) {
    const ScriptedServer server([&](const Peer& peer) {
        peer.receive();
        peer.send(text(unhex("300c 020101 6107 0a0100 0400 0400")));
        peer.receive();
        peer.send(text(unhex(hexDigits)));
        // Unless told to hang up, the server holds the connection open after its last message. An
        // answer that breaks off then looks like a stall and not like an end.
        if (hangsUp)
            peer.resetOnClose();
        else
            peer.awaitClose();
    });
    // The connection is a temporary and closes before the local server is destroyed, which is what
    // lets awaitClose() return.
    return encodingsOf(connect(static_cast<int>(server.port()))->getCRLs(*nameOf("/CN=a")));
}

// When nothing is thrown, the result is an exception whose error is 0, as the first check of
// FailsTheQuery shows.
VEXException queryAnsweredWith(const std::string& hexDigits, bool hangsUp = false) {
    return thrownBy<VEXDIRException>([&] { listsAnsweredWith(hexDigits, hangsUp); });
}

// Ends an answer. Alone, it is an answer without entries, which is an empty result and not a
// failure.
const std::string done = "300c 020102 6507 0a0100 0400 0400";

// An entry whose certificateRevocationList holds these values.
std::string entryOf(const std::vector<std::string>& hexValues) {
    std::string values;
    for (const std::string& value : hexValues)
        values += element("04", value);
    const std::string attribute =
        element("30", element("04", hex(bytes("certificateRevocationList"))) + element("31", values));
    return element("30", "020102" + element("64", "0400" + element("30", attribute)));
}

TEST(HostileDirectory, LeavesOutAValueThatDoesNotDecode) {
    Pki pki;
    pki.issueRoot("root");
    const VEXBuffer crl = pki.crl("root");
    const std::string junk = hex(bytes("fifty octets that are not a list of anything at all"));
    // The good value stands between two bad ones, so the reading must go on after a value that it
    // drops.
    EXPECT_EQ(listsAnsweredWith(entryOf({junk, hex(crl), "0403020101"}) + done), Encodings{crl});
    // 1000 values are the most that are taken; FailsTheQuery shows that 1001 are refused.
    EXPECT_EQ(listsAnsweredWith(entryOf(std::vector<std::string>(1000, hex(crl))) + done).size(), 1000u);
}

TEST(HostileDirectory, FailsTheQuery) {
    Pki pki;
    pki.issueRoot("root");
    const std::string crl = hex(pki.crl("root"));
    const std::string reference =
        element("30", "020102" + element("73", element("04", hex(bytes("ldap://elsewhere.invalid/o=Test")))));
    EXPECT_EQ(queryAnsweredWith(done).getError(), 0);
    // The queries run while this table is built, and the loop below examines what they threw. The
    // last two columns say where: sourceLine finds the line by its text, so rewording that
    // statement in the back end means changing it here too.
    const struct {
        VEXException failure;
        const char* what;
        const char* unit;
        const char* call;
    } cases[] = {
        {queryAnsweredWith(entryOf({"0403020101", "00"}) + done), "no CRL", "backends/ldap/manager.cpp",
         "reportingMalformed(VEX_HERE, \"read\""},
        {queryAnsweredWith(reference + done), "reference", "backends/ldap/connection.cpp",
         "\"The answer is a reference\""},
        {queryAnsweredWith(entryOf({crl}) + reference + done), "entry beside a reference",
         "backends/ldap/connection.cpp", "\"The answer is a reference\""},
        {queryAnsweredWith(entryOf(std::vector<std::string>(1001, crl)) + done), "too many",
         "backends/ldap/connection.cpp", "\"The attribute has too many values\""},
        {queryAnsweredWith("30847fffffff 020102"), "huge", "backends/ldap/connection.cpp",
         "\"ldap_search_ext_s\");"},
        {queryAnsweredWith("", true), "reset", "backends/ldap/connection.cpp", "\"ldap_search_ext_s\");"}};
    for (const auto& [failure, what, unit, call] : cases) {
        EXPECT_EQ(failure.getError(), VEXDIR_ERR_QUERY_ENTRY_FAILED) << what;
        EXPECT_EQ(failure.getFile(), unit) << what;
        EXPECT_EQ(failure.getLine(), sourceLine(unit, call)) << what;
    }
}

// Just after a header, libldap reads on without asking whether anything has come.
TEST(HostileDirectory, CannotStallAQueryForEver) {
    // The message breaks off and the connection stays open, so nothing but a time limit can end
    // this query.
    EXPECT_THAT(queryAnsweredWith("3040 020102 64").getMessage().c_str(), testing::HasSubstr("Timed out"));
}

}  // namespace
