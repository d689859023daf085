#pragma once

#include <vex/runtime/vexurl.h>

namespace vex {

/// True when the URL's host is an IP literal, which a URI writes in brackets (RFC 3986, 3.2.2): it holds a
/// ":", as an IPv6 address does, or the authority in `text` writes this host in brackets, as
/// "http://[v1.x]/" does an IPvFuture. The host of "http://v1.x/" is a name.
bool hostIsIPLiteral(const VEXURL& url);

}  // namespace vex
