#pragma once

#include <vex/asn1/vexasnobject.h>
#include <vex/runtime/vexasnbuffer.h>
#include <vex/x509/vexasnutility.h>

#include <atomic>

/// The octets that a certificate or CRL, or its signed part, was last read from. An issuer may have signed an
/// encoding that DER would not reproduce, and no signer's bytes may be rewritten, so the structure writes
/// these back for as long as they hold its values, whether or not those values could be written alone. Until
/// something may have changed a value they are written as they are. From then on they are written only while
/// they decode to exactly the values held: after a setter, after a read during which a hook ran, and for good
/// once a part has handed out a pointer that writes into its value, since neither of the last two tells of
/// its change. A check during which a setter ran finds that they do not hold, since it may have compared
/// values that are no longer held; so does one during which a hook that runs while the values are written
/// took such a pointer, on the thread that checks, and wrote through it: the octets that a part hands out
/// during a check are copied then, and compared with the copy when the check ends. A hook that changes
/// nothing leaves them written as read, also one that takes such a pointer only to read the value. A pointer
/// taken before a write and written through by a hook during its check goes unseen by that check, which may
/// give the octets once more; every later write checks again, since the part handed it out. A stretch inside
/// may be left out: that of a part which keeps those very octets itself and writes them in their place. They
/// are kept in a buffer that wipes them while the structure, or a part of it, is secure.
class VEXASNReadOctets {
public:
    VEXASNReadOctets() = default;
    VEXASNReadOctets(const VEXASNReadOctets&) = delete;
    VEXASNReadOctets& operator=(const VEXASNReadOctets&) = delete;

    /// Has `read` consume one element of `in`, and then `keep` what it consumed. When a read hook ran in
    /// between, the octets are not trusted before they are checked.
    template <class Read, class Keep>
    int read(VEXASNCBuffer& in, Read read, Keep keep) {
        const VEXASNCBuffer start = in;
        release();
        const unsigned long hooks = VEXASNObject::read_hooks_run();
        if (const int status = read(in))
            return status;
        keep(start.first(start.size() - in.size()));
        if (VEXASNObject::read_hooks_run() != hooks)
            forget();
        return 0;
    }

    /// Keeps `element` less the `partLength` octets from `partAt`, and trusts them until a change.
    void keep(const VEXASNCBuffer& element, VEXASNSecurityType security, unsigned long partAt = 0,
              unsigned long partLength = 0);
    /// Keeps a structure less its first member, which comes right after its identifier and length octets.
    void keepAroundFirst(const VEXASNCBuffer& element, VEXASNSecurityType security,
                         unsigned long firstLength);
    /// A value may have changed: the octets are written only while they hold the values.
    void forget() const {
        changes_.fetch_add(1, std::memory_order_relaxed);
        current_.store(false, std::memory_order_relaxed);
        unnoteDifference();
    }
    /// Takes into account what a part of the structure told it.
    void note(VEXASNObject::PartNotice notice);
    /// The caller has chosen how the values are to be written: until the next read only a signature check,
    /// which wants what the issuer signed, looks at the octets.
    void rewrite() { rewrite_ = true; }
    /// Nothing is kept: the element is read anew.
    void release();
    /// The length of the element as it was read, or 0 when nothing is kept.
    unsigned long size() const { return octets_.empty() ? 0 : octets_.size() + partLength_; }
    /// Whether the octets are written without a check.
    bool trusted() const {
        return current_.load(std::memory_order_relaxed) &&
               standing_.load(std::memory_order_relaxed) != EXPOSED;
    }

    /// What a check found on reading back the octets: whether they hold the values, and whether it learnt
    /// that they are, or are not, what the values they hold write.
    struct Reading {
        bool holds = false;
        bool knowsForm = false;
        bool asWritten = false;
    };
    /// How a check reads back `octets`, one whole element that the values of `self` do not write as they are
    /// when written as `held` is, which is empty when they do not write.
    using Reread = Reading (*)(const VEXASNCBuffer& octets, const VEXASNObject& self,
                               const VEXASNBuffer& held);
    /// Decodes the octets into a new `Structure`, and compares what it writes with `held`.
    template <class Structure>
    static Reading rereadAs(const VEXASNCBuffer& octets, const VEXASNObject& self, const VEXASNBuffer& held) {
        Structure decoded(self.get_security());
        VEXASNCBuffer in = octets;
        VEXASNBuffer read(held.security());
        read.reserve(octets.size());
        if (decoded.read(in) != 0 || !in.empty() || decoded.write(read) != 0)
            return {};
        return {!held.empty() && held == read, true, read == octets};
    }

