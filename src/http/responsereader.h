#pragma once

#include <vex/runtime/vexbuffer.h>

#include <optional>

class VEXHttpClient;

namespace vex {

/// Reads one HTTP/1.1 response (RFC 9112) through the client, and returns its body; nothing when the server
/// closes before the header is complete. Every other failure throws VEXHTTPClientException.
std::optional<VEXBuffer> readHttpResponse(VEXHttpClient& client);

}  // namespace vex
