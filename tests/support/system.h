#pragma once

// Files, commands, servers and child processes.

#include <vex/runtime/vexbuffer.h>

#include <sys/types.h>

#include <functional>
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
    void kill();

private:
    pid_t pid_;
};

/// Runs `body` in a process of its own and expects it to pass: for what changes process-wide state.
void inChildProcess(const std::function<void()>& body);

/// A TCP port on loopback that nobody uses just now.
int freePort();

/// A server program on loopback, run in `folder` with its output in "server-<port>.log".
class Server {
public:
    /// Returns once something listens on `port`, without connecting to it. Throws when nothing does.
    Server(const TempDir& folder, const std::string& command, int port);
    void stop() { process_.kill(); }

private:
    ChildProcess process_;
};

/// Runs `body(0)` to `body(count - 1)` on threads that start together.
void onThreads(int count, const std::function<void(int)>& body);

}  // namespace test
