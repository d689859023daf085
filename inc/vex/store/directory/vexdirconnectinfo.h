#pragma once

#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexconststring.h>
#include <vex/runtime/vexidentity.h>

/// Which directory to connect to, and as whom. The back end reads the fields.
class VEXDIRConnectInfo {
public:
    enum LDAPVersion : int { VERSION_2 = 2, VERSION_3 = 3 };
    /// Our back end has one level, at which it reports every failure.
    enum LDAPErrorLevel : int { REPORT_ALL_ERRORS = 0 };

    class OBJECT {
    public:
        OBJECT(const VEXConstString& host, int portNumber, const VEXConstString& user,
               const VEXASNCBuffer& password);
        OBJECT(const OBJECT&) = default;
        OBJECT& operator=(const OBJECT&) = default;
        virtual ~OBJECT();

        /// A copy that belongs to the caller.
        virtual OBJECT* duplicate() const = 0;

        VEX_ROOT_IDENTITY(VEXDIRConnectInfo::OBJECT)

        /// An empty password clears the former one.
        void setUserPassword(const VEXASNCBuffer& password);

        VEXConstString hostName;  ///< one host, by name or by address
        int port;                 ///< 0 for the protocol's own
        VEXConstString userName;  ///< the distinguished name to bind as; empty for anonymous access
        VEXBuffer userPassword;   ///< sensitive
    };

    /// WARNING: our back end speaks LDAP without TLS, so a password crosses the network in the clear.
    /// Certificates and CRLs are signed and mostly public: prefer anonymous access.
    class LDAP : public OBJECT {
    public:
        LDAP(const VEXConstString& host, int portNumber, const VEXConstString& user,
             const VEXASNCBuffer& password, const VEXConstString& parameter = VEXConstString(),
             LDAPVersion version = VERSION_3, LDAPErrorLevel errorLevel = REPORT_ALL_ERRORS);

        LDAP* duplicate() const override;

        VEX_IDENTITY(VEXDIRConnectInfo::LDAP, OBJECT)

        LDAPVersion ldapVersion;
        LDAPErrorLevel ldapErrorLevel;
        VEXConstString ldapParameter;  ///< for a back end with settings of its own; ours has none
    };
};
