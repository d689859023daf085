#include <vex/runtime/vexurl.h>

#include "runtime/urlhost.h"

#include <charconv>
#include <climits>
#include <string_view>
#include <system_error>

namespace {

constexpr struct {
    const char* name;
    VEXURL::Protocol protocol;
    unsigned short port;
} schemes[] = {
    {"http", VEXURL::PROTOCOL_HTTP, 80},  {"https", VEXURL::PROTOCOL_HTTPS, 443},
    {"ftp", VEXURL::PROTOCOL_FTP, 21},    {"file", VEXURL::PROTOCOL_FILE, 0},
    {"ldap", VEXURL::PROTOCOL_LDAP, 389},
};

bool mayBeURL(const VEXString& text) {
    const bool hasDriveLetter = text.size() > 2 && text[1] == ':' && (text[2] == '/' || text[2] == '\\');
    return !text.empty() && static_cast<unsigned char>(text[0]) < 0x80 && !hasDriveLetter;
}

// RFC 3986, 3.2.3: a port is decimal digits, and an empty one leaves the scheme's default. False for
// anything else and for a number above 65535, leaving the port as it was.
bool readPort(std::string_view digits, unsigned short& port) {
    unsigned long number = 0;
    const char* end = digits.data() + digits.size();
    if (digits.empty())
        return true;
    const auto [stop, error] = std::from_chars(digits.data(), end, number);
    if (stop != end || error != std::errc() || number > USHRT_MAX)
        return false;
    port = static_cast<unsigned short>(number);
    return true;
}

// Removes and returns what comes before the first of the delimiters.
VEXString takeUntil(VEXString& rest, const char* delimiters) {
    VEXString taken = rest.substr(0, rest.find_first_of(delimiters));
    rest.erase(0, taken.size());
    return taken;
}

bool takeIfNext(VEXString& rest, char expected) {
    const bool next = !rest.empty() && rest[0] == expected;
    if (next)
        rest.erase(0, 1);
    return next;
}

// RFC 3986, 3.2.2: brackets hold an IPv6 address, which has a ":", or an IPvFuture, "v", a version in hex
// digits and a ".". Anything else in them, such as an IPv4 address, is no host.
bool isIPLiteral(std::string_view name) {
    if (name.find(':') != name.npos)
        return true;
    const std::size_t dot = name.find('.');
    constexpr std::string_view hexDigits = "0123456789ABCDEFabcdef";
    return name.size() > 2 && (name[0] == 'v' || name[0] == 'V') && dot != name.npos && dot > 1 &&
           dot + 1 < name.size() && name.substr(1, dot - 1).find_first_not_of(hexDigits) == name.npos;
}

bool takeHost(VEXString& rest, VEXString& host) {
    const bool bracketed = takeIfNext(rest, '[');
    const VEXString name = takeUntil(rest, bracketed ? "]" : ":");
    if (bracketed ? !takeIfNext(rest, ']') || !isIPLiteral(name.view()) : name.empty())
        return false;
    host = name;
    return true;
}

// RFC 3986, 3.2: the authority ends at the first "/", "?" or "#", and is [ userinfo "@" ] host [ ":" port ].
// The userinfo may hold "@" and ":", the host and port hold no "@", so the host begins after the last "@".
// Takes the authority from what follows "://", and returns its host and port.
VEXString takeHostAndPort(VEXString& rest) {
    VEXString authority = takeUntil(rest, "/?#");
    authority.erase(0, authority.rfind('@') + 1);
    return authority;
}

// An authority that cannot be read has no host, so that no request goes to a guess at it.
void readHostAndPort(VEXString authority, VEXURL& url) {
    VEXString host;
    const bool readable =
        takeHost(authority, host) &&
        (authority.empty() || (takeIfNext(authority, ':') && readPort(authority.view(), url.port)));
    url.host = readable ? host : VEXString();
}

}  // namespace

VEXURL::VEXURL(const VEXString& url) : text(url) {
    if (mayBeURL(text))
        ParseURL(text);
}

void VEXURL::setURL(const char* url) {
    *this = VEXURL(url);
}

void VEXURL::setProtocol(const VEXString& scheme) {
    protocol = PROTOCOL_UNKNOWN;
    port = 0;
    for (const auto& known : schemes) {
        if (scheme.compare_ignorecase(known.name) == 0) {
            protocol = known.protocol;
            port = known.port;
        }
    }
}

void VEXURL::ParseURL(VEXString url) {
    const VEXString separator = "://";
    const unsigned int schemeLength = url.find(separator);
    if (schemeLength == VEXString::npos)
        return;
    setProtocol(url.substr(0, schemeLength));
    url.erase(0, schemeLength + separator.size());
    if (protocol == PROTOCOL_UNKNOWN)
        return;
    readHostAndPort(takeHostAndPort(url), *this);
    if (!url.empty())
        path = url;
}

bool vex::hostIsIPLiteral(const VEXURL& url) {
    // Only an IP literal holds a ":". A name such as "v1.example" reads as an IPvFuture too, so for the
    // others only the brackets of the text tell.
    if (url.host.find(':') != VEXString::npos)
        return true;
    const VEXString separator = "://";
    const unsigned int schemeLength = url.text.find(separator);
    if (url.host.empty() || schemeLength == VEXString::npos)
        return false;
    VEXString rest = url.text.substr(schemeLength + separator.size());
    return takeHostAndPort(rest).find("[" + url.host + "]") == 0;
}
