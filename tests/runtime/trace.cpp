#include "support/trace.h"

#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexsystem.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "support/bytes.h"
#include "support/shell.h"
#include "support/system.h"

using namespace test;

namespace {

// The inode of a file that cannot be emptied, as one with the append-only attribute: ftruncate refuses it.
// 0 for none.
std::atomic<ino_t> unemptiable{0};

/// While it holds a value: the copy and folder that must be on disk when a file is emptied, the inodes synced
/// since a file was last emptied, and how many files were emptied, and how many of them before the copy and
/// its folder were synced.
struct Synced {
    std::string copy, folder;
    std::set<ino_t> since;
    int unsynced = 0, emptied = 0;
};
std::optional<Synced> synced;

ino_t inodeOfFile(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? status.st_ino : 0;
}

void noteSync(int fd) {
    if (synced)
        synced->since.insert(inodeOfFile(fd));
}

}  // namespace

// Stand in for the system's, in the library too, to make a file that cannot be emptied for a while, and to
// see what is on disk when a file is emptied.
extern "C" int ftruncate(int fd, off_t length) {
    static const auto system = reinterpret_cast<int (*)(int, off_t)>(dlsym(RTLD_NEXT, "ftruncate"));
    struct stat status {};
    if (unemptiable != 0 && fstat(fd, &status) == 0 && status.st_ino == unemptiable) {
        errno = EPERM;
        return -1;
    }
    if (synced && length == 0 && inodeOfFile(fd) != 0) {
        struct stat copy {
        }, folder{};
        const bool onDisk = stat(synced->copy.c_str(), &copy) == 0 &&
                            stat(synced->folder.c_str(), &folder) == 0 && synced->since.count(copy.st_ino) &&
                            synced->since.count(folder.st_ino);
        synced->unsynced += !onDisk;
        ++synced->emptied;
        synced->since.clear();
    }
    return system(fd, length);
}
extern "C" int fsync(int fd) {
    static const auto system = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    noteSync(fd);
    return system(fd);
}
extern "C" int fdatasync(int fd) {
    static const auto system = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    noteSync(fd);
    return system(fd);
}

namespace {

// The path whose lookups by `stat` are counted, and their count.
std::atomic<const char*> countedPath{nullptr};
std::atomic<int> pathLookups{0};

}  // namespace

// Stands in for the system's, in the library too, to count how often a path is looked up.
extern "C" int stat(const char* path, struct stat* status) {
    static const auto system = reinterpret_cast<int (*)(const char*, struct stat*)>(dlsym(RTLD_NEXT, "stat"));
    const char* counted = countedPath;
    if (counted && std::strcmp(path, counted) == 0)
        ++pathLookups;
    return system(path, status);
}

namespace {

// While set: renames that must not replace a name are not supported, or hard links are not, as on some
// shared and user-space file systems; a name ending in ".new" cannot be removed.
std::atomic<bool> renamesReplace{false}, linksRefused{false}, newNamesStay{false};

bool endsInNew(const char* path) {
    const std::size_t size = std::strlen(path);
    return size >= 4 && std::strcmp(path + size - 4, ".new") == 0;
}

}  // namespace

// Stand in for the system's, in the library too, to make a file system that renames and links as few do.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    static const auto system = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned int)>(
        dlsym(RTLD_NEXT, "renameat2"));
    if (renamesReplace && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return system(fromFolder, from, toFolder, to, flags);
}
extern "C" int link(const char* from, const char* to) {
    static const auto system = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "link"));
    if (linksRefused) {
        errno = EPERM;
        return -1;
    }
    return system(from, to);
}
extern "C" int unlink(const char* path) {
    static const auto system = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
    if (newNamesStay && endsInNew(path)) {
        errno = EPERM;
        return -1;
    }
    return system(path);
}

namespace {

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

std::multiset<std::string> messagesIn(const std::string& path) {
    std::multiset<std::string> messages;
    for (const auto& record : readTrace(path))
        messages.insert(record.message);
    return messages;
}

/// Whether a thread of this process waits for a lock on a file, as /proc/locks shows.
bool waitsForAFileLock() {
    std::ifstream locks("/proc/locks");
    const std::string waiter = "-> POSIX  ADVISORY  WRITE " + std::to_string(getpid()) + ' ';
    for (std::string line; std::getline(locks, line);)
        if (line.find(waiter) != std::string::npos)
            return true;
    return false;
}

/// Counts how often a file in a folder is opened, as the system reports it.
class Opens {
public:
    Opens(const std::string& folder, std::string name)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
        // Closes too, since the system reports an open that follows another without a word between as one.
        if (inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE) < 0)
            throw std::runtime_error("cannot watch " + folder);
    }
    Opens(const Opens&) = delete;
    Opens& operator=(const Opens&) = delete;
    ~Opens() { close(fd_); }

    /// Those since the last count.
    int count() {
        int opens = 0;
        alignas(inotify_event) char events[64 * 1024];
        for (long got = 0; (got = read(fd_, events, sizeof events)) > 0;)
            for (long at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                opens += (event->mask & IN_OPEN) && event->len > 0 && event->name == name_;
                at += static_cast<long>(sizeof(inotify_event) + event->len);
            }
        return opens;
    }

private:
    int fd_;
    std::string name_;
};

/// Runs `body` in a child that is the first process of a PID namespace of its own, and so has the id 1, and
/// returns its exit status, or 128 + SIGKILL when it had not ended within 10 s. The caller's later children
/// go to that namespace too, where only the first can be made: a process calls this once. Needs root.
int asFirstOfANamespace(const std::function<void()>& body) {
    if (unshare(CLONE_NEWPID) != 0) {
        ADD_FAILURE() << "cannot make a PID namespace: " << std::strerror(errno);
        return -1;
    }
    ChildProcess child(body);
    for (int i = 0; i < 1000; ++i) {
        if (const auto status = child.ended())
            return *status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child.pid(), SIGKILL);
    return child.wait();
}

/// Mounts a tmpfs of `size` at `at` in a mount namespace of the calling process's own, which ends with it.
/// Needs root.
void mountTmpfs(const std::string& at, const std::string& size) {
    ASSERT_EQ(unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()), 0) << std::strerror(errno);
}

/// Runs a shell command now, and another when it goes: for attributes and mounts that must not outlive a
/// test.
class Undone {
public:
    Undone(const TempDir& folder, const std::string& command, std::string undo)
        : folder_(folder), undo_(std::move(undo)) {
        folder.run(command);
    }
    Undone(const Undone&) = delete;
    Undone& operator=(const Undone&) = delete;
    ~Undone() { folder_.attempt(undo_); }

private:
    const TempDir& folder_;
    std::string undo_;
};

/// The messages of every file in a folder.
std::multiset<std::string> messagesInFolder(const std::string& folder) {
    std::multiset<std::string> messages;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            messages.merge(messagesIn(entry.path()));
    return messages;
}

constexpr char notCopied[] = ">>>>> VEXTrace could not copy the live file <<<<<";
constexpr char notEmptied[] = ">>>>> VEXTrace could not empty the live file <<<<<";

