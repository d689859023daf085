#pragma once

// Files, commands, servers and child processes.

#include <vex/runtime/vexbuffer.h>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace test {

/// A path inside the build folder.
std::string builtFile(const std::string& relativePath);

/// The number of the one line of the source file `relativePath` (as the library names its files) that
/// holds `text`. Throws unless exactly one does.
int sourceLine(const std::string& relativePath, const std::string& text);

/// Throw when the file cannot be read or written.
VEXBuffer readFile(const std::string& path);
void writeFile(const std::string& path, const VEXBuffer& content);

struct Outcome {
    int status;          ///< the exit status, or 128 + the signal
    std::string output;  ///< standard output and standard error
};

/// A folder that goes away with the object.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    std::string path(const std::string& name = "") const { return path_ + '/' + name; }
    VEXBuffer read(const std::string& name) const { return readFile(path(name)); }
    void write(const std::string& name, const VEXBuffer& content) const { writeFile(path(name), content); }

    /// Runs a shell command in the folder.
    Outcome attempt(const std::string& command) const;
    /// Returns the command's output. Throws when it fails, and so when a tool is missing.
    std::string run(const std::string& command) const;
    std::string openssl(const std::string& arguments) const { return run("openssl " + arguments); }

private:
    std::string path_;
};

/// A forked process, killed with the object or with its parent.
class ChildProcess {
public:
    /// The child exits with 0 when `body` returns and no expectation failed in it. It runs no destructors.
    explicit ChildProcess(const std::function<void()>& body);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { kill(); }

    /// The exit status, or 128 + the signal.
    int wait();
    /// The same once the child has ended, without waiting for it.
    std::optional<int> ended();
    void kill();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

/// Whether a child forked while other threads of this process allocate may wait for ever. AddressSanitizer's
/// allocator, in the runtime of the compilers this builds with, takes no lock across a fork, so a lock that
/// another thread held in it at the fork stays held in the child, whose first allocation then never returns.
bool forkWhileOthersAllocateMayHang();

/// Runs `body` in a process of its own and expects it to pass: for what changes process-wide state.
void inChildProcess(const std::function<void()>& body);

/// A TCP port on loopback that no client's socket takes, which the object holds bound without listening,
/// so that nobody else takes it and a connection to it is refused.
class UnusedPort {
public:
    /// Throws when it finds no port.
    UnusedPort();
    UnusedPort(const UnusedPort&) = delete;
    UnusedPort& operator=(const UnusedPort&) = delete;
    ~UnusedPort();

    int number() const { return number_; }

private:
    int socket_;
    int number_;
};

/// A new socket, the caller's to close, that listens with TCP_NODELAY on `port` of loopback, or when it is
/// 0 on a port that no client's socket takes. Throws when it cannot.
int listeningSocket(int port = 0);
/// The port that `socket` is bound to.
int portOf(int socket);

/// A server program on loopback, run in `folder` with its output in "server-<port>.log".
class Server {
public:
    /// The program's command line for a port.
    using Command = std::function<std::string(int port)>;

    /// Runs `command` on a port that nobody uses and no client's socket takes, or on `port` when it is
    /// not 0, and returns once the program listens there, without connecting to it. Runs it again, on a
    /// new port unless `port` was given, while it ends because it finds its port taken. Throws, with what
    /// the program said, as soon as it ends otherwise, and when it does not listen within 30 s.
    Server(const TempDir& folder, const Command& command, int port = 0);

    int port() const { return port_; }
    /// What the program has said so far.
    std::string log() const;
    void stop() { process_->kill(); }

private:
    /// Starts the program on `port_`, and returns its exit status when it ends before it listens.
    std::optional<int> attempt(const std::string& line);
    std::string logName() const { return "server-" + std::to_string(port_) + ".log"; }

    const TempDir& folder_;
    int port_ = 0;
    std::optional<ChildProcess> process_;
};

/// Runs `body(0)` to `body(count - 1)` on threads that start together.
void onThreads(int count, const std::function<void(int)>& body);

}  // namespace test
