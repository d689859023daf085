#pragma once

#include <vex/asn1/vexasnoctets.h>
#include <vex/asn1/vexasnprimitive.h>

/// INTEGER (X.690, 8.3) of any size. It keeps its content octets, big-endian two's complement, exactly as
/// they were read or set: serial numbers and signatures depend on forms that are not the shortest.
class VEXASNInteger : public VEXASNPrimitive {
public:
    explicit VEXASNInteger(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNInteger(VEXASN_TAG_INTEGER, security) {}

    VEX_ASN_IDENTITY()

    /// ASN_VALUE_OVERFLOW for more than four content octets.
    int get_value(long& value) const;
    /// The content octets.
    int get_value(unsigned char*& octets, unsigned long& count) const;
    int get_view(VEXASNCBuffer& octets) const;

    /// Stores the shortest form.
    int set_value(long value);
    /// Copies the content octets. Null or none gives ASN_INVALID_VALUE and changes nothing.
    int set_value(const unsigned char* octets, unsigned long count);

    int set_default_value(long value);
    /// Keeps a literal 0 from being taken for a null pointer.
    int set_default_value(int value) { return set_default_value(static_cast<long>(value)); }
    int set_default_value(const unsigned char* octets, unsigned long count);
    using VEXASNPrimitive::set_default_value;

    /// Whether both hold the same value, however many octets each spends on its sign: 00 00 01 is 01. A
    /// certificate is named by the value of its serial number (RFC 5280, 4.1.2.2). False when either holds
    /// none.
    static bool haveSameValue(const VEXASNInteger& a, const VEXASNInteger& b);

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& out) const override;
    void set_secure(VEXASNSecurityType security) override;

protected:
    VEXASNInteger(unsigned long tag, VEXASNSecurityType security)
        : VEXASNPrimitive(tag, security), octets_(security) {}

private:
    VEXASNOctets octets_;
};

/// ENUMERATED (X.690, 8.4): an INTEGER in all but its tag, class identity included.
class VEXASNEnumerated : public VEXASNInteger {
public:
    explicit VEXASNEnumerated(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNInteger(VEXASN_TAG_ENUMERATED, security) {}
};
