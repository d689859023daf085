/*
 * Sends an OCSP request through the shared exchange of the HTTP client, by POST or GET as chosen
 * at construction. A duplicate keeps that choice and the payload limit, but gets a similar channel
 * instead of sharing this one.
 */
#include <vex/http/vexocspclient.h>
#include <vex/runtime/vextrace.h>

VEXOcspClient::VEXOcspClient(int maxPayload, bool viaPOST, int timeout)
    : VEXHttpClient(maxPayload, timeout), viaPOST_(viaPOST) {}

VEXOcspClient::VEXOcspClient(VEXHTTPChannel* httpChannel, int maxPayload, bool viaPOST)
    : VEXHttpClient(httpChannel, maxPayload), viaPOST_(viaPOST) {}

int VEXOcspClient::getHttpResponse(const VEXBuffer& url, const VEXBuffer& request, VEXBuffer& response) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXOcspClient::getHttpResponse()");
    // Every field ends in CRLF, the last one included. A request of 120 bytes gives
    // "Content-Length: 120".
    const std::string fields =
        "Content-Type: application/ocsp-request\r\nContent-Length: " + std::to_string(request.getLength()) +
        "\r\n";
    const int result = exchange(viaPOST_ ? "POST" : "GET", url, fields, request, response);
    // This status is only traced; the caller still gets it and must handle it.
    if (result == VEX_HTTPCLN_ERR_NOT_SUPPROTED)
        VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR, "protocol not supported");
    return result;
}

VEXOcspClient* VEXOcspClient::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXOcspClient::duplicate()");
    return new VEXOcspClient(similarChannel().release(), getMaxPayload(), viaPOST_);
}
