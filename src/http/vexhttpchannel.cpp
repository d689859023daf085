#include <vex/http/vexhttpchannel.h>
#include <vex/runtime/vextrace.h>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <utility>

#include "runtime/descriptor.h"

namespace {

constexpr unsigned int longestTracedHost = 150;
constexpr int halfBits = 32;

// The members that programs built against the channel know; what it holds now must fit in their size.
struct EarlierLayout {
    virtual ~EarlierLayout() = default;
    VEXURL url;
    int socket;
    long timeout;
    bool usingProxy;
    VEXString proxyHost;
    unsigned int proxyPort;
};
static_assert(sizeof(VEXHTTPChannel) == sizeof(EarlierLayout));

using Clock = std::chrono::steady_clock;

Clock::time_point secondsFromNow(long seconds) {
    return Clock::now() + std::chrono::seconds(std::clamp<long>(seconds, 0, INT_MAX));
}

// The end of a wait, fixed once so that signals neither cut it short nor draw it out.
class Deadline {
public:
    explicit Deadline(long seconds) : limited_(seconds > 0), end_(secondsFromNow(seconds)) {}
    // No later than `latest`, when there is one.
    Deadline(long seconds, const std::optional<Clock::time_point>& latest) : Deadline(seconds) {
        if (latest && (!limited_ || *latest < end_))
            end_ = *latest;
        limited_ = limited_ || latest;
    }

    bool passed() const { return limited_ && Clock::now() >= end_; }

    // In the form that poll takes.
    int millisecondsLeft() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now());
        return limited_ ? static_cast<int>(std::clamp<long>(left.count(), 0, INT_MAX)) : -1;
    }

private:
    bool limited_;
    Clock::time_point end_;
};

bool waitFor(int socket, short readiness, const Deadline& deadline) {
    pollfd watched{socket, readiness, 0};
    do {
        const int ready = poll(&watched, 1, deadline.millisecondsLeft());
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    } while (!deadline.passed());
    return false;
}

bool bindToAnyPort(int socket) {
    sockaddr_in any{};
    any.sin_family = AF_INET;
    return bind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
}

std::optional<sockaddr_in> resolve(const char* host, unsigned int port) {
    addrinfo wanted{};
    wanted.ai_family = AF_INET;
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (port > USHRT_MAX || getaddrinfo(host, nullptr, &wanted, &found) != 0)
        return std::nullopt;
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(static_cast<unsigned short>(port));
    return address;
}

// 0, or the system's error number.
int connectTo(int socket, const char* host, unsigned int port, const Deadline& deadline) {
    const auto address = resolve(host, port);
    if (!address)
        return EHOSTUNREACH;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    if (!waitFor(socket, POLLOUT, deadline))
        return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

bool failToOpen(const VEXString& reason) {
    VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_MESSAGE, reason);
    return false;
}

VEXString connectFailure(const VEXString& host, unsigned int port, int error) {
    return VEXString("Failed to open connection to server: \n \t\t\t\t hostname='" +
                     std::string(host.view().substr(0, longestTracedHost)) + "'\n\t\t\t\t port='" +
                     std::to_string(port) + "'\n\t\t\t\t Error Code='" + std::to_string(error) + "'\n");
}

}  // namespace

VEXHTTPChannel::VEXHTTPChannel() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHTTPChannel::VEXHTTPChannel()");
}

VEXHTTPChannel::~VEXHTTPChannel() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHTTPChannel::~VEXHTTPChannel()");
    CloseChannel();
}

void VEXHTTPChannel::setProxy(const char* host, unsigned int port) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHTTPChannel::setProxy()");
    proxyHost_ = host;
    proxyPort_ = port;
    usingProxy_ = true;
}

bool VEXHTTPChannel::open() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHTTPChannel::open()");
    CloseChannel();
    // A server that trickles its answer a byte at a time would otherwise outlast any time-out.
    const long timeout = getTimeout();
    setConnectionEnd(timeout > 0 ? std::optional(secondsFromNow(timeout)) : std::nullopt);
    return OpenChannel();
}

std::optional<Clock::time_point> VEXHTTPChannel::connectionEnd() const {
    const auto ticks = static_cast<std::uint64_t>(connectionEndHigh_) << halfBits | connectionEndLow_;
    if (ticks == 0)
        return std::nullopt;
    return Clock::time_point(Clock::duration(static_cast<Clock::rep>(ticks)));
}

void VEXHTTPChannel::setConnectionEnd(const std::optional<Clock::time_point>& end) {
    const auto ticks = end ? static_cast<std::uint64_t>(end->time_since_epoch().count()) : 0;
    connectionEndLow_ = static_cast<std::uint32_t>(ticks);
    connectionEndHigh_ = static_cast<std::uint32_t>(ticks >> halfBits);
}

bool VEXHTTPChannel::close() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHTTPChannel::close()");
    CloseChannel();
    return true;
}

bool VEXHTTPChannel::OpenChannel() {
    const bool opened = usingProxy_ ? OpenChannel_real(proxyHost_.c_str(), proxyPort_)
                                    : OpenChannel_real(url_.host.c_str(), url_.port);
    const int on = 1;
    if (opened)
        setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return opened;
}

bool VEXHTTPChannel::OpenChannel_real(const char* host, unsigned int port) {
    // The socket itself never blocks: all waiting is done in poll, where the time-out holds.
    vex::Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return failToOpen("Could not Create a socket.");
    if (!bindToAnyPort(socket.get()))
        return failToOpen("Error whilst binding. Cannot open a channel to the remote end");
    if (const int error = connectTo(socket.get(), host, port, Deadline(getTimeout(), connectionEnd())))
        return failToOpen(connectFailure(host, port, error));
    socket_ = socket.release();
    return true;
}

void VEXHTTPChannel::CloseChannel() {
    if (socket_ != noSocket)
        ::close(std::exchange(socket_, noSocket));
}

template <class Move>
int VEXHTTPChannel::transfer(short readiness, int length, Move move) {
    if (socket_ == noSocket)
        return VEX_HTTPCLN_ERR_INVALID_STATE;
    int error = VEX_HTTPCLN_ERR_IO_ERROR;
    for (const Deadline deadline(getTimeout(), connectionEnd()); waitFor(socket_, readiness, deadline);) {
        const ssize_t moved = move(static_cast<std::size_t>(std::clamp(length, 0, maxTransfer)));
        if (moved >= 0)
            return static_cast<int>(moved);
        if (errno != EAGAIN && errno != EINTR) {
            error = VEX_HTTPCLN_ERR_SOCKET_CLOSED;
            break;
        }
    }
    CloseChannel();
    return error;
}

int VEXHTTPChannel::readData(void* buffer, int length) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHTTPChannel::readData()");
    return transfer(POLLIN, length, [&](std::size_t count) { return recv(socket_, buffer, count, 0); });
}

int VEXHTTPChannel::writeData(void* buffer, int length) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHTTPChannel::writeData()");
    return transfer(POLLOUT, length,
                    [&](std::size_t count) { return send(socket_, buffer, count, MSG_NOSIGNAL); });
}
