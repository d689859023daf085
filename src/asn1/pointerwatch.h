#pragma once

#include <vex/asn1/vexasnobject.h>
#include <vex/runtime/vexasnbuffer.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace vex {

/// While one lives on this thread, the octets that a getter hands out a writable pointer to, in a value of
/// the object it watches or of a part of that, are copied as they are then, so that whoever made it learns
/// whether a pointer taken meanwhile was written through, and not merely that one was taken. Pointers taken
/// on other threads, and before it began, are not seen. Each range of octets is copied once, the first time
/// it is handed out, and not at all if it lies inside one copied before: a hook that takes the same pointers
/// again and again makes it hold no more than the values it watches.
class PointerWatch {
public:
    explicit PointerWatch(const VEXASNObject& object) : object_(object), outer_(innermost) {
        innermost = this;
        live.fetch_add(1, std::memory_order_relaxed);
    }
    PointerWatch(const PointerWatch&) = delete;
    PointerWatch& operator=(const PointerWatch&) = delete;
    ~PointerWatch() {
        live.fetch_sub(1, std::memory_order_relaxed);
        innermost = outer_;
    }

    /// Whether octets handed out meanwhile now differ from their copy. Asked only while no change was told
    /// of to the object: a setter may have freed the octets that a pointer points to.
    bool writtenThrough() const;

    /// Tells the watches on this thread that `part` hands out `length` octets from `octets`. While no watch
    /// lives on any thread, a getter pays for the test of one count; the thread-local pointer, which in a
    /// shared library costs a call to find, is looked at only while one does.
    static void handOut(const VEXASNObject& part, const unsigned char* octets, unsigned long length) {
        if (live.load(std::memory_order_relaxed) == 0)
            return;
        if (innermost)
            innermost->note(part, octets, length);
    }

private:
    void note(const VEXASNObject& part, const unsigned char* octets, unsigned long length);
    void copy(const unsigned char* octets, unsigned long length);

    /// Octets handed out, and where their copy is in `copies_`. Counts of 32 bits keep a watch of many small
    /// values small; one that would need more gives up, and finds them written through.
    struct Range {
        const unsigned char* at;
        std::uint32_t length, offset;
    };

    /// The watches that live on all threads, and the innermost on this one.
    inline static std::atomic<unsigned long> live{0};
    inline static thread_local PointerWatch* innermost = nullptr;
    const VEXASNObject& object_;
    PointerWatch* const outer_;
    /// The ranges copied, in the order of their address, and those copied since they were last merged in:
    /// a search of either costs a logarithm, and an insertion a few moves, whatever the order of hand-outs.
    std::vector<Range> ranges_, recent_;
    /// What they were; kept in a buffer that wipes them, since the value may be or become secure.
    VEXASNBuffer copies_{VEXASN_SECURE};
    /// Where in `ranges_` the next hand-out is looked for first.
    std::size_t next_ = 0;
    bool gaveUp_ = false;
};

}  // namespace vex
