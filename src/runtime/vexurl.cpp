#include <vex/runtime/vexurl.h>

#include <climits>
#include <cstdlib>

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

unsigned short portFrom(const VEXString& digits) {
    const long port = std::strtol(digits.c_str(), nullptr, 10);
    return port < 0 || port > USHRT_MAX ? 0 : static_cast<unsigned short>(port);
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

bool takeHost(VEXString& rest, VEXString& host) {
    const bool bracketed = takeIfNext(rest, '[');
    const VEXString name = takeUntil(rest, bracketed ? "]" : ":");
    if (bracketed ? !takeIfNext(rest, ']') : name.empty())
        return false;
    host = name;
    return true;
}

// RFC 3986, 3.2: the authority is [ userinfo "@" ] host [ ":" port ]. The userinfo may hold "@" and ":",
// the host and port hold no "@", so the host begins after the last "@".
void readAuthority(VEXString authority, VEXURL& url) {
    authority.erase(0, authority.rfind('@') + 1);
    if (!takeHost(authority, url.host))
        return;
    if (takeIfNext(authority, ':'))
        url.port = portFrom(authority);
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
    // RFC 3986, 3.2: the authority ends at the first "/", "?" or "#".
    readAuthority(takeUntil(url, "/?#"), *this);
    if (!url.empty())
        path = url;
}
