#pragma once

#include <vex/store/directory/vexdirconnectinfo.h>
#include <vex/store/directory/vexdirexception.h>
#include <vex/x509/vexasncertificatelist.h>
#include <vex/x509/vexasnx509certificate.h>

/// A connection to an LDAP directory, as the back end "vex7drld" implements it. It has the queries of a
/// VEXDataSource, without being one.
///
/// A query reads one attribute (RFC 4523, 4) of the entry that the name denotes. Its result is a new
/// container that belongs to the caller, and is empty when the entry or the attribute is missing. A value
/// that does not decode is left out and traced. Any other failure throws VEXDIRException
/// VEXDIR_ERR_QUERY_ENTRY_FAILED: among them a referral or a search reference, which is never followed, an
/// attribute of more than 1,000 values, and one whose values all fail to decode. An answer that holds a
/// search reference is refused whole, with any entry that came beside it, since the directory has told only
/// part of it. Connecting, binding and each query wait ten seconds at most.
///
/// A manager is for one thread at a time. The order of the virtual members is fixed: back ends are built
/// against it.
class VEXDIRManager {
public:
    /// Connects and binds. The manager belongs to the caller. Besides the loader's
    /// VEX_ERR_LOAD_LIBRARY_FAILED it throws:
    ///  - VEXDIR_ERR_INVALID_IMPL_LIBRARY for a back end that gives no manager;
    ///  - VEXDIR_ERR_DIR_OPEN_FAILED for a server that cannot be reached or does not answer;
    ///  - VEXDIR_ERR_INVALID_CREDENTIALS for a wrong user or password, and for a user without a password.
    static VEXDIRManager* connectDIR(const VEXDIRConnectInfo::LDAP& info);

    virtual ~VEXDIRManager();

    /// A new manager with a connection of its own. Fails as `connectDIR` does.
    virtual VEXDIRManager* duplicate() const = 0;

    /// cACertificate.
    virtual VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) = 0;
    /// userCertificate.
    virtual VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name& subject) = 0;
    /// authorityRevocationList.
    virtual VEXASNCRLContainer* getARLs(const VEXASNx500Name& issuer) = 0;
    /// certificateRevocationList.
    virtual VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) = 0;
    /// The lists of the entry that an LDAP URL (RFC 4516) names: those in the revocation-list attributes that
    /// it asks for, or in certificateRevocationList when it asks for nothing. Its scope and filter are
    /// ignored. A URL of another scheme or another server finds nothing, and nobody is contacted for it. A
    /// URL with a critical extension, none being understood (RFC 4516, 2.1), or with "%00" in its name throws
    /// VEXDIR_ERR_QUERY_ENTRY_FAILED.
    virtual VEXASNCRLContainer* getViaURI(const VEXString& uri) = 0;

    /// False once the connection is lost. The next query then makes a new one.
    virtual bool isConnected() { return true; }

    VEX_ROOT_IDENTITY(VEXDIRManager)
};
