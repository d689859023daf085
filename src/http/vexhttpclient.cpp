#include <vex/http/vexhttpclient.h>
#include <vex/runtime/vextrace.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "http/responsereader.h"
#include "runtime/hex.h"
#include "runtime/urlhost.h"

namespace {

// Whether the time-out, in seconds, ran out since `start`: a connect that it cuts short fails as any other
// wait of the exchange does.
bool hasRunOut(long timeout, std::chrono::steady_clock::time_point start) {
    return timeout > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
                              static_cast<double>(timeout);
}

int countOrThrow(const char* file, int line, int result, const char* message) {
    if (result <= VEXHTTPChannel::maxTransfer)
        return result;
    VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_MESSAGE,
              "We got socket error " << std::to_string(result) << '\n');
    throw VEXHTTPClientException(file, line, result, message);
}

// URLs come out of certificates. With a blank or a line end in one, its author would write the request.
bool fitsInRequestLine(const VEXBuffer& url) {
    constexpr unsigned char del = 0x7F;
    return std::none_of(url.get().begin(), url.get().end(),
                        [](unsigned char byte) { return byte <= ' ' || byte == del; });
}

// A request target holds neither an octet from 0x80 up nor these ASCII characters (RFC 3986, 2, 3.3, 3.4
// and appendix A): "[" and "]" only ever enclose an IP literal host. Each goes as "%" and two upper-case
// digits (2.1).
bool isExcludedFromURIs(unsigned char octet) {
    constexpr unsigned char firstNonASCII = 0x80;
    constexpr std::string_view excluded = "\"<>\\^`{|}[]";
    return octet >= firstNonASCII || excluded.find(static_cast<char>(octet)) != excluded.npos;
}

bool isHexDigit(char digit) {
    constexpr std::string_view hexDigits = "0123456789ABCDEFabcdef";
    return hexDigits.find(digit) != hexDigits.npos;
}

// An escape that the URL holds keeps its meaning. A "%" that begins none is a percent sign of its own,
// and is encoded like any other (2.4).
bool beginsAnEscape(std::string_view text) {
    return text.size() > 2 && text[0] == '%' && isHexDigit(text[1]) && isHexDigit(text[2]);
}

VEXString percentEncoded(const VEXString& text) {
    std::string encoded;
    for (std::string_view rest = text.view(); !rest.empty(); rest.remove_prefix(1)) {
        const auto octet = static_cast<unsigned char>(rest[0]);
        if (isExcludedFromURIs(octet) || (octet == '%' && !beginsAnEscape(rest)))
            encoded += '%' + vex::hexOf({&octet, 1}, /*upperCase=*/true);
        else
            encoded += rest[0];
    }
    return VEXString(std::move(encoded));
}

// The fragment is for the client alone: a request target has none (RFC 9112, 3.2).
VEXString withoutFragment(const VEXString& text) {
    return text.substr(0, text.find('#'));
}

// RFC 9110, 7.2: the host as a URI writes it, an IP literal in brackets (RFC 3986, 3.2.2), and the port
// unless it is http's. An IP literal holds no escape, so a "%" in one begins an IPv6 zone, which means
// something on this machine alone: none goes out (RFC 6874, 4).
VEXString hostField(const VEXURL& url) {
    constexpr unsigned short httpPort = 80;
    VEXString field = vex::hostIsIPLiteral(url)
                          ? "[" + percentEncoded(url.host.substr(0, url.host.find('%'))) + "]"
                          : percentEncoded(url.host);
    if (url.port != httpPort)
        field += (":" + std::to_string(url.port)).c_str();
    return field;
}

// RFC 9112, 3.2: a proxy gets the absolute form, a server the origin form. The absolute form is written
// from the parts, so that it names the host and port that the Host field does, and no userinfo, which a
// sender must not generate (RFC 9110, 4.2.4). An empty path is "/" in both (RFC 9110, 4.2.3, and RFC 3986,
// 6.2.3), so that a proxy which would write "/" itself keeps the query.
VEXString requestTarget(const VEXHTTPChannel& channel) {
    const VEXURL& url = channel.getURLObject();
    VEXString path = withoutFragment(url.path);
    if (path.find('/') != 0)
        path = "/" + path;
    return channel.isUsingProxy() ? "http://" + hostField(url) + percentEncoded(path) : percentEncoded(path);
}

VEXBuffer formatRequest(const char* method, const VEXHTTPChannel& channel, const std::string& fields,
                        const VEXBuffer& body) {
    VEXBuffer request(VEXString(method) + " " + requestTarget(channel) + " HTTP/1.1\r\nHOST:" +
                      hostField(channel.getURLObject()) + "\r\n" + fields.c_str() + "\r\n");
    request += body;
    return request;
}

