#pragma once

#include <vex/runtime/vexasnbuffer.h>
#include <vex/x509/vexasnutility.h>

/// The octets that a certificate or CRL, or its signed part, was last read from. An issuer may have signed an
/// encoding that DER would not reproduce, and no signer's bytes may be rewritten, so the structure writes
/// these back for as long as they hold its values: until a setter changes a value, and even then only while
/// they decode to exactly the values held, since a read hook, or a write through a pointer that a getter
/// gave, tells no one of its change. A stretch inside may be left out: that of a part which keeps those very
/// octets itself and writes them in their place. A secure structure keeps them in a buffer that wipes them.
class VEXASNReadOctets {
public:
    /// Has `read` consume one element of `in`, and then `keep` what it consumed.
    template <class Read, class Keep>
    int read(VEXASNCBuffer& in, Read read, Keep keep) {
        const VEXASNCBuffer start = in;
        release();
        if (const int status = read(in))
            return status;
        keep(start.first(start.size() - in.size()));
        return 0;
    }

    /// Keeps `element` less the `partLength` octets from `partAt`, and counts them as current.
    void keep(const VEXASNCBuffer& element, VEXASNSecurityType security, unsigned long partAt = 0,
              unsigned long partLength = 0);
    /// Keeps a structure less its first member, which comes right after its identifier and length octets.
    void keepAroundFirst(const VEXASNCBuffer& element, VEXASNSecurityType security,
                         unsigned long firstLength);
    /// A value may have changed: nothing is written back, though the octets stay for a signature check,
    /// which may still find that they hold the values.
    void forget() const { current_ = false; }
    /// Nothing is kept: the element is read anew.
    void release();
    /// The length of the element as it was read, or 0 when nothing is kept.
    unsigned long size() const { return octets_.empty() ? 0 : octets_.size() + partLength_; }

    /// Appends what `writeValues` appends, every part writing the DER of its values; then, while no setter
    /// has changed a value, or while EVEN_AFTER_SETTERS, puts in its place the element as `writeAsRead` gives
    /// it, when that decodes to exactly those values as a `Structure`. When it does not, the parts write
    /// again, each checking what it keeps itself, so that a signed part that still holds its values comes out
    /// as it was read. Returns the status of `writeValues`, with `out` as it was on failure.
    template <class Structure, class WriteValues, class WriteAsRead>
    int write(VEXASNBuffer& out, WriteValues writeValues, WriteAsRead writeAsRead) const {
        if (octets_.empty() || (!current_ && !Writing::active(EVEN_AFTER_SETTERS)) ||
            Writing::active(VALUES_ONLY))
            return writeValues(out);
        const unsigned long start = out.size();
        {
            const Writing values(VALUES_ONLY);
            if (const int status = writeValues(out))
                return status;
        }
        if (preferAsRead<Structure>(out, start, writeAsRead))
            return 0;
        out.truncate(start);
        return writeValues(out);
    }

    /// Appends the element as it was read, with what `writePart` appends in place of the part, and returns
    /// true, whether or not the octets are current. Returns false, with `out` as it was, when nothing is kept
    /// or the part does not come out at its former length.
    template <class WritePart>
    bool writeAsRead(VEXASNBuffer& out, WritePart writePart) const {
        if (octets_.empty())
            return false;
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

    /// What a structure without a part writes in its place.
    static int noPart(VEXASNBuffer& /*out*/) { return 0; }

    /// How every structure on this thread writes while a Writing of it lives.
    enum Mode : int {
        VALUES_ONLY,  ///< the DER of its values, never what it kept
        /// what it kept, also after a setter ran, while that holds its values: a signature check wants the
        /// octets that an issuer signed
        EVEN_AFTER_SETTERS,
    };
    class Writing {
    public:
        explicit Writing(Mode mode);
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;
        ~Writing();

        static bool active(Mode mode);

    private:
        Mode mode_;
    };

private:
    /// Where `out` holds from `start` the DER of the values of a `Structure`, puts in its place what
    /// `writeAsRead` appends, and returns true, when that decodes to exactly those values. The DER is the
    /// common case, and costs no decoding. `out` keeps its security, which the DER set. Returns false, with
    /// `out` as it was, when `writeAsRead` appends nothing or other values.
    template <class Structure, class WriteAsRead>
    static bool preferAsRead(VEXASNBuffer& out, unsigned long start, WriteAsRead writeAsRead) {
        VEXASNCBuffer der = out;
        der.skip(start);
        VEXASNBuffer asRead(out.security());
        if (!writeAsRead(asRead))
            return false;
        if (asRead == der)
            return true;
        if (!VEXASNUtility::isEncodingOf<Structure>(asRead, der, out.security()))
            return false;
        out.truncate(start);
        out.append(asRead);
        return true;
    }

    VEXASNBuffer octets_;
    unsigned int partAt_ = 0;
    unsigned int partLength_ = 0;
    mutable bool current_ = false;
};
