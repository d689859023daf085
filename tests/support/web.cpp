/*
 * Starts busybox httpd and tinyproxy through Server, which chooses the port and calls back for the
 * command line. A generated CGI script makes the web server answer OCSP requests.
 */
#include "support/web.h"

#include "support/bytes.h"

namespace test {

WebServer::WebServer(const TempDir& folder)
    : folder_(folder),
      server_(folder, [](int port) { return "busybox httpd -f -p 127.0.0.1:" + std::to_string(port); }) {}

std::string WebServer::url(const std::string& file) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + '/' + file;
}

void WebServer::setResponder(const std::string& name, const std::string& options) const {
    folder_.run("mkdir -p cgi-bin");
    folder_.write("cgi-bin/" + name, bytes(R"(#!/bin/sh
cd ..
head -c "$CONTENT_LENGTH" >request.$$
openssl ocsp -reqin request.$$ -respout answer.$$ )" +
                                           options + R"( >&2
printf 'Content-Type: application/ocsp-response\r\n\r\n'
cat answer.$$
)"));
    folder_.run("chmod +x cgi-bin/" + name);
}

// The folder is declared before the server, so it exists when Server's constructor calls command,
// which rewrites the configuration for each port tried.
Proxy::Proxy() : server_(folder_, [this](int port) { return command(port); }) {}

std::string Proxy::command(int port) const {
    folder_.write("proxy.conf", bytes("Listen 127.0.0.1\nPort " + std::to_string(port) + "\nTimeout 30\n"));
    return "tinyproxy -d -c proxy.conf";
}

}  // namespace test
