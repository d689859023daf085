#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vextraceimpl.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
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

// Ends the copy of a live file that could not be emptied: the copy holds the file up to the notice, and no
// process makes another copy of it while emptying it keeps failing.
constexpr std::string_view notEmptied = ">>>>> VEXTrace could not empty the live file <<<<<";

Record notEmptiedRecord(unsigned long options) {
    return {options, vex_gettid(), VEX_LEVEL_MESSAGE, 0, {}, 0, notEmptied};
}

// Written to the live file, once by each process, when its copy could not be written and so it was not
// emptied.
Record uncopiedRecord(unsigned long options) {
    return {options,
            vex_gettid(),
            VEX_LEVEL_MESSAGE,
            0,
            {},
            0,
            ">>>>> VEXTrace could not copy the live file <<<<<"};
}

// The length of the whole records at the start of the first `count` bytes.
std::size_t wholeRecords(const std::vector<unsigned char>& bytes, std::size_t count) {
    const auto word = [&](std::size_t at) {
        std::size_t value = 0;
        for (std::size_t i = at; i < at + wordSize; ++i)
            value = value << 8 | bytes[i];
        return value;
    };
    constexpr std::size_t nameCountAt = 6 * wordSize;
    for (std::size_t whole = 0;;) {
        const std::size_t named = whole + nameCountAt;
        if (named + wordSize > count)
            return whole;
        const std::size_t counted = named + 2 * wordSize + word(named);
        if (counted + wordSize > count)
            return whole;
        const std::size_t end = counted + wordSize + word(counted);
        if (end > count)
            return whole;
        whole = end;
    }
}

// Appends records whole or not at all: what a short write, as on a full disk or past RLIMIT_FSIZE, left of a
// record is cut off again, so that the records written later follow whole ones. Returns how many of the bytes
// are in the file, which held `before` bytes. Where the file cannot be cut, as when it is append-only, the
// torn record stays.
std::size_t appendWhole(int fd, const std::vector<unsigned char>& bytes, long before) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written == 0 || errno != EINTR)
            break;
    }
    if (done == bytes.size())
        return done;
    const std::size_t whole = wholeRecords(bytes, done);
    if (before >= 0)
        vex_chsize(fd, static_cast<unsigned int>(before + static_cast<long>(whole)));
    return whole;
}

std::size_t appendWhole(int fd, const std::vector<unsigned char>& bytes) {
    return appendWhole(fd, bytes, vex_filesize(fd));
}

