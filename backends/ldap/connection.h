#pragma once

#include <vex/store/directory/vexdirconnectinfo.h>

#include <ldap.h>

#include <memory>
#include <string>
#include <vector>

namespace directory {

/// The port of a connect info or a URL.
inline int portOrDefault(int port) {
    return port == 0 ? LDAP_PORT : port;
}

/// A bound connection to one server, which follows no referral. Failures throw VEXDIRException.
class Connection {
public:
    /// A server that cannot be reached throws `error`.
    Connection(const VEXDIRConnectInfo::LDAP& info, int error);

    bool isAlive() const;
    /// The values of a binary attribute of the entry `dn`; none when either is missing.
    std::vector<VEXBuffer> read(const std::string& dn, const std::string& attribute);

private:
    struct Unbind {
        void operator()(LDAP* handle) const;
    };

    void open(const VEXDIRConnectInfo::LDAP& info, int error);
    void bind(const VEXDIRConnectInfo::LDAP& info, int error);
    std::vector<VEXBuffer> valuesOf(LDAPMessage* entry, const std::string& attribute) const;

    std::unique_ptr<LDAP, Unbind> handle_;
};

}  // namespace directory
