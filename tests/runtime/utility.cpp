#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vexutility.h>

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "support/bytes.h"
#include "support/errors.h"
#include "support/freedmemory.h"
#include "support/system.h"

using namespace test;

namespace {

TEST(Exception, DumpsItsNameCodePlaceAndReason) {
    VEXASNException failure("a.cpp", 12, VEX_ERR_LOAD_LIBRARY_FAILED, "open", -1);
    EXPECT_TRUE(failure.isKindOf("VEXException"));
    EXPECT_FALSE(VEXException(failure).isKindOf("VEXASNException"));

    std::ostringstream out;
    failure.dump(out);
    const std::time_t time = failure.getTime();
    EXPECT_EQ(out.str(), std::string("EXCEPTION  VEXASNException\nWHAT       VEX_ERR_LOAD_LIBRARY_FAILED\n"
                                     "WHERE      a.cpp [12]\nWHEN       ") +
                             std::ctime(&time) + "WHY        open() returned error -1\n");
    EXPECT_EQ(VEXUtility::getErrorString(576008), "576008");
}

TEST(Utility, ConvertsNumbersAndHex) {
    EXPECT_EQ(VEXUtility::numToString('\xFF'), "-1");
    EXPECT_EQ(VEXUtility::numToString(static_cast<unsigned char>(0xFF)), "255");
    EXPECT_EQ(text(VEXUtility::hexStringToBinary("0aFFzz7g")), std::string("\x0A\xFF\0\7", 4));
    EXPECT_EQ(VEXUtility::binaryToHexString(VEXASNCBuffer("\x0F\xA0")), "0fa0");
    EXPECT_ERROR(VEXUtility::hexStringToBinary("abc"), VEXException, VEX_ERR_INVALID_ARGUMENT);
}

TEST(Utility, JudgesPasswords) {
    for (const char* strong : {"Abcdefghijklm1", "Abcdefghijklm!", "Aaabacdefghij1"})
        EXPECT_TRUE(VEXUtility::checkPasswordStrength(bytes(strong))) << strong;
    for (const char* weak : {"Abcdefghijkl1", "Abcdefghijklmn", "abcdefghijklm1", "ABCDEFGHIJKLM1",
                             "Aabacadaefghi1", "Abcdefghij1zzz"})
        EXPECT_FALSE(VEXUtility::checkPasswordStrength(bytes(weak))) << weak;
}

TEST(Utility, HexdumpLinesUpItsColumns) {
    const std::string fullLine = "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66     0123456789abcdef\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", "    \n"},
        {"0123456789abcdef", fullLine},
        {"0123456789abcdefA\nB", fullLine + "41 0a 42 " + std::string(39 + 4, ' ') + "A.B\n"}};
    for (const auto& [input, listing] : cases) {
        std::ostringstream out;
        VEXUtility::hexdump(out, VEXASNCBuffer(input), "X");
        EXPECT_EQ(out.str(), "-----BEGIN X-----\n" + listing + "-----END X-----\n");
    }
}

TEST(Utility, ReadsOnlyOrdinaryFilesOfBoundedSize) {
    const TempDir folder;
    folder.run("printf old >old; : >empty; mkdir folder; mkfifo pipe; truncate -s 2G huge");
    VEXBuffer contents = folder.read("old");
    for (const char* name : {"missing", "folder", "pipe", "huge"})
        EXPECT_EQ(VEXUtility::readBinaryFile(folder.path(name).c_str(), contents), -1) << name;
    EXPECT_EQ(text(contents), "old");
    EXPECT_EQ(VEXUtility::readBinaryFile(folder.path("empty").c_str(), contents), 0);
    EXPECT_TRUE(contents.empty());
}

TEST(Utility, ReadsAFileToItsEndWhateverItsSizeSays) {
    // The files of /proc give a size of 0.
    VEXBuffer status;
    ASSERT_EQ(VEXUtility::readBinaryFile("/proc/self/status", status), 0);
    EXPECT_THAT(text(status), testing::StartsWith("Name:\t"));
    EXPECT_THAT(text(status), testing::HasSubstr("\nPid:\t" + std::to_string(getpid()) + "\n"));
    std::ifstream reference("/proc/version");
    const std::string version((std::istreambuf_iterator<char>(reference)), std::istreambuf_iterator<char>());
    VEXBuffer contents;
    ASSERT_EQ(VEXUtility::readBinaryFile("/proc/version", contents), 0);
    EXPECT_EQ(text(contents), version);
    VEXBuffer maps;
    ASSERT_EQ(VEXUtility::readBinaryFile("/proc/self/maps", maps), 0);
    EXPECT_GT(maps.getLength(), 4096U);
    EXPECT_EQ(text(maps).back(), '\n');
}

class Stash : public testing::Test {
protected:
    int stash(const std::string& name, const VEXBuffer& password) const {
        return VEXUtility::stashPassword(folder.path(name).c_str(), password);
    }
    VEXBuffer recover(const std::string& name) const {
        return VEXUtility::recoverStashedPassword(folder.path(name).c_str());
    }

    const TempDir folder;
};

