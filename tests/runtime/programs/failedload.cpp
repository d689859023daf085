// Attaches the provider vex7krrb twice, with the trace on in the file that the argument names, and writes
// the code and the message of each failure.

#include <vex/zrt.h>

#include <iostream>

int main(int, char** argv) {
    VEXTrace::s_defaultTracePtr->turnOn(0, VEX_TRACE_ALL, VEX_TRACE_ALL, argv[1], 1 << 20, 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            VEXKRYCompositeAlgorithmFactory().attachImpl(VEXKRYAttachInfo::RAINBOW());
        } catch (const VEXException& failure) {
            std::cout << failure.getError() << ' ' << failure.getMessage() << '\n';
        }
    }
}
