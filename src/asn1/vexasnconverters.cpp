#include <vex/asn1/vexasnconverters.h>

#include <vex/asn1/vexasnheader.h>

#include "asn1/codeset.h"

int vexasn_IA52BMP(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_IA5_STRING, VEXASN_TAG_BMP_STRING, in, out);
}

int vexasn_IA52U(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_IA5_STRING, VEXASN_TAG_UNIVERSAL_STRING, in, out);
}

int vexasn_IA52UTF8(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_IA5_STRING, VEXASN_TAG_UTF8_STRING, in, out);
}

int vexasn_IA52P(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_IA5_STRING, VEXASN_TAG_PRINTABLE_STRING, in, out);
}

int vexasn_IA52V(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_IA5_STRING, VEXASN_TAG_VISIBLE_STRING, in, out);
}

int vexasn_IA52T61(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_IA5_STRING, VEXASN_TAG_TELETEX_STRING, in, out);
}

int vexasn_P2IA5(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_PRINTABLE_STRING, VEXASN_TAG_IA5_STRING, in, out);
}

int vexasn_V2IA5(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_VISIBLE_STRING, VEXASN_TAG_IA5_STRING, in, out);
}

int vexasn_T612IA5(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_TELETEX_STRING, VEXASN_TAG_IA5_STRING, in, out);
}

int vexasn_T612BMP(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_TELETEX_STRING, VEXASN_TAG_BMP_STRING, in, out);
}

int vexasn_BMP2IA5(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_BMP_STRING, VEXASN_TAG_IA5_STRING, in, out);
}

int vexasn_BMP2U(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_BMP_STRING, VEXASN_TAG_UNIVERSAL_STRING, in, out);
}

int vexasn_BMP2UTF8(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_BMP_STRING, VEXASN_TAG_UTF8_STRING, in, out);
}

int vexasn_BMP2T61(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_BMP_STRING, VEXASN_TAG_TELETEX_STRING, in, out);
}

int vexasn_U2IA5(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_UNIVERSAL_STRING, VEXASN_TAG_IA5_STRING, in, out);
}

int vexasn_U2BMP(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_UNIVERSAL_STRING, VEXASN_TAG_BMP_STRING, in, out);
}

int vexasn_U2UTF8(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_UNIVERSAL_STRING, VEXASN_TAG_UTF8_STRING, in, out);
}

int vexasn_UTF82IA5(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_UTF8_STRING, VEXASN_TAG_IA5_STRING, in, out);
}

int vexasn_UTF82BMP(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_UTF8_STRING, VEXASN_TAG_BMP_STRING, in, out);
}

int vexasn_UTF82U(const VEXASNCBuffer& in, VEXASNBuffer& out) {
    return vex::convertText(VEXASN_TAG_UTF8_STRING, VEXASN_TAG_UNIVERSAL_STRING, in, out);
}
