#include "support/system.h"

#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vexutility.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/shell.h"

namespace test {
namespace {

int statusFrom(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Debian keeps servers in sbin, which an ordinary user's PATH lacks.
std::string inFolder(const TempDir& folder, const std::string& command) {
    return "PATH=$PATH:/usr/sbin; cd " + quoted(folder.path()) + " || exit; " + command;
}

// Binds `socket` to `port` of loopback, or to a port that the kernel picks when it is 0.
bool bindTo(int socket, int port) {
    const sockaddr_in address{AF_INET, htons(static_cast<std::uint16_t>(port)), {htonl(INADDR_LOOPBACK)}, {}};
    return bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Whether a program that binds `port` with SO_REUSEADDR, as servers do, finds it taken.
bool portTaken(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    const bool taken = setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                       !bindTo(probe, port) && errno == EADDRINUSE;
    close(probe);
    return taken;
}

// The kernel's pick, from the ephemeral range.
int kernelsPort() {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = bindTo(probe, 0);
    const int port = bound ? portOf(probe) : 0;
    close(probe);
    if (!bound)
        throw std::runtime_error("no free port");
    return port;
}

// A port outside the ephemeral range, from which the kernel gives clients theirs: a client that held the
// port for a moment between its choice and the program's bind would keep the program out. The kernel
// picks one when that range leaves no other.
int freePort() {
    int low = 0;
    int high = 0;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    low = std::max(low, 1024);
    const int ephemeral = std::max(std::min(high, 65535) - low + 1, 0);
    if (ephemeral == 65536 - 1024)
        return kernelsPort();
    thread_local std::mt19937 generator{std::random_device()()};
    std::uniform_int_distribution<int> others(1024, 65535 - ephemeral);
    for (int tries = 0; tries < 100; ++tries) {
        const int other = others(generator);
        const int port = other < low ? other : other + ephemeral;
        if (!portTaken(port))
            return port;
    }
    return kernelsPort();
}

// Binds `socket` to `port` of loopback, or when it is 0 to a free port that no client's socket takes.
bool bindToLoopback(int socket, int port) {
    for (int attempts = 0; attempts < (port ? 1 : 20); ++attempts)
        if (bindTo(socket, port ? port : freePort()))
            return true;
    return false;
}

// The inodes of the sockets that a process holds, as the kernel's tables name them.
std::set<std::string> socketsOf(pid_t pid) {
    std::set<std::string> inodes;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string target = std::filesystem::read_symlink(entry->path(), error);
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// Asks the kernel's tables, because a probing connection would be some servers' only client. The
// listener must be the process's own: another program may have taken the port before it, and until
// the process starts the program it holds this process's sockets too.
bool listensOn(pid_t pid, int port) {
    char localPort[8];
    std::snprintf(localPort, sizeof localPort, ":%04X", static_cast<unsigned short>(port));
    std::set<std::string> sockets = socketsOf(pid);
    for (const std::string& inherited : socketsOf(getpid()))
        sockets.erase(inherited);
    for (const char* name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream table(name);
        for (std::string row; std::getline(table, row);) {
            // The slot, the local and the remote address, the state, five numbers and the inode.
            std::istringstream fields(row);
            std::string column[10];
            for (std::string& value : column)
                fields >> value;
            const std::string& local = column[1];
            const bool onPort = local.size() > 5 && local.compare(local.size() - 5, 5, localPort) == 0;
            if (onPort && column[3] == "0A" && sockets.count(column[9]))
                return true;
        }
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

bool forkWhileOthersAllocateMayHang() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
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

std::optional<int> ChildProcess::ended() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_)
        return std::nullopt;
    pid_ = 0;
    return statusFrom(status);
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

UnusedPort::UnusedPort() : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (!bindToLoopback(socket_, 0)) {
        close(socket_);
        throw std::runtime_error("cannot hold a port");
    }
    number_ = portOf(socket_);
}

UnusedPort::~UnusedPort() {
    close(socket_);
}

int listeningSocket(int port) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // With SO_REUSEADDR, the TIME_WAIT that each of its connections leaves keeps the port from no
    // server that draws it next.
    if (setsockopt(listener, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 &&
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
        bindToLoopback(listener, port) && listen(listener, SOMAXCONN) == 0)
        return listener;
    close(listener);
    throw std::runtime_error("cannot listen on port " + std::to_string(port));
}

int portOf(int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot name the port of a socket");
    return ntohs(address.sin_port);
}

Server::Server(const TempDir& folder, const Command& command, int port) : folder_(folder) {
    for (int attempts = 1;; ++attempts) {
        port_ = port ? port : freePort();
        const std::string line = command(port_);
        const std::optional<int> status = attempt(line);
        if (!status)
            return;
        // Another test's server may have drawn the same port between its choice and the program's bind.
        if (attempts < 20 && portTaken(port_))
            continue;
        throw std::runtime_error(line + " ended with " + std::to_string(*status) + " before it listened:\n" +
                                 log());
    }
}

std::optional<int> Server::attempt(const std::string& line) {
    const std::string redirected = "exec " + line + " </dev/null >" + logName() + " 2>&1";
    process_.emplace([&] { execl("/bin/sh", "sh", "-c", inFolder(folder_, redirected).c_str(), nullptr); });
    for (int waits = 0; waits < 3000; ++waits, vex_sleep(10)) {
        if (const std::optional<int> status = process_->ended())
            return status;
        if (listensOn(process_->pid(), port_))
            return std::nullopt;
    }
    throw std::runtime_error(line + " does not listen within 30 s:\n" + log());
}

std::string Server::log() const {
    std::ifstream file(folder_.path(logName()));
    return {std::istreambuf_iterator<char>(file), {}};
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