    /// Appends the element as it was read, with what `writeAsRead` gives, while the octets are trusted and so
    /// are those of `part`, the octets of a part that keeps its own, if any; otherwise while `reread`, which
    /// by default decodes them as a `Structure`, finds that they hold exactly the values that `self` holds;
    /// after `rewrite` neither, unless AS_SIGNED.
    /// Else appends what `writeValues` appends, every part writing the DER of its values, and returns its
    /// status, with `out` as it was on failure. `out` becomes secure when the octets are, also when a hook
    /// makes a part secure while the write checks them.
    template <class Structure, class WriteValues, class WriteAsRead>
    int write(VEXASNBuffer& out, const VEXASNObject& self, const VEXASNReadOctets* part,
              WriteValues writeValues, WriteAsRead writeAsRead, Reread reread = &rereadAs<Structure>) const {
        if (octets_.empty() || Writing::active(VALUES_ONLY) || (rewrite_ && !Writing::active(AS_SIGNED)))
            return writeValues(out);
        if (octets_.isSecure())
            out.makeSecure();
        if ((!part || part->trusted()) && trusted() && writeAsRead(out))
            return 0;
        const unsigned long start = out.size();
        if (standing_.load(std::memory_order_relaxed) != DIFFERS && writeAsRead(out)) {
            VEXASNCBuffer asRead = out;
            asRead.skip(start);
            const bool holds = holdsValues(asRead, reread, self, part);
            // A hook that ran during the check may have made a part, and so the octets, secure.
            if (octets_.isSecure())
                out.makeSecure();
            if (holds)
                return 0;
            out.truncate(start);
        }
        return writeValues(out);
    }

    /// Appends the element as it was read, with what `writePart` appends in place of the part, and returns
    /// true, whether or not the octets hold the values. Returns false, with `out` as it was, when nothing is
    /// kept or the part does not come out at its former length. `out`, unless it has room for the whole
    /// element, grows once, to hold it and an eighth more. Once a block of the element's size was freed, the
    /// allocator serves blocks up to that size from the heap and hands its top back whenever twice as much
    /// lies free there, so that an output of exactly that size, freed beside another such block of the
    /// caller's, would be handed back and faulted in anew at every write; a block a little larger is mapped
    /// once and moves both bounds past it.
    template <class WritePart>
    bool writeAsRead(VEXASNBuffer& out, WritePart writePart) const {
        if (octets_.empty())
            return false;
        if (out.capacity() < out.size() + size())
            out.reserve(size() + size() / 8);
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
        AS_SIGNED,    ///< what it kept while that holds its values, also after `rewrite`
        CHECKING,     ///< inside a check of what it kept: a working-form list's entries as they came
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
    /// Whether `octets`, the element as it was read, are one whole element that `reread` reads to exactly
    /// the values that `self` holds. Both are compared by the content octets that their
    /// values hold, which need have no DER, and the entries of a working-form CRL as they came. Notes the
    /// verdict, for `part` too, which holds until the next change that anyone is told of; while a pointer
    /// is out, which may bring the values back unseen, it notes none. A check during which a setter ran, or
    /// something wrote through a pointer into a value of `self` that this thread handed out meanwhile,
    /// compared values that may no longer be held: it finds that they do not hold, and notes nothing.
    bool holdsValues(const VEXASNCBuffer& octets, Reread reread, const VEXASNObject& self,
                     const VEXASNReadOctets* part) const;
    /// The changes told to these octets and to `part`'s.
    struct Stamp {
        unsigned long changes, partChanges;
        bool operator!=(const Stamp& other) const {
            return changes != other.changes || partChanges != other.partChanges;
        }
    };
    Stamp stamp(const VEXASNReadOctets* part) const;
    /// Whether the values that `self` holds write `octets`, or `reread` finds that they hold them.
    bool compare(const VEXASNCBuffer& octets, Reread reread, const VEXASNObject& self) const;
    void unnoteDifference() const {
        Standing differs = DIFFERS;
        standing_.compare_exchange_strong(differs, UNKNOWN, std::memory_order_relaxed);
    }

    VEXASNBuffer octets_;
    unsigned int partAt_ = 0;
    unsigned int partLength_ = 0;
    /// No setter has run since the read, nor a hook during it.
    mutable std::atomic<bool> current_{false};
    /// How many times a setter may have changed a value, so that a check learns whether one did while it ran.
    mutable std::atomic<unsigned long> changes_{0};
    /// What the last check found, kept until a change that is told of: nothing yet, or that the values held
    /// differ from those the octets hold. EXPOSED for good once a part has handed out a pointer that writes
    /// into it, which may serve again after any read, and through which a change may be undone unseen.
    enum Standing : unsigned char { UNKNOWN, DIFFERS, EXPOSED };
    mutable std::atomic<Standing> standing_{UNKNOWN};
    /// The octets are what the values they hold write, which a check need not decode: 0 unknown, 1 or 2.
    enum Form : unsigned char { FORM_UNKNOWN, FORM_AS_WRITTEN, FORM_OTHER };
    mutable std::atomic<Form> form_{FORM_UNKNOWN};
    /// A part is secure, which keeps every later read in a secure buffer too.
    bool securePart_ = false;
    bool rewrite_ = false;
};
