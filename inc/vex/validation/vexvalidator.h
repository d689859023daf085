#pragma once

#include <vex/runtime/vexexception.h>
#include <vex/validation/vexcontainers.h>
#include <vex/validation/vexvalmethod.h>
#include <vex/x509/vexasnx509certificate.h>

/// A validator or a list of them could not be set up. Verdicts are return codes, never exceptions.
class VEXVALException : public VEXException {
public:
    using VEXException::VEXException;
    VEX_IDENTITY(VEXVALException, VEXException)
};

/// Decides whether a certificate is to be trusted. Each verdict is 0 or a VEXVAL_ERR_* code. A validator
/// serves one thread at a time.
class VEXValidator {
public:
    /// A new native validator (the plug-in "vex7valn"), which is the caller's. It keeps referring to
    /// `method`, and writes to its log, so the method must outlive it and its duplicates.
    ///
    /// It validates paths as RFC 5280 says, at the present time and for any policy. Whatever the trust-point
    /// sources hand out is an anchor, self-signed or not, and nothing else is. Key usage and host names of
    /// the certificate itself, and the strength of keys and digests, are for the caller to judge.
    ///
    /// If the method has a CRL source or an HTTP client, each certificate below the anchor must be shown not
    /// to be revoked: by its OCSP responder, or else by CRLs from the sources or its distribution points.
    /// A distribution point that names the issuer of its CRLs is fetched though the certificate issuer's own
    /// CRLs settle the status, since only the named issuer's are in its scope (RFC 5280, 6.3.3 (b)(1)); not
    /// once the CRLs at hand revoke the certificate, or the named issuer's settle it, that issuer being found
    /// good.
    /// Finding nothing gives VEXVAL_ERR_REVOCATIONSTATUS_UNDETERMINED; stale evidence and forged CRLs have
    /// codes of their own. Where the newest verified CRL of a scope has expired while an older one is
    /// current, the source has gone back and the certificate is not found good on the older one; a CRL not
    /// yet valid takes no part in that ranking, so a newer one published ahead of time leaves the current one
    /// standing. WARNING: with neither source nor client, revocation is not checked. Either way each
    /// certificate left unchecked is added to the method's `unknownRevocationSubjectNames`.
    ///
    /// Every delta CRL at hand can revoke. Only a current one that a freshestCRL extension leads to can lift
    /// a hold. Those that such an extension names are fetched, but one that cannot be had is no failure. A
    /// delegated OCSP responder is not believed while a CRL names it, current or not, unless a newer one of
    /// the same issuer and scope does not. An answer signed with the key of the certificate that it is about
    /// is not believed either. A good answer does not outweigh a current CRL at hand, in the certificate's
    /// scope, that revokes it. No CRL is fetched to find one, but where one puts the certificate on hold, the
    /// deltas that its freshestCRL extension names are, since they may lift the hold; and where a list of an
    /// issuer that a distribution point names does, the standing of its signer is checked, which may fetch.
    /// A VEXCRLCacheManager among the CRL sources is told which of its lists a certificate's issuer signed,
    /// once the certificate's path verified (`VEXCRLCacheManager::confirmCRLs`), so that it holds those
    /// beside what it keeps.
    ///
    /// Certificates and CRLs are verified as they were read, wherever they come from, also where DER would
    /// have written other octets, for as long as those octets decode to the values they hold; otherwise
    /// over the DER of those values.
    ///
    /// Throws VEXVAL_ERR_INVALID_IMPL_LIBRARY, or what VEXLibraryManager does.
    static VEXValidator* create(const VEXVALMethod::X509& method);

    virtual ~VEXValidator();

    /// A validator for another thread, which is the caller's. The native one takes duplicates of the sources
    /// and clients that the method has now. It reports to the same method under a lock, so read the log
    /// while no validation runs.
    virtual VEXValidator* duplicate() const = 0;

    /// `further` may be null. It offers intermediate certificates, in any order, and lends them no trust.
    virtual int validateCertificate(const VEXASNx509Certificate& certificate,
                                    const VEXASNCertificateContainer* further) = 0;
    /// Validates just this path: the certificate first, then each issuer in turn. The anchor may be left out.
    virtual int validateCertificateChain(const VEXASNCertificateContainer& chain) = 0;
    /// Validates as `validateCertificate` does. The value is the caller's: the chain from the certificate to
    /// its anchor, or null.
    virtual VEXRCPair<VEXASNCertificateContainer*> buildCertificateChain(
        const VEXASNx509Certificate& certificate, const VEXASNCertificateContainer* further) = 0;

private:
    virtual void reserved() {}

public:
    VEX_ROOT_IDENTITY(VEXValidator)

protected:
    VEXValidator();
};
