// The entry of the back end, and its manager.

#include <vex/runtime/vexlibrarymanager.h>
#include <vex/runtime/vextrace.h>
#include <vex/store/directory/vexdirmanager.h>
#include <vex/x509/vexasnutility.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "connection.h"
#include "distinguishedname.h"

namespace directory {
namespace {

// RFC 4523, 4.
constexpr char userCertificate[] = "userCertificate";
constexpr char cACertificate[] = "cACertificate";
constexpr char certificateRevocationList[] = "certificateRevocationList";
constexpr char authorityRevocationList[] = "authorityRevocationList";
constexpr char deltaRevocationList[] = "deltaRevocationList";

using Attributes = std::vector<const char*>;
using Url = std::unique_ptr<LDAPURLDesc, decltype(&ldap_free_urldesc)>;

[[noreturn]] void refuseUrl(const char* file, int line, const char* reason) {
    throw VEXDIRException(file, line, VEXDIR_ERR_QUERY_ENTRY_FAILED, reason);
}

// The distinguished name as the URL writes it, escapes and all.
std::string_view writtenName(std::string_view uri, std::size_t schemeSize) {
    std::string_view rest = uri.substr(schemeSize);
    rest.remove_prefix(std::min(rest.size(), rest.find('/')));
    return rest.substr(0, rest.find('?'));
}

// libldap's escapes end the name at a NUL, so it would name another entry than the URL does.
bool hasEscapedNul(std::string_view name) {
    // The search resumes just after each percent sign, so "%2500" is no match: its only escape is
    // %25, and the zeros after it are ordinary text.
    for (std::size_t at = name.find('%'); at != std::string_view::npos; at = name.find('%', at + 1)) {
        if (name.substr(at + 1, 2) == "00")
            return true;
    }
    return false;
}

// Null for another scheme.
Url parse(const VEXString& uri) {
    constexpr std::string_view scheme = "ldap://";
    LDAPURLDesc* url = nullptr;
    if (uri.substr(0, scheme.size()).compare_ignorecase(scheme.data()) != 0)
        return {url, ldap_free_urldesc};
    if (const int result = ldap_url_parse(uri.c_str(), &url))
        throw VEXDIRException(VEX_HERE, VEXDIR_ERR_QUERY_ENTRY_FAILED, "ldap_url_parse", result);
    // Takes ownership before the checks below, so that a refusal frees the description as it
    // throws.
    Url parsed(url, ldap_free_urldesc);
    // RFC 4516, 2.1: none is understood here, so a critical one makes the URL unusable.
    if (parsed->lud_crit_exts != 0)
        refuseUrl(VEX_HERE, "The URL has a critical extension");
    if (hasEscapedNul(writtenName(uri.view(), scheme.size())))
        refuseUrl(VEX_HERE, "The name in the URL holds a NUL");
    return parsed;
}

// The attribute list must not be null; it ends at a null pointer. Options are cut off before
// comparing, so "certificateRevocationList;binary" asks for certificateRevocationList.
bool asksFor(const LDAPURLDesc& url, const char* attribute) {
    for (char** asked = url.lud_attrs; *asked; ++asked) {
        const VEXString description = *asked;
        if (description.substr(0, description.find(';')).compare_ignorecase(attribute) == 0)
            return true;
    }
    return false;
}

// A URL comes out of a certificate, so it may choose among the lists but reach no other attribute.
Attributes listsAskedFor(const LDAPURLDesc& url) {
    // A URL that names no attributes at all means the plain revocation list.
    if (!url.lud_attrs)
        return {certificateRevocationList};
    // The result follows the order of this loop, not that of the URL, and holds a list once even
    // if the URL repeats it. A URL that names only other attributes, or "*", gets an empty result,
    // and then nothing is read from the server.
    Attributes lists;
    for (const char* list : {certificateRevocationList, authorityRevocationList, deltaRevocationList}) {
        if (asksFor(url, list))
            lists.push_back(list);
    }
    return lists;
}

// Runs the action and turns a decoding failure into a VEXDIRException that keeps its error code.
// File and line are parameters so that the exception points at the caller. Other exceptions pass
// through unchanged.
template <class Action>
auto reportingMalformed(const char* file, int line, const char* what, Action action) {
    try {
        return action();
    } catch (const VEXASNException& failure) {
        throw VEXDIRException(file, line, VEXDIR_ERR_QUERY_ENTRY_FAILED, what, failure.getError());
    }
}

// Answers directory lookups over one connection. Each lookup by name turns the name into LDAP text
// and picks the attribute; a lookup by URL takes both from the URL. All of them end in the read
// template, which fetches the values and decodes them.
class Manager : public VEXDIRManager {
public:
    // Connects at once, so an unreachable server fails the construction, with another error code
    // than a later reconnection gives.
    explicit Manager(const VEXDIRConnectInfo::LDAP& info)
        : info_(info), connection_(info, VEXDIR_ERR_DIR_OPEN_FAILED) {}

