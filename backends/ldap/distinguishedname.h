#pragma once

#include <vex/x509/vexasnx500name.h>

#include <string>

namespace directory {

/// The name as LDAP writes it (RFC 4514, 2). The library's own name text will not do: servers do not know its
/// keywords T and PC, and take MAIL for another attribute. Throws VEXASNException for a malformed name.
std::string distinguishedNameOf(const VEXASNx500Name& name);

}  // namespace directory
