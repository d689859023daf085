#pragma once

#include <vex/runtime/vexidentity.h>
#include <vex/runtime/vexstring.h>

/// A URL split into its parts as RFC 3986 reads "scheme://authority", then the path, query and fragment.
/// The authority ends at the first "/", "?" or "#", and its host follows the last "@" in it: the userinfo
/// before that is kept in no field. Parsing never fails: text that cannot be split leaves the protocol
/// unknown or the host empty.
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
    /// Sets the protocol and its default port from the scheme; for a known one also the host, any port named
    /// and any path. Leaves `text` alone, and the other fields when there is no "://".
    void ParseURL(VEXString url);

    int protocol = PROTOCOL_UNKNOWN;
    /// Without brackets and userinfo. Empty when the authority has none, or cannot be read: it names a port
    /// that is not decimal digits from 0 to 65535, or a "]" is missing or followed by anything but a port.
    VEXString host;
    unsigned short port = 0;  ///< the one named, or the scheme's default when none or an empty one is
    VEXString path;           ///< all that follows the authority, query and fragment included, as given
    VEXString text;
};