std::vector<unsigned char> readAt(int fd, long offset, std::size_t count) {
    std::vector<unsigned char> bytes(count);
    const long got = fd < 0 ? -1 : pread(fd, bytes.data(), count, offset);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

bool sameBytes(int first, int second, long offset, long count) {
    const auto size = static_cast<std::size_t>(count);
    const std::vector<unsigned char> bytes = readAt(first, offset, size);
    return bytes.size() == size && bytes == readAt(second, offset, size);
}

// How many bytes of the live file `copy` holds before the notice that it could not be emptied, or -1 when
// it is no such copy of this file. Only the end of the notice is alike from every writer: no file, line 0,
// and the text. The file's first and last blocks before the notice tell a file that has since been replaced;
// comparing no more keeps the test as cheap at each rotation as the file grows.
long copiedBeforeNotice(int live, const std::string& copy) {
    constexpr long block = 4096;
    const vex::Descriptor file(open(copy.c_str(), O_RDONLY | O_CLOEXEC));
    const std::vector<unsigned char> notice = bytesOf(notEmptiedRecord(0));
    const std::vector<unsigned char> tail(notice.end() - 3 * wordSize - notEmptied.size(), notice.end());
    const long size = file ? vex_filesize(file.get()) : -1;
    const long kept = size - static_cast<long>(notice.size());
    const bool noticed =
        kept > 0 && readAt(file.get(), size - static_cast<long>(tail.size()), tail.size()) == tail;
    const long first = std::min(block, kept), last = std::max(0L, kept - block);
    return noticed && vex_filesize(live) >= kept && sameBytes(file.get(), live, 0, first) &&
                   sameBytes(file.get(), live, last, kept - last)
               ? kept
               : -1;
}

void endNotEmptied(const std::string& copy, unsigned long options) {
    const vex::Descriptor file(open(copy.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    const std::vector<unsigned char> record = bytesOf(notEmptiedRecord(options));
    if (file)
        vex::writeAll(file.get(), record.data(), record.size());
}

// Whether the rest of the file was copied.
bool copyContent(int from, int to) {
    char block[4096];
    long count = 0;
    while ((count = vex::readUpTo(from, block, sizeof block)) > 0)
        if (!vex::writeAll(to, block, static_cast<std::size_t>(count)))
            return false;
    return count == 0;
}

// Brings the copy of a live file that could not be emptied up to date: the notice gives way to what the file
// gained since. The copy is put on disk where the file is to be emptied next; a file that is known to refuse
// it, as it is brought here at each size it grows by, is spared the sync. A copy that cannot take all of it
// is put back as it was, notice and all.
bool extendCopy(int live, const std::string& copy, long kept, unsigned long options, bool emptied) {
    const vex::Descriptor file(open(copy.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!file || vex_chsize(file.get(), static_cast<unsigned int>(kept)) != 0)
        return false;
    if (lseek(live, kept, SEEK_SET) == kept && copyContent(live, file.get()) &&
        (!emptied || fdatasync(file.get()) == 0))
        return true;
    if (vex_chsize(file.get(), static_cast<unsigned int>(kept)) == 0)
        endNotEmptied(copy, options);
    return false;
}

// Whether a file or folder is append-only or immutable, which forbids renaming it, or in a folder, renaming
// and removing what it holds. False where the system cannot say.
bool frozen(const std::string& path, int flags) {
    const vex::Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags));
    int attributes = 0;
    return file && ioctl(file.get(), FS_IOC_GETFLAGS, &attributes) == 0 &&
           (attributes & (FS_APPEND_FL | FS_IMMUTABLE_FL));
}

// Whether a live file is known to refuse being emptied: one that is append-only or immutable, or sealed
// against shrinking.
bool refusesEmptying(int fd) {
    int attributes = 0;
    const int seals = fcntl(fd, F_GET_SEALS);
    return (ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0 &&
            (attributes & (FS_APPEND_FL | FS_IMMUTABLE_FL))) ||
           (seals > 0 && (seals & (F_SEAL_SHRINK | F_SEAL_WRITE)));
}

// Whether a copy can be renamed or replaced: the system refuses it for a folder, for the root of a mount, as
// a file bound over the copy's name is, and for a file that is append-only or immutable. A copy that is not
// there is nothing to move.
bool movable(const std::string& path) {
    struct statx status {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &status) != 0)
        return errno == ENOENT;
    if (status.stx_attributes_mask & status.stx_attributes & STATX_ATTR_MOUNT_ROOT)
        return false;
    if (!S_ISREG(status.stx_mode))
        return !S_ISDIR(status.stx_mode);
    return !frozen(path, O_NOFOLLOW);
}

// Puts the names that a folder holds on disk, as a rename into it changed them. A folder that the process
// may write to but not read cannot be opened to sync it: its names reach the disk as the system writes them
// back, and the rename stands all the same.
bool syncFolder(const std::string& folder) {
    const vex::Descriptor file(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return !file || fsync(file.get()) == 0;
}

// Renames a file to a name that nothing holds, so that no copy is replaced that could not move on. Called
// with the live file locked, which every process that moves the copies holds meanwhile.
bool renameToFree(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system that cannot rename so may still link to a free name only. A name that the file keeps
    // where it cannot be unlinked is removed before the next copy is written under it.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    // One without links either, as some shared and user-space file systems are: the lock keeps the name
    // free between the look and the rename.
    struct stat status {};
    return errno != EEXIST && lstat(to.c_str(), &status) != 0 && errno == ENOENT &&
           rename(from.c_str(), to.c_str()) == 0;
}

// The bytes that a file takes on disk: 0 for none.
long long diskUse(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_blocks) * 512 : 0;
}

// The folder that holds a file.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a whole new copy of the live file, on disk, or none; errno says why not. The copy is a new file, so
// that none is written over through a name it kept besides its own.
bool writeCopy(int live, const std::string& path) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    unlink(path.c_str());
    vex::Descriptor copy(open(path.c_str(), flags, S_IRUSR | S_IWUSR));
    if (copy && lseek(live, 0, SEEK_SET) == 0 && copyContent(live, copy.get()) &&
        fdatasync(copy.get()) == 0 && copy.close())
        return true;
    const int reason = errno;
    unlink(path.c_str());
    errno = reason;
    return false;
}

