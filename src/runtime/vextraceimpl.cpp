#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vextraceimpl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/descriptor.h"

namespace {

constexpr std::size_t wordSize = 4;
constexpr std::size_t wordsInRecord = 9;
// Processes that share the file take turns by locking this many bytes at its start.
constexpr unsigned int lockedBytes = 4;
// The live file's name must leave room for the number of a copy.
constexpr std::size_t copySuffixSize = sizeof ".999" - 1;

struct Record {
    unsigned long options, threadId, level, depth;
    std::string_view file;
    unsigned long line;
    std::string_view message;

    std::size_t size() const { return wordsInRecord * wordSize + file.size() + message.size(); }

    void store(unsigned char* out) const {
        const auto putWord = [&](unsigned long word) { vex_hton(std::exchange(out, out + wordSize), word); };
        const auto putText = [&](std::string_view text) {
            putWord(text.size());
            out = std::copy(text.begin(), text.end(), out);
        };
        const auto now = static_cast<unsigned long>(std::time(nullptr));
        for (const unsigned long word : {options, now, vex_getpid(), threadId, level, depth})
            putWord(word);
        putText(file);
        putWord(line);
        putText(message);
    }
};

std::string_view withoutDirectory(std::string_view path) {
    return path.substr(path.rfind('/') + 1);
}

void appendCut(char* out, std::size_t size, std::string_view text) {
    const std::size_t used = std::strlen(out);
    out[used + text.copy(out + used, size - 1 - std::min(used, size - 1))] = '\0';
}

std::vector<unsigned char> bytesOf(const Record& record) {
    std::vector<unsigned char> bytes(record.size());
    record.store(bytes.data());
    return bytes;
}

// Ends the copy of a live file that could not be emptied, so that no process copies that file again.
constexpr std::string_view notEmptied = ">>>>> VEXTrace could not empty the live file <<<<<";

Record notEmptiedRecord(unsigned long options) {
    return {options, vex_gettid(), VEX_LEVEL_MESSAGE, 0, {}, 0, notEmptied};
}

std::vector<unsigned char> readAt(int fd, long offset, std::size_t count) {
    std::vector<unsigned char> bytes(count);
    const long got = fd < 0 ? -1 : pread(fd, bytes.data(), count, offset);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

bool sameBytes(int first, int second, long count) {
    constexpr long block = 4096;
    for (long offset = 0; offset < count; offset += block) {
        const auto size = static_cast<std::size_t>(std::min(block, count - offset));
        const std::vector<unsigned char> bytes = readAt(first, offset, size);
        if (bytes.size() != size || bytes != readAt(second, offset, size))
            return false;
    }
    return true;
}

// Whether `copy` is the start of the live file followed by that notice, and not the copy of a file that has
// since been replaced. Only the end of the notice is alike from every writer: no file, line 0, and the text.
bool copiedNotEmptied(int live, const std::string& copy) {
    const vex::Descriptor file(open(copy.c_str(), O_RDONLY | O_CLOEXEC));
    const std::vector<unsigned char> notice = bytesOf(notEmptiedRecord(0));
    const std::vector<unsigned char> tail(notice.end() - 3 * wordSize - notEmptied.size(), notice.end());
    const long end = (file ? vex_filesize(file.get()) : -1) - static_cast<long>(tail.size());
    return end > 0 && readAt(file.get(), end, tail.size()) == tail &&
           sameBytes(file.get(), live, end - static_cast<long>(notice.size() - tail.size()));
}

void endNotEmptied(const std::string& copy, unsigned long options) {
    const vex::Descriptor file(open(copy.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    const std::vector<unsigned char> record = bytesOf(notEmptiedRecord(options));
    if (file)
        vex::writeAll(file.get(), record.data(), record.size());
}

void copyContent(int from, int to) {
    char block[4096];
    for (long count = 0; (count = vex::readUpTo(from, block, sizeof block)) > 0;)
        if (!vex::writeAll(to, block, static_cast<std::size_t>(count)))
            return;
}

// Tells each trace's thread depths apart, whatever addresses traces come and go at.
std::atomic<std::uint64_t> traceSerials{0};

}  // namespace

VEXTraceImpl::VEXTraceImpl(const unsigned long& options, const unsigned int& fileSize,
                           const unsigned int& fileCount)
    : options_(options), fileSize_(fileSize), fileCount_(fileCount), serial_(++traceSerials) {}

VEXTraceImpl::~VEXTraceImpl() {
    dropFile();
}

bool VEXTraceImpl::start(int fd, const char* path) {
    fd_ = fd;
    fileName_ = path;
    emptiable_ = true;
    std::strcpy(versionText_, "\n");
    GetSCCSData(versionText_, vexzrt_SCCSInfo);
    GetOpsysData(systemText_);

    writeNotice(s_turnOnMsg);
    writeNotice(versionText_);
    return writeNotice(systemText_);
}

void VEXTraceImpl::stop() {
    if (!isOpen())
        return;
    writeNotice(s_turnOffMsg);
    closeFile();
    fileName_.clear();
    options_ = fileSize_ = fileCount_ = 0;
}

bool VEXTraceImpl::writeNested(const char* file, unsigned int line, unsigned long level, const char* message,
                               unsigned int length, unsigned long& depth) {
    if (level & VEX_LEVEL_ENTRY)
        ++depth;
    const auto recordDepth = static_cast<unsigned int>(depth);
    if ((level & VEX_LEVEL_EXIT) && depth > 0)
        --depth;
    return bufferedWrite(file, line, level, message, length, vex_gettid(), recordDepth);
}

bool VEXTraceImpl::writeNotice(const char* text, const char* file, unsigned int line) {
    return bufferedWrite(file, line, VEX_LEVEL_MESSAGE, text, std::strlen(text), vex_gettid(), 0);
}

bool VEXTraceImpl::bufferedWrite(const char* file, unsigned int line, const unsigned long& level,
                                 const char* message, unsigned int length, const unsigned long& threadId,
                                 unsigned int depth) {
    const Record record{options_,
                        threadId,
                        level,
                        depth,
                        withoutDirectory(file ? file : ""),
                        file ? line : 0,
                        std::string_view(message, message ? length : 0)};
    if (record.size() > s_maxBufSize - used_ && !flushBuffer())
        return false;
    if (record.size() > s_maxBufSize) {
        std::vector<unsigned char> block(record.size());
        record.store(block.data());
        return flush(block.data(), static_cast<unsigned int>(block.size()));
    }
    record.store(buffer_ + used_);
    used_ += static_cast<unsigned int>(record.size());
    const bool due = used_ > fileSize_ || (options_ & VEX_TRACE_UNBUFFERED);
    return !due || flushBuffer();
}

bool VEXTraceImpl::flush(const void* data, unsigned int length) {
    if (length == 0)
        return true;
    if (vex_lockfile(fd_, 0, lockedBytes, VEX_LOCK_EXCLUSIVE) != 0)
        return false;
    const bool written = vex::writeAll(fd_, data, length);
    used_ = 0;
    const bool rotated =
        !repeatingHeader_ && emptiable_ && vex_filesize(fd_) > static_cast<long>(fileSize_) && rotate();
    if (vex_unlockfile(fd_, 0, lockedBytes) != 0) {
        dropFile();
        return false;
    }
    const bool headed = !rotated || fileSize_ <= s_maxBufSize || repeatHeader();
    return written && headed;
}

// The live file is emptied rather than renamed, because other processes hold it open. One that cannot be
// emptied is copied once and then left to grow: copying it again would push out the older copies. So its
// copy ends with a notice that says so, which the process that finds the file too large next heeds: another
// one, or this one after it turned the trace on again.
bool VEXTraceImpl::rotate() {
    const bool copies = fileCount_ >= 2 && fileName_.size() + copySuffixSize < VEX_PATH_SIZE;
    emptiable_ = !(copies && copiedNotEmptied(fd_, copyName(1)));
    if (!emptiable_)
        return false;
    if (copies)
        keepCopy();
    emptiable_ = vex_chsize(fd_, 0) == 0;
    if (!emptiable_ && copies)
        endNotEmptied(copyName(1), options_);
    return emptiable_;
}

std::string VEXTraceImpl::copyName(unsigned int number) const {
    return fileName_.c_str() + ('.' + std::to_string(number));
}

void VEXTraceImpl::keepCopy() const {
    unlink(copyName(fileCount_ - 1).c_str());
    for (unsigned int number = fileCount_ - 1; number > 1; --number)
        vex_rename(copyName(number - 1).c_str(), copyName(number).c_str());

    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC;
    const vex::Descriptor newest(open(copyName(1).c_str(), flags, S_IRUSR | S_IWUSR));
    if (newest && lseek(fd_, 0, SEEK_SET) == 0)
        copyContent(fd_, newest.get());
}

bool VEXTraceImpl::repeatHeader() {
    repeatingHeader_ = true;
    writeNotice(versionText_, __FILE__, __LINE__);
    writeNotice(systemText_, __FILE__, __LINE__);
    const bool flushed = flushBuffer();
    repeatingHeader_ = false;
    return flushed;
}

void VEXTraceImpl::closeFile() {
    if (isOpen())
        flushBuffer();
    dropFile();
}

void VEXTraceImpl::dropFile() {
    if (isOpen())
        close(std::exchange(fd_, -1));
    used_ = 0;
}

void VEXTraceImpl::GetOpsysData(char* out) {
    utsname system{};
    *out = '\0';
    if (uname(&system) != 0) {
        std::snprintf(out, systemTextSize, "uname failed errno=%d", errno);
        return;
    }
    for (const char* text : {system.sysname, system.nodename, system.release, system.version}) {
        appendCut(out, systemTextSize, text);
        appendCut(out, systemTextSize, " ");
    }
    appendCut(out, systemTextSize, system.machine);
}

void VEXTraceImpl::GetValue(char* out, const char* text, const char* key) {
    const char* start = std::strstr(text, key);
    if (const char* newline = start ? std::strchr(start, '\n') : nullptr)
        appendCut(out, versionTextSize, {start, static_cast<std::size_t>(newline + 1 - start)});
}

void VEXTraceImpl::GetSCCSData(char* out, const char* versionBlock) {
    if (out)
        for (const char* key : {"InternalName:", "FileVersion:", "Revision:"})
            GetValue(out, versionBlock, key);
}
