#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexutility.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <ostream>
#include <string>

#include "runtime/descriptor.h"
#include "runtime/hex.h"
#include "runtime/pemframe.h"

namespace {

constexpr unsigned long shortestStrongPassword = 14;
constexpr long mostOccurrences = 3;
constexpr unsigned long bytesPerDumpLine = 16;

template <class Number>
VEXString decimal(Number value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "numToString");
    return VEXString(std::to_string(value));
}

bool isUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}

bool isLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}

bool mixesCharacterClasses(const VEXASNCBuffer& text) {
    const auto has = [&](auto inClass) { return std::any_of(text.begin(), text.end(), inClass); };
    return has(isUpper) && has(isLower) && has([](unsigned char c) { return !isUpper(c) && !isLower(c); });
}

bool repeatsItself(const VEXASNCBuffer& text) {
    return std::any_of(text.begin(), text.end(), [&](unsigned char c) {
        return std::count(text.begin(), text.end(), c) > mostOccurrences ||
               std::search_n(text.begin(), text.end(), 3, c) != text.end();
    });
}

void dumpLine(std::ostream& out, const VEXASNCBuffer& line) {
    std::string column;
    for (const unsigned char& byte : line) {
        out << vex::hexOf({&byte, 1}) << ' ';
        column += byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '.';
    }
    const unsigned long missing = line.empty() ? 0 : bytesPerDumpLine - line.size();
    out << std::string(3 * missing, ' ') << "    " << column << std::endl;
}

bool hasMore(int file) {
    unsigned char probe = 0;
    return vex::readUpTo(file, &probe, 1) != 0;
}

/// Reads until the end of the file. Its size is only a guess: the files of /proc give 0, and a file may grow
/// while it is read. The first block holds a file of that size and shows its end.
std::optional<VEXBuffer> contentUpToTheEnd(int file, unsigned long size) {
    constexpr unsigned long firstGuess = 4096;
    VEXASNBuffer bytes;
    for (unsigned long step = size != 0 ? size + 1 : firstGuess;; step = bytes.size()) {
        const unsigned long room = std::min(step, VEXASNCBuffer::maxLength - bytes.size());
        if (room == 0)
            return hasMore(file) ? std::nullopt : std::optional(VEXBuffer(std::move(bytes)));
        const long got = vex::readUpTo(file, bytes.grow(room), room);
        if (got < 0)
            return std::nullopt;
        bytes.truncate(bytes.size() - (room - static_cast<unsigned long>(got)));
        if (static_cast<unsigned long>(got) < room)
            return VEXBuffer(std::move(bytes));
    }
}

std::optional<VEXBuffer> contentOf(const VEXString& path) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const vex::Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto size = static_cast<unsigned long>(status.st_size);
    if (size > VEXASNCBuffer::maxLength)
        return std::nullopt;
    return contentUpToTheEnd(file.get(), size);
}

}  // namespace

VEXString VEXUtility::getErrorString(int error) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "getErrorString");
    switch (error) {
#define VEX_NAME_ERROR_CODE(name, value) \
    case name:                           \
        return #name;
        VEX_ERROR_CODES(VEX_NAME_ERROR_CODE)
#undef VEX_NAME_ERROR_CODE
        default:
            return VEXString(std::to_string(error));
    }
}

VEXString VEXUtility::numToString(char value) {
    return decimal(static_cast<signed char>(value));
}

VEXString VEXUtility::numToString(short value) {
    return decimal(value);
}

VEXString VEXUtility::numToString(int value) {
    return decimal(value);
}

VEXString VEXUtility::numToString(long value) {
    return decimal(value);
}

VEXString VEXUtility::numToString(unsigned char value) {
    return decimal(value);
}

VEXString VEXUtility::numToString(unsigned short value) {
    return decimal(value);
}

VEXString VEXUtility::numToString(unsigned int value) {
    return decimal(value);
}

VEXString VEXUtility::numToString(unsigned long value) {
    return decimal(value);
}

VEXString VEXUtility::hostStringToNetString(const VEXString& text) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "hostStringToNetString");
    return text;
}

VEXString VEXUtility::netStringToHostString(const VEXString& text) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "netStringToHostString");
    return text;
}

VEXString VEXUtility::binaryToHexString(const VEXASNCBuffer& bytes) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "binaryToHexString");
    return VEXString(vex::hexOf(bytes));
}

VEXBuffer VEXUtility::hexStringToBinary(const VEXString& hex) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "hexStringToBinary");
    if (hex.length() % 2 != 0)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT,
                           "hexString.length() not divisible by 2 evenly");
    VEXASNBuffer bytes;
    bytes.reserve(hex.length() / 2);
    for (unsigned int i = 0; i < hex.length(); i += 2) {
        const char pair[] = {hex[i], hex[i + 1], '\0'};
        bytes.append(static_cast<unsigned char>(std::strtol(pair, nullptr, 16)));
    }
    return bytes;
}

bool VEXUtility::checkPasswordStrength(const VEXBuffer& password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "checkPasswordStrength");
    const VEXASNCBuffer& text = password.get();
    return text.size() >= shortestStrongPassword && mixesCharacterClasses(text) && !repeatsItself(text);
}

void VEXUtility::hexdump(std::ostream& out, const VEXASNCBuffer& bytes, const VEXConstString& label) {
    vex::writePemFrame(out, label, [&] {
        VEXASNCBuffer rest = bytes;
        do
            dumpLine(out, rest.take(bytesPerDumpLine));
        while (!rest.empty());
    });
    out.setf(std::ios::hex, std::ios::basefield);
    out.fill('0');
}

int VEXUtility::readBinaryFile(const VEXString& path, VEXBuffer& contents) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "readBinaryFile");
    if (const int denied = vex_access(path.c_str(), R_OK))
        return denied;
    try {
        if (const auto bytes = contentOf(path)) {
            contents = *bytes;
            return 0;
        }
    } catch (const std::bad_alloc&) {
        VEX_TRACE(VEX_COMPONENT_VALIDATION, VEX_LEVEL_MESSAGE, "unexpected exception 'bad_alloc' caught");
    } catch (...) {
        VEX_TRACE(VEX_COMPONENT_CACHE, VEX_LEVEL_MESSAGE, "unexpected exception");
    }
    return -1;
}
