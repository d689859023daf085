#pragma once

#include <vex/asn1/vexasnoctets.h>
#include <vex/asn1/vexasnprimitive.h>

/// OCTET STRING (X.690, 8.7), and the base of the times and character strings. It is read in every form, with
/// up to 32 constructed levels (ASN_INVALID_ENCODING beyond), and written in the primitive one.
class VEXASNOctetString : public VEXASNPrimitive {
public:
    explicit VEXASNOctetString(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNOctetString(VEXASN_TAG_OCTET_STRING, security) {}

    /// The octets are followed by a zero byte, which is not counted.
    int get_value(unsigned char*& octets, unsigned long& count) const;
    int get_view(VEXASNCBuffer& octets) const;

    /// Copies the octets; none make an empty value. Null with a count gives ASN_INVALID_VALUE.
    int set_value(const unsigned char* octets, unsigned long count);
    int set_value(const VEXASNCBuffer& octets);

    int set_default_value(const unsigned char* octets, unsigned long count);
    using VEXASNPrimitive::set_default_value;

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& out) const override;
    void set_secure(VEXASNSecurityType security) override;

protected:
    /// A type of the universal class that is encoded like an OCTET STRING.
    VEXASNOctetString(unsigned long tag, VEXASNSecurityType security)
        : VEXASNPrimitive(tag, {true, true, true}, security), octets_(security) {}

    /// The octets that were stored last, whether or not the object is present.
    const VEXASNOctets& octets() const { return octets_; }
    VEXASNOctets& octets() { return octets_; }

private:
    VEXASNOctets octets_;
};
