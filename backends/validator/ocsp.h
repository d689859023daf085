#pragma once

#include "pool.h"
#include "sources.h"
#include "verdict.h"

namespace validator {

/// The status of the first certificate of a verified path, from the responders that it names (RFC 6960).
/// Nothing when it names none, or there is no client to ask them with. An answer signed with the key of the
/// certificate itself settles nothing.
std::optional<Verdict> checkByOcsp(const Certificates& path, Sources& sources, Pool& pool);

}  // namespace validator
