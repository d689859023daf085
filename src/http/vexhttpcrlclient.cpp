/*
 * Fetches a URL with a GET that carries no extra header fields and no body, so the second argument
 * goes unused. A duplicate is a new client that the caller owns, with the same payload limit.
 */
#include <vex/http/vexhttpcrlclient.h>
#include <vex/runtime/vextrace.h>

int VEXHttpCRLClient::getHttpResponse(const VEXBuffer& url, const VEXBuffer&, VEXBuffer& response) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpCRLClient::getHttpResponse()");
    return exchange("GET", url, "", VEXBuffer(), response);
}

VEXHttpCRLClient* VEXHttpCRLClient::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXHttpCRLClient::duplicate()");
    return new VEXHttpCRLClient(similarChannel().release(), getMaxPayload());
}
