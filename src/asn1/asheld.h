#pragma once

namespace vex {

/// While one lives on this thread, a value that was read writes the content octets it holds even where DER
/// has no form for it (an object identifier of two arcs), so that two trees read from octets can be compared
/// by what they hold whether or not their values can be written.
class WritingAsHeld {
public:
    WritingAsHeld();
    WritingAsHeld(const WritingAsHeld&) = delete;
    WritingAsHeld& operator=(const WritingAsHeld&) = delete;
    ~WritingAsHeld();

    static bool active();
};

}  // namespace vex