/// The level, depth and message of records.
using Nesting = std::vector<std::tuple<unsigned long, unsigned long, std::string>>;

void call(unsigned long component, const char* name, const std::function<void()>& body) {
    VEX_TRACE_SCOPE(component, name);
    body();
}

class Trace : public testing::Test {
protected:
    ~Trace() override { trace.turnOff(); }

    bool turnOn(unsigned long options, unsigned int fileSize, unsigned int fileCount) {
        return trace.turnOn(options, VEX_COMPONENT_CRYPTO, VEX_TRACE_ALL, file.c_str(), fileSize, fileCount);
    }
    bool say(const std::string& message) {
        return trace.write("./a/b/c.x", 7, VEX_LEVEL_MESSAGE, message.data(), message.size());
    }
    /// The records other than the notices that the trace writes itself.
    Nesting nesting() const {
        Nesting seen;
        for (const auto& record : readTrace(file))
            if (record.level != VEX_LEVEL_MESSAGE || !record.file.empty())
                seen.emplace_back(record.level, record.depth, record.message);
        return seen;
    }

    const TempDir folder;
    const std::string file = folder.path("trace");
    VEXTrace& trace = *VEXTrace::s_defaultTracePtr;
};

TEST_F(Trace, WritesRecordsBetweenItsOwnNotices) {
    EXPECT_EQ(VEXTrace().getFileName(), "/tmp/vexpak.trace");
    EXPECT_FALSE(say("off"));
    ASSERT_TRUE(turnOn(0, VEXTrace::defaultFileSize, 5000));
    EXPECT_EQ(trace.getFileCount(), 1000U);
    EXPECT_TRUE(say("abc") && say(std::string(3000, 'x')));
    trace.turnOff();

    const auto records = readTrace(file);
    ASSERT_EQ(records.size(), 6U);
    EXPECT_EQ(records[0].message, ">>>>> VEXTrace turned on  <<<<<");
    EXPECT_THAT(records[1].message, testing::StartsWith("\nInternalName: vex7zrt\nFileVersion: "));
    EXPECT_EQ(records[2].message + '\n', folder.run("uname -snrvm"));
    const TraceRecord& abc = records[3];
    EXPECT_EQ(std::tie(abc.process, abc.level, abc.file, abc.line, abc.message),
              std::tuple(vex_getpid(), 1UL, "c.x", 7UL, "abc"));
    EXPECT_EQ(records[4].message.size(), 3000U);
    EXPECT_EQ(records[5].message, ">>>>> VEXTrace turned off <<<<<");
    EXPECT_EQ(folder.run("stat -c %a trace"), "600\n");
    EXPECT_EQ(trace.getFileName(), "");
}

TEST_F(Trace, ScopesNestAndEndOnExceptions) {
    const auto inner = [] {
        VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "inner");
        throw VEXASNException("f.cpp", 3, ASN_WRONG_TYPE, "why");
    };
    turnOn(0, VEXTrace::defaultFileSize, 1);
    try {
        VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "outer");
        VEX_TRACE(VEX_COMPONENT_CRYPTO, VEX_LEVEL_MESSAGE, "between " << 2);
        VEX_TRACE(VEX_COMPONENT_ASN, VEX_LEVEL_MESSAGE, "filtered out");
        inner();
    } catch (const VEXException& failure) {
        VEX_TRACE_EXCEPTION(VEX_COMPONENT_CRYPTO, failure);
    }
    trace.turnOff();

    EXPECT_EQ(nesting(),
              (Nesting{{VEX_LEVEL_ENTRY, 1, "outer"},
                       {VEX_LEVEL_MESSAGE, 1, "between 2"},
                       {VEX_LEVEL_ENTRY, 2, "inner"},
                       {VEX_LEVEL_EXIT, 2, "inner"},
                       {VEX_LEVEL_EXIT, 1, "outer"},
                       {VEX_LEVEL_ERROR, 0, "VEXASNException(ASN_WRONG_TYPE), in f.cpp[3]:  why"}}));
}

TEST_F(Trace, DepthCountsTheScopesWhoseRecordsAreFilteredOut) {
    trace.turnOn(0, VEX_COMPONENT_CRYPTO, VEX_LEVEL_ENTRY | VEX_LEVEL_MESSAGE, file.c_str(),
                 VEXTrace::defaultFileSize, 1);
    call(VEX_COMPONENT_CRYPTO, "first", [] {});
    call(VEX_COMPONENT_CRYPTO, "second", [] {});
    call(VEX_COMPONENT_CRYPTO, "outer", [] {
        call(VEX_COMPONENT_ASN, "filtered out", [] {
            VEX_TRACE(VEX_COMPONENT_CRYPTO, VEX_LEVEL_MESSAGE, "inside");
            call(VEX_COMPONENT_CRYPTO, "inner", [] {});
        });
    });
    VEX_TRACE(VEX_COMPONENT_CRYPTO, VEX_LEVEL_MESSAGE, "outside");
    trace.turnOff();

    EXPECT_EQ(nesting(), (Nesting{{VEX_LEVEL_ENTRY, 1, "first"},
                                  {VEX_LEVEL_ENTRY, 1, "second"},
                                  {VEX_LEVEL_ENTRY, 1, "outer"},
                                  {VEX_LEVEL_MESSAGE, 2, "inside"},
                                  {VEX_LEVEL_ENTRY, 3, "inner"},
                                  {VEX_LEVEL_MESSAGE, 0, "outside"}}));
}

TEST_F(Trace, ATraceTurnedOnAgainStartsFromTheScopesThatAreOpen) {
    const auto again = [&] { turnOn(0, VEXTrace::defaultFileSize, 1); };
    again();
    call(VEX_COMPONENT_CRYPTO, "ends while off", [&] { trace.turnOff(); });
    again();
    call(VEX_COMPONENT_CRYPTO, "open", [&] {
        trace.turnOff();
        again();
        call(VEX_COMPONENT_CRYPTO, "inner", [] {});
    });
    trace.turnOff();

    EXPECT_EQ(nesting(), (Nesting{{VEX_LEVEL_ENTRY, 1, "ends while off"},
                                  {VEX_LEVEL_ENTRY, 1, "open"},
                                  {VEX_LEVEL_ENTRY, 2, "inner"},
                                  {VEX_LEVEL_EXIT, 2, "inner"},
                                  {VEX_LEVEL_EXIT, 1, "open"}}));
}

TEST_F(Trace, AnotherTraceCountsOnlyTheEntriesWrittenToIt) {
    const std::string own = folder.path("own");
    VEXTrace other(0, VEX_TRACE_ALL, VEX_TRACE_ALL, own.c_str(), VEXTrace::defaultFileSize, 1);
    turnOn(0, VEXTrace::defaultFileSize, 1);
    call(VEX_COMPONENT_CRYPTO, "library", [&] {
        other.write(nullptr, 0, VEX_LEVEL_ENTRY, "own", 3);
        VEX_TRACE(VEX_COMPONENT_CRYPTO, VEX_LEVEL_MESSAGE, "inside");
    });
    other.turnOff();
    trace.turnOff();

    EXPECT_EQ(nesting(), (Nesting{{VEX_LEVEL_ENTRY, 1, "library"},
                                  {VEX_LEVEL_MESSAGE, 1, "inside"},
                                  {VEX_LEVEL_EXIT, 1, "library"}}));
    EXPECT_EQ(readTrace(own).at(3).depth, 1U);
}