bool outOfRoom(int reason) {
    return reason == ENOSPC || reason == EDQUOT;
}

// How many writes to the file may pass before the trace looks whether its path still names it.
constexpr unsigned int writesBetweenLooks = 64;

// Tells each trace's thread depths apart, whatever addresses traces come and go at.
std::atomic<std::uint64_t> traceSerials{0};

}  // namespace

VEXTraceImpl::VEXTraceImpl(const unsigned long& options, const unsigned int& fileSize,
                           const unsigned int& fileCount)
    : options_(options), fileSize_(fileSize), fileCount_(fileCount), serial_(++traceSerials), process_(0) {}

VEXTraceImpl::~VEXTraceImpl() {
    dropFile();
}

bool VEXTraceImpl::start(int fd, const char* path) {
    struct stat status {};
    const bool known = fstat(fd, &status) == 0;
    earlierDevice_ = device_ = known ? status.st_dev : 0;
    earlierInode_ = inode_ = known ? status.st_ino : 0;
    fd_ = fd;
    copied_ = lastSize_ = -1;
    uncopiedNoticed_ = copyLackedRoom_ = cutShort_ = lookedUnlinked_ = false;
    open_ = true;
    fileName_ = path;
    std::strcpy(versionText_, "\n");
    GetSCCSData(versionText_, vexzrt_SCCSInfo);
    GetOpsysData(systemText_);

    writeNotice(s_turnOnMsg);
    writeNotice(versionText_);
    return writeNotice(systemText_);
}

void VEXTraceImpl::beginStop() {
    if (isOpen())
        writeNotice(s_turnOffMsg);
    open_ = false;
}

