#pragma once

#include <vex/runtime/vexasnbuffer.h>
#include <vex/runtime/vexstring.h>

#include <iosfwd>
#include <memory>

/// A byte string as a value: keys, passwords, digests, encodings.
///
/// Copies share their bytes and may be made, read and dropped on different threads. Every change builds
/// new bytes, so it costs a copy of the whole; gather many pieces in a VEXASNBuffer first. `c_str` and
/// `getMutableReference` write into what is shared, and must not run beside any other use of it; nor may
/// `setSensitiveData`, unless the bytes are sensitive already.
class VEXBuffer {
public:
    VEXBuffer();
    /// A null pointer gives the empty buffer.
    VEXBuffer(unsigned int length, const unsigned char* bytes);
    VEXBuffer(unsigned int length, const char* bytes);
    VEXBuffer(const unsigned char* bytes, unsigned int length);
    VEXBuffer(const char* bytes, unsigned int length);
    /// Copies what remains of the view.
    VEXBuffer(const VEXASNCBuffer& bytes, VEXASNSecurityType security = VEXASN_NORMAL);
    /// Takes over `storage`, with its security, and deletes it with the last copy.
    explicit VEXBuffer(VEXASNBuffer* storage);
    /// Takes over the block of `storage`, with its security.
    VEXBuffer(VEXASNBuffer&& storage);
    /// Copies the text up to its first NUL.
    VEXBuffer(const VEXString& text);

    VEXBuffer(const VEXBuffer&) = default;
    VEXBuffer& operator=(const VEXBuffer&) = default;

    /// A view of the bytes, valid until this buffer changes. Copy the view to read from it.
    const VEXASNCBuffer& get() const { return *shared_->bytes; }
    /// Replaces the content of `out`, which becomes secure when these bytes are sensitive.
    void write(VEXASNBuffer& out) const;

    unsigned long getLength() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const unsigned char* getValue() const { return get().data(); }
    /// Throws VEXASNException unless the buffer holds at least `count` bytes.
    const unsigned char* getValue(unsigned int count) const;
    /// Throws VEXASNException for an index outside the buffer.
    const unsigned char& getReference(unsigned int index) const;
    /// Makes no copy: every buffer that shares the bytes sees what is written here.
    unsigned char& getMutableReference(unsigned int index);
    /// The bytes followed by a NUL, valid as long as any copy shares them.
    const char* c_str() const;

    /// Order by length first, then as `memcmp` does. Not constant in time.
    int compare(const VEXBuffer& other) const { return VEXASNCBuffer::compare(get(), other.get()); }
    int compare(unsigned int length, const unsigned char* bytes) const;
    /// Compares the first `length` bytes only: a longer buffer that begins with `bytes` gives 0.
    int compare(const unsigned char* bytes, unsigned int length) const;

    /// A zero length or a null pointer changes nothing; `clear` empties. Sensitive buffers stay sensitive.
    void assign(unsigned int length, const unsigned char* bytes);
    void assign(unsigned int length, const char* bytes);
    void append(unsigned int length, const unsigned char* bytes);
    void append(unsigned int length, const char* bytes);
    void append(unsigned char byte) { append(1, &byte); }
    void append(char byte) { append(1, &byte); }
    VEXBuffer& operator+=(const VEXBuffer& other);
    /// Leaves an empty buffer that is not sensitive.
    void clear();

    /// Has the bytes wiped when the last copy that shares them goes.
    void setSensitiveData();
    VEXASNSecurityType security() const { return shared_->bytes->security(); }

    /// Writes "0x" and two hex digits for each byte; nothing for an empty buffer.
    std::ostream& dump(std::ostream& out) const;

private:
    struct Shared {
        std::unique_ptr<VEXASNBuffer> bytes;
        VEXASNBuffer text;  ///< what c_str hands out
    };

    explicit VEXBuffer(std::unique_ptr<VEXASNBuffer> storage);

    std::shared_ptr<Shared> shared_;
};

inline bool operator==(const VEXBuffer& a, const VEXBuffer& b) {
    return a.compare(b) == 0;
}
inline bool operator!=(const VEXBuffer& a, const VEXBuffer& b) {
    return a.compare(b) != 0;
}
inline bool operator<(const VEXBuffer& a, const VEXBuffer& b) {
    return a.compare(b) < 0;
}