    // A duplicate opens a connection of its own from the same info, and so can fail as the
    // constructor can.
    Manager* duplicate() const override { return new Manager(info_); }
    bool isConnected() override { return connection_.isAlive(); }

    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) override {
        return certificates(subject, cACertificate);
    }
    VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name& subject) override {
        return certificates(subject, userCertificate);
    }
    VEXASNCRLContainer* getARLs(const VEXASNx500Name& issuer) override {
        return lists(dnOf(issuer), {authorityRevocationList});
    }
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) override {
        return lists(dnOf(issuer), {certificateRevocationList});
    }
    VEXASNCRLContainer* getViaURI(const VEXString& uri) override {
        const Url url = parse(uri);
        // A URL for another scheme or server is answered with an empty container, not with an
        // error. Only a URL that parse refuses throws here.
        if (!url || !url->lud_dn || !isOurServer(*url))
            return new VEXASNCRLContainer(VEX_OWNED);
        return lists(url->lud_dn, listsAskedFor(*url));
    }

private:
    static std::string dnOf(const VEXASNx500Name& name) {
        return reportingMalformed(VEX_HERE, "distinguishedNameOf", [&] { return distinguishedNameOf(name); });
    }

    // A URL without a host leaves the choice of server to the client (RFC 4516, 2).
    bool isOurServer(const LDAPURLDesc& url) const {
        const VEXString host = url.lud_host;
        // Hosts are compared as text, so an alias or an address of the same server counts as
        // another one. Ports are compared after the default is filled in: a configured 0 matches a
        // URL with 389.
        return host.empty() || (host.compare_ignorecase(info_.hostName) == 0 &&
                                portOrDefault(url.lud_port) == portOrDefault(info_.port));
    }

    VEXASNCertificateContainer* certificates(const VEXASNx500Name& subject, const char* attribute) {
        return read<VEXASNCertificateContainer, VEXASNx509Certificate>(dnOf(subject), {attribute});
    }
    VEXASNCRLContainer* lists(const std::string& dn, const Attributes& attributes) {
        return read<VEXASNCRLContainer, VEXASNCertificateList>(dn, attributes);
    }

    // A value that does not decode is left out, so that it hides none beside it. When no value decodes, the
    // answer is not that there is none.
    template <class Container, class Element>
    Container* read(const std::string& dn, const Attributes& attributes) {
        // Held by a unique_ptr until the end, because a failed read of an attribute is not caught
        // below and discards what was gathered so far.
        auto elements = std::make_unique<Container>(VEX_OWNED);
        std::optional<VEXDIRException> malformed;
        for (const char* attribute : attributes) {
            for (const VEXBuffer& der : connection().read(dn, attribute)) {
                try {
                    elements->push_back(reportingMalformed(VEX_HERE, "read", [&] {
                                            return vex::decoded<Element>(der);
                                        }).release());
                } catch (const VEXDIRException& failure) {
                    VEX_TRACE_EXCEPTION(VEX_COMPONENT_ACCESS, failure);
                    malformed = failure;
                }
            }
        }
        // With three values of which one is bad, the other two are returned and the failure is
        // only traced. With all three bad, the last failure is thrown. With no values at all, the
        // container is returned empty.
        if (malformed && elements->size() == 0)
            throw *malformed;
        return elements.release();
    }

    // Servers hang up on idle clients.
    Connection& connection() {
        // The new connection is made before the old one is replaced. If that throws, the old one
        // stays in place and the next call tries again.
        if (!connection_.isAlive())
            connection_ = Connection(info_, VEXDIR_ERR_QUERY_ENTRY_FAILED);
        return connection_;
    }

    // Kept after connecting, for reconnection, for duplicates and for telling whether a URL means
    // this server.
    VEXDIRConnectInfo::LDAP info_;
    Connection connection_;
};

// The info must point to a VEXDIRConnectInfo::LDAP. The cast to the base class comes before the
// conversion to void*, since whoever gets the bare pointer can only cast it back to the type it
// was made from.
void* connect(void* info) {
    return static_cast<VEXDIRManager*>(new Manager(*static_cast<const VEXDIRConnectInfo::LDAP*>(info)));
}

const VEXPluginRegistration registration("vex7drld", connect);

}  // namespace
}  // namespace directory