TEST_F(Trace, AnotherTraceForgetsTheDepthOfAThreadThatEnded) {
    const std::string own = folder.path("own");
    VEXTrace other(0, VEX_TRACE_ALL, VEX_TRACE_ALL, own.c_str(), VEXTrace::defaultFileSize, 1);
    unsigned long ended = 0, next = 0;
    std::thread([&] {
        ended = vex_gettid();
        other.write(nullptr, 0, VEX_LEVEL_ENTRY, "left open", 9);
    }).join();
    // A new thread often has the id of one that ended: it starts at depth 0 all the same.
    std::thread([&] {
        next = vex_gettid();
        other.write(nullptr, 0, VEX_LEVEL_MESSAGE, "next", 4);
    }).join();
    other.write(nullptr, 0, VEX_LEVEL_MESSAGE, "owner", 5);
    other.turnOff();

    const auto records = readTrace(own);
    ASSERT_EQ(records.size(), 7U);
    EXPECT_EQ(std::tie(records[3].message, records[3].depth), std::tuple("left open", 1UL));
    EXPECT_EQ(std::tie(records[4].message, records[4].depth), std::tuple("next", 0UL)) << (ended == next);
    EXPECT_EQ(records[5].depth, 0U);
}

TEST_F(Trace, AFileThatCannotBeUsedLeavesTheOldOneOn) {
    turnOn(VEX_TRACE_UNBUFFERED, 9999, 1);
    std::string deep = folder.path();
    while (deep.size() < VEX_PATH_SIZE)
        deep += std::string(100, 'd') + '/';
    std::filesystem::create_directories(deep);

    for (const std::string& name : {folder.path("no/folder"), deep + "trace"})
        EXPECT_FALSE(trace.turnOn(0, 1, 1, name.c_str(), 9999, 1));
    EXPECT_FALSE(trace.turnOn(0, 1, 1, nullptr, 9999, 1));
    say("still here");
    EXPECT_EQ(readTrace(file).back().message, "still here");
}

TEST_F(Trace, KeepsOnlyTheNewestCopies) {
    turnOn(0, 1000, 3);
    for (const char letter : {'a', 'b', 'c'})
        say(std::string(1000, letter));
    EXPECT_EQ(folder.run("ls"), "trace\ntrace.1\ntrace.2\n");
    EXPECT_TRUE(readTrace(file).empty());
    EXPECT_EQ(readTrace(file + ".1").at(0).message[0], 'c');
    EXPECT_EQ(readTrace(file + ".2").at(0).message[0], 'b');
}

TEST_F(Trace, ALargeFileStartsWithTheHeaderAgain) {
    turnOn(0, 3000, 1);
    say(std::string(3000, 'x'));
    EXPECT_EQ(folder.run("ls"), "trace\n");
    ASSERT_EQ(readTrace(file).size(), 2U);
    EXPECT_THAT(readTrace(file)[0].message, testing::HasSubstr("FileVersion:"));
}

TEST_F(Trace, RecordsThatMetAFailedLockAreWrittenLater) {
    const int fd = open("/dev/null", O_RDONLY);  // the number that the trace file will get
    close(fd);
    turnOn(VEX_TRACE_UNBUFFERED, 9999, 1);
    const int writable = dup(fd);
    const int readOnly = open(file.c_str(), O_RDONLY);

    dup2(readOnly, fd);
    EXPECT_FALSE(say("waiting"));
    dup2(writable, fd);
    EXPECT_TRUE(say("next"));
    EXPECT_EQ(readTrace(file).at(3).message, "waiting");
    close(writable);
    close(readOnly);
}

TEST_F(Trace, AFileThatCannotBeEmptiedGoesOnGrowingAndIsCopiedOnce) {
    const int fd = memfd_create("trace", MFD_ALLOW_SEALING);
    ASSERT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK), 0);
    std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(fd), file);
    folder.write("trace.1", VEXString("older"));
    ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, 3000, 3));
    EXPECT_TRUE(say(std::string(3000, 'x')) && say("last") && say("more"));
    EXPECT_EQ(readTrace(file).size(), 6U);

    // Neither another process nor a trace turned on again copies it once more.
    const auto again = [&] {
        ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, 3000, 3));
        EXPECT_TRUE(say("again"));
    };
    EXPECT_EQ(ChildProcess(again).wait(), 0);
    for (int i = 0; i < 3; ++i)
        again();
    EXPECT_EQ(readTrace(file).size(), 6U + 4 * 5);

    // The one copy holds the file as it was when it first grew too large, and the older one is kept.
    EXPECT_EQ(folder.run("ls"), "trace\ntrace.1\ntrace.2\n");
    EXPECT_TRUE(text(folder.read("trace.2")) == "older") << "the older copy is gone";
    const auto copy = readTrace(file + ".1");
    ASSERT_EQ(copy.size(), 5U);
    EXPECT_EQ(copy[3].message, std::string(3000, 'x'));
    EXPECT_EQ(copy[4].message, ">>>>> VEXTrace could not empty the live file <<<<<");

    // A file made in its place is not taken for it.
    std::filesystem::remove(file);
    ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, 3000, 3));
    EXPECT_TRUE(say(std::string(3000, 'y')));
    // The old file's last record, its turn-off, went to the path too.
    EXPECT_EQ(messagesIn(file + ".1").count(std::string(3000, 'y')), 1U);
    EXPECT_EQ(readTrace(file + ".2").back().message, copy[4].message);
    close(fd);
}

TEST_F(Trace, AFileThatCouldNotBeEmptiedRotatesAgainOnceItCan) {
    ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, 8192, 3));
    unemptiable = inodeOf(file);
    for (int i = 0; i < 40; ++i)
        say(std::string(1000, 'a'));
    say("found the copy");  // whichever record came last, after this one the trace knows what its copy holds
    unemptiable = 0;
    // However often the file was too large, the older copies are kept.
    EXPECT_EQ(folder.run("ls"), "trace\ntrace.1\n");
    EXPECT_GT(std::filesystem::file_size(file), 40000U);

    // The next process that finds the file too large empties it, after bringing the one copy up to date.
    const auto writeMore = [&] {
        ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, 8192, 3));
        for (int i = 0; i < 10; ++i)
            say(std::string(1000, 'b'));
        trace.turnOff();
    };
    EXPECT_EQ(ChildProcess(writeMore).wait(), 0);
    const auto copy = messagesIn(file + ".1");
    EXPECT_EQ(copy.count(std::string(1000, 'a')), 40U);
    EXPECT_EQ(copy.count(">>>>> VEXTrace could not empty the live file <<<<<"), 0U);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ChildProcess(writeMore).wait(), 0);
    EXPECT_LT(std::filesystem::file_size(file), 8192U + 3000U);
    EXPECT_EQ(folder.run("ls"), "trace\ntrace.1\ntrace.2\n");

    // This process, which found the file stuck, sees that another emptied it.
    for (int i = 0; i < 10; ++i)
        say(std::string(1000, 'c'));
    EXPECT_LT(std::filesystem::file_size(file), 8192U + 3000U);
}

