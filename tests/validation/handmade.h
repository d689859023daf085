#pragma once

// What the openssl command cannot write, made with libcrypto. Names and times are those of Pki.

#include <optional>

#include "support/pki.h"

namespace test {

/// The CRL, signed anew, with one more entry: for the certificate `name`, with a CRL_REASON_* code and,
/// unless `issuer` is empty, a certificateIssuer extension.
VEXBuffer withEntry(const Pki& pki, const VEXBuffer& crl, const std::string& signer, const std::string& name,
                    int reason, const std::string& issuer = "");

/// An OCSP response of "ca" with a V_OCSP_CERTSTATUS_* status, which need not be for the present.
VEXBuffer answerFromCa(const Pki& pki, const std::string& name, int status, long thisUpdate,
                       std::optional<long> nextUpdate);

}  // namespace test
