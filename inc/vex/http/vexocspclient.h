#pragma once

#include <vex/http/vexhttpclient.h>

/// Carries an OCSP request (RFC 6960) to a responder, and brings its answer back unexamined.
///
/// Responders expect POST. Without `viaPOST` the request travels as the body of a GET, which is not the GET
/// form of RFC 6960, A.1.
class VEXOcspClient : public VEXHttpClient {
public:
    VEXOcspClient(int maxPayload, bool viaPOST, int timeout);
    /// Takes over the channel. Null throws VEX_ERR_INVALID_ARGUMENT.
    VEXOcspClient(VEXHTTPChannel* httpChannel, int maxPayload, bool viaPOST);

    /// `request` is the DER of an OCSPRequest.
    int getHttpResponse(const VEXBuffer& url, const VEXBuffer& request, VEXBuffer& response) override;

    VEX_SOLE_IDENTITY(VEXOcspClient)

    /// A new client, the caller's, with the same maximum payload, request method, time-out and proxy.
    virtual VEXOcspClient* duplicate() const;

private:
    bool viaPOST_;
};
