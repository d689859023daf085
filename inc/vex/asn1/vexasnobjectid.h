#pragma once

#include <vex/asn1/vexasnoctets.h>
#include <vex/asn1/vexasnprimitive.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace vex {
class ArcReader;
}

/// What encoding an identifier gives when its arcs have no encoding here.
constexpr int ASN_OID_TOO_FEW_ARCS = 0x04E8001C;    ///< fewer than three
constexpr int ASN_OID_BAD_FIRST_ARC = 0x04E8001D;   ///< above 2
constexpr int ASN_OID_BAD_SECOND_ARC = 0x04E8001E;  ///< above 39, under 0 or 1

/// OBJECT IDENTIFIER (X.690, 8.19). A decoded identifier is written back in the octets it came from, and its
/// arcs may be of any size.
class VEXASNObjectID : public VEXASNPrimitive {
public:
    explicit VEXASNObjectID(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNPrimitive(VEXASN_TAG_OBJECT_ID, security), subidentifiers_(security) {}
    ~VEXASNObjectID() override { forget_arcs(); }

    /// Copies the arcs, which are checked only when they are encoded.
    int set_value(const unsigned long* arcs, unsigned int count);
    template <std::size_t Count>
    int set_value(const unsigned long (&arcs)[Count]) {
        return set_value(arcs, Count);
    }
    /// Decodes content octets.
    int set_value(const unsigned char* content, unsigned int length);
    /// Looks a name up. The library registers none, so this gives ASN_CANT_CONVERT and changes nothing.
    int set_value(const char* name);
    /// Adds an arc to those that the object holds.
    int append_subident(unsigned long arc);

    int set_default_value(const unsigned long* arcs, unsigned int count);
    using VEXASNPrimitive::set_default_value;

    /// The arcs, followed by a 0 that is not counted. ASN_VALUE_OVERFLOW when one does not fit.
    int get_value(unsigned long*& arcs, unsigned int& count) const;
    /// Appends the content octets.
    int get_value(VEXASNBuffer& out) const;

    /// Whether the value, or else the DEFAULT, has exactly these arcs.
    bool is_equal(const unsigned long* arcs, unsigned int count) const;
    template <std::size_t Count>
    bool is_equal(const unsigned long (&arcs)[Count]) const {
        return is_equal(arcs, Count);
    }
    /// -1, 0 or 1: fewer arcs first, then by the first arc that differs. When either has no value, as
    /// VEXASNObject::compare.
    static int compare(const VEXASNObjectID& a, const VEXASNObjectID& b);

    /// Appends the dotted decimal text. An arc of more than 1024 octets, whose digits would take long to
    /// work out, gives ASN_VALUE_OVERFLOW.
    int display(VEXASNBuffer& out) const override;
    /// The same text in IA5.
    virtual int display_printable(VEXASNBuffer& out) const;
    /// Append the registered name. The library registers none, so these give ASN_CANT_CONVERT.
    virtual int display_name(VEXASNBuffer& out) const;
    virtual int display_name_printable(VEXASNBuffer& out) const;

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& out) const override;
    int emptyi() override;
    void set_secure(VEXASNSecurityType security) override;

private:
    using Arcs = std::vector<unsigned long>;

    vex::ArcReader arc_reader() const;
    int list_arcs() const;
    void forget_arcs();

    /// As read, the first subidentifier holds two arcs. Arcs that were set have one each, since their first
    /// two need not be of the kind that can share one.
    bool firstHoldsTwoArcs_ = false;
    VEXASNOctets subidentifiers_;
    /// Owned. Made by the first call of the arc getter, which few identifiers ever see.
    mutable std::atomic<Arcs*> arcs_{nullptr};
};
