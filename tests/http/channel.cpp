/*
 * Drives a VEXHTTPChannel against scripted peers and checks what its reads, writes and failed
 * opens return and leave behind. A channel is given a URL, opened and then used; a read or write
 * returns one number, which is a count up to maxTransfer and an error code above it. A failure in
 * mid-transfer must also close the channel. Tests that alter timers, descriptors or limits run in
 * a child process, so that the other tests do not feel it.
 */
#include <vex/zrt.h>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <vector>

#include "support/scriptedserver.h"
#include "support/system.h"
#include "support/trace.h"

using namespace test;

namespace {

// The connection closes when the script returns, so a reader gets the five letters and then the
// end.
void greet(const Peer& peer) {
    peer.send("hello");
}

// What one read brings, or its code.
std::string readFrom(VEXHTTPChannel& channel) {
    char block[16];
    // A result of 5 gives "hello", and 0, the end of the stream, gives an empty string.
    const int result = channel.readData(block, sizeof block);
    return result > VEXHTTPChannel::maxTransfer ? VEXUtility::getErrorString(result).c_str()
                                                : std::string(block, static_cast<std::size_t>(result));
}

void connect(VEXHTTPChannel& channel, const ScriptedServer& server) {
    channel.setURL(server.url().c_str());
    EXPECT_TRUE(channel.open());
}

TEST(Channel, StartsClosed) {
    VEXHTTPChannel channel;
    char byte = 0;
    EXPECT_FALSE(channel.isChannelOpen() || channel.isUsingProxy() || channel.getURL());
    EXPECT_EQ(channel.getTimeout(), 30);
    EXPECT_EQ(channel.readData(&byte, 1), VEX_HTTPCLN_ERR_INVALID_STATE);
    EXPECT_EQ(channel.writeData(&byte, 1), VEX_HTTPCLN_ERR_INVALID_STATE);
    EXPECT_TRUE(channel.close());
}

TEST(Channel, ReadsUntilThePeerClosesWhateverTheTimeout) {
    const ScriptedServer server([](const Peer& peer) {
        vex_sleep(20);
        greet(peer);
    });
    // The peer pauses before it sends, so the read really has to wait. Zero, negative and extreme
    // values must neither end that wait at once nor overflow when converted to another unit.
    for (const long timeout : {30L, 0L, -1L, LONG_MAX, LONG_MIN}) {
        VEXHTTPChannel channel;
        channel.setTimeout(timeout);
        channel.setURL(server.url().c_str());
        ASSERT_TRUE(channel.open());
        EXPECT_EQ(readFrom(channel), "hello") << timeout;
        EXPECT_EQ(readFrom(channel), "");
    }
}

TEST(Channel, AFailedOpenIsTracedAndLeavesItClosed) {
    const ScriptedServer server(greet);
    const UnusedPort unused;
    // Adding 65536 leaves the low 16 bits unchanged, so a port cut down to 16 bits would reach the
    // live server. The long host shows that the trace holds at most 150 characters of it.
    const struct {
        std::string host;
        unsigned int port;
    } cases[] = {{"127.0.0.1", static_cast<unsigned int>(unused.number())},
                 {"127.0.0.1", server.port() + 65536},
                 {"", server.port()},
                 {std::string(300, 'h'), server.port()}};
    for (const auto& proxy : cases) {
        VEXHTTPChannel channel;
        // The channel is open when the second open() fails, so the failure must also give up the
        // earlier connection.
        connect(channel, server);
        channel.setProxy(proxy.host.c_str(), proxy.port);
        EXPECT_THAT(
            tracedBy(VEX_COMPONENT_GENERAL, VEX_LEVEL_MESSAGE, [&] { EXPECT_FALSE(channel.open()); }),
            testing::ElementsAre(testing::StartsWith(
                "Failed to open connection to server: \n \t\t\t\t hostname='" + proxy.host.substr(0, 150) +
                "'\n\t\t\t\t port='" + std::to_string(proxy.port) + "'\n\t\t\t\t Error Code='")));
        EXPECT_FALSE(channel.isChannelOpen());
    }
}

// Writes until that fails, and returns the code.
int flood(VEXHTTPChannel& channel) {
    // Large blocks soon fill the socket buffers, after which a write has to wait for the peer.
    std::vector<char> block(4'000'000);
    int result = 0;
    while (result <= VEXHTTPChannel::maxTransfer)
        result = channel.writeData(block.data(), static_cast<int>(block.size()));
    EXPECT_FALSE(channel.isChannelOpen());
    return result;
}

TEST(Channel, WritingToAClosedPeerRaisesNoSignal) {
    const ScriptedServer server([](const Peer&) {});
    VEXHTTPChannel channel;
    connect(channel, server);
    // Reading the end first makes sure that the peer's close has arrived before anything is
    // written.
    EXPECT_EQ(readFrom(channel), "");
    // By default SIGPIPE kills the process, so a signal from the channel could not go unnoticed.
    std::signal(SIGPIPE, SIG_DFL);
    EXPECT_EQ(flood(channel), VEX_HTTPCLN_ERR_SOCKET_CLOSED);
}

TEST(Channel, WritingToAPeerThatNeverReadsTimesOut) {
    // The limit comes from an override and not from setTimeout(), so the channel has to ask
    // getTimeout() for it.
    struct Impatient : VEXHTTPChannel {
        long getTimeout() const override { return 1; }
    } channel;
    std::promise<void> done;
    const ScriptedServer server([&](const Peer&) { done.get_future().wait(); });
    connect(channel, server);
    EXPECT_EQ(flood(channel), VEX_HTTPCLN_ERR_IO_ERROR);
    // Releases the script, which otherwise waits for ever.
    done.set_value();
}

TEST(Channel, SignalsNeitherEndNorProlongAWait) {
    inChildProcess([] {
        const ScriptedServer server([](const Peer& peer) {
            // A signal to the process goes to any thread that does not block it. Blocking them
            // here leaves the alarms to the thread that reads.
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            vex_sleep(100);
            greet(peer);
            peer.awaitClose();
        });
        VEXHTTPChannel channel;
        connect(channel, server);
        std::signal(SIGALRM, [](int) {});
        // An alarm every 5000 microseconds interrupts each wait many times. A wait that began
        // afresh after each one would never time out.
        const itimerval often{{0, 5000}, {0, 5000}};
        setitimer(ITIMER_REAL, &often, nullptr);
        EXPECT_EQ(readFrom(channel), "hello");
        channel.setTimeout(1);
        EXPECT_EQ(readFrom(channel), "VEX_HTTPCLN_ERR_IO_ERROR");
        EXPECT_FALSE(channel.isChannelOpen());
    });
}

TEST(Channel, WorksOnDescriptorZero) {
    // The server stays in the parent, where it cannot take the descriptor for itself.
    const ScriptedServer server(greet);
    inChildProcess([&] {
        // A new descriptor takes the lowest free number, so the socket becomes 0, which must not
        // pass for "no socket".
        close(STDIN_FILENO);
        VEXHTTPChannel channel;
        connect(channel, server);
        EXPECT_TRUE(channel.isChannelOpen());
        EXPECT_NE(fcntl(STDIN_FILENO, F_GETFD), -1);
        EXPECT_EQ(readFrom(channel), "hello");
        channel.close();
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFD), -1);
    });
}

TEST(Channel, WorksOnDescriptorsBeyondTheReachOfSelect) {
    inChildProcess([] {
        const rlimit room{2 * FD_SETSIZE, 2 * FD_SETSIZE};
        // Without the higher limit, dup() would fail with -1 and the loop below would never end.
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &room), 0);
        // Uses up the numbers that an fd_set can hold, so the sockets opened next lie beyond them.
        while (dup(STDERR_FILENO) < FD_SETSIZE + 500) {
        }
        const ScriptedServer server(greet);
        VEXHTTPChannel channel;
        connect(channel, server);
        EXPECT_EQ(readFrom(channel), "hello");
    });
}

}  // namespace