// A file is emptied only once its copy and the copy's name are on disk, whether the copy is new or one that
// a file which could not be emptied for a while brought up to date.
TEST_F(Trace, AFileIsEmptiedOnlyOnceItsCopyIsOnDisk) {
    ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, 8192, 3));
    synced = Synced{file + ".1", folder.path(), {}, 0, 0};
    for (int i = 0; i < 40; ++i)
        say(std::string(1000, 'a'));
    unemptiable = inodeOf(file);
    for (int i = 0; i < 40; ++i)
        say(std::string(1000, 'b'));
    unemptiable = 0;
    for (int i = 0; i < 20; ++i)
        say(std::string(1000, 'c'));
    const Synced seen = *std::exchange(synced, std::nullopt);
    EXPECT_GE(seen.emptied, 6);
    EXPECT_EQ(seen.unsynced, 0);
}

TEST_F(Trace, AFileThatCannotBeEmptiedOpensItsCopyOnlyOnceItGrewByAnotherSize) {
    ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, 8192, 3));
    unemptiable = inodeOf(file);
    Opens opens(folder.path(), "trace.1");
    for (int i = 0; i < 1000; ++i)
        say("record " + std::to_string(i));
    unemptiable = 0;

    const auto sizes = std::filesystem::file_size(file) / 8192;
    ASSERT_GE(sizes, 5U);
    EXPECT_LE(opens.count(), 5 * static_cast<int>(sizes));
    EXPECT_EQ(folder.run("ls"), "trace\ntrace.1\n");
    // The copy holds all but the last size's worth of the file, of records of more than 40 bytes.
    const auto copy = readTrace(file + ".1");
    EXPECT_GT(copy.size(), 1000U - 8192 / 40);
    EXPECT_EQ(copy.back().message, ">>>>> VEXTrace could not empty the live file <<<<<");
}

// The live file is emptied only once its copy is whole on disk: otherwise it goes on growing, and says so.
// Where the copy could not be moved into place, none is written.
TEST_F(Trace, AFileWhoseCopyCannotBeWrittenKeepsEveryRecord) {
    const struct {
        const char *what, *make, *undo;
    } cases[] = {{"a folder at the copy's name", "mkdir t/trace.1", "true"},
                 {"an immutable folder", "chattr +i t", "chattr -i t"},
                 {"an append-only folder", "chattr +a t", "chattr -a t"}};
    for (const auto& [what, make, undo] : cases) {
        if (std::string(undo) != "true" && geteuid() != 0)
            GTEST_SKIP() << "needs root, for chattr";
        std::filesystem::remove_all(folder.path("t"));
        std::filesystem::create_directory(folder.path("t"));
        const std::string live = folder.path("t/trace");
        ASSERT_TRUE(trace.turnOn(VEX_TRACE_UNBUFFERED, VEX_TRACE_ALL, VEX_TRACE_ALL, live.c_str(), 3000, 3));
        Opens opens(folder.path("t"), "trace.new");
        {
            const Undone attribute(folder, make, undo);
            for (int i = 0; i < 300; ++i)
                EXPECT_TRUE(say("record " + std::to_string(i))) << what << ' ' << i;
            trace.turnOff();
        }
        EXPECT_EQ(opens.count(), 0) << what;
        EXPECT_FALSE(std::filesystem::exists(live + ".new")) << what;
        const auto messages = messagesInFolder(folder.path("t"));
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(messages.count("record " + std::to_string(i)), 1U) << what << ' ' << i;
        EXPECT_EQ(messagesIn(live).count(notCopied), 1U) << what;
        EXPECT_GT(std::filesystem::file_size(live), 300U * 40) << what;
    }
}

// Neither file can be emptied or replaced; each process says so once, and nothing is lost or pushed out.
TEST_F(Trace, ALiveFileAndCopyThatAreAppendOnlyKeepEveryRecord) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, for chattr";
    const struct {
        const char* what;
        int writers;
        bool copyFirst;  ///< whether the copy is there, append-only, before the first record
    } cases[] = {{"the copy there before", 1, true}, {"the copy frozen once made", 3, false}};
    for (const auto& [what, writers, copyFirst] : cases) {
        std::filesystem::remove_all(folder.path("t"));
        std::filesystem::create_directory(folder.path("t"));
        const std::string live = folder.path("t/trace");
        // Older copies, as empty files.
        folder.write("t/trace.2", VEXString());
        if (copyFirst)
            folder.write("t/trace.1", VEXString());
        folder.write("t/trace", VEXString());
        const Undone liveFile(folder, "chattr +a t/trace", "chattr -a t/trace");
        std::optional<Undone> copy;
        if (copyFirst)
            copy.emplace(folder, "chattr +a t/trace.1", "chattr -a t/trace.1");
        const int perWriter = 600 / writers;
        const auto writeSome = [&, what = what](int writer, int from, int to) {
            ASSERT_TRUE(
                trace.turnOn(VEX_TRACE_UNBUFFERED, VEX_TRACE_ALL, VEX_TRACE_ALL, live.c_str(), 3000, 3));
            for (int i = from; i < to; ++i)
                EXPECT_TRUE(say(std::to_string(writer) + '.' + std::to_string(i))) << what;
            trace.turnOff();
        };
        writeSome(0, 0, 100);  // past one size
        if (!copyFirst)
            copy.emplace(folder, "chattr +a t/trace.1", "chattr -a t/trace.1");
        std::vector<std::unique_ptr<ChildProcess>> others;
        for (int writer = 1; writer < writers; ++writer)
            others.push_back(
                std::make_unique<ChildProcess>([&, writer] { writeSome(writer, 0, perWriter); }));
        writeSome(0, 100, perWriter);
        for (const auto& other : others)
            EXPECT_EQ(other->wait(), 0) << what;

        // The live file, which nothing empties, holds every record; a copy may hold them too.
        const auto messages = messagesIn(live);
        for (int writer = 0; writer < writers; ++writer)
            for (int i = 0; i < perWriter; ++i)
                EXPECT_EQ(messages.count(std::to_string(writer) + '.' + std::to_string(i)), 1U)
                    << what << ' ' << writer << '.' << i;
        const auto everywhere = messagesInFolder(folder.path("t"));
        // One for each time a writer turned the trace on: this process did twice.
        EXPECT_LE(everywhere.count(notCopied), static_cast<std::size_t>(writers) + 1) << what;
        EXPECT_LE(everywhere.count(notEmptied), 1U) << what;
        EXPECT_EQ(folder.run("ls t"), copyFirst ? "trace\ntrace.1\ntrace.2\n" : "trace\ntrace.1\n") << what;
        if (copyFirst) {
            EXPECT_TRUE(folder.read("t/trace.2").empty()) << what << ": the older copy is gone";
        }
    }
}

