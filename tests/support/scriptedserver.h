#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace test {

/// The server's end of one connection, which closes when the script is over.
class Peer {
public:
    explicit Peer(int socket) : socket_(socket) {}

    /// Reads a header, and the body that it announces.
    std::string readRequest() const;
    /// Waits for bytes, and returns those that have come.
    std::string receive() const;
    void send(std::string_view bytes) const;
    /// Stalls until the client closes, and has the close come as a reset. Returns the number of bytes
    /// that came meanwhile.
    std::size_t awaitClose() const;
    /// Has the close come as a reset.
    void resetOnClose() const;

private:
    int socket_;
};

/// A server on loopback that follows a script for each connection, one after another.
class ScriptedServer {
public:
    explicit ScriptedServer(std::function<void(const Peer&)> script);
    ~ScriptedServer();

    unsigned int port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int listener_;
    unsigned int port_;
    std::thread thread_;
};

}  // namespace test
