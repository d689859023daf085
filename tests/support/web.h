#pragma once

// Real servers on loopback.

#include <string>

#include "support/system.h"

namespace test {

/// busybox httpd, serving the files of a folder.
class WebServer {
public:
    explicit WebServer(const TempDir& folder);

    std::string url(const std::string& file) const;
    /// Has `openssl ocsp <options>`, run in the folder, answer what is posted to `responderUrl(name)`.
    /// The command gets one request at a time, because its own server would listen on every address.
    void setResponder(const std::string& name, const std::string& options) const;
    std::string responderUrl(const std::string& name) const { return url("cgi-bin/" + name); }

private:
    const TempDir& folder_;
    Server server_;
};

/// tinyproxy.
class Proxy {
public:
    Proxy();

    unsigned int port() const { return static_cast<unsigned int>(server_.port()); }
    /// Holds the request line of everything that passed.
    std::string log() const { return server_.log(); }

private:
    std::string command(int port) const;

    TempDir folder_;
    Server server_;
};

}  // namespace test
