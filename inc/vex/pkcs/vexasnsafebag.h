#pragma once

// The structures inside a PKCS #12 file (RFC 7292). VEXASNPFX reads and writes whole files.

#include <vex/asn1/vexasnany.h>
#include <vex/asn1/vexasncharstring.h>
#include <vex/keys/vexasnattribute.h>
#include <vex/pkcs/vexasncontentinfo.h>

/// SafeBag (RFC 7292, 4.2). A bag that may hold a plain key should be built with VEXASN_SECURE.
class VEXASNSafeBag : public VEXASNSequence {
public:
    explicit VEXASNSafeBag(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID bagId;
    VEXASNExplicit<VEXASNAny, VEXASN_CONTEXT, 0> bagValue;
    VEXASNAttributes bagAttributes;  ///< OPTIONAL; left out while it is empty
};

/// CertBag (RFC 7292, 4.2.3).
class VEXASNCertBag : public VEXASNSequence {
public:
    /// Certificates are public, so `security` has no effect.
    explicit VEXASNCertBag(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID certId;
    /// For an X.509 certificate, an OCTET STRING that holds its DER.
    VEXASNExplicit<VEXASNAny, VEXASN_CONTEXT, 0> certValue;
};

/// SafeContents (RFC 7292, 4.2).
class VEXASNSafeContents : public VEXASNSequenceOf<VEXASNSafeBag> {
public:
    using VEXASNSequenceOf::VEXASNSequenceOf;
};

/// AuthenticatedSafe (RFC 7292, 4.1): the parts of a file, each a SafeContents in the clear or encrypted.
class VEXASNContents : public VEXASNSequenceOf<VEXASNContentInfo> {
public:
    using VEXASNSequenceOf::VEXASNSequenceOf;
};

/// The values of a friendlyName attribute (RFC 2985, 5.5.1).
class VEXASNP12FriendlyNames : public VEXASNSetOf<VEXASNBMPString> {
public:
    using VEXASNSetOf::VEXASNSetOf;
};

/// The values of a localKeyID attribute (RFC 2985, 5.5.2).
class VEXASNP12KeyIDs : public VEXASNSetOf<VEXASNOctetString> {
public:
    using VEXASNSetOf::VEXASNSetOf;
};
