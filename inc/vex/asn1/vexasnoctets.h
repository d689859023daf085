#pragma once

#include <vex/runtime/vexasnbuffer.h>

/// The octets that an ASN.1 value keeps. Most values are short (identifiers, times, serial numbers) and lie
/// in the object itself, which saves an allocation each. A zero byte always follows the last octet, so that
/// text can be read as a C string.
class VEXASNOctets {
public:
    explicit VEXASNOctets(VEXASNSecurityType security) : secure_(security == VEXASN_SECURE) {}
    VEXASNOctets(const VEXASNOctets&) = delete;
    VEXASNOctets& operator=(const VEXASNOctets&) = delete;
    ~VEXASNOctets() {
        if (secure_ || allocated_)
            release();
    }

    /// Secure octets are wiped when they are replaced, moved or released.
    void set_secure(VEXASNSecurityType security) { secure_ = security == VEXASN_SECURE; }

    /// Never null. Valid until the next change.
    const unsigned char* data() const { return allocated_ ? block_.bytes : embedded_; }
    unsigned char* data() { return allocated_ ? block_.bytes : embedded_; }
    unsigned long size() const { return size_; }
    bool empty() const { return size_ == 0; }
    VEXASNCBuffer view() const { return {data(), size_}; }

    /// `octets` may be a part of the present ones.
    void assign(const VEXASNCBuffer& octets);
    /// Keeps and consumes the next `length` octets of `in`; ASN_NO_MORE_DATA when it has fewer.
    int take_from(VEXASNCBuffer& in, unsigned long length);
    /// `octets` must lie elsewhere.
    void append(const VEXASNCBuffer& octets);
    /// Cuts the octets short, or adds zeros.
    void resize(unsigned long size);
    void clear() { resize(0); }

    /// Appends the octets to `out`, which becomes secure if they are.
    int append_to(VEXASNBuffer& out) const;

private:
    struct Block {
        unsigned char* bytes;
        unsigned long capacity;
    };
    static constexpr unsigned long embeddedCapacity = 23;

    unsigned long capacity() const { return allocated_ ? block_.capacity : embeddedCapacity; }
    void reserve(unsigned long size);
    void set_size(unsigned long size);
    void release() noexcept;

    union {
        unsigned char embedded_[embeddedCapacity + 1] = {};
        Block block_;
    };
    unsigned int size_ = 0;
    bool allocated_ = false;
    bool secure_;
};
