/*
 * Checks the runtime's path, memory, byte-order, file-locking, mutex and thread functions against
 * fixed results. The tests share no state, so their order does not matter. The working directory
 * is changed, and a locked file opened again, in a child process, which leaves the test process as
 * it was. For mutexes and threads, the error code and the number in the message are both compared.
 */
#include "support/system.h"

#include <vex/runtime/vexmutex.h>
#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vexthread.h>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "support/bytes.h"
#include "support/errors.h"

using namespace test;

namespace {

TEST(Paths, AreSplitAndNormalisedInPlace) {
    // A ".." above the root is dropped, one that ends the path stays, and a dot in a folder's name
    // starts no extension.
    const struct {
        char* (*function)(char*, const char*);
        const char* path;
        const char* result;
    } cases[] = {
        {vex_fullpath, "/a//b/./c/../d", "/a/b/d"},
        {vex_fullpath, "/x/../../y", "/y"},
        {vex_fullpath, "/a/b/..", "/a/b/.."},
        {vex_fullpath, "a/b", "/usr/a/b"},
        {vex_dirname, "a", "./"},
        {vex_dirname, "/a/b", "/a/"},
        {vex_filename, "/a/b", "b"},
        {vex_basename, "/a.d/b.txt", "/a.d/b"},
        {vex_basename, "/a.d/b", "/a.d/b"},
        {vex_extnname, "/a.d/b", ""},
        {vex_extnname, "b.tar.gz", ".gz"},
    };
    inChildProcess([&] {
        ASSERT_EQ(vex_chdir("/usr"), 0);
        char buffer[VEX_PATH_SIZE];
        for (const auto& [function, path, result] : cases) {
            // strcpy returns its destination, so the function reads and writes one buffer: writing
            // ahead of its reading would spoil the path.
            EXPECT_STREQ(function(buffer, std::strcpy(buffer, path)), result) << path;
            EXPECT_EQ(function(buffer, nullptr), nullptr);
        }
        // This name is relative, so "/usr/" goes before it and 1020 characters become 1025.
        EXPECT_EQ(vex_fullpath(buffer, std::string(1020, 'x').c_str()), nullptr);
        EXPECT_EQ(vex_filename(buffer, std::string(1024, 'x').c_str()), nullptr);
    });
}

TEST(Memory, RefusesSizesThatWouldBeNarrowed) {
    // Cut to 32 bits this is 1, and an allocation of one byte would succeed instead of throwing.
    constexpr std::size_t wrapsToOne = 0x100000001;
    EXPECT_THROW(vex_malloc(wrapsToOne, nullptr), std::bad_alloc);
    EXPECT_THROW(vex_calloc(1, wrapsToOne, nullptr), std::bad_alloc);
    EXPECT_THROW(vex_realloc(nullptr, wrapsToOne, nullptr), std::bad_alloc);
    EXPECT_EQ(vex_strdup(nullptr, nullptr), nullptr);
}

TEST(ByteOrder, ALongIsFourBytes) {
    // The long fills bytes 0 to 3 and the short bytes 5 and 6; byte 4 must stay zero, and the 0xAA
    // is dropped.
    unsigned char out[7] = {};
    vex_hton(out, 0xAA01020304UL);
    vex_hton(out + 5, static_cast<unsigned short>(0x0506));
    EXPECT_EQ(hex(VEXASNCBuffer(out, sizeof out)), "01020304000506");
    EXPECT_EQ(vex_hton(vex_hton(0xAA01020304UL)), 0x01020304UL);
}

TEST(Files, AnExclusiveOpenKeepsOtherProcessesOut) {
    const TempDir folder;
    const std::string path = folder.path("locked");
    int fd = -1;
    EXPECT_EQ(vex_openSharedRead(fd, path.c_str(), O_RDWR | O_CREAT, nullptr), ENOENT);
    ASSERT_EQ(vex_openExclusive(fd, path.c_str(), O_RDWR | O_CREAT, 0600, nullptr), 0);
    inChildProcess([&] {
        // Both start at 0 so that the values checked below must come from the failed call.
        int other = 0, lockResult = 0;
        EXPECT_EQ(vex_openSharedRead(other, path.c_str(), O_RDONLY, &lockResult), -1);
        EXPECT_EQ(other, -1);
        EXPECT_NE(lockResult, 0);
    });
    close(fd);
}

TEST(Mutex, ReportsMisuse) {
    const VEXException failure = thrownBy([] { VEXMutex().unlock(); });
    EXPECT_EQ(failure.getError(), VEX_ERR_MUTEX_UNLOCK_FAILED);
    EXPECT_EQ(failure.getMessage(), "vex_src_unlock() returned error 1");
}

TEST(Thread, IsWaitedForOnce) {
    const auto answer = [](void* argument) { return argument; };
    int value = 0;
    const std::unique_ptr<VEXThread> thread(VEXThread::create(answer, &value));
    EXPECT_EQ(thread->waitForExit(), &value);
    const auto again = thrownBy<VEXException>([&] { thread->waitForExit(); });
    EXPECT_EQ(again.getError(), VEX_ERR_WAIT_FOR_THREAD_EXIT_FAILED);
    EXPECT_THAT(again.getMessage().c_str(), testing::HasSubstr("returned error " + std::to_string(EINVAL)));
}

TEST(MutexThreads, CountsStayExact) {
    struct Counts {
        VEXMutex mutex;
        long guarded = 0, atomic = 0;
    } counts;
    const auto count = [](void* argument) {
        auto& shared = *static_cast<Counts*>(argument);
        for (int i = 0; i < 10'000; ++i) {
            // Adds without the mutex, so a lost update would show in the final count.
            vex_atomic_swap(&shared.atomic, 1);
            const std::lock_guard lock(shared.mutex);
            ++shared.guarded;
        }
        return argument;
    };
    const std::unique_ptr<VEXThread> other(VEXThread::create(count, &counts));
    count(&counts);
    EXPECT_EQ(other->waitForExit(), &counts);
    EXPECT_EQ(counts.guarded, 20'000);
    // Returns the value from before the addition: 20'000 from two threads of 10'000 each, not
    // 19'999.
    EXPECT_EQ(vex_atomic_swap(&counts.atomic, -1), 20'000);
}

}  // namespace
