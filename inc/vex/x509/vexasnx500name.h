#pragma once

#include <vex/asn1/vexasnlist.h>
#include <vex/x509/vexasnava.h>
#include <vex/x509/vexasnnametext.h>

/// RelativeDistinguishedName (RFC 5280, 4.1.2.4). Its text is that of its AVAs, joined by `ava_separator`.
class VEXASNRDN : public VEXASNSetOf<VEXASNAVA>, public VEXASNNameText<VEXASNRDN> {
public:
    explicit VEXASNRDN(VEXASNSecurityType security = VEXASN_NORMAL);

    /// Gives every AVA this RDN's syntax.
    void propagate_syntax_options();

    /// Negative, 0 or positive: fewer AVAs first, then as VEXASNAVA::compare finds them in stored order. When
    /// either RDN is absent, as VEXASNObject::compare.
    static int compare(const VEXASNRDN& a, const VEXASNRDN& b);
};

/// Name (RFC 5280, 4.1.2.4). Its text is that of its RDNs, joined by `rdn_separator`; one more may lead. A
/// name without RDNs prints as that separator alone.
class VEXASNx500Name : public VEXASNSequenceOf<VEXASNRDN>, public VEXASNNameText<VEXASNx500Name> {
public:
    explicit VEXASNx500Name(VEXASNSecurityType security = VEXASN_NORMAL);

    VEX_ASN_IDENTITY()

    /// `/C=US/O=Lab/CN=Box,OU=Unit`, the syntax of a new name.
    void set_syntax_OSF();
    /// `CN=Box+OU=Unit;O=Lab;C=US` (RFC 1779).
    void set_syntax_1779();
    int set_rdn_bigendian(bool on);
    int set_leading_rdn_separator(bool on);
    /// Gives every RDN and AVA this name's syntax.
    void propagate_syntax_options();

    /// `set_value_IA5` of C text, with `replacement` for each character that has no IA5 code. Null gives
    /// ASN_INVALID_PARAMETER and changes nothing.
    int set_value_C(const char* text, char replacement);

    /// Negative, 0 or positive: fewer RDNs first, then as VEXASNRDN::compare finds them in encoded order.
    /// When either name is absent, as VEXASNObject::compare. It cannot order a map: see VEXASNAVA::compare.
    static int compare(const VEXASNx500Name& a, const VEXASNx500Name& b);

    /// Gives 0 and leaves `parent` as it is.
    int get_parent(VEXASNx500Name& parent) const;
    using VEXASNObject::get_parent;

    bool rdn_bigendian = true;          ///< the text begins with the first RDN, rather than the last
    bool leading_rdn_separator = true;  ///< printed text begins with `rdn_separator`

private:
    void set_syntax(const VEXASNNameSyntax& syntax);
};
