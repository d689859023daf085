#include "support/system.h"

#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vexutility.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace test {
namespace {

int statusFrom(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Debian keeps servers in sbin, which an ordinary user's PATH lacks.
std::string inFolder(const TempDir& folder, const std::string& command) {
    return "PATH=$PATH:/usr/sbin; cd '" + folder.path() + "' || exit; " + command;
}

// Asks the kernel's tables, because a probing connection would be some servers' only client.
bool someoneListens(int port) {
    char localPort[8];
    std::snprintf(localPort, sizeof localPort, ":%04X ", static_cast<unsigned short>(port));
    for (const char* name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream table(name);
        for (std::string row; std::getline(table, row);)
            if (row.find(localPort) != std::string::npos && row.find(":0000 0A ") != std::string::npos)
                return true;
    }
    return false;
}

}  // namespace

std::string builtFile(const std::string& relativePath) {
    return BUILD_DIRECTORY "/" + relativePath;
}

int sourceLine(const std::string& relativePath, const std::string& text) {
    std::ifstream source(SOURCE_DIRECTORY "/" + relativePath);
    if (!source)
        throw std::runtime_error("cannot read " + relativePath);
    int found = 0;
    int number = 0;
    for (std::string line; std::getline(source, line);)
        if (++number && line.find(text) != std::string::npos)
            found = found ? -1 : number;
    if (found <= 0)
        throw std::runtime_error("not one line of " + relativePath + " holds " + text);
    return found;
}

VEXBuffer readFile(const std::string& path) {
    VEXBuffer content;
    if (VEXUtility::readBinaryFile(path.c_str(), content) != 0)
        throw std::runtime_error("cannot read " + path);
    return content;
}

void writeFile(const std::string& path, const VEXBuffer& content) {
    if (!(std::ofstream(path, std::ios::binary) << content.get().chars() << std::flush))
        throw std::runtime_error("cannot write " + path);
}

TempDir::TempDir() : path_(std::filesystem::canonical(testing::TempDir()) / "vexzrt-XXXXXX") {
    if (!mkdtemp(path_.data()))
        throw std::runtime_error("cannot create " + path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Outcome TempDir::attempt(const std::string& command) const {
    std::FILE* pipe = popen(inFolder(*this, "exec 2>&1 </dev/null; " + command).c_str(), "re");
    if (!pipe)
        throw std::runtime_error("cannot start " + command);
    std::string output;
    for (int c = 0; (c = std::getc(pipe)) != EOF;)
        output += static_cast<char>(c);
    return {statusFrom(pclose(pipe)), output};
}

std::string TempDir::run(const std::string& command) const {
    const auto [status, output] = attempt(command);
    if (status != 0)
        throw std::runtime_error(command + " ended with " + std::to_string(status) + ":\n" + output);
    return output;
}

ChildProcess::ChildProcess(const std::function<void()>& body) {
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot fork");
    if (pid_ > 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    EXPECT_NO_THROW(body());
    std::fflush(nullptr);
    _exit(testing::Test::HasFailure() ? 1 : 0);
}

int ChildProcess::wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    return statusFrom(status);
}

void ChildProcess::kill() {
    if (pid_ > 0 && ::kill(pid_, SIGKILL) == 0)
        wait();
}

void inChildProcess(const std::function<void()>& body) {
    EXPECT_EQ(ChildProcess(body).wait(), 0);
}

int freePort() {
    sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    const bool bound = bind(probe, generic, size) == 0 && getsockname(probe, generic, &size) == 0;
    close(probe);
    if (!bound)
        throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
}

Server::Server(const TempDir& folder, const std::string& command, int port)
    : process_([&] {
          const auto line = "exec " + command + " </dev/null >server-" + std::to_string(port) + ".log 2>&1";
          execl("/bin/sh", "sh", "-c", inFolder(folder, line).c_str(), nullptr);
      }) {
    for (int attempts = 0; !someoneListens(port); vex_sleep(10))
        if (++attempts > 3000)
            throw std::runtime_error(command + " does not listen:\n" +
                                     folder.attempt("cat server-*.log").output);
}

void onThreads(int count, const std::function<void(int)>& body) {
    std::promise<void> start;
    const std::shared_future<void> started = start.get_future();
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&body, started, i] {
            started.wait();
            EXPECT_NO_THROW(body(i));
        });
    start.set_value();
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace test