// A copy that cannot move on, as one with a file bound over its name, leaves the newer copies where they are,
// and the live file growing with every record.
TEST_F(Trace, ACopyThatCannotMoveOnPushesOutNoNewerOne) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to bind a file over a copy";
    const std::string live = folder.path("trace");
    folder.write("trace.2", bytes("older"));
    folder.write("other", bytes("bound"));
    const auto body = [&] {
        ASSERT_EQ(unshare(CLONE_NEWNS), 0) << std::strerror(errno);
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(mount(folder.path("other").c_str(), (live + ".2").c_str(), nullptr, MS_BIND, nullptr), 0)
            << std::strerror(errno);
        ASSERT_TRUE(trace.turnOn(VEX_TRACE_UNBUFFERED, VEX_TRACE_ALL, VEX_TRACE_ALL, live.c_str(), 3000, 3));
        for (int i = 0; i < 300; ++i)
            EXPECT_TRUE(say("record " + std::to_string(i))) << i;
        trace.turnOff();
        std::multiset<std::string> messages = messagesIn(live);
        if (std::filesystem::exists(live + ".1"))
            messages.merge(messagesIn(live + ".1"));
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(messages.count("record " + std::to_string(i)), 1U) << i;
        EXPECT_FALSE(std::filesystem::exists(live + ".new"));
    };
    EXPECT_EQ(ChildProcess(body).wait(), 0);
    EXPECT_EQ(folder.read("trace.2"), bytes("older"));
}

// A record is written whole or not at all, so that those written once there is room again read back.
TEST_F(Trace, AWriteCutShortLeavesNoPartOfARecord) {
    const struct {
        const char* what;
        bool root;
        std::function<void(const std::string& folder)> confine;
    } cases[] = {{"RLIMIT_FSIZE", false,
                  [](const std::string&) {
                      signal(SIGXFSZ, SIG_IGN);
                      const rlimit limit{1000, RLIM_INFINITY};
                      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                  }},
                 {"a full tmpfs", true, [](const std::string& at) {
                      mountTmpfs(at, "64k");
                      writeFile(at + "/room", bytes(std::string(8192, 'r')));
                  }}};
    for (const auto& [what, root, confine] : cases) {
        if (root && geteuid() != 0)
            GTEST_SKIP() << "needs root, to mount a tmpfs";
        std::filesystem::create_directories(folder.path(what));
        const std::string at = folder.path(what), live = at + "/trace";
        // In a process of its own, whose limit and mount end with it.
        const auto body = [&, confine = confine] {
            confine(at);
            ASSERT_TRUE(trace.turnOn(VEX_TRACE_UNBUFFERED, VEX_TRACE_ALL, VEX_TRACE_ALL, live.c_str(),
                                     VEXTrace::defaultFileSize, 1));
            std::set<std::string> written;
            for (int i = 0; i < 100000 && say("record " + std::to_string(i)); ++i)
                written.insert("record " + std::to_string(i));
            EXPECT_FALSE(say("refused"));
            std::filesystem::remove(at + "/room");
            const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &none);
            for (int i = 0; i < 20; ++i)
                EXPECT_TRUE(say("later " + std::to_string(i)));
            trace.turnOff();
            std::multiset<std::string> messages;
            ASSERT_NO_THROW(messages = messagesIn(live));
            for (const std::string& message : written)
                EXPECT_EQ(messages.count(message), 1U) << message;
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(messages.count("later " + std::to_string(i)), 1U);
        };
        EXPECT_EQ(ChildProcess(body).wait(), 0) << what;
    }
}

// A folder that the trace may write to but not read cannot be opened to sync the names in it: a copy renamed
// into place there is made all the same, and the live file is emptied after it.
TEST_F(Trace, AFolderThatCannotBeReadRotatesAsAnother) {
    const std::string at = folder.path("unread"), live = at + "/trace";
    std::filesystem::create_directories(at);
    ASSERT_EQ(chmod(at.c_str(), 0300), 0);
    const auto body = [&] {
        // Root reads any folder: the trace runs with none of the powers that let it pass the folder's mode.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct powers[_LINUX_CAPABILITY_U32S_3]{};
        ASSERT_EQ(syscall(SYS_capget, &header, powers), 0) << std::strerror(errno);
        for (auto& some : powers)
            some.effective = 0;
        ASSERT_EQ(syscall(SYS_capset, &header, powers), 0) << std::strerror(errno);
        ASSERT_TRUE(trace.turnOn(VEX_TRACE_UNBUFFERED, VEX_TRACE_ALL, VEX_TRACE_ALL, live.c_str(), 4096, 3));
        for (int i = 0; i < 300; ++i)
            say("record " + std::to_string(i) + std::string(40, '.'));
        trace.turnOff();
    };
    EXPECT_EQ(ChildProcess(body).wait(), 0);
    ASSERT_EQ(chmod(at.c_str(), 0700), 0);
    EXPECT_LT(std::filesystem::file_size(live), 4096U + 200U);
    std::multiset<std::string> seen;
    for (const std::string& name : {live, live + ".1", live + ".2"})
        seen.merge(messagesIn(name));
    EXPECT_EQ(seen.count(notCopied), 0U);
    for (int i = 0; i < 300; ++i)
        EXPECT_LE(seen.count("record " + std::to_string(i) + std::string(40, '.')), 1U) << i;
    EXPECT_TRUE(seen.count("record 299" + std::string(40, '.')));
}

// A file system that renames only over what a name holds, and may link a copy without unlinking its name
// after: the trace goes on rotating, and never writes a copy over through a name that it kept.
TEST_F(Trace, AFileSystemThatRenamesAndLinksAsFewDoRotatesWithoutWritingOverACopy) {
    const struct {
        const char* what;
        std::atomic<bool>& fault;  ///< besides renames that replace
        bool rotates;
    } cases[] = {{"no links", linksRefused, true},
                 {"a linked name that cannot be removed", newNamesStay, false}};
    for (const auto& [what, fault, rotates] : cases) {
        const std::string at = folder.path(std::to_string(rotates)), live = at + "/trace";
        std::filesystem::create_directories(at);
        renamesReplace = fault = true;
        ASSERT_TRUE(trace.turnOn(VEX_TRACE_UNBUFFERED, VEX_TRACE_ALL, VEX_TRACE_ALL, live.c_str(), 4096, 3));
        for (int i = 0; i < 300; ++i)
            say("record " + std::to_string(i) + std::string(40, '.'));
        trace.turnOff();
        renamesReplace = fault = false;
        if (rotates) {
            EXPECT_LT(std::filesystem::file_size(live), 4096U + 200U) << what;
        }
        std::multiset<std::string> seen;
        for (const std::string& name : {live, live + ".1", live + ".2"})
            if (std::filesystem::exists(name))
                seen.merge(messagesIn(name));
        EXPECT_EQ(seen.count(notCopied), rotates ? 0U : 1U) << what;
        for (int i = 0; i < 300; ++i)
            EXPECT_LE(seen.count("record " + std::to_string(i) + std::string(40, '.')), 1U)
                << what << ' ' << i;
        EXPECT_EQ(seen.count("record 299" + std::string(40, '.')), 1U) << what;
    }
}

