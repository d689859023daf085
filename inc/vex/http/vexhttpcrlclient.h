#pragma once

#include <vex/http/vexhttpclient.h>

/// Fetches a certificate revocation list with a GET request. The bytes come back unexamined.
class VEXHttpCRLClient : public VEXHttpClient {
public:
    using VEXHttpClient::VEXHttpClient;

    /// Ignores `request`.
    int getHttpResponse(const VEXBuffer& url, const VEXBuffer& request, VEXBuffer& response) override;

    VEX_SOLE_IDENTITY(VEXHttpCRLClient)

    /// A new client, the caller's, with the same maximum payload, time-out and proxy.
    virtual VEXHttpCRLClient* duplicate() const;
};
