/*
 * Checks what the CRL and OCSP clients put on the wire, which URLs they refuse, and that they work
 * with real web servers, proxies and an OCSP responder. Most tests let a scripted server send the
 * request back as the body of its response, so the fetched text is the request itself and can be
 * compared octet by octet. Set as a proxy, the same server stands in for hosts that need not
 * exist. Refusals are checked by error code and by servers that notice an unwanted connection or
 * unwanted data.
 */
#include <vex/zrt.h>

#include <gmock/gmock.h>

#include <atomic>
#include <memory>

#include "support/bytes.h"
#include "support/errors.h"
#include "support/pki.h"
#include "support/scriptedserver.h"
#include "support/web.h"

using namespace test;
using namespace std::string_literals;
using testing::HasSubstr;

namespace {

constexpr int maxPayload = 1'000'000, timeout = 30;

// The response states no length, so its body ends where the connection does, when this script
// returns.
void echo(const Peer& peer) {
    peer.send("HTTP/1.1 200 OK\r\n\r\n" + peer.readRequest());
}

// Returns the body of the response. A code other than 0 is reported with the URL, but does not
// stop the test.
std::string fetch(VEXHttpClient& client, const std::string& url, const VEXBuffer& request = {}) {
    VEXBuffer response;
    EXPECT_EQ(client.getHttpResponse(bytes(url), request, response), 0) << url;
    return text(response);
}

TEST(CrlClient, AsksForThePathAndQuery) {
    const ScriptedServer server(echo);
    const std::string longPath = '/' + std::string(3000, 'p');
    // A "%" stays only before two hex digits and otherwise becomes "%25". In "/%zz%4%?%%41", "%zz"
    // gives "%25zz", "%4" gives "%254", the "%" before "?" gives "%25", and "%%41" gives "%25%41".
    // Octets beyond ASCII are escaped one by one, the fragment is dropped, and an empty path
    // becomes "/".
    const struct {
        std::string path, target;
    } cases[] = {{"/ca.crl?a=%s%n", "/ca.crl?a=%25s%25n"},
                 {"/\xc3\xa9%41?q=\xff%", "/%C3%A9%41?q=%FF%25"},
                 {"/%4a%Fe%00/%zz%4%?%%41", "/%4a%Fe%00/%25zz%254%25?%25%41"},
                 {"/100%", "/100%25"},
                 {"/\"<>\\^`{|}?q=\"x\"", "/%22%3C%3E%5C%5E%60%7B%7C%7D?q=%22x%22"},
                 {"/a[b]c?[x]", "/a%5Bb%5Dc?%5Bx%5D"},
                 {"/!$&'()*+,;=:@-._~?/", "/!$&'()*+,;=:@-._~?/"},
                 {"/ca.crl?q#part", "/ca.crl?q"},
                 {"/a#b#c?d", "/a"},
                 {"", "/"},
                 {"?q=/", "/?q=/"},
                 {longPath, longPath}};
    const std::string host = "\r\nHOST:127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n";
    VEXHttpCRLClient client(maxPayload, timeout);
    // The CRL client is handed a request too, and must send none of it.
    for (const auto& [path, target] : cases)
        EXPECT_EQ(fetch(client, server.url(path), bytes("ignored")), "GET " + target + " HTTP/1.1" + host);
}

// RFC 3986, 3.2: the authority ends at the first "/", "?" or "#", and its host follows the last "@" in it.
TEST(CrlClient, ConnectsToTheHostAfterTheUserinfoAndSendsNoUserinfo) {
    // Atomic, because the script does not run on the thread of the test.
    std::atomic<int> misled = 0;
    const ScriptedServer decoy([&](const Peer& peer) {
        ++misled;
        echo(peer);
    });
    const ScriptedServer server(echo);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    const std::string other = "127.0.0.1:" + std::to_string(decoy.port());
    const struct {
        std::string url, target;
    } cases[] = {
        {"http://" + other + "@" + host + "/x", "/x"},    {"http://u:p@" + host + "/x?q#f", "/x?q"},
        {"http://u@" + other + "@" + host, "/"},          {"http://" + host + "#@" + other + "/", "/"},
        {"http://" + host + "?@" + other, "/?@" + other}, {"http://" + host + "/@" + other, "/@" + other},
    };
    VEXHttpCRLClient client(maxPayload, timeout);
    for (const auto& [url, target] : cases)
        EXPECT_EQ(fetch(client, url), "GET " + target + " HTTP/1.1\r\nHOST:" + host + "\r\n\r\n");
    EXPECT_EQ(misled, 0);
}

TEST(CrlClient, WritesTheHostAsTheUrlHasIt) {
    const ScriptedServer proxy(echo);
    const struct {
        std::string url, target, host;
    } cases[] = {
        {"http://ca.example/a#part", "http://ca.example/a", "ca.example"},
        {"HTTP://ca.example:80/", "http://ca.example/", "ca.example"},
        {"http://u:p@ca.example/a", "http://ca.example/a", "ca.example"},
        {"http://u@v:w@ca.example:81/?q#f", "http://ca.example:81/?q", "ca.example:81"},
        {"http://ca.example#frag", "http://ca.example/", "ca.example"},
        {"http://ca.example:/a", "http://ca.example/a", "ca.example"},
        {"http://ca.example/a[b]%?%4%41", "http://ca.example/a%5Bb%5D%25?%254%41", "ca.example"},
        {"http://ca.example:00081", "http://ca.example:81/", "ca.example:81"},
        {"http://ca.example#@evil.example/", "http://ca.example/", "ca.example"},
        {"http://ca.example:8080?q", "http://ca.example:8080/?q", "ca.example:8080"},
        {"http://[::1]:81/", "http://[::1]:81/", "[::1]:81"},
        {"http://[2001:db8::1]/", "http://[2001:db8::1]/", "[2001:db8::1]"},
        {"http://[fe80::1%25eth0]/a", "http://[fe80::1]/a", "[fe80::1]"},
        {"http://[fe80::1%eth0]:81/%25", "http://[fe80::1]:81/%25", "[fe80::1]:81"},
        // RFC 3986, 3.2.2: an IPvFuture is an IP literal too, but a name may read like one.
        {"http://[v1.x]/x", "http://[v1.x]/x", "[v1.x]"},
        {"http://[v1.x]@v1.x:81/[v1.x]", "http://v1.x:81/%5Bv1.x%5D", "v1.x:81"},
        {"http://u@[v1.x]:81?q", "http://[v1.x]:81/?q", "[v1.x]:81"},
        {"http://v1.x/[v1.x]", "http://v1.x/%5Bv1.x%5D", "v1.x"},
        {"http://ca%2Dexample/", "http://ca%2Dexample/", "ca%2Dexample"},
        {"http://h\xc3\xa9{x}.example/\xc3\xa9", "http://h%C3%A9%7Bx%7D.example/%C3%A9",
         "h%C3%A9%7Bx%7D.example"},
    };
    VEXHttpCRLClient client(maxPayload, timeout);
    client.setProxy("127.0.0.1", proxy.port());
    for (const auto& [url, target, host] : cases)
        EXPECT_EQ(fetch(client, url), "GET " + target + " HTTP/1.1\r\nHOST:" + host + "\r\n\r\n");
}

TEST(OcspClient, AndItsDuplicateSendTheRequestAsTheBody) {
    const ScriptedServer proxy(echo);
    // The flag changes the method alone: with GET the request still travels as the body, under the
    // same headers.
    for (const bool viaPOST : {true, false}) {
        VEXOcspClient client(maxPayload, viaPOST, 17);
        client.setProxy("127.0.0.1", proxy.port());
        // The body has a zero octet in the middle. The s suffix makes a std::string of known
        // length, so the literal is not cut there and three octets are expected.
        const std::string expected =
            (viaPOST ? "POST"s : "GET"s) +
            " http://ocsp.example:81/a HTTP/1.1\r\nHOST:ocsp.example:81\r\n"
            "Content-Type: application/ocsp-request\r\nContent-Length: 3\r\n\r\na\0b"s;
        EXPECT_EQ(fetch(client, "http://ocsp.example:81/a", bytes("a\0b"s)), expected);

        // The client has already fetched something, yet its copy starts without a URL. Timeout,
        // proxy and method are carried over; 17 differs from the 30 that a new channel has, so a
        // timeout that was not copied would show.
        const std::unique_ptr<VEXOcspClient> copy(client.duplicate());
        EXPECT_EQ(copy->getURL(), nullptr);
        EXPECT_EQ(copy->getTimeout(), 17);
        EXPECT_EQ(fetch(*copy, "http://ocsp.example:81/a", bytes("a\0b"s)), expected);
        // isKindOf() is true for the class's own name and not for that of its base.
        EXPECT_TRUE(copy->isKindOf("VEXOcspClient") && !copy->isKindOf("VEXHttpClient"));
    }
}

TEST(HttpClient, RefusesWhatItCannotFetch) {
    // A connection is expected here, because the loop opens one itself, but no octet may arrive on
    // it.
    const ScriptedServer server([](const Peer& peer) { EXPECT_EQ(peer.awaitClose(), 0u); });
    // Nobody listens there, so any code but "open failed" shows that no connection was tried.
    const UnusedPort unused;
    const std::string nowhere = "://127.0.0.1:" + std::to_string(unused.number());
    // A space, a control character, a zero octet and 0x7f are refused before any connection is
    // tried. The octet 0x80 is allowed and escaped, so that URL gets as far as the connection and
    // fails there with the other code.
    const struct {
        std::string url;
        int error;
    } cases[] = {
        {"https://127.0.0.1:" + std::to_string(server.port()), VEX_HTTPCLN_ERR_NOT_SUPPROTED},
        {"http" + nowhere + "/a\r\nX:1", VEX_HTTPCLN_ERR_NOT_SUPPROTED},
        {"http" + nowhere + "/a b", VEX_HTTPCLN_ERR_NOT_SUPPROTED},
        {"http" + nowhere + "/a\0b"s, VEX_HTTPCLN_ERR_NOT_SUPPROTED},
        {"http" + nowhere + "/a\x7f", VEX_HTTPCLN_ERR_NOT_SUPPROTED},
        {"http" + nowhere + "/!~\x80", VEX_HTTPCLN_ERR_OPEN_CONNECTION_FAILED},
        {"https" + nowhere, VEX_HTTPCLN_ERR_NOT_SUPPROTED},
        {"http://127.0.0.1:" + std::to_string(server.port() + 65536), VEX_HTTPCLN_ERR_NOT_SUPPROTED},
        {"no-url", VEX_HTTPCLN_ERR_NOT_SUPPROTED},
        {"", VEX_HTTPCLN_ERR_NOT_SUPPROTED},
    };
    VEXHttpCRLClient client(maxPayload, timeout);
    VEXBuffer response;
    for (const auto& [url, error] : cases) {
        // The channel is open before each fetch, so the check below shows that a refusal or
        // failure closes it.
        ASSERT_TRUE(client.reconnectIfNeeded(bytes(server.url())));
        EXPECT_EQ(client.getHttpResponse(bytes(url), {}, response), error) << url;
        EXPECT_FALSE(client.getSocketChannel().isChannelOpen());
    }
    // The last fetch left the channel closed, and getResponse() does not open it by itself.
    EXPECT_EQ(client.getResponse(bytes("GET"), response), VEX_HTTPCLN_ERR_INVALID_STATE);
}

TEST(HttpClient, ConnectsToNoServerOrProxyForWhatItRefuses) {
    std::atomic<int> connections = 0;
    const ScriptedServer server([&](const Peer& peer) {
        ++connections;
        echo(peer);
    });
    const std::string port = std::to_string(server.port());
    const std::string authority = "127.0.0.1:" + port;
    // Each URL carries the live port where its form has room for one, so a client that read it too
    // generously would connect and be counted.
    const std::string refused[] = {
        "https://" + authority + "/", "HTTPS://" + authority + "/", "ldap://" + authority + "/",
        "ftp://" + authority + "/",
        // RFC 9110, 4.2.1: an http URI has a host.
        "http://", "http:///nohost", "http://:" + port + "/", "http://u@:" + port, "http://[]:" + port + "/",
        // RFC 3986, 3.2.3: a port is digits.
        "http://" + authority + "abc/", "http://" + authority + ":" + port + "/", "http://127.0.0.1:+" + port,
        "http://127.0.0.1:" + std::to_string(server.port() + 65536) + "/", "http://127.0.0.1:-1/",
        "http://127.0.0.1:abc/", "http://[127.0.0.1]" + port + "/",
        // RFC 3986, 3.2.2: brackets hold IPv6 or IPvFuture only.
        "http://[127.0.0.1]:" + port + "/"};
    VEXHttpCRLClient crls(maxPayload, timeout);
    VEXOcspClient ocsp(maxPayload, true, timeout);
    VEXHttpCRLClient proxied(maxPayload, timeout);
    // Through a proxy the client would not have to resolve or reach the host itself, but it must
    // refuse the same URLs.
    proxied.setProxy("127.0.0.1", server.port());
    VEXBuffer response;
    // The list names its type because the three pointers are of different classes and have to
    // become pointers to the base.
    for (VEXHttpClient* client : std::initializer_list<VEXHttpClient*>{&crls, &ocsp, &proxied})
        for (const std::string& url : refused)
            EXPECT_EQ(client->getHttpResponse(bytes(url), bytes("?"), response),
                      VEX_HTTPCLN_ERR_NOT_SUPPROTED)
                << url << (client->isUsingProxy() ? " through a proxy" : "");
    // The server takes its connections in turn, so any earlier one has been counted once this is answered.
    fetch(crls, "http://" + authority + "/");
    // The one connection is the fetch just above.
    EXPECT_EQ(connections, 1);
}

TEST(HttpClient, WorksThroughTheChannelItIsGiven) {
    // Sends a single octet for each call and reports that, so the client has to repeat the write
    // until the whole request is out.
    struct Trickling : VEXHTTPChannel {
        int writeData(void* buffer, int) override { return VEXHTTPChannel::writeData(buffer, 1); }
    };
    // An exception from open() must not leave openChannel(), which returns false instead.
    struct Broken : VEXHTTPChannel {
        bool open() override { throw VEXHTTPChannelException(VEX_HERE, VEX_HTTPCLN_ERR_CHANNEL_INIT_ERROR); }
    };
    const ScriptedServer server(echo);
    // The test keeps no pointer to the channel it creates, so its release is left to the client.
    VEXHttpCRLClient client(new Trickling, maxPayload);
    EXPECT_EQ(fetch(client, server.url()),
              "GET / HTTP/1.1\r\nHOST:127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n");
    EXPECT_FALSE(VEXHttpCRLClient(new Broken, maxPayload).openChannel());
    EXPECT_ERROR(VEXHttpCRLClient(nullptr, maxPayload), VEXException, VEX_ERR_INVALID_ARGUMENT);
}

TEST(RealServers, ServeACrlDirectlyAndThroughAProxy) {
    Pki pki;
    pki.issueRoot("root");
    const VEXBuffer crl = pki.crl("root");
    pki.write("root.crl", crl);
    // The literal is split because a hex escape takes as many hex digits as follow, and the "A"
    // would become part of it. The URLs below write that letter as "%41".
    pki.write("r\xc3\xa9" + "A.crl"s, crl);
    pki.write("[100%].crl", crl);
    const WebServer web(pki);
    VEXHttpCRLClient client(maxPayload, timeout);
    VEXBuffer page;
    EXPECT_EQ(fetch(client, web.url("root.crl")), text(crl));
    // Escapes that the URL holds stay as they are, beside those that the client makes.
    EXPECT_EQ(fetch(client, web.url("r\xc3\xa9%41.crl")), text(crl));
    EXPECT_EQ(fetch(client, web.url("root.crl#part")), text(crl));
    EXPECT_EQ(fetch(client, web.url("[100%].crl")), text(crl));
    // A page the server does not have is an error for the caller, and not a response with the
    // error page in it.
    EXPECT_EQ(client.getHttpResponse(bytes(web.url("none.crl")), {}, page), VEX_HTTPCLN_ERR_IO_ERROR);

    const Proxy proxy;
    client.setProxy("127.0.0.1", proxy.port());
    // Duplicated after setProxy(), so the entries in the proxy's log show that the copy took the
    // setting over.
    const std::unique_ptr<VEXHttpCRLClient> copy(client.duplicate());
    EXPECT_EQ(fetch(*copy, web.url("root.crl")), text(crl));
    EXPECT_EQ(fetch(*copy, web.url("r\xc3\xa9%41.crl")), text(crl));
    EXPECT_EQ(fetch(*copy, web.url("root.crl#part")), text(crl));
    EXPECT_EQ(fetch(*copy, web.url("[100%].crl")), text(crl));
    EXPECT_THAT(proxy.log(), HasSubstr("GET " + web.url("root.crl")));
    EXPECT_THAT(proxy.log(), HasSubstr("GET " + web.url("r%C3%A9%41.crl")));
    EXPECT_THAT(proxy.log(), HasSubstr("GET " + web.url("%5B100%25%5D.crl")));
    // The userinfo goes neither to the server nor to the proxy.
    const std::string withUserinfo = "http://user:secret@" + web.url("root.crl").substr(7);
    EXPECT_EQ(fetch(*copy, withUserinfo), text(crl));
    EXPECT_EQ(fetch(client, withUserinfo), text(crl));
    // Both the client and its copy go through the proxy by now, so its log would show a password
    // sent by either.
    EXPECT_THAT(proxy.log(), testing::Not(HasSubstr("secret")));
}

// RFC 9110, 4.2.3: the path of a URL that has none is "/", before a query too. A proxy that is sent none
// may write the "/" itself, and lose the query.
TEST(RealServers, HaveAProxyForwardTheQueryOfAUrlWithoutAPath) {
    const ScriptedServer server(echo);
    const Proxy proxy;
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    VEXHttpCRLClient client(maxPayload, timeout);
    client.setProxy("127.0.0.1", proxy.port());
    // The echoed request is the one that the proxy wrote, whose HTTP version is the proxy's own
    // choice, so only its beginning is compared. The log further down shows what the client sent.
    EXPECT_THAT(fetch(client, "http://" + authority + "?q=1"), testing::StartsWith("GET /?q=1 HTTP/1."));
    EXPECT_THAT(fetch(client, "http://" + authority + "#f"), testing::StartsWith("GET / HTTP/1."));
    EXPECT_THAT(proxy.log(), HasSubstr("GET http://" + authority + "/?q=1 HTTP/1.1"));
}

TEST(RealServers, AnswerAnOcspRequest) {
    Pki pki;
    pki.issueRoot("root");
    pki.issue("leaf", "root");
    // The index lists leaf as revoked, and the responder answers from it.
    pki.writeIndex("status", {"leaf"});
    const WebServer web(pki);
    web.setResponder("ocsp", "-index status -CA root.pem -rsigner root.pem -rkey root.key");
    // openssl builds the request afresh when it checks the answer. A nonce would differ between
    // the two runs, and the answer would not match.
    const std::string question = "ocsp -no_nonce -issuer root.pem -cert leaf.pem ";
    pki.openssl(question + "-reqout question");

    VEXOcspClient client(maxPayload, true, timeout);
    // openssl writes the question and judges the answer; the client only carries the octets
    // between them, so damage on the way would show in the check below.
    pki.write("answer", bytes(fetch(client, web.responderUrl("ocsp"), pki.read("question"))));
    // Both texts are needed: the first shows that the signature holds, and the second that the
    // answer speaks of leaf.
    EXPECT_THAT(pki.openssl(question + "-respin answer -CAfile root.pem"),
                testing::AllOf(HasSubstr("Response verify OK"), HasSubstr("leaf.pem: revoked")));
}

}  // namespace
