#include <vex/zrt.h>

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "support/bytes.h"
#include "support/scriptedserver.h"
#include "support/system.h"
#include "support/trace.h"

using namespace test;

namespace {

constexpr int maxPayload = 1000;
const std::string ok = "HTTP/1.1 200 OK\r\n";
const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
const std::string ioError = "VEX_HTTPCLN_ERR_IO_ERROR";
const std::string tooBig = "VEX_HTTPCLN_ERR_CONTENT_TOO_BIG_ERROR";
const std::string unsupported = "VEX_HTTPCLN_ERR_NOT_SUPPROTED";

// The body that the client gets from a server following `script`, or the name of its error.
std::string fetch(const std::function<void(const Peer&)>& script, int limit = maxPayload, int timeout = 30) {
    const ScriptedServer server([&](const Peer& peer) {
        peer.readRequest();
        script(peer);
    });
    VEXHttpCRLClient client(limit, timeout);
    VEXBuffer response = bytes("earlier:");
    const int result = client.getHttpResponse(bytes(server.url()), {}, response);
    EXPECT_FALSE(client.getSocketChannel().isChannelOpen());
    EXPECT_EQ(text(response).substr(0, 8), result == 0 ? "earlier:" : "");
    return result == 0 ? text(response).substr(8) : VEXUtility::getErrorString(result).c_str();
}

std::string fetch(const std::string& answer, int limit = maxPayload) {
    return fetch([&](const Peer& peer) { peer.send(answer); }, limit);
}

// Answers that say where they end.
const std::string framed[] = {
    ok + "Content-Length: 9\r\n\r\nAb\r\n\r\n0\r\n",
    chunked + "4\r\nAb\r\n\r\n5;x=y\r\n\r\n0\r\n\r\n0\r\n",
    "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 9\r\n\r\nAb\r\n\r\n0\r\n",
};

TEST(Response, MayBeSplitAtAnyByte) {
    for (const std::string& answer : framed)
        for (std::size_t at = 1; at < answer.size(); ++at) {
            const auto inTwoParts = [&](const Peer& peer) {
                peer.send(answer.substr(0, at));
                vex_sleep(1);
                peer.send(answer.substr(at));
                peer.awaitClose();
            };
            EXPECT_EQ(fetch(inTwoParts), "Ab\r\n\r\n0\r\n") << answer << " split at " << at;
        }
}

TEST(Response, CutShortAtAnyByteIsAnError) {
    for (const std::string& answer : framed)
        for (std::size_t at = 0; at < answer.size(); ++at)
            EXPECT_EQ(fetch(answer.substr(0, at)), ioError) << answer << " cut at " << at;
}

TEST(Response, IsFramedByItsHeader) {
    const struct {
        std::string answer, outcome;
    } cases[] = {
        {ok + "\r\nuntil the close", "until the close"},
        {"HTTP/1.0 200\r\n\r\n", ""},
        {"HTTP/1.1 204 No Content\r\n\r\nsurplus", ""},
        {ok + "CONTENT-LENGTH: \t 3 \r\n\r\nabcsurplus", "abc"},
        {ok + "content-length:0\r\n\r\nsurplus", ""},
        {ok + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc", "abc"},
        {ok + "X-Content-Length: 1\r\nNote: content-length: 2\r\n\r\nabc", "abc"},
        {ok + "\r\nContent-Length: 1\r\n\r\n", "Content-Length: 1\r\n\r\n"},
        {ok + "Transfer-Encoding: identity\r\nNote: chunked\r\n\r\nchunked", "chunked"},
        {"HTTP/1.1 103 Early Hints\r\nContent-Length: 1\r\n\r\n" + ok + "\r\nabc", "abc"},
        {ok + "Content-Length: 2\r\nTransfer-Encoding: identity, Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "abc"},
        {chunked + " A \r\n0123456789\r\n000\r\n\r\n", "0123456789"},
        {chunked + "1\r\na\r\n0;last\r\nTrailer: 1\r\n\r\n", "a"},
        {ok + "Transfer-Encoding: identity\r\nContent-Length: 3\r\n\r\nabcdef", "abc"},
        {ok + "Transfer-Encoding: chunked, identity\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "abc"},
        {ok + "Content-Length: 3\r\nTransfer-Encoding: identity, identity\r\n\r\nabcdef", "abc"},

        {ok + "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabcdef", unsupported},
        {ok + "Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", unsupported},
        {ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: x\r\n\r\n", unsupported},

        {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\npage", ioError},
        {"HTTP/1.1 301 Moved\r\nLocation: /\r\n\r\n", ioError},
        {"HTTP/1.1 2000 OK\r\n\r\n", ioError},
        {"HTTP/1.1 099 OK\r\n\r\n" + ok + "\r\n", ioError},
        {"ICY 200 OK\r\n\r\n", ioError},
        {ok + "Content-Length:\r\n\r\nabc", ioError},
        {ok + "Content-Length: -1\r\n\r\nabc", ioError},
        {ok + "Content-Length: 3x\r\n\r\nabc", ioError},
        {ok + "Content-Length: 3\r\nContent-Length: 2\r\n\r\nabc", ioError},
        {chunked + "\r\nabc\r\n0\r\n\r\n", ioError},
        {chunked + "0x3\r\nabc\r\n0\r\n\r\n", ioError},
        {chunked + "2\r\nabc\r\n0\r\n\r\n", ioError},

        {ok + "Content-Length: 1001\r\n\r\n", tooBig},
        {ok + "Content-Length: 4294967299\r\n\r\nabc", tooBig},
        {ok + "Content-Length: 18446744073709551619\r\n\r\nabc", tooBig},
        {chunked + "100000003\r\nabc\r\n0\r\n\r\n", tooBig},
        {chunked + "ffffffffffffffff\r\nabc\r\n0\r\n\r\n", tooBig},
        {chunked + std::string(maxPayload, '0'), tooBig},
        {ok + std::string(maxPayload, 'x'), tooBig},
    };
    for (const auto& [answer, outcome] : cases)
        EXPECT_EQ(fetch(answer), outcome) << answer;
}

TEST(Response, MayFillTheMaximumPayloadHeaderIncluded) {
    const std::string body(30'000, 'b');
    for (const std::string& answer : {ok + "\r\n" + body, ok + "Content-Length: 30000\r\n\r\n" + body,
                                      chunked + "7530\r\n" + body + "\r\n0\r\n"}) {
        const int size = static_cast<int>(answer.size());
        EXPECT_EQ(fetch(answer, size), body);
        EXPECT_EQ(fetch(answer, size - 1), tooBig);
    }
}

TEST(Response, HasAHeaderOfAtMost64KiB) {
    const auto withFiller = [](std::size_t size) {
        const std::string field = "X-Filler: \r\n";
        return ok + "X-Filler: " + std::string(size - ok.size() - field.size() - 2, 'x') + "\r\n\r\nabc";
    };
    EXPECT_EQ(fetch(withFiller(64 * 1024), 100'000), "abc");
    EXPECT_EQ(fetch(withFiller(64 * 1024 + 1), 100'000), ioError);
    // A line of the chunked framing has the same limit, and a refusal of its own.
    const auto withChunkLine = [](std::size_t size) {
        return chunked + "3;" + std::string(size - 4, 'x') + "\r\nabc\r\n0\r\n\r\n";
    };
    EXPECT_EQ(fetch(withChunkLine(64 * 1024), 100'000), "abc");
    EXPECT_THAT(tracedBy(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR,
                         [&] { EXPECT_EQ(fetch(withChunkLine(64 * 1024 + 1), 100'000), ioError); }),
                testing::ElementsAre(testing::EndsWith("Http chunk line too long")));
}

TEST(Response, TakesNoLongerThanTheTimeOutAsAWhole) {
    const std::string answer = ok + "Content-Length: 3\r\n\r\nabc";
    const auto trickle = [&](const Peer& peer) {
        for (const char& byte : answer) {
            peer.send({&byte, 1});
            vex_sleep(100);
        }
        peer.awaitClose();
    };
    EXPECT_EQ(fetch(trickle, maxPayload, 1), ioError);
}

// A port on loopback where a connect waits: its listener's queue is full, and nobody takes from it.
class Unanswered {
public:
    Unanswered() : listener_(listeningSocket()) {
        listen(listener_, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int& filler : fillers_) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
    }
    Unanswered(const Unanswered&) = delete;
    Unanswered& operator=(const Unanswered&) = delete;
    ~Unanswered() {
        for (const int filler : fillers_)
            close(filler);
        close(listener_);
    }

    int port() const { return portOf(listener_); }

private:
    int listener_;
    std::array<int, 4> fillers_{};
};

TEST(Response, AConnectCutShortByTheTimeOutFailsAsAnyOtherWait) {
    const Unanswered server;
    VEXHttpCRLClient client(maxPayload, 1);
    VEXBuffer response = bytes("earlier");
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_THAT(
        tracedBy(
            VEX_COMPONENT_GENERAL, VEX_LEVEL_MESSAGE,
            [&] { EXPECT_EQ(client.getHttpResponse(bytes(url), {}, response), VEX_HTTPCLN_ERR_IO_ERROR); }),
        testing::Contains(testing::StartsWith("Failed to open connection to server")));
    EXPECT_EQ(text(response), "earlier");
}

TEST(Response, AStallOrAResetIsNotItsEnd) {
    const auto stall = [](const Peer& peer) {
        peer.send(ok + "\r\npart");
        peer.awaitClose();
    };
    const auto reset = [](const Peer& peer) {
        peer.send(ok + "\r\npart");
        peer.resetOnClose();
    };
    EXPECT_EQ(fetch(stall, maxPayload, 1), ioError);
    constexpr char unit[] = "src/http/vexhttpclient.cpp";
    const std::string reading =
        unit + ('[' + std::to_string(sourceLine(unit, "countOrThrow(VEX_HERE, channel_->readData")) + "]:  ");
    EXPECT_THAT(tracedBy(VEX_COMPONENT_GENERAL, VEX_LEVEL_MESSAGE | VEX_LEVEL_ERROR,
                         [&] { EXPECT_EQ(fetch(reset), "VEX_HTTPCLN_ERR_SOCKET_CLOSED"); }),
                testing::ElementsAre("We got socket error 573505\n",
                                     testing::EndsWith(reading + "http data read error")));
}

// The trace of a refused response names the check that refused it.
TEST(Response, ARefusalNamesTheLineThatRefusedIt) {
    constexpr char unit[] = "src/http/responsereader.cpp";
    const auto refusals = [](const std::string& answer) {
        return tracedBy(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR, [&] { EXPECT_EQ(fetch(answer), ioError); });
    };
    const struct {
        std::string answer;
        const char* reason;
    } cases[] = {{"ICY 200 OK\r\n\r\n", "Malformed http status line"},
                 {ok + "Content-Length: 3x\r\n\r\nabc", "Malformed number in http response"},
                 {ok + "Content-Length: 3\r\nContent-Length: 2\r\n\r\nabc", "Conflicting content lengths"},
                 {chunked + "2\r\nabc\r\n0\r\n\r\n", "Chunk longer than its size"},
                 {"HTTP/1.1 404 Not Found\r\n\r\n", "http status "}};
    for (const auto& [answer, reason] : cases) {
        const int line = sourceLine(unit, "refuse(VEX_HERE, \"" + std::string(reason));
        const std::string place = unit + ('[' + std::to_string(line) + "]:  " + reason);
        EXPECT_THAT(refusals(answer), testing::ElementsAre(testing::HasSubstr(place))) << answer;
    }
    const auto lastLine = refusals(chunked + "3\r\nabc");
    const auto lastBytes = refusals(chunked + "3\r\nab");
    EXPECT_THAT(lastLine, testing::ElementsAre(testing::EndsWith("Truncated http response")));
    EXPECT_NE(lastLine, lastBytes);
}

TEST(Response, WithoutAHeaderEndIsQuotedInTheTrace) {
    const auto traceOf = [](const std::string& answer) {
        return tracedBy(VEX_COMPONENT_GENERAL, VEX_LEVEL_MESSAGE | VEX_LEVEL_ERROR, [&] { fetch(answer); });
    };
    EXPECT_THAT(traceOf(""), testing::IsEmpty());
    const std::string quoted =
        "We did not get a content length header nor was it a chunked message. "
        "First 100 bytes of response is:  ";
    EXPECT_THAT(traceOf(std::string(150, 'X')), testing::ElementsAre(quoted + std::string(100, 'X')));
    // Escaped as names are, so that a server cannot forge trace lines or send the terminal commands.
    EXPECT_THAT(traceOf("HTTP/1.1 200 OK\r\nX: \x1b[2J\\0a\n" + std::string(100, 'X')),
                testing::ElementsAre(quoted + "HTTP/1.1 200 OK\\0d\\0aX: \\1b[2J\\\\0a\\0a" +
                                     std::string(100 - 28, 'X')));
}

}  // namespace
