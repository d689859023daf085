// Large bodies over loopback: the time must grow no faster than the size.

#include <vex/zrt.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <thread>

#include "figures.h"

namespace {

// Serves a prepared HTTP answer from a thread on loopback, and times the library's client as it
// fetches 10 and 50 MB, with a length and in chunks. fetch builds the answer and the server before
// its loop, and each iteration makes one request and checks the length of the body.
constexpr long megabyte = 1'000'000;

// Gives the same answer on every connection.
class Server {
public:
    explicit Server(std::string answer) : answer_(std::move(answer)) {
        sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
        socklen_t size = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        // Port 0 lets the system choose a free port, which getsockname then reads back for url.
        if (!bind(listener_, generic, size) && !listen(listener_, 1) &&
            !getsockname(listener_, generic, &size))
            port_ = ntohs(address.sin_port);
        // Started last, when the socket listens and port_ is set.
        thread_ = std::thread([this] { serve(); });
    }
    ~Server() {
        // Makes the waiting accept fail, which ends serve. The close waits for the join, so that
        // the descriptor's number cannot be reused while the thread still uses it.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }

    VEXString url() const { return "http://127.0.0.1:" + VEXUtility::numToString(port_); }

private:
    void serve() const {
        char request[1024];
        for (int peer = 0; (peer = accept(listener_, nullptr, nullptr)) >= 0; close(peer))
            if (recv(peer, request, sizeof request, 0) > 0)
                send(peer, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    }

    std::string answer_;
    int listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int port_ = 0;
    std::thread thread_;
};

std::string withLength(long size) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + std::string(size, 'x');
}

std::string inChunks(long size) {
    // 4000 in decimal, matching the size line of the chunk. Only whole chunks are sent, so size
    // must be a multiple of it: 10 MB is 2500 chunks, but 5000 bytes would become 8000 and fail
    // fetch's check.
    constexpr long chunkSize = 0xFA0;
    const std::string chunk = "FA0\r\n" + std::string(chunkSize, 'x') + "\r\n";
    std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (long done = 0; done < size; done += chunkSize)
        answer += chunk;
    return answer + "0\r\n\r\n";
}

void fetch(benchmark::State& state, std::string (*answer)(long)) {
    const long size = state.range(0) * megabyte;
    const Server server(answer(size));
    VEXHttpCRLClient client(INT_MAX, VEXHTTPChannel::defaultTimeout);
    for (auto _ : state) {
        // malloc keeps the pages of a freed 10 MB block but not those of a 50 MB one. Both are to start cold.
        malloc_trim(0);
        VEXBuffer body;
        if (client.getHttpResponse(server.url(), {}, body) != 0 ||
            static_cast<long>(body.getLength()) != size)
            return state.SkipWithError("the body did not arrive");
    }
}
// Elapsed time sets the number of iterations, since the client spends part of it waiting for the
// server's thread.
BENCHMARK_CAPTURE(fetch, length, withLength)->Arg(10)->Arg(50)->UseRealTime();
BENCHMARK_CAPTURE(fetch, chunked, inChunks)->Arg(10)->Arg(50)->UseRealTime();

// Five times the size takes about 5 times as long if the cost is linear and 25 times if it is
// quadratic, so a limit of 10 tells them apart.
const bench::Figure length("HTTP body with a length: 50 MB / 10 MB",
                           bench::ratio("fetch/length/50", "fetch/length/10"), bench::AT_MOST, 10);
const bench::Figure chunked("HTTP body in chunks: 50 MB / 10 MB",
                            bench::ratio("fetch/chunked/50", "fetch/chunked/10"), bench::AT_MOST, 10);

}  // namespace
