#pragma once

#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexurl.h>

#include <chrono>
#include <cstdint>
#include <optional>

/// For channels that cannot be set up or opened. A client turns it into a failed open.
class VEXHTTPChannelException : public VEXException {
public:
    using VEXException::VEXException;
    VEX_IDENTITY(VEXHTTPChannelException, VEXException)
};

/// A blocking TCP connection over IPv4 to the host of a URL, or to a proxy. It only moves bytes, reports
/// failure by its results, and serves one thread at a time.
class VEXHTTPChannel {
public:
    /// The most bytes that one read or write moves, so that no count can be taken for an error code.
    static constexpr int maxTransfer = VEX_HTTPCLN_ERR_CHANNEL_INIT_ERROR - 1;
    static constexpr long defaultTimeout = 30;

    VEXHTTPChannel();
    VEXHTTPChannel(const VEXHTTPChannel&) = delete;
    VEXHTTPChannel& operator=(const VEXHTTPChannel&) = delete;
    virtual ~VEXHTTPChannel();

    /// Null while there is none.
    virtual const char* getURL() const { return url_.getURL(); }
    virtual void setURL(const char* url) { url_.setURL(url); }
    virtual const VEXURL& getURLObject() const { return url_; }
    /// Replaces the host, and leaves the rest of the URL and its text alone.
    void setServerName(const VEXString& host) { url_.host = host; }
    const char* getServerName() const { return url_.host.c_str(); }

    /// Drops any connection and makes a new one. A failure is traced, and leaves the channel closed.
    virtual bool open();
    /// Always true.
    virtual bool close();

    /// How many seconds each connect, read and write may wait, and the connection as a whole: the time-out
    /// that `open` finds also ends every wait at that many seconds after it began. 0 or less sets no limit.
    virtual void setTimeout(long seconds) { timeout_ = seconds; }
    virtual long getTimeout() const { return timeout_; }

    /// From now on `open` connects to the proxy.
    virtual void setProxy(const char* host, unsigned int port);
    virtual bool isUsingProxy() const { return usingProxy_; }
    virtual const char* getProxyServer() const { return proxyHost_.c_str(); }
    virtual unsigned int getProxyPort() const { return proxyPort_; }

    /// Return the number of bytes moved, which may be less than `length`; a read gives 0 once the peer has
    /// closed. Or else a code, with the channel left closed:
    ///  - VEX_HTTPCLN_ERR_INVALID_STATE: it was not open;
    ///  - VEX_HTTPCLN_ERR_IO_ERROR: the time-out ran out;
    ///  - VEX_HTTPCLN_ERR_SOCKET_CLOSED: the connection broke.
    virtual int readData(void* buffer, int length);
    virtual int writeData(void* buffer, int length);
    virtual bool isChannelOpen() const { return socket_ != noSocket; }

    VEX_ROOT_IDENTITY(VEXHTTPChannel)

private:
    static constexpr int noSocket = -1;

    bool OpenChannel();
    bool OpenChannel_real(const char* host, unsigned int port);
    void CloseChannel();
    template <class Move>
    int transfer(short readiness, int length, Move move);

    using Clock = std::chrono::steady_clock;
    /// When the time-out that `open` found runs out for the connection as a whole; none without one.
    std::optional<Clock::time_point> connectionEnd() const;
    void setConnectionEnd(const std::optional<Clock::time_point>& end);

    VEXURL url_;
    int socket_ = noSocket;
    // The connection's end, in ticks of the steady clock or 0 for none, in two halves that sit where the
    // alignment of the members around them leaves room, so that the class keeps the size that programs
    // built against it know.
    std::uint32_t connectionEndLow_ = 0;
    long timeout_ = defaultTimeout;
    bool usingProxy_ = false;
    std::uint32_t connectionEndHigh_ = 0;
    VEXString proxyHost_;
    unsigned int proxyPort_ = 0;
};