// Spares a large body the copy that appending makes.
void append(VEXBuffer& response, const VEXBuffer& body) {
    if (response.empty() && response.security() == VEXASN_NORMAL)
        response = body;
    else
        response += body;
}

}  // namespace

VEXHttpClient::VEXHttpClient(int maxPayload, int timeout) : VEXHttpClient(new VEXHTTPChannel, maxPayload) {
    setTimeout(timeout);
}

VEXHttpClient::VEXHttpClient(VEXHTTPChannel* httpChannel, int maxPayload)
    : channel_(httpChannel), maxPayload_(maxPayload) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpClient::VEXHttpClient()");
    if (!channel_)
        throw VEXHTTPClientException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "httpChannel is NULL");
}

VEXHttpClient::~VEXHttpClient() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpClient::~VEXHttpClient()");
    closeChannel();
}

bool VEXHttpClient::openChannel() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpClient::openChannel()");
    try {
        return channel_->open();
    } catch (const VEXHTTPChannelException& failure) {
        VEX_TRACE_EXCEPTION(VEX_COMPONENT_GENERAL, failure);
        return false;
    }
}

bool VEXHttpClient::closeChannel() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpClient::closeChannel()");
    return channel_->close();
}

bool VEXHttpClient::reconnectIfNeeded(const VEXBuffer& url) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpClient::reconnectIfNeeded()");
    aimAt(url);
    return openChannel();
}

bool VEXHttpClient::aimAt(const VEXBuffer& url) {
    const std::string text(url.get().chars());
    if (!getURL() || text != getURL())
        setURL(text.c_str());
    // RFC 9110, 4.2.1: an http URI without a host is invalid.
    const VEXURL& target = channel_->getURLObject();
    return target.protocol == VEXURL::PROTOCOL_HTTP && !target.host.empty();
}

int VEXHttpClient::readBytes(void* buffer, int length) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpClient::readBytes()");
    return countOrThrow(VEX_HERE, channel_->readData(buffer, length), "http data read error");
}

int VEXHttpClient::sendBytes(const void* buffer, int length) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpClient::sendBytes()");
    return countOrThrow(VEX_HERE, channel_->writeData(const_cast<void*>(buffer), length),
                        "http Data write error");
}

void VEXHttpClient::checkMaxPayload(long total) const {
    if (total > maxPayload_)
        throw VEXHTTPClientException(VEX_HERE, VEX_HTTPCLN_ERR_CONTENT_TOO_BIG_ERROR,
                                     "Max payload size exceeded");
}

int VEXHttpClient::getResponse(const VEXBuffer& request, VEXBuffer& response) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpClient::getResponse()");
    int result = 0;
    try {
        result = sendAndReceive(request, response);
    } catch (const VEXHTTPClientException& failure) {
        VEX_TRACE_EXCEPTION(VEX_COMPONENT_GENERAL, failure);
        result = failure.getError();
    } catch (...) {
        closeChannel();
        throw;
    }
    closeChannel();
    if (result != 0)
        response.clear();
    return result;
}

int VEXHttpClient::sendAndReceive(const VEXBuffer& request, VEXBuffer& response) {
    for (VEXASNCBuffer rest = request.get(); !rest.empty();)
        rest.skip(static_cast<unsigned long>(sendBytes(rest.data(), static_cast<int>(rest.size()))));
    const std::optional<VEXBuffer> body = vex::readHttpResponse(*this);
    if (!body)
        return VEX_HTTPCLN_ERR_IO_ERROR;
    append(response, *body);
    return 0;
}

int VEXHttpClient::exchange(const char* method, const VEXBuffer& url, const std::string& fields,
                            const VEXBuffer& body, VEXBuffer& response) {
    // Refused before connecting: no server hears of a request that would not be sent.
    if (!fitsInRequestLine(url) || !aimAt(url)) {
        closeChannel();
        return VEX_HTTPCLN_ERR_NOT_SUPPROTED;
    }
    const auto opening = std::chrono::steady_clock::now();
    if (!openChannel())
        return hasRunOut(getTimeout(), opening) ? VEX_HTTPCLN_ERR_IO_ERROR
                                                : VEX_HTTPCLN_ERR_OPEN_CONNECTION_FAILED;
    return getResponse(formatRequest(method, *channel_, fields, body), response);
}

std::unique_ptr<VEXHTTPChannel> VEXHttpClient::similarChannel() const {
    auto channel = std::make_unique<VEXHTTPChannel>();
    channel->setTimeout(getTimeout());
    if (isUsingProxy())
        channel->setProxy(channel_->getProxyServer(), channel_->getProxyPort());
    return channel;
}
