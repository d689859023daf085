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
#include <string>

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

// The permission bits that a new stash takes: those of the file that it replaces, or 0600. A link at the
// name is not the stash: the new file replaces the link, and what it points to is left alone.
mode_t modeFor(const VEXString& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        return status.st_mode & 07777;
    return S_IRUSR | S_IWUSR;
}

// Written whole to a new file in the same folder, which then replaces the old by a rename: a reader finds
// the old stash or the new one, never half of either, and a failure leaves the old one as it was. Not
// through stdio, whose buffer would be freed with the password still in it.
bool writeFile(const VEXString& path, const Block& block) {
    std::string aside = std::string(path.c_str()) + ".XXXXXX";
    vex::Descriptor file(mkostemp(aside.data(), O_CLOEXEC));  // 0600, and made anew
    if (!file)
        return false;
    const bool replaced = fchmod(file.get(), modeFor(path)) == 0 &&
                          vex::writeAll(file.get(), block.data(), block.size()) && fsync(file.get()) == 0 &&
                          file.close() && rename(aside.c_str(), path.c_str()) == 0;
    if (!replaced)
        unlink(aside.c_str());
    return replaced;
}

// Opens without waiting on a FIFO or a device, and only a regular file.
vex::Descriptor openStash(const VEXString& path) {
    vex::Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file && (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)))
        return vex::Descriptor();
    return file;
}

// A stash is one whole block whose password ends in a 0, as stashPassword writes it.
bool readStash(int file, Block& block) {
    if (vex::readUpTo(file, block.data(), block.size()) != static_cast<long>(block.size()))
        return false;
    scramble(block);
    return std::find(block.begin(), block.end(), 0) != block.end();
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
    const vex::Descriptor file = openStash(stashFileOf(name));
    if (!file)
        fail(VEX_HERE, VEXDB_ERR_DB_OPEN_FAILED, "Password stash file could not be opened.");

    Block block;
    const vex::WipeGuard wipe(block);
    if (!readStash(file.get(), block))
        fail(VEX_HERE, VEXDB_ERR_DB_CORRUPTION, "Incorrect stash file length");
    const auto length = static_cast<unsigned long>(std::find(block.begin(), block.end(), 0) - block.begin());
    return {VEXASNCBuffer(block.data(), length), VEXASN_SECURE};
}
