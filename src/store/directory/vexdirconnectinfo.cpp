#include <vex/store/directory/vexdirconnectinfo.h>

VEXDIRConnectInfo::OBJECT::OBJECT(const VEXConstString& host, int portNumber, const VEXConstString& user,
                                  const VEXASNCBuffer& password)
    : hostName(host), port(portNumber), userName(user), userPassword(password, VEXASN_SECURE) {}

VEXDIRConnectInfo::OBJECT::~OBJECT() = default;

void VEXDIRConnectInfo::OBJECT::setUserPassword(const VEXASNCBuffer& password) {
    userPassword = VEXBuffer(password, VEXASN_SECURE);
}

VEXDIRConnectInfo::LDAP::LDAP(const VEXConstString& host, int portNumber, const VEXConstString& user,
                              const VEXASNCBuffer& password, const VEXConstString& parameter,
                              LDAPVersion version, LDAPErrorLevel errorLevel)
    : OBJECT(host, portNumber, user, password),
      ldapVersion(version),
      ldapErrorLevel(errorLevel),
      ldapParameter(parameter) {}

VEXDIRConnectInfo::LDAP* VEXDIRConnectInfo::LDAP::duplicate() const {
    return new LDAP(*this);
}
