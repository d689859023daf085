#pragma once

#include <vex/runtime/vexasnbuffer.h>

/// The octets that a certificate or CRL, or its signed part, was last read from. An issuer may have signed an
/// encoding that DER would not reproduce, and no signer's bytes may be rewritten, so the structure writes
/// these back for as long as none of its values changes. A stretch inside may be left out: that of a part
/// which keeps those very octets itself and writes them in their place.
class VEXASNReadOctets {
public:
    /// Keeps `element` less the `partLength` octets from `partAt`, and counts them as current.
    void keep(const VEXASNCBuffer& element, unsigned long partAt = 0, unsigned long partLength = 0);
    /// Keeps a structure less its first member, which comes right after its identifier and length octets.
    void keepAroundFirst(const VEXASNCBuffer& element, unsigned long firstLength);
    /// A value has changed, or the element has been read anew: nothing is written back until `keep`.
    void forget() const { current_ = false; }
    /// The length of the element as it was read, or 0 when nothing is current.
    unsigned long size() const { return current_ ? octets_.size() + partLength_ : 0; }

    /// Appends the element as it was read, with what `writePart` appends in place of the part, and returns
    /// true; `out` becomes secure for a secure structure. Returns false, with `out` as it was, when nothing
    /// is current or the part does not come out at its former length.
    template <class WritePart>
    bool write(VEXASNBuffer& out, VEXASNSecurityType security, WritePart writePart) const {
        if (!current_)
            return false;
        if (security == VEXASN_SECURE)
            out.makeSecure();
        const unsigned long start = out.size();
        out.append(octets_.first(partAt_));
        if (writePart(out) != 0 || out.size() - start != static_cast<unsigned long>(partAt_) + partLength_) {
            out.truncate(start);
            return false;
        }
        VEXASNCBuffer rest = octets_;
        rest.skip(partAt_);
        out.append(rest);
        return true;
    }

private:
    VEXASNBuffer octets_;
    unsigned int partAt_ = 0;
    unsigned int partLength_ = 0;
    mutable bool current_ = false;
};
