/*
 * Checks the string classes and the URL splitter where their rules are easiest to break: positions
 * at and past the end, null text, a string passed to its own methods, and malformed addresses. The
 * string tests follow std::string for positions and its out_of_range exception, but take null as
 * empty text. The URL test runs a table of addresses through one object.
 */
#include <vex/runtime/vexconststring.h>
#include <vex/runtime/vexurl.h>

#include <stdexcept>
#include <tuple>

#include "support/errors.h"

namespace {

// Gives null the type const char*, which a bare nullptr lacks, so that it selects the overloads
// that take text.
constexpr const char* null = nullptr;

TEST(String, MapsNposBothWays) {
    const VEXString text = "hello";
    EXPECT_EQ(text.find("h", 10), VEXString::npos);
    EXPECT_EQ(text.find_first_not_of("helo"), VEXString::npos);
    // As a starting point npos means the end, so rfind meets the second "l" of "hello", at 3; as a
    // result it means that nothing was found.
    EXPECT_EQ(text.rfind('l', VEXString::npos), 3U);
    EXPECT_EQ(text.substr(3, VEXString::npos), "lo");
    EXPECT_THROW(text.substr(6), std::out_of_range);
}

TEST(String, ComparesAPartAsStdStringDoes) {
    const VEXString text = "abc";
    const VEXConstString shared(text);
    EXPECT_EQ(text.compare(1, 2, "bcd", 2), 0);
    // Position 3, equal to the length, is allowed and leaves an empty part; position 4 throws,
    // even when the other text is null.
    EXPECT_EQ(text.compare(3, 1, ""), 0);
    EXPECT_THROW(text.compare(4, 1, "a"), std::out_of_range);
    EXPECT_THROW(text.compare(4, 1, nullptr), std::out_of_range);
    EXPECT_THROW(shared.compare(4, 1, "a"), std::out_of_range);
    EXPECT_THROW(text.compare(4, 1, VEXString("a")), std::out_of_range);
}

TEST(String, TakesNullAsEmptyAndItselfAsAnArgument) {
    VEXString text(null, 5);
    // The null steps change nothing, so "ab" doubles to "abab"; its two characters from 1, "ba",
    // then go in at 1 and make "ababab".
    text.append("ab").append(null).insert(1, null, 3).append(text).insert(1, text, 1, 2);
    EXPECT_EQ(text, "ababab");
    EXPECT_EQ(text.assign(text, 1, 2), "ba");
    // The given text ends at its zero byte despite the length of 4, so "ba" is compared with "ba".
    EXPECT_EQ(text.compare(0, 2, "ba\0x", 4), 0);
    EXPECT_GT(text.compare(0, 2, null, 4), 0);
}

TEST(String, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(VEXString("AbC-Z\xC4").toLower(), "abc-z\xC4");
    EXPECT_EQ(VEXString("ABx").compare_ignorecase(0, 2, "aby", 0, 2), 0);
    EXPECT_EQ(VEXString("Content-Length").find_ignorecase("LENGTH", 0), 8U);
}

TEST(ConstString, SharesOnlyWholeTexts) {
    const VEXConstString hello = "hello";
    EXPECT_EQ(VEXConstString(hello, 0, 5).data(), hello.data());
    EXPECT_EQ(VEXString(VEXConstString(hello, 1)), "ello");

    // Room for the largest count used below, 10, and the terminating zero.
    char buffer[11];
    EXPECT_STREQ(hello.asCString(buffer, 3, 0), "hel");
    EXPECT_STREQ(hello.asCString(buffer, 10, 3), "lo");
    EXPECT_ERROR(hello.asCString(nullptr, 1, 0), VEXException, VEX_ERR_INVALID_ARGUMENT);
}

TEST(Url, SplitsEachTextAfresh) {
    const struct {
        const char* url;
        // 0 to 4 stand for http, https, ftp, file and ldap, in any case of letters; 5 is whatever
        // else, null included.
        int protocol;
        // Without brackets or user part, which ends at the last "@". It is empty when the host or
        // port is malformed, though protocol and path are still given.
        const char* host;
        // A missing or empty port gives the protocol's default, and so does a refused one such as
        // 65536; an explicit 0 is kept.
        int port;
        // Starts at the first "/", "?" or "#" after the host, so an "@" beyond that does not
        // change the host.
        const char* path;
    } cases[] = {
        {"http://server/crl/ca.crl?x", 0, "server", 80, "/crl/ca.crl?x"},
        {"HTTPS://server:8443", 1, "server", 8443, ""},
        {"ftp://server?list", 2, "server", 21, "?list"},
        {"file:///tmp/crl", 3, "", 0, "/tmp/crl"},
        {"ldap://server", 4, "server", 389, ""},
        {"http://server:/x", 0, "server", 80, "/x"},
        {"https://server:", 1, "server", 443, ""},
        {"http://server:0/", 0, "server", 0, "/"},
        {"http://server:0065535#", 0, "server", 65535, "#"},
        {"http://server:8080?q", 0, "server", 8080, "?q"},
        {"http://server:65536/", 0, "", 80, "/"},
        {"http://server:-1/", 0, "", 80, "/"},
        {"http://server:+81/", 0, "", 80, "/"},
        {"http://server:80abc/", 0, "", 80, "/"},
        {"http://server:abc", 0, "", 80, ""},
        {"http://server:81:82/", 0, "", 80, "/"},
        {"http://[::1]x/", 0, "", 80, "/"},
        {"http://[fe80::1%25eth0]:81", 0, "fe80::1%25eth0", 81, ""},
        {"http://[::1]:8443/ocsp", 0, "::1", 8443, "/ocsp"},
        {"http://[v1.x]/", 0, "v1.x", 80, "/"},
        {"http://[127.0.0.1]/", 0, "", 80, "/"},
        {"http://[v.x]/", 0, "", 80, "/"},
        {"http://[vg.x]/", 0, "", 80, "/"},
        {"http://[v1.]/", 0, "", 80, "/"},
        {"http://u:p@server:81/x", 0, "server", 81, "/x"},
        {"http://127.0.0.1:81@[::1]:82@server:83", 0, "server", 83, ""},
        {"http://server#@evil:81/", 0, "server", 80, "#@evil:81/"},
        {"http://server/@evil:81", 0, "server", 80, "/@evil:81"},
        {"ldap://u@server/cn=CA?certificateRevocationList", 4, "server", 389,
         "/cn=CA?certificateRevocationList"},
        {"http://[::1", 0, "", 80, ""},
        {"gopher://server", 5, "", 0, ""},
        {"server/path", 5, "", 0, ""},
        {"C://certs", 5, "", 0, ""},
        {nullptr, 5, "", 0, ""},
    };
    // One object serves all rows, so a field left over from the row before would show.
    VEXURL url;
    for (const auto& row : cases) {
        url.setURL(row.url);
        EXPECT_STREQ(url.getURL(), row.url);
        EXPECT_EQ(std::tie(url.protocol, url.host, url.port, url.path),
                  std::tie(row.protocol, row.host, row.port, row.path))
            << row.url;
    }
}

}  // namespace