TEST_F(Stash, ReplacesOnlyAShortExtensionOfTheFileItself) {
    folder.run("mkdir a.d");
    for (const char* name : {"key.dat", "my.keystore", "a.b.c", "data.", "./db", "a.d/k"})
        EXPECT_EQ(stash(name, bytes("x")), 0);
    EXPECT_EQ(folder.run("find . -type f -perm 600 -size 129c | LC_ALL=C sort | xargs"),
              "./a.b.sth ./a.d/k.sth ./data.sth ./db.sth ./key.sth ./my.keystore.sth\n");
}

TEST_F(Stash, GivesBackEveryPasswordItAccepts) {
    for (const VEXBuffer& password : {bytes(""), bytes("open sesame"), bytes(std::string(128, 'p'))}) {
        ASSERT_EQ(stash("db", password), 0);
        EXPECT_EQ(recover("db"), password);
    }
    EXPECT_EQ(stash("db", bytes(std::string(129, 'p'))), -1);
    EXPECT_EQ(stash("db", unhex("610062")), -1);
    EXPECT_EQ(recover("db").getLength(), 128U);
}

TEST_F(Stash, LeavesThePasswordNeitherInTheFileNorInFreedMemory) {
    const VEXBuffer password = bytes("open sesame");
    EXPECT_EQ(freedBlocksHolding({password.get()}, [&] { stash("db", password), recover("db"); }), 0);
    EXPECT_THAT(text(folder.read("db.sth")), testing::Not(testing::HasSubstr("sesame")));
}

// A rewrite that fails, here past a file size limit below the stash's size, leaves the old stash as it was
// and no other file. A rewrite keeps the old file's permission bits.
TEST_F(Stash, AFailedRewriteLeavesTheOldStash) {
    ASSERT_EQ(stash("db", bytes("OldPassword1")), 0);
    folder.run("chmod 640 db.sth");
    inChildProcess([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_EQ(stash("db", bytes("NewPassword2")), -1);
    });
    EXPECT_EQ(text(recover("db")), "OldPassword1");
    EXPECT_EQ(folder.run("ls -A"), "db.sth\n");
    ASSERT_EQ(stash("db", bytes("NewPassword2")), 0);
    EXPECT_EQ(text(recover("db")), "NewPassword2");
    EXPECT_EQ(folder.run("ls -A; stat -c %a db.sth"), "db.sth\n640\n");
}

TEST_F(Stash, AReaderBesideARewriteFindsTheOldStashOrTheNew) {
    const VEXBuffer passwords[] = {bytes("OldPassword1"), bytes("NewPassword2")};
    ASSERT_EQ(stash("db", passwords[0]), 0);
    std::thread writer([&] {
        for (int round = 0; round < 2000; ++round)
            stash("db", passwords[round % 2]);
    });
    int failures = 0;
    for (int round = 0; round < 2000; ++round)
        try {
            const VEXBuffer password = recover("db");
            failures += password != passwords[0] && password != passwords[1];
        } catch (const VEXException&) {
            ++failures;
        }
    writer.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(Stash, ReplacesALinkAndLeavesWhatItPointsTo) {
    folder.run("printf 'keep me' >target.txt; chmod 644 target.txt; ln -s target.txt link.sth");
    EXPECT_EQ(stash("link.kdb", bytes("secret")), 0);
    EXPECT_EQ(text(folder.read("target.txt")), "keep me");
    EXPECT_EQ(folder.run("stat -c '%F %a' link.sth target.txt"), "regular file 600\nregular file 644\n");
    EXPECT_EQ(text(recover("link.kdb")), "secret");
}

TEST_F(Stash, RefusesAFifoWithoutWaitingOnIt) {
    folder.run("mkfifo fifo.sth");
    ChildProcess reader([&] { EXPECT_ERROR(recover("fifo"), VEXException, VEXDB_ERR_DB_OPEN_FAILED); });
    std::optional<int> status = reader.ended();
    for (int tries = 0; tries < 300 && !status; ++tries) {
        vex_sleep(10);
        status = reader.ended();
    }
    EXPECT_EQ(status, 0) << "the reader still waits on the FIFO";
}

TEST_F(Stash, ReportsFailures) {
    // 129 bytes, none of which unscrambles to the 0 that ends the password.
    folder.run("head -c 100 /dev/zero >short.sth; head -c 129 /dev/zero | tr '\\0' P >unended.sth");
    EXPECT_EQ(stash("missing/db", bytes("x")), -1);
    EXPECT_EQ(VEXUtility::stashPassword("", bytes("x")), -1);
    constexpr char unit[] = "src/runtime/vexutilitystash.cpp";
    const struct {
        std::string name;
        int error;
    } cases[] = {{"", VEX_ERR_INVALID_ARGUMENT},
                 {folder.path("missing"), VEXDB_ERR_DB_OPEN_FAILED},
                 {folder.path("short"), VEXDB_ERR_DB_CORRUPTION},
                 {folder.path("unended"), VEXDB_ERR_DB_CORRUPTION}};
    for (const auto& row : cases) {
        const VEXException failure = thrownBy([&] { VEXUtility::recoverStashedPassword(row.name.c_str()); });
        EXPECT_EQ(failure.getError(), row.error);
        EXPECT_EQ(failure.getFile(), unit);
        const VEXString call = "fail(VEX_HERE, " + VEXUtility::getErrorString(row.error);
        EXPECT_EQ(failure.getLine(), sourceLine(unit, call.c_str())) << call;
    }
}

}  // namespace
