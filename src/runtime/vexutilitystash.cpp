// The password stash file: the password, a 0 and filler, all scrambled with one fixed byte.

#include <vex/runtime/vexexception.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexutility.h>
#include <vex/runtime/vexwipe.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "runtime/descriptor.h"

namespace {

constexpr std::size_t longestPassword = 128;
constexpr unsigned int longestExtension = 3;
constexpr unsigned char scrambleByte = 0xB6;

using Block = std::array<unsigned char, longestPassword + 1>;

// Its own inverse.
void scramble(Block& block) {
    for (unsigned char& byte : block)
        byte ^= scrambleByte;
}

VEXString stashFileOf(const VEXString& name) {
    const unsigned int last = name.find_last_of("./");
    const bool hasExtension =
        last != VEXString::npos && name[last] == '.' && name.size() - last <= longestExtension + 1;
    return (hasExtension ? name.substr(0, last) : name) + ".sth";
}

int refuse(const char* reason) {
    VEX_TRACE(VEX_COMPONENT_CACHE, VEX_LEVEL_MESSAGE, reason);
    return -1;
}

[[noreturn]] void fail(const char* file, int line, int error, const char* reason) {
    refuse(reason);
    throw VEXException(file, line, error, reason);
}

// Not through stdio, whose buffer would be freed with the password still in it.
bool writeFile(const VEXString& path, const Block& block) {
    vex::Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file)
        return false;
    if (vex::writeAll(file.get(), block.data(), block.size()) && file.close())
        return true;
    unlink(path.c_str());
    return false;
}

}  // namespace

int VEXUtility::stashPassword(const VEXString& name, const VEXBuffer& password) {
    const VEXASNCBuffer& text = password.get();
    if (text.size() > longestPassword)
        return refuse("password too long");
    if (name.empty())
        return refuse("No stash filename");
    if (std::find(text.begin(), text.end(), 0) != text.end())
        return -1;

    Block block;
    const vex::WipeGuard wipe(block);
    std::iota(block.begin(), block.end(), 0);
    *std::copy(text.begin(), text.end(), block.begin()) = 0;
    scramble(block);
    return writeFile(stashFileOf(name), block) ? 0 : -1;
}

const VEXBuffer VEXUtility::recoverStashedPassword(const VEXString& name) {
    if (name.empty())
        fail(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "No stash filename");
    const vex::Descriptor file(open(stashFileOf(name).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        fail(VEX_HERE, VEXDB_ERR_DB_OPEN_FAILED, "Password stash file could not be opened.");

    Block block;
    const vex::WipeGuard wipe(block);
    if (vex::readUpTo(file.get(), block.data(), block.size()) != static_cast<long>(block.size()))
        fail(VEX_HERE, VEXDB_ERR_DB_CORRUPTION, "Incorrect stash file length");
    scramble(block);
    const auto length = static_cast<unsigned long>(std::find(block.begin(), block.end(), 0) - block.begin());
    return {VEXASNCBuffer(block.data(), length), VEXASN_SECURE};
}
