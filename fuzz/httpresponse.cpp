// Any bytes as a server's answer. How the reads split them must make no difference.

#include <vex/zrt.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

class Playback : public VEXHTTPChannel {
public:
    Playback(const VEXASNCBuffer& answer, int step) : answer_(answer), step_(step) {}

    bool open() override { return true; }
    int writeData(void*, int length) override { return length; }
    // Hands out at most `step_` octets however much room the caller has: a length of 4096 with a
    // step of 7 asks for 7. The result is the size of the piece really taken.
    int readData(void* buffer, int length) override {
        const VEXASNCBuffer piece = answer_.take(std::min(length, step_));
        std::copy(piece.begin(), piece.end(), static_cast<unsigned char*>(buffer));
        return static_cast<int>(piece.size());
    }

private:
    VEXASNCBuffer answer_;
    int step_;
};

// Each call builds its own channel, so every replay starts at the first octet of the answer.
std::pair<int, VEXBuffer> fetch(const VEXASNCBuffer& answer, int step) {
    VEXHttpCRLClient client(new Playback(answer, step), static_cast<int>(answer.size()));
    VEXBuffer body;
    const int result = client.getHttpResponse(VEXString("http://host/"), {}, body);
    return {result, body};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VEXASNCBuffer answer(data, size);
    const auto whole = fetch(answer, VEXHTTPChannel::maxTransfer);
    const auto& [result, body] = whole;
    // A failed fetch must leave the body empty, and a successful one cannot give more octets than
    // the answer had. Steps of 1 and 7 must repeat both the status and the body.
    if (body.getLength() > (result == 0 ? size : 0) || fetch(answer, 1) != whole || fetch(answer, 7) != whole)
        std::abort();
    return 0;
}
