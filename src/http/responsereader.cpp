#include "http/responsereader.h"

#include <vex/http/vexhttpclient.h>
#include <vex/runtime/vextrace.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/hex.h"

namespace vex {
namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view headerEnd = "\r\n\r\n";
constexpr std::string_view blanks = " \t";
constexpr std::size_t blockSize = 10240;
constexpr std::size_t tracedBytes = 100;
constexpr int decimal = 10;
constexpr int hexadecimal = 16;

enum Status : int { CONTINUE = 100, OK = 200, NO_CONTENT = 204, MULTIPLE_CHOICES = 300 };

// The most octets that the header of one response, interim or final, may take, its blank line included.
constexpr std::size_t longestHeader = 64 * 1024;

// From the caller's `file` and `line`, where the response was found wanting.
[[noreturn]] void refuse(const char* file, int line, const std::string& reason,
                         int code = VEX_HTTPCLN_ERR_IO_ERROR) {
    throw VEXHTTPClientException(file, line, code, VEXString(reason));
}

// Removes what comes before the delimiter, and the delimiter, and returns the former.
std::string_view takeUntil(std::string_view& rest, std::string_view delimiter) {
    const std::string_view taken = rest.substr(0, rest.find(delimiter));
    rest.remove_prefix(std::min(rest.size(), taken.size() + delimiter.size()));
    return taken;
}

std::string_view trimmed(std::string_view text) {
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(blanks)));
    return text.substr(0, text.find_last_not_of(blanks) + 1);
}

// Digits and nothing else. A number too large to hold comes back as the largest.
long numberFrom(std::string_view digits, int base) {
    const char* end = digits.data() + digits.size();
    unsigned long value = ULONG_MAX;
    if (digits.empty() || std::from_chars(digits.data(), end, value, base).ptr != end)
        refuse(VEX_HERE, "Malformed number in http response");
    return static_cast<long>(std::min<unsigned long>(value, LONG_MAX));
}

// The status line and the fields of a response, in lower case.
class Header {
public:
    explicit Header(std::string text) : text_(VEXString(std::move(text)).toLower()) {}

    long status() const {
        std::string_view rest = text_.view();
        std::string_view line = takeUntil(rest, lineEnd);
        std::string_view version = takeUntil(line, " ");
        if (takeUntil(version, "/") != "http")
            refuse(VEX_HERE, "Malformed http status line");
        line = trimmed(line);
        return numberFrom(takeUntil(line, " "), decimal);
    }

    // RFC 9112, 6.1: chunked is always the last coding. The client decodes no other, and hands back no
    // body that one has changed. "identity" changes nothing, so it is left out: beside it alone, a length
    // frames the body.
    std::vector<std::string_view> codings() const {
        std::vector<std::string_view> codings;
        for (std::string_view rest : valuesOf("transfer-encoding")) {
            while (!rest.empty()) {
                const std::string_view coding = trimmed(takeUntil(rest, ","));
                if (coding.empty() || coding == "identity")
                    continue;
                if (coding != "chunked")
                    refuse(VEX_HERE, "Unsupported transfer coding", VEX_HTTPCLN_ERR_NOT_SUPPROTED);
                codings.push_back(coding);
            }
        }
        return codings;
    }

    std::optional<long> contentLength() const {
        std::optional<long> length;
        for (const std::string_view value : valuesOf("content-length")) {
            const long stated = numberFrom(value, decimal);
            if (length.value_or(stated) != stated)
                refuse(VEX_HERE, "Conflicting content lengths");
            length = stated;
        }
        return length;
    }

private:
    std::vector<std::string_view> valuesOf(std::string_view name) const {
        std::vector<std::string_view> values;
        for (std::string_view rest = text_.view(); !rest.empty();) {
            std::string_view line = takeUntil(rest, lineEnd);
            if (takeUntil(line, ":") == name)
                values.push_back(trimmed(line));
        }
        return values;
    }

    VEXString text_;
};

// The bytes of a response as one stream, however the reads split them.
class Stream {
public:
    explicit Stream(VEXHttpClient& client) : client_(client) {}