// A rotation needs no more room than the live file and its copies take: a disk that holds them goes on
// taking records, and one that was full for a while takes them again once there is room, keeping the newest.
TEST_F(Trace, ADiskThatHoldsTheFilesGoesOnRotating) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to mount a tmpfs";
    const struct {
        const char* what;
        std::size_t filler;  ///< bytes of another file, which go at record 300
    } cases[] = {{"just room for the files", 0}, {"full for a while", 40 * 1024}};
    for (const auto& [what, filler] : cases) {
        const std::string at = folder.path(std::to_string(filler)), live = at + "/trace";
        std::filesystem::create_directories(at);
        const auto body = [&, what = what, filler = filler] {
            mountTmpfs(at, "64k");
            writeFile(at + "/filler", bytes(std::string(filler, 'f')));
            ASSERT_TRUE(
                trace.turnOn(VEX_TRACE_UNBUFFERED, VEX_TRACE_ALL, VEX_TRACE_ALL, live.c_str(), 16384, 3));
            for (int i = 0; i < 3000; ++i) {
                if (i == 300)
                    std::filesystem::remove(at + "/filler");
                const bool written = say("record " + std::to_string(i) + std::string(40, '.'));
                if (filler == 0 || i > 300) {
                    EXPECT_TRUE(written) << what << ' ' << i;
                }
            }
            trace.turnOff();
            const auto messages = messagesInFolder(at);
            for (int i = 2700; i < 3000; ++i)
                EXPECT_EQ(messages.count("record " + std::to_string(i) + std::string(40, '.')), 1U)
                    << what << ' ' << i;
        };
        EXPECT_EQ(ChildProcess(body).wait(), 0) << what;
    }
}

// Another file that fills the disk leaves no room for a new copy, however many old ones go: none is removed
// in vain, and the live file keeps growing as far as the disk lets it.
TEST_F(Trace, ADiskThatOtherFilesFillKeepsEveryCopy) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to mount a tmpfs";
    const std::string at = folder.path("disk"), live = at + "/trace";
    std::filesystem::create_directories(at);
    const auto body = [&] {
        mountTmpfs(at, "512k");
        const auto writeRecords = [&](unsigned int fileSize, int count, const std::string& name) {
            ASSERT_TRUE(
                trace.turnOn(VEX_TRACE_UNBUFFERED, VEX_TRACE_ALL, VEX_TRACE_ALL, live.c_str(), fileSize, 4));
            for (int i = 0; i < count; ++i)
                say(name + ' ' + std::to_string(i) + std::string(40, '.'));
            trace.turnOff();
        };
        writeRecords(4096, 200, "old");
        auto kept = messagesIn(live);
        for (int number = 1; number < 4; ++number)
            kept.merge(messagesIn(live + '.' + std::to_string(number)));
        ASSERT_GT(kept.size(), 100U);

        struct statvfs disk {};
        ASSERT_EQ(statvfs(at.c_str(), &disk), 0);
        const int filler = open((at + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const auto room = static_cast<off_t>(disk.f_bavail * disk.f_frsize);
        ASSERT_EQ(posix_fallocate(filler, 0, room - 80 * 1024), 0);
        close(filler);
        writeRecords(65536, 1200, "new");
        EXPECT_EQ(folder.run("ls " + at), "filler\ntrace\ntrace.1\ntrace.2\ntrace.3\n");
        auto left = messagesIn(live);
        for (int number = 1; number < 4; ++number)
            if (std::filesystem::exists(live + '.' + std::to_string(number)))
                left.merge(messagesIn(live + '.' + std::to_string(number)));
        for (int i = 0; i < 200; ++i) {
            const std::string message = "old " + std::to_string(i) + std::string(40, '.');
            EXPECT_EQ(left.count(message), kept.count(message)) << message;
        }
    };
    EXPECT_EQ(ChildProcess(body).wait(), 0);
}

// As a log rotator leaves it: records that follow go to the trace's path, at once when the file was deleted,
// and within 64 writes when it was moved away, the records meanwhile going to where it was moved.
TEST_F(Trace, AFileDeletedOrMovedAwayGivesWayToTheOneAtItsPath) {
    const std::string moved = folder.path("moved");
    const struct {
        const char* what;
        std::function<void()> replace;
        bool moves;
    } cases[] = {{"deleted", [&] { std::filesystem::remove(file); }, false},
                 {"moved away and made anew",
                  [&] {
                      std::filesystem::rename(file, moved);
                      folder.write("trace", VEXString());
                  },
                  true}};
    const auto count = [](const std::string& path, const std::string& message) {
        return std::filesystem::exists(path) ? messagesIn(path).count(message) : 0;
    };
    for (const auto& [what, replace, moves] : cases) {
        ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, VEXTrace::defaultFileSize, 2));
        EXPECT_TRUE(say("before"));
        replace();
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE(say("meanwhile " + std::to_string(i)));
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(say("after " + std::to_string(i)));
        trace.turnOff();
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(count(file, "after " + std::to_string(i)), 1U) << what << ' ' << i;
        // The file at the path starts as a new one does: the turn-on notice, then the version and the system.
        const auto records = readTrace(file);
        ASSERT_GE(records.size(), 3U) << what;
        EXPECT_EQ(records[0].message, ">>>>> VEXTrace turned on  <<<<<") << what;
        EXPECT_THAT(records[1].message, testing::HasSubstr("FileVersion:")) << what;
        EXPECT_THAT(records[2].message, testing::StartsWith("Linux ")) << what;
        for (int i = 0; i < 64; ++i) {
            const std::string meanwhile = "meanwhile " + std::to_string(i);
            EXPECT_EQ(count(file, meanwhile) + count(moved, meanwhile), 1U) << what << ' ' << i;
            if (!moves) {
                EXPECT_EQ(count(file, meanwhile), 1U) << what << ' ' << i;
            }
        }
        std::filesystem::remove(file);
    }
}

// The path of a file without a link is looked up once, and then once in 64 writes, whether it names the file
// still, as a link to a file made without a name does, or names what cannot be opened.
TEST_F(Trace, AFileWithoutALinkCostsNoLookupAtEachWrite) {
    const struct {
        const char* what;
        std::function<void()> before, after;
    } cases[] = {{"a link to a file made without a name",
                  [&] {
                      const int made = memfd_create("trace", MFD_CLOEXEC);
                      ASSERT_GE(made, 0) << std::strerror(errno);
                      std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(made), file);
                  },
                  [] {}},
                 {"deleted, with a folder made at its path", [] {},
                  [&] {
                      std::filesystem::remove(file);
                      std::filesystem::create_directory(file);
                  }}};
    for (const auto& [what, before, after] : cases) {
        std::filesystem::remove_all(file);
        before();
        ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, VEXTrace::defaultFileSize, 2)) << what;
        after();
        pathLookups = 0;
        countedPath = file.c_str();
        for (int i = 0; i < 640; ++i)
            EXPECT_TRUE(say("record " + std::to_string(i))) << what;
        countedPath = nullptr;
        EXPECT_LE(pathLookups, 11) << what;
        trace.turnOff();
    }
    std::filesystem::remove_all(file);
}