// Records that could not be written before the file closed are lost.
void VEXTraceImpl::endStop() {
    if (used_ != 0 || !waiting_.empty()) {
        lostFrom_ = settled_;
        lostTo_ = queued_;
    }
    settled_ = queued_;
    waiting_.clear();
    used_ = 0;
    dropFile();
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

bool VEXTraceImpl::writeNotice(const char* text) {
    return bufferedWrite(nullptr, 0, VEX_LEVEL_MESSAGE, text, std::strlen(text), vex_gettid(), 0);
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
    if (record.size() > s_maxBufSize - used_) {
        waiting_.insert(waiting_.end(), buffer_, buffer_ + std::exchange(used_, 0));
        if (record.size() > s_maxBufSize) {
            const std::vector<unsigned char> bytes = bytesOf(record);
            waiting_.insert(waiting_.end(), bytes.begin(), bytes.end());
        }
    }
    if (record.size() <= s_maxBufSize) {
        record.store(buffer_ + used_);
        used_ += static_cast<unsigned int>(record.size());
    }
    queued_ += record.size();
    return !waiting_.empty() || used_ > fileSize_ || (options_ & VEX_TRACE_UNBUFFERED);
}

VEXTraceImpl::Taken VEXTraceImpl::take() {
    Taken taken{std::exchange(waiting_, {}), queued_};
    taken.bytes.insert(taken.bytes.end(), buffer_, buffer_ + std::exchange(used_, 0));
    turnSize_ = fileSize_;
    turnCount_ = fileCount_;
    return taken;
}

// A short write loses the records that it did not write whole, as a record that could not be written at all
// would be; records that met a lock which could not be had wait, before those that came since, for the next
// thread to try.
void VEXTraceImpl::settle(Taken& taken, Flushed flushed) {
    if (flushed == Flushed::UNLOCKED) {
        taken.bytes.insert(taken.bytes.end(), waiting_.begin(), waiting_.end());
        waiting_ = std::move(taken.bytes);
        return;
    }
    if (flushed != Flushed::WRITTEN) {
        lostFrom_ = taken.end - (taken.bytes.size() - taken.kept);
        lostTo_ = taken.end;
    }
    settled_ = std::max(settled_, taken.end);
    if (flushed == Flushed::STUCK) {
        dropFile();
        open_ = false;
    }
}

bool VEXTraceImpl::reached(std::uint64_t end) const {
    return settled_ >= end && !(lostFrom_ < end && end <= lostTo_);
}

VEXTraceImpl::Flushed VEXTraceImpl::flush(Taken& taken) {
    taken.kept = 0;
    if (taken.bytes.empty())
        return Flushed::WRITTEN;
    long before = -1;
    if (!lockFile(before))
        return Flushed::UNLOCKED;
    // A file that holds less than it did when this trace last wrote to it was emptied by another meanwhile.
    if (before < 0 || before < lastSize_) {
        copied_ = -1;
        uncopiedNoticed_ = false;
    }
    taken.kept = appendWhole(fd_, taken.bytes, before);
    // Room has come back for records after some were cut short: a copy that could not be written for want of
    // it is tried again at once, not only once the file has grown by another size, which a full disk forbids.
    const bool whole = taken.kept == taken.bytes.size();
    if (std::exchange(cutShort_, !whole) && whole && copyLackedRoom_)
        copied_ = -1;
    const long size = lastSize_ = before < 0 ? vex_filesize(fd_) : before + static_cast<long>(taken.kept);
    if (size > static_cast<long>(turnSize_) && rotate(size) && turnSize_ > s_maxBufSize)
        writeHeader();
    if (vex_unlockfile(fd_, 0, lockedBytes) != 0)
        return Flushed::STUCK;
    return whole ? Flushed::WRITTEN : Flushed::CUT;
}

// A file that was deleted, or moved away and replaced, as log rotators do, takes no more records: the trace
// writes to what its path names now, made anew if need be. A deleted file is seen by the file's own status,
// which the size needs anyway; the path, which costs as much again as the write, is looked up once in so many
// writes. A file without a link is looked up at once, but only the first time it is seen so: the path may
// still name it, as a link to a file made without a name does, or not open again, and either is looked at
// again only at the next of the looks that come once in so many writes.
bool VEXTraceImpl::lockFile(long& size) {
    if (vex_lockfile(fd_, 0, lockedBytes, VEX_LOCK_EXCLUSIVE) != 0)
        return false;
    struct stat status {};
    const bool known = fstat(fd_, &status) == 0;
    size = known ? status.st_size : -1;
    if (!known)
        return true;
    const bool unlinked = status.st_nlink == 0;
    if (++writesSinceLook_ < writesBetweenLooks && !(unlinked && !lookedUnlinked_))
        return true;
    writesSinceLook_ = 0;
    lookedUnlinked_ = unlinked;
    if (!(stat(fileName_.c_str(), &status) != 0 || status.st_dev != device_ || status.st_ino != inode_))
        return true;
    vex_unlockfile(fd_, 0, lockedBytes);
    const bool followed = followPath();
    if (vex_lockfile(fd_, 0, lockedBytes, VEX_LOCK_EXCLUSIVE) != 0)
        return false;
    size = vex_filesize(fd_);
    // A file made anew starts as one that the trace is turned on in does.
    if (followed && size == 0) {
        appendWhole(fd_, bytesOf({options_, vex_gettid(), VEX_LEVEL_MESSAGE, 0, {}, 0, s_turnOnMsg}));
        writeHeader();
        size = vex_filesize(fd_);
    }
    return true;
}

// Should the path not open, the trace goes on with its file.
bool VEXTraceImpl::followPath() {
    struct stat status {};
    const vex::Descriptor file(
        open(fileName_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file || fstat(file.get(), &status) != 0)
        return false;
    // The new file takes the number of the old. A child is given its parent's descriptors before its memory:
    // one forked meanwhile may find the old file at the number and the new one's identity beside it, so the
    // old one stays the trace's too, named before the new one is, and the child takes either.
    earlierDevice_ = device_;
    earlierInode_ = inode_;
    std::atomic_thread_fence(std::memory_order_release);
    device_ = status.st_dev;
    inode_ = status.st_ino;
    if (dup3(file.get(), fd_, O_CLOEXEC) < 0) {
        device_ = earlierDevice_;
        inode_ = earlierInode_;
        return false;
    }
    copied_ = lastSize_ = -1;
    uncopiedNoticed_ = lookedUnlinked_ = false;
    return true;
}

// The live file is emptied rather than renamed, because other processes hold it open, and only once its copy
// is whole on disk. One that cannot be emptied keeps a single copy, which ends with a notice that says so:
// making a copy at each rotation would push out the older ones. Whoever finds the file too large next heeds
// the notice, this process or another: once the file has grown by another full size past the copy, it brings
// the copy up to date and tries to empty the file again, so that rotation resumes as soon as the file can be
// emptied. The copy is looked at again only once the file has grown by another full size past what it was
// last found to hold: meanwhile another process may only have brought it further, which makes the look come
// early, never late, or have emptied the file, which flush sees by its size. A copy that cannot be written
// leaves the file whole, to be copied once it has grown by another full size, or where the copy lacked room,
// once records can be written again after a write was cut short; the file says so once.
bool VEXTraceImpl::rotate(long size) {
    const bool copies = turnCount_ >= 2 && fileName_.size() + copySuffixSize < VEX_PATH_SIZE;
    if (!copies)
        return vex_chsize(fd_, 0) == 0;
    if (copied_ >= 0 && size - copied_ <= static_cast<long>(turnSize_))
        return false;
    const std::string newest = copyName(1);
    const long kept = copiedBeforeNotice(fd_, newest);
    if (kept >= 0 && size - kept <= static_cast<long>(turnSize_)) {
        copied_ = kept;
        return false;
    }
    errno = 0;
    const bool emptiable = !refusesEmptying(fd_);
    if (!(kept < 0 ? keepCopy() : extendCopy(fd_, newest, kept, options_, emptiable))) {
        copied_ = size;
        copyLackedRoom_ = outOfRoom(errno);
        if (!uncopiedNoticed_) {
            const std::vector<unsigned char> notice = bytesOf(uncopiedRecord(options_));
            uncopiedNoticed_ = appendWhole(fd_, notice) == notice.size();
        }
        return false;
    }
    copied_ = -1;
    uncopiedNoticed_ = false;
    if (emptiable && vex_chsize(fd_, 0) == 0)
        return true;
    endNotEmptied(newest, options_);
    return false;
}

std::string VEXTraceImpl::copyName(unsigned int number) const {
    return fileName_.c_str() + ('.' + std::to_string(number));
}

// The new copy is written under a name of its own, so that no copy is pushed out for one that could not be
// written, nor for one that could not take its place. Nothing is copied where the folder or a copy forbids
// the renames.
bool VEXTraceImpl::keepCopy() const {
    // A folder that forbids renaming would leave a new copy where it was written, made in vain.
    if (frozen(folderOf(fileName_.c_str()), O_DIRECTORY))
        return false;
    for (unsigned int number = 1; number < turnCount_; ++number)
        if (!movable(copyName(number)))
            return false;
    const std::string fresh = fileName_.c_str() + std::string(".new"), oldest = copyName(turnCount_ - 1);
    bool written = writeCopy(fd_, fresh);
    int reason = errno;
    if (!written && outOfRoom(reason) && makeRoom()) {
        written = writeCopy(fd_, fresh);
        reason = errno;
    }
    if (!written) {
        errno = reason;
        return false;
    }
    unlink(oldest.c_str());
    bool moved = true;
    for (unsigned int number = turnCount_ - 1; moved && number > 1; --number)
        moved = vex_rename(copyName(number - 1).c_str(), copyName(number).c_str()) == 0 || errno == ENOENT;
    // The copy is on disk under its name before the file is emptied.
    if (moved && renameToFree(fresh, copyName(1)))
        return syncFolder(folderOf(fileName_.c_str()));
    unlink(fresh.c_str());
    return false;
}

// A disk that holds the live file and its copies may have no room for one more: the oldest copy, which this
// rotation pushes out anyway, makes way for the new one, and older copies, newest last, where the room that
// they free together is enough for it, since the live file holds newer records than any of them. No copy is
// removed where removing them all could not make the room, as where other files fill the disk: not even the
// oldest, since the rotation that would push it out cannot happen.
bool VEXTraceImpl::makeRoom() const {
    constexpr long long slack = 4 * 4096;  // blocks that the file system takes for itself
    struct statvfs disk {};
    long long room = statvfs(folderOf(fileName_.c_str()).c_str(), &disk) == 0
                         ? static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize)
                         : 0;
    const long long needed = vex_filesize(fd_) + slack;
    unsigned int last = turnCount_ - 1;
    room += diskUse(copyName(last));
    while (room < needed && last > 1)
        room += diskUse(copyName(--last));
    if (room < needed)
        return false;
    bool removed = false;
    for (unsigned int number = turnCount_ - 1; number >= last; --number)
        removed = unlink(copyName(number).c_str()) == 0 || removed;
    return removed;
}

// Written while the file is still locked, so that the header comes first in the emptied file.
void VEXTraceImpl::writeHeader() {
    std::vector<unsigned char> header;
    for (const char* text : {versionText_, systemText_}) {
        const Record record{options_, vex_gettid(), VEX_LEVEL_MESSAGE, 0, withoutDirectory(__FILE__),
                            __LINE__, text};
        const std::vector<unsigned char> bytes = bytesOf(record);
        header.insert(header.end(), bytes.begin(), bytes.end());
    }
    appendWhole(fd_, header);
}

void VEXTraceImpl::dropFile() {
    if (fd_ != -1)
        close(std::exchange(fd_, -1));
}

// A child is given its parent's descriptors before its memory, and the parent's other threads run on in
// between: a number that a thread opened meanwhile is free in the child, which may since have opened a file
// of its own there. Only the file that start took, opened as start takes it, is the trace's.
bool VEXTraceImpl::ownsFile() const {
    const int flags = fd_ < 0 ? -1 : fcntl(fd_, F_GETFL);
    if (flags == -1 || (flags & (O_ACCMODE | O_APPEND)) != (O_RDWR | O_APPEND) ||
        fcntl(fd_, F_GETFD) != FD_CLOEXEC)
        return false;
    struct stat status {};
    return fstat(fd_, &status) == 0 && ((status.st_dev == device_ && status.st_ino == inode_) ||
                                        (status.st_dev == earlierDevice_ && status.st_ino == earlierInode_));
}

// The buffer and the records that wait belong to the parent, which writes them itself. What a thread of the
// parent was changing when it forked cannot be trusted: the records are dropped whatever state they were
// left in, and a trace that was being turned on or off is off, its name forgotten unread. A descriptor that
// is not the trace's file in the child is forgotten without being closed, and the trace is off, as it is
// when its parent was still turning it on as the child was made.
void VEXTraceImpl::renewAfterFork() {
    if (held_)
        new (&waiting_) std::vector<unsigned char>;
    waiting_.clear();
    used_ = 0;
    queued_ = settled_ = lostFrom_ = lostTo_ = 0;
    copied_ = lastSize_ = -1;
    uncopiedNoticed_ = copyLackedRoom_ = cutShort_ = false;
    if (fd_ != -1 && !ownsFile())
        fd_ = -1;
    if (changing_.exchange(false) || (open_ && fd_ == -1)) {
        if (held_)
            new (&fileName_) VEXString;
        fileName_.clear();
        dropFile();
        open_ = false;
        options_ = fileSize_ = fileCount_ = 0;
    }
    held_ = false;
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
