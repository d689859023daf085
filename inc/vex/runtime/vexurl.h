#pragma once

#include <vex/runtime/vexidentity.h>
#include <vex/runtime/vexstring.h>

/// A URL split into its parts as RFC 3986 reads "scheme://authority" and what follows it. The authority
/// ends at the first "/", "?" or "#", and is [ userinfo "@" ] host [ ":" port ]: its host follows the last
/// "@" in it. Only `text`, the URL as it was given and as getURL() returns it, keeps the userinfo: the
/// host, port and path hold none of it. Parsing never fails: a text without "://", or with another scheme,
/// leaves the protocol unknown; an authority without a host, or one that cannot be read, leaves the host
/// empty.
class VEXURL {
public:
    enum Protocol : int {
        PROTOCOL_HTTP = 0,
        PROTOCOL_HTTPS = 1,
        PROTOCOL_FTP = 2,
        PROTOCOL_FILE = 3,
        PROTOCOL_LDAP = 4,
        PROTOCOL_UNKNOWN = 5
    };

    VEXURL() = default;
    VEXURL(const VEXString& url);

    VEX_ROOT_IDENTITY(VEXURL)

    /// Replaces every field. Null is the empty text.
    void setURL(const char* url);
    /// The text as it was given; null when that is empty.
    const char* getURL() const { return text.empty() ? nullptr : text.c_str(); }
    /// Sets the protocol, and its default port, from a scheme in any case.
    void setProtocol(const VEXString& scheme);
    /// Sets the protocol and its default port from the scheme. For a known scheme, then sets the host, the
    /// port that the authority names, and the path unless the URL has none. Leaves `text` alone, and every
    /// field when there is no "://".
    void ParseURL(VEXString url);

    int protocol = PROTOCOL_UNKNOWN;
    /// As written, without brackets or userinfo; an IPv6 zone ("%25eth0") stays in it. Empty when the
    /// authority has no host, or cannot be read: it names a port that is not decimal digits from 0 to 65535,
    /// or a "]" is missing or followed by anything but ":" and a port, or the brackets hold neither an IPv6
    /// address nor an IPvFuture (RFC 3986, 3.2.2).
    VEXString host;
    /// The one that the authority names; the scheme's default when it names none or an empty one.
    unsigned short port = 0;
    /// All that follows the authority, as given: the path, query and fragment. It begins with "/", "?" or
    /// "#", and is empty when nothing follows.
    VEXString path;
    /// The URL exactly as it was given, its userinfo included.
    VEXString text;
};