using TraceThreads = Trace;

TEST_F(TraceThreads, EachThreadHasADepthOfItsOwn) {
    trace.turnOn(0, VEX_COMPONENT_CRYPTO, VEX_LEVEL_ENTRY, file.c_str(), VEXTrace::defaultFileSize, 1);
    onThreads(4, [](int) {
        for (int i = 0; i < 50; ++i)
            call(VEX_COMPONENT_CRYPTO, "outer", [] { call(VEX_COMPONENT_CRYPTO, "inner", [] {}); });
    });
    trace.turnOff();

    std::map<std::string, std::set<unsigned long>> depths;
    for (const auto& [level, depth, message] : nesting())
        depths[message].insert(depth);
    EXPECT_EQ(depths, (decltype(depths){{"inner", {2}}, {"outer", {1}}}));
}

TEST_F(TraceThreads, AProcessForkedWhileOtherThreadsTraceGoesOn) {
    if (forkWhileOthersAllocateMayHang())
        GTEST_SKIP()
            << "AddressSanitizer's allocator is not safe across a fork while other threads allocate; "
               "this runs in the release and TSan builds";
    trace.turnOn(0, VEX_TRACE_ALL, VEX_LEVEL_ERROR, file.c_str(), VEXTrace::defaultFileSize, 1);
    std::atomic<bool> done{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 4; ++i)
        busy.emplace_back([&] {
            while (!done)
                call(VEX_COMPONENT_CRYPTO, "busy", [] {
                    call(VEX_COMPONENT_CRYPTO, "inner", [] {});
                    VEX_TRACE(VEX_COMPONENT_CRYPTO, VEX_LEVEL_ERROR, "written");
                });
        });
    for (int i = 0; i < 20 && !HasFailure(); ++i) {
        // The child has none of those threads: a lock that one of them held at the fork stays held there.
        ChildProcess child([] {
            alarm(5);
            call(VEX_COMPONENT_CRYPTO, "child",
                 [] { VEX_TRACE(VEX_COMPONENT_CRYPTO, VEX_LEVEL_ERROR, "x"); });
        });
        EXPECT_EQ(child.wait(), 0) << "child " << i;
    }
    done = true;
    for (std::thread& thread : busy)
        thread.join();
}

// A child is given its parent's descriptors before its memory: one forked while a thread follows the path
// may find the old file at the trace's number and the new one's identity, and writes on all the same.
TEST_F(TraceThreads, AProcessForkedWhileTheTraceFollowsItsPathWritesOn) {
    if (forkWhileOthersAllocateMayHang())
        GTEST_SKIP()
            << "AddressSanitizer's allocator is not safe across a fork while other threads allocate; "
               "this runs in the release and TSan builds";
    ASSERT_TRUE(turnOn(VEX_TRACE_UNBUFFERED, 1 << 24, 2));
    std::atomic<bool> done{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 4; ++i)
        busy.emplace_back([&] {
            while (!done)
                say("busy");
        });
    int failed = 0;
    for (int round = 0; round < 40; ++round) {
        // The path names nothing until a thread has followed it, where it was not made anew.
        std::rename(file.c_str(), folder.path("moved" + std::to_string(round)).c_str());
        if (round % 2)
            writeFile(file, {});
        for (int i = 0; i < 5; ++i)
            failed += ChildProcess([&] {
                          alarm(5);
                          EXPECT_TRUE(say("child"));
                      }).wait() != 0;
    }
    done = true;
    for (std::thread& thread : busy)
        thread.join();
    EXPECT_EQ(failed, 0) << "of 200 children";
}

TEST_F(Trace, AForkedProcessLeavesTheRecordsOfItsParentToIt) {
    turnOn(0, VEXTrace::defaultFileSize, 1);
    say("parent");
    EXPECT_EQ(ChildProcess([&] {
                  say("child");
                  trace.turnOff();
              }).wait(),
              0);
    trace.turnOff();

    std::multiset<std::string> messages;
    for (const auto& record : readTrace(file))
        messages.insert(record.message);
    EXPECT_EQ(messages.count("parent"), 1U);
    EXPECT_EQ(messages.count("child"), 1U);
}

// A child that was given its descriptors before a thread of its parent opened the trace's file has none at
// that number, and may have opened a file of its own there before it writes to the trace.
TEST_F(Trace, AChildNeitherWritesToNorClosesAFileOfItsOwnAtTheNumberOfTheTracesFile) {
    const int number = open("/dev/null", O_RDONLY);  // the number that the trace file will get
    close(number);
    ASSERT_TRUE(turnOn(0, VEXTrace::defaultFileSize, 1));
    const std::string own = folder.path("own");
    const struct {
        const char* what;
        std::function<int()> reopen;
    } cases[] = {{"a file of its own", [&] { return open(own.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600); }},
                 {"the trace's file, to read it", [&] { return open(file.c_str(), O_RDONLY); }}};
    for (const auto& [what, reopen] : cases) {
        ChildProcess child([&, reopen = reopen] {
            alarm(5);
            close(number);
            ASSERT_EQ(reopen(), number);
            EXPECT_FALSE(say("child"));
            EXPECT_EQ(trace.getFileName(), "");
            trace.turnOff();
            EXPECT_NE(fcntl(number, F_GETFD), -1) << "closed";
        });
        EXPECT_EQ(child.wait(), 0) << what;
    }
    trace.turnOff();
    EXPECT_EQ(std::filesystem::file_size(own), 0U);
    EXPECT_EQ(messagesIn(file).count("child"), 0U);
}

TEST_F(TraceThreads, AChildForkedWhileTheTraceIsTurnedOnUsesNoDescriptorOfItsOwn) {
    std::atomic<bool> done{false};
    std::thread turning([&] {
        while (!done) {
            trace.turnOff();
            turnOn(0, VEXTrace::defaultFileSize, 1);
        }
    });
    for (int i = 0; i < 200 && !HasFailure(); ++i) {
        ChildProcess child([&] {
            alarm(5);
            const int own = open(folder.path("own." + std::to_string(getpid())).c_str(),
                                 O_RDWR | O_CREAT | O_TRUNC, 0600);
            ASSERT_EQ(::write(own, "own", 3), 3);
            say("child");
            trace.turnOff();
            EXPECT_NE(fcntl(own, F_GETFD), -1) << "closed";
            EXPECT_EQ(lseek(own, 0, SEEK_END), 3) << "written";
        });
        EXPECT_EQ(child.wait(), 0) << "child " << i;
    }
    done = true;
    turning.join();
}

TEST_F(TraceThreads, TwoProcessesLoseNothingAcrossRotations) {
    constexpr int threads = 3, perThread = 200;
    const auto writeAll = [&] {
        turnOn(0, 5000, 100);
        onThreads(threads, [&](int) {
            for (int i = 0; i < perThread; ++i)
                say(std::to_string(i));
        });
        trace.turnOff();
    };
    ChildProcess other(writeAll);
    writeAll();
    ASSERT_EQ(other.wait(), 0);

    std::map<std::string, int> counts;
    for (const auto& copy : std::filesystem::directory_iterator(folder.path()))
        for (const auto& record : readTrace(copy.path()))
            ++counts[record.message];
    for (int i = 0; i < perThread; ++i)
        EXPECT_EQ(counts[std::to_string(i)], 2 * threads) << i;
    EXPECT_TRUE(std::filesystem::exists(file + ".5"));
}