    // Reads up to and including the delimiter, but no more than `most` octets, and refuses what goes on
    // with `tooLong`. False when the server closes first.
    bool readThrough(std::string_view delimiter, std::string& text, const char* tooLong,
                     std::size_t most = longestHeader) {
        while (fill(blockSize)) {
            if (text.size() >= most)
                refuse(VEX_HERE, tooLong);
            const std::size_t stop =
                std::min({unread_.find(delimiter.back()), unread_.size() - 1, most - text.size() - 1});
            text += take(stop + 1);
            if (text.size() >= delimiter.size() && text.substr(text.size() - delimiter.size()) == delimiter)
                return true;
        }
        return false;
    }

    // A line of the chunked framing, which may be as long as a header.
    std::string readChunkLine() {
        std::string line;
        if (!readThrough(lineEnd, line, "Http chunk line too long"))
            refuseTruncation(VEX_HERE);
        line.resize(line.size() - lineEnd.size());
        return line;
    }

    void readExactly(long count, VEXASNBuffer& body) {
        client_.checkMaxPayload(count);
        for (auto missing = static_cast<std::size_t>(count); missing > 0;) {
            if (!fill(std::min(missing, blockSize)))
                refuseTruncation(VEX_HERE);
            const VEXASNCBuffer piece(take(missing));
            body.append(piece);
            missing -= piece.size();
        }
    }

    void readToClose(VEXASNBuffer& body) {
        while (fill(blockSize))
            body.append(VEXASNCBuffer(take(blockSize)));
    }

private:
    [[noreturn]] static void refuseTruncation(const char* file, int line) {
        refuse(file, line, "Truncated http response");
    }

    // Receives up to `most` bytes unless some are still unread. False when the server has closed.
    bool fill(std::size_t most) {
        if (unread_.empty()) {
            const int count = client_.readBytes(block_.data(), static_cast<int>(most));
            total_ += count;
            client_.checkMaxPayload(total_);
            unread_ = {block_.data(), static_cast<std::size_t>(count)};
        }
        return !unread_.empty();
    }

    std::string_view take(std::size_t most) {
        const std::string_view taken = unread_.substr(0, most);
        unread_.remove_prefix(taken.size());
        return taken;
    }

    VEXHttpClient& client_;
    std::array<char, blockSize> block_{};
    std::string_view unread_;
    long total_ = 0;
};

void traceUnfinishedHeader(const std::string& text) {
    if (!text.empty())
        VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_MESSAGE,
                  "We did not get a content length header nor was it a chunked message. "
                  "First 100 bytes of response is:  "
                      << vex::withHexPairs(VEXASNCBuffer(text.substr(0, tracedBytes)), true));
}

// Passes over interim responses (RFC 9110, 15.2).
std::optional<Header> readFinalHeader(Stream& stream) {
    std::string text;
    for (; stream.readThrough(headerEnd, text, "Http header too long"); text.clear()) {
        Header header(text);
        if (const long status = header.status(); status < CONTINUE || status >= OK)
            return header;
    }
    traceUnfinishedHeader(text);
    return std::nullopt;
}

long readChunkSize(Stream& stream) {
    const std::string line = stream.readChunkLine();
    std::string_view rest = line;
    return numberFrom(trimmed(takeUntil(rest, ";")), hexadecimal);
}

// The connection is not used again, so the trailer stays unread.
void readChunks(Stream& stream, VEXASNBuffer& body) {
    while (const long size = readChunkSize(stream)) {
        stream.readExactly(size, body);
        if (!stream.readChunkLine().empty())
            refuse(VEX_HERE, "Chunk longer than its size");
    }
}

// RFC 9112, 6.3 gives the order: a transfer coding overrides a length, and one that does not end in chunked
// leaves the close to end the body.
VEXBuffer readBody(Stream& stream, const Header& header) {
    VEXASNBuffer body;
    const std::vector<std::string_view> codings = header.codings();
    if (!codings.empty() && codings.back() == "chunked")
        readChunks(stream, body);
    else if (const auto length = codings.empty() ? header.contentLength() : std::nullopt)
        stream.readExactly(*length, body);
    else
        stream.readToClose(body);
    return body;
}

}  // namespace

std::optional<VEXBuffer> readHttpResponse(VEXHttpClient& client) {
    Stream stream(client);
    const std::optional<Header> header = readFinalHeader(stream);
    if (!header)
        return std::nullopt;
    const long status = header->status();
    if (status < OK || status >= MULTIPLE_CHOICES)
        refuse(VEX_HERE, "http status " + std::to_string(status));
    return status == NO_CONTENT ? VEXBuffer() : readBody(stream, *header);
}

}  // namespace vex
