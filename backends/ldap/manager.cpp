// The entry of the back end, and its manager.

#include <vex/runtime/vexlibrarymanager.h>
#include <vex/store/directory/vexdirmanager.h>
#include <vex/x509/vexasnutility.h>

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

// Null for another scheme.
Url parse(const VEXString& uri) {
    constexpr std::string_view scheme = "ldap://";
    LDAPURLDesc* url = nullptr;
    if (uri.substr(0, scheme.size()).compare_ignorecase(scheme.data()) == 0) {
        if (const int result = ldap_url_parse(uri.c_str(), &url))
            throw VEXDIRException(VEX_HERE, VEXDIR_ERR_QUERY_ENTRY_FAILED, "ldap_url_parse", result);
    }
    return {url, ldap_free_urldesc};
}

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
    if (!url.lud_attrs)
        return {certificateRevocationList};
    Attributes lists;
    for (const char* list : {certificateRevocationList, authorityRevocationList, deltaRevocationList}) {
        if (asksFor(url, list))
            lists.push_back(list);
    }
    return lists;
}

template <class Action>
auto reportingMalformed(const char* file, int line, const char* what, Action action) {
    try {
        return action();
    } catch (const VEXASNException& failure) {
        throw VEXDIRException(file, line, VEXDIR_ERR_QUERY_ENTRY_FAILED, what, failure.getError());
    }
}

class Manager : public VEXDIRManager {
public:
    explicit Manager(const VEXDIRConnectInfo::LDAP& info)
        : info_(info), connection_(info, VEXDIR_ERR_DIR_OPEN_FAILED) {}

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
        return host.empty() || (host.compare_ignorecase(info_.hostName) == 0 &&
                                portOrDefault(url.lud_port) == portOrDefault(info_.port));
    }

    VEXASNCertificateContainer* certificates(const VEXASNx500Name& subject, const char* attribute) {
        return read<VEXASNCertificateContainer, VEXASNx509Certificate>(dnOf(subject), {attribute});
    }
    VEXASNCRLContainer* lists(const std::string& dn, const Attributes& attributes) {
        return read<VEXASNCRLContainer, VEXASNCertificateList>(dn, attributes);
    }

    template <class Container, class Element>
    Container* read(const std::string& dn, const Attributes& attributes) {
        auto elements = std::make_unique<Container>(VEX_OWNED);
        for (const char* attribute : attributes) {
            for (const VEXBuffer& der : connection().read(dn, attribute))
                elements->push_back(reportingMalformed(VEX_HERE, "read", [&] {
                                        return vex::decoded<Element>(der);
                                    }).release());
        }
        return elements.release();
    }

    // Servers hang up on idle clients.
    Connection& connection() {
        if (!connection_.isAlive())
            connection_ = Connection(info_, VEXDIR_ERR_QUERY_ENTRY_FAILED);
        return connection_;
    }

    VEXDIRConnectInfo::LDAP info_;
    Connection connection_;
};

void* connect(void* info) {
    return static_cast<VEXDIRManager*>(new Manager(*static_cast<const VEXDIRConnectInfo::LDAP*>(info)));
}

const VEXPluginRegistration registration("vex7drld", connect);

}  // namespace
}  // namespace directory