TEST(TraceFork, NeverWaitsForAThreadThatHoldsALockOfTheApplication) {
    const TempDir folder;
    const std::string program = builtFile("tests/runtime/forking_");
    const std::string library = builtFile("tests/runtime/libtracewriter.so");
    for (const std::string& command :
         {quoted(program + "linked") + " trace", quoted(program + "loading") + " trace " + quoted(library)})
        EXPECT_EQ(folder.run(command), "200 forks\n") << command;
}

// Child handlers run in the order they were registered: one of the application's that came before any of
// the library's writes to the trace in a child that another thread of the parent left holding its locks.
TEST(TraceFork, NeverWaitsInAForkHandlerOfTheApplicationThatWritesToTheTrace) {
    const TempDir folder;
    const std::string program = builtFile("tests/runtime/forking_");
    const std::string library = builtFile("tests/runtime/libtracewriter.so");
    for (const std::string& command : {quoted(program + "linked") + " child trace",
                                       quoted(program + "loading") + " child trace " + quoted(library)})
        EXPECT_EQ(folder.run(command), "200 forks\n") << command;
}

TEST_F(TraceThreads, NeitherAForkNorTheTraceWaitsForAWriterThatWaitsForAnotherProcess) {
    turnOn(VEX_TRACE_UNBUFFERED, VEXTrace::defaultFileSize, 1);
    int held[2], release[2];
    ASSERT_TRUE(pipe(held) == 0 && pipe(release) == 0);
    ChildProcess holder([&] {
        alarm(10);
        const int fd = open(file.c_str(), O_RDWR);
        ASSERT_EQ(vex_lockfile(fd, 0, 4, VEX_LOCK_EXCLUSIVE), 0);
        char byte = 0;
        EXPECT_EQ(::write(held[1], &byte, 1), 1);
        EXPECT_EQ(read(release[0], &byte, 1), 1);
    });
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1);
    std::atomic<bool> written{false};
    std::thread writer([&] { written = say("waited"); });
    for (int i = 0; i < 500 && !waitsForAFileLock(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(waitsForAFileLock());

    EXPECT_EQ(ChildProcess([&] { EXPECT_EQ(trace.getFileName(), file.c_str()); }).wait(), 0);
    EXPECT_EQ(trace.getFileCount(), 1U);
    EXPECT_FALSE(written) << "the lock was given up before the fork";
    EXPECT_EQ(::write(release[1], &byte, 1), 1);
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(holder.wait(), 0);
    for (const int fd : {held[0], held[1], release[0], release[1]})
        close(fd);
}

// The first process of every PID namespace has the id 1: a process forked into a namespace of its own may
// have the id of its parent, or of an older ancestor when those between never wrote to the trace.
TEST_F(TraceThreads, AProcessWithTheIdOfAnAncestorNeitherWritesItsRecordsNorWaitsForItsThreads) {
    if (forkWhileOthersAllocateMayHang())
        GTEST_SKIP()
            << "AddressSanitizer's allocator is not safe across a fork while other threads allocate; "
               "this runs in the release and TSan builds";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make PID namespaces";
    const struct { int generations, threads; } cases[] = {{1, 0}, {2, 0}, {1, 4}, {2, 4}};
    for (const auto& [generations, threads] : cases) {
        std::filesystem::remove(file);
        const auto ancestor = [&, generations = generations, threads = threads] {
            ASSERT_EQ(getpid(), 1);
            ASSERT_TRUE(turnOn(0, VEXTrace::defaultFileSize, 1));
            for (int i = 0; i < 20; ++i)
                say("ancestor");
            std::atomic<bool> done{false};
            std::vector<std::thread> busy;
            for (int t = 0; t < threads; ++t)
                busy.emplace_back([&, t] {
                    for (int i = 0; !done; ++i)
                        say(std::to_string(t) + '.' + std::to_string(i));
                });
            std::function<void()> descendant = [&] {
                EXPECT_EQ(getpid(), 1);
                EXPECT_TRUE(say("descendant"));
                trace.turnOff();
            };
            for (int g = 1; g < generations; ++g)
                descendant = [descendant] { EXPECT_EQ(asFirstOfANamespace(descendant), 0); };
            EXPECT_EQ(asFirstOfANamespace(descendant), 0) << "hangs or fails";
            done = true;
            for (std::thread& thread : busy)
                thread.join();
            trace.turnOff();
        };
        EXPECT_EQ(ChildProcess([&] { EXPECT_EQ(asFirstOfANamespace(ancestor), 0); }).wait(), 0);

        const auto messages = messagesIn(file);
        const std::string row = std::to_string(generations) + " generations, " + std::to_string(threads);
        EXPECT_EQ(messages.count("ancestor"), 20U) << row;
        EXPECT_EQ(messages.count("descendant"), 1U) << row;
        for (auto at = messages.begin(); at != messages.end(); at = messages.upper_bound(*at))
            if (at->find('.') != std::string::npos && at->find(' ') == std::string::npos) {
                EXPECT_EQ(messages.count(*at), 1U) << row << ": " << *at;
            }
    }
}

TEST_F(TraceThreads, AChildOfAProcessThatWritesToATraceOfItsOwnGoesOnAndWritesNoneOfItsRecords) {
    if (forkWhileOthersAllocateMayHang())
        GTEST_SKIP()
            << "AddressSanitizer's allocator is not safe across a fork while other threads allocate; "
               "this runs in the release and TSan builds";
    const std::string own = folder.path("own");
    VEXTrace other(0, VEX_TRACE_ALL, VEX_TRACE_ALL, own.c_str(), VEXTrace::defaultFileSize, 1);
    std::atomic<bool> done{false};
    std::vector<std::thread> busy;
    for (int t = 0; t < 4; ++t)
        busy.emplace_back([&, t] {
            for (int i = 0; !done; ++i) {
                const std::string message = std::to_string(t) + '.' + std::to_string(i);
                other.write(nullptr, 0, VEX_LEVEL_MESSAGE, message.data(), message.size());
            }
        });
    for (int i = 0; i < 10 && !HasFailure(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ChildProcess child([&] {
            alarm(5);
            EXPECT_TRUE(other.write(nullptr, 0, VEX_LEVEL_MESSAGE, "child", 5));
            other.turnOff();
        });
        EXPECT_EQ(child.wait(), 0) << "child " << i;
    }
    done = true;
    for (std::thread& thread : busy)
        thread.join();
    other.turnOff();

    const auto messages = messagesIn(own);
    EXPECT_EQ(messages.count("child"), 10U);
    for (auto at = messages.begin(); at != messages.end(); at = messages.upper_bound(*at)) {
        if (*at != "child" && at->find('.') != std::string::npos) {
            EXPECT_EQ(messages.count(*at), 1U) << *at;
        }
    }
}

}  // namespace
