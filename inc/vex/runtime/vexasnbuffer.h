#pragma once

#include <cstring>
#include <string_view>

/// Whether bytes are overwritten before their memory is released.
enum VEXASNSecurityType : int { VEXASN_NORMAL = 0, VEXASN_SECURE = 1 };

/// A view of someone else's bytes, with a cursor. A reader consumes from the front, and puts the cursor
/// back when it fails. The bytes must outlive the view.
class VEXASNCBuffer {
public:
    /// A longer length, or sum of lengths, throws VEXASNException ASN_NO_MEMORY, "Length < 0".
    static constexpr unsigned long maxLength = 0x7FFFFFFF;

    VEXASNCBuffer() = default;
    /// The exception of a length that is too long names the caller's `file` and `line`.
    VEXASNCBuffer(const unsigned char* bytes, unsigned long length, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE())
        : base_(bytes), cursor_(bytes), baseLength_(checked(length, file, line)), remaining_(baseLength_) {}
    explicit VEXASNCBuffer(std::string_view text, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE())
        : VEXASNCBuffer(reinterpret_cast<const unsigned char*>(text.data()), text.size(), file, line) {}

    /// Points the view at other bytes.
    virtual void set(const unsigned char* bytes, unsigned long length);
    /// Moves the cursor back to the start of the whole range.
    virtual void reset();
    /// Throws VEXASNException ASN_NO_MEMORY unless the `count` bytes at `bytes` lie within what remains.
    virtual void isValid(const unsigned char* bytes, unsigned long count) const;

    /// The cursor, and the number of bytes that remain from it.
    const unsigned char* data() const { return cursor_; }
    unsigned long size() const { return remaining_; }
    bool empty() const { return remaining_ == 0; }
    const unsigned char* begin() const { return cursor_; }
    const unsigned char* end() const { return cursor_ + remaining_; }
    std::string_view chars() const { return {reinterpret_cast<const char*>(cursor_), remaining_}; }

    /// The byte `index` places after the cursor; 0 past the end.
    unsigned char operator[](unsigned long index) const { return index < remaining_ ? cursor_[index] : 0; }

    /// A view of the next `count` bytes, or of all that remain when those are fewer.
    VEXASNCBuffer first(unsigned long count) const { return {cursor_, available(count)}; }
    /// Consumes the next `count` bytes, or all that remain when those are fewer.
    void skip(unsigned long count) {
        const unsigned int step = available(count);
        cursor_ += step;
        remaining_ -= step;
    }
    /// Consumes the bytes that `first` gives, and returns them.
    VEXASNCBuffer take(unsigned long count) {
        VEXASNCBuffer taken = first(count);
        skip(count);
        return taken;
    }

    /// True when end-of-contents octets (X.690, 8.1.5) come next. Consumes nothing.
    static bool check_EOC(const VEXASNCBuffer& in) { return in.size() >= 2 && in[0] == 0 && in[1] == 0; }
    /// Orders by length first, then as `memcmp` does. Not constant in time.
    static int compare(const VEXASNCBuffer& a, const VEXASNCBuffer& b) {
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size());
    }
    /// Equality for MACs and PINs: the time taken does not tell how much of a guess was right.
    static bool isSameSecret(const VEXASNCBuffer& a, const VEXASNCBuffer& b);

private:
    friend class VEXASNBuffer;

    // The exception names the caller's `file` and `line`, where the length was refused.
    [[noreturn]] static void refuseLength(const char* file, int line);
    static unsigned int checked(unsigned long length, const char* file, int line) {
        if (length > maxLength)
            refuseLength(file, line);
        return static_cast<unsigned int>(length);
    }
    unsigned int available(unsigned long count) const {
        return count < remaining_ ? static_cast<unsigned int>(count) : remaining_;
    }

    const unsigned char* base_ = nullptr;
    const unsigned char* cursor_ = nullptr;
    unsigned int baseLength_ = 0;
    unsigned int remaining_ = 0;
};

inline bool operator==(const VEXASNCBuffer& a, const VEXASNCBuffer& b) {
    return VEXASNCBuffer::compare(a, b) == 0;
}
inline bool operator!=(const VEXASNCBuffer& a, const VEXASNCBuffer& b) {
    return !(a == b);
}

/// A view that owns a growing block, allocated on first use. A secure buffer wipes every block that it
/// lets go of. The `int` results are always 0: failures are VEXASNException and `std::bad_alloc`.
class VEXASNBuffer : public VEXASNCBuffer {
public:
    explicit VEXASNBuffer(VEXASNSecurityType security = VEXASN_NORMAL) : security_(security) {}
    /// Starts with `extend(capacity)`.
    explicit VEXASNBuffer(unsigned long capacity, VEXASNSecurityType security = VEXASN_NORMAL);
    /// A buffer that takes over the bytes of a secure one becomes secure; a secure one stays so.
    VEXASNBuffer(const VEXASNBuffer& other);
    VEXASNBuffer(VEXASNBuffer&& other) noexcept;
    VEXASNBuffer& operator=(VEXASNBuffer other) noexcept;
    virtual ~VEXASNBuffer() {
        if (storage_)
            release();
    }

    VEXASNSecurityType security() const { return security_; }
    bool isSecure() const { return security_ == VEXASN_SECURE; }
    void makeSecure() { security_ = VEXASN_SECURE; }
    unsigned long capacity() const { return capacity_; }

    /// Empties the buffer and keeps the block, which a secure buffer wipes.
    int clear();
    /// Forgets the block without freeing it. The caller, who took `data()` before, frees it with `vex_free`.
    void detach();
    /// Grows the capacity to the smallest multiple of 64 above the present capacity plus `count`.
    int extend(unsigned long count);
    /// Makes room for `count` more bytes, so that appending them moves nothing.
    void reserve(unsigned long count) {
        if (!hasRoomFor(count))
            makeRoomFor(count);
    }
    /// Appends `count` bytes of no particular value, and returns them for the caller to fill.
    unsigned char* grow(unsigned long count) {
        reserve(count);
        auto* added = const_cast<unsigned char*>(end());
        remaining_ += static_cast<unsigned int>(count);
        return added;
    }
    /// Keeps the first `length` bytes only.
    void truncate(unsigned long length) { remaining_ = available(length); }

    int append(unsigned char byte) {
        if (!hasRoomFor(1))
            makeRoomFor(1, blockStep);
        *grow(1) = byte;
        return 0;
    }
    /// The bytes may lie in this buffer's own block.
    int append(const unsigned char* bytes, unsigned long count);
    int append(const char* chars, unsigned long count) {
        return append(reinterpret_cast<const unsigned char*>(chars), count);
    }
    /// Appends the text without its NUL.
    int append(const char* text) { return text ? append(text, std::strlen(text)) : 0; }
    int append(const VEXASNCBuffer& bytes) { return append(bytes.data(), bytes.size()); }
    /// Appends the decimal text of `value`.
    int append_int(long value);

    /// Replaces the content with a copy of the bytes.
    void set(const unsigned char* bytes, unsigned long length) override;

private:
    static constexpr unsigned int blockStep = 64;

    unsigned long consumed() const { return static_cast<unsigned long>(cursor_ - storage_); }
    bool hasRoomFor(unsigned long count) const { return count <= capacity_ - consumed() - remaining_; }
    void makeRoomFor(unsigned long count, unsigned long leastStep = 0);
    void swapBlock(VEXASNBuffer& other) noexcept;
    void release() noexcept;

    unsigned char* storage_ = nullptr;
    unsigned int capacity_ = 0;
    VEXASNSecurityType security_;
};
