#pragma once

#include <vex/http/vexhttpchannel.h>
#include <vex/runtime/vexbuffer.h>

#include <memory>
#include <string>

/// A failure during an exchange. `getResponse` turns it into its result.
class VEXHTTPClientException : public VEXException {
public:
    using VEXException::VEXException;
    VEX_IDENTITY(VEXHTTPClientException, VEXException)
};

/// The base of the HTTP/1.1 transports. Each exchange has a connection of its own; there is no TLS, and no
/// redirect is followed. A client serves one thread at a time.
class VEXHttpClient {
public:
    /// `maxPayload` is the most bytes that one response may bring, its header included. `timeout` is in
    /// seconds, and bounds each exchange as a whole: the connect, the request and the response (see
    /// VEXHTTPChannel::setTimeout).
    VEXHttpClient(int maxPayload, int timeout);
    /// Takes over the channel, with its time-out and proxy. Null throws VEX_ERR_INVALID_ARGUMENT.
    VEXHttpClient(VEXHTTPChannel* httpChannel, int maxPayload);
    virtual ~VEXHttpClient();

    /// One whole exchange. Returns what `getResponse` does, or, with `response` as it was:
    ///  - VEX_HTTPCLN_ERR_IO_ERROR: the time-out ran out while connecting, as it does for any later wait;
    ///  - VEX_HTTPCLN_ERR_OPEN_CONNECTION_FAILED: no connection could be made otherwise;
    ///  - VEX_HTTPCLN_ERR_NOT_SUPPROTED, before any connection to a server or a proxy is made: the URL is not
    ///    http, has no host (RFC 9110, 4.2.1), has an authority that cannot be read, such as one with a port
    ///    that is not decimal digits from 0 to 65535 (VEXURL leaves the host of both empty), or holds a blank
    ///    or a control character.
    /// The request goes to the URL's host and port in the origin form, or to the proxy in the absolute form,
    /// written from "http://", that host and port, and the path. In both the path is "/" when the URL has
    /// none, also before a query (RFC 9110, 4.2.3). Neither the request line nor the Host field holds the
    /// userinfo (RFC 9110, 4.2.4), the fragment or an IPv6 zone (RFC 6874, 4). Both write an IP literal
    /// host, IPv6 or IPvFuture (RFC 3986, 3.2.2), in brackets, name any port but 80, and
    /// percent-encode the octets from 0x80 up, the ASCII characters that a URI may not hold there ("[" and
    /// "]" among them, but for those brackets) and a "%" that begins no escape. An escape that the URL
    /// holds, such as "%41", stays as it is.
    virtual int getHttpResponse(const VEXBuffer& url, const VEXBuffer& request, VEXBuffer& response) = 0;

    VEX_ROOT_IDENTITY(VEXHttpClient)

    const VEXHTTPChannel& getSocketChannel() const { return *channel_; }
    const char* getURL() const { return channel_->getURL(); }
    void setURL(const char* url) { channel_->setURL(url); }
    void setTimeout(long seconds) { channel_->setTimeout(seconds); }
    long getTimeout() const { return channel_->getTimeout(); }

    void setProxy(const char* host, unsigned int port) { channel_->setProxy(host, port); }
    bool isUsingProxy() const { return channel_->isUsingProxy(); }
    /// Null without a proxy.
    const char* getProxyServer() const { return isUsingProxy() ? channel_->getProxyServer() : nullptr; }
    int getProxyPort() const { return static_cast<int>(channel_->getProxyPort()); }

    bool openChannel();
    bool closeChannel();
    /// Points the channel at `url`, unless that is its URL already, and connects anew.
    bool reconnectIfNeeded(const VEXBuffer& url);

    /// Sends a formatted request over the open channel, reads the answer and closes the channel. Returns 0
    /// with the body appended to `response`, or a code with `response` emptied:
    ///  - VEX_HTTPCLN_ERR_IO_ERROR: a time-out, a status outside 2xx, a header or a line of the chunked
    ///    framing of more than 64 KiB, or an answer malformed or cut short;
    ///  - VEX_HTTPCLN_ERR_NOT_SUPPROTED: a transfer coding other than chunked, which the client does not
    ///    decode. "identity" changes nothing and is passed over, so beside it alone a Content-Length frames
    ///    the body; chunked overrides a Content-Length (RFC 9112, 6.3);
    ///  - VEX_HTTPCLN_ERR_CONTENT_TOO_BIG_ERROR: more than the maximum payload came or was announced;
    ///  - VEX_HTTPCLN_ERR_SOCKET_CLOSED or VEX_HTTPCLN_ERR_INVALID_STATE, from the channel.
    int getResponse(const VEXBuffer& request, VEXBuffer& response);

    /// One read or write. They return the count, and throw the channel's codes as VEXHTTPClientException.
    int readBytes(void* buffer, int length);
    int sendBytes(const void* buffer, int length);
    /// Throws VEXHTTPClientException when `total` is above the maximum payload.
    void checkMaxPayload(long total) const;

protected:
    /// The work of `getHttpResponse`. Each line of `fields` ends in CR LF; the host field goes before them.
    int exchange(const char* method, const VEXBuffer& url, const std::string& fields, const VEXBuffer& body,
                 VEXBuffer& response);

    /// A new channel with the time-out and proxy of this client's, but no URL.
    std::unique_ptr<VEXHTTPChannel> similarChannel() const;
    int getMaxPayload() const { return maxPayload_; }

private:
    /// Points the channel at `url`, unless that is its URL already. True for an http URL with a host.
    bool aimAt(const VEXBuffer& url);
    int sendAndReceive(const VEXBuffer& request, VEXBuffer& response);

    std::unique_ptr<VEXHTTPChannel> channel_;
    int maxPayload_;
};
