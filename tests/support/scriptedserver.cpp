/*
 * Plays a scripted server for tests of an HTTP client. One thread accepts a connection, hands it
 * to the script as a Peer, closes it and accepts the next, so a slow script holds up later
 * clients. Peer merely borrows the socket, which is closed once the script returns.
 */
#include "support/scriptedserver.h"

#include <sys/socket.h>
#include <unistd.h>

#include "support/system.h"

namespace test {

std::string Peer::readRequest() const {
    std::string request;
    char byte = 0;
    // Reading single bytes stops right behind the blank line, so the body is still in the socket
    // for the counted loop below.
    while (request.find("\r\n\r\n") == std::string::npos && recv(socket_, &byte, 1, 0) == 1)
        request += byte;
    const std::string field = "Content-Length: ";
    const std::size_t at = request.find(field);
    int missing = at == std::string::npos ? 0 : std::stoi(request.substr(at + field.size()));
    while (missing-- > 0 && recv(socket_, &byte, 1, 0) == 1)
        request += byte;
    return request;
}

std::string Peer::receive() const {
    char block[4096];
    const ssize_t got = recv(socket_, block, sizeof block, 0);
    return {block, got > 0 ? static_cast<std::size_t>(got) : 0};
}

void Peer::send(std::string_view bytes) const {
    ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

std::size_t Peer::awaitClose() const {
    std::size_t total = 0;
    while (const std::size_t got = receive().size())
        total += got;
    // The client is gone, so a reset costs it nothing and spares it the TIME_WAIT that would keep its
    // port from every other client for a minute.
    resetOnClose();
    return total;
}

void Peer::resetOnClose() const {
    const linger never{1, 0};
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, &never, sizeof never);
}

ScriptedServer::ScriptedServer(std::function<void(const Peer&)> script)
    : listener_(listeningSocket()), port_(static_cast<unsigned int>(portOf(listener_))) {
    thread_ = std::thread([this, script = std::move(script)] {
        for (int connection = 0; (connection = accept(listener_, nullptr, nullptr)) >= 0; close(connection))
            script(Peer(connection));
    });
}

ScriptedServer::~ScriptedServer() {
    // Shutting the listener down makes the blocked accept fail, which ends the loop. Closing comes
    // after the join, or the thread could call accept on a descriptor number already reused.
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
}

}  // namespace test
