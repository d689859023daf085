#include <vex/store/keydb/vexdbutility.h>

#include <vex/asn1/vexasnconverters.h>
#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexutility.h>
#include <vex/x509/vexasnutility.h>

#include <cstdint>
#include <string>

#include "store/keydb/labeloctets.h"

namespace {

template <class Type>
const Type& downcast(const VEXASNObject& object, const char* className) {
    if (!Type::isSameClass(object))
        throw VEXDBException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT,
                             VEXString("asnObj type does not match index type - ").append(className));
    return static_cast<const Type&>(object);
}

std::string decimalOf(const VEXASNCBuffer& bigEndian) {
    unsigned long number = 0;
    for (const unsigned char byte : bigEndian)
        number = number << 8 | byte;
    return std::to_string(number);
}

}  // namespace

VEXBuffer VEXDBUtility::getSHA1Digest(const VEXASNObject& object, const VEXKRYAlgorithmFactory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "getSHA1Digest");
    return VEXKRYUtility::digestData_SHA1(VEXASNUtility::getDEREncoding(object).get(), factory);
}

const VEXASNInteger& VEXDBUtility::downcastInteger(const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "downcastInteger");
    return downcast<VEXASNInteger>(object, "VEXASNInteger");
}

const VEXASNLabelString& VEXDBUtility::downcastLabelString(const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "downcastLabelString");
    return downcast<VEXASNLabelString>(object, "VEXASNLabelString");
}

const VEXASNUTF8String& VEXDBUtility::downcastUTF8String(const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "downcastUTF8String");
    return downcast<VEXASNUTF8String>(object, "VEXASNUTF8String");
}

const VEXASNBitString& VEXDBUtility::downcastBitString(const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "downcastBitString");
    return downcast<VEXASNBitString>(object, "VEXASNBitString");
}

const VEXASNx500Name& VEXDBUtility::downcastX500name(const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "downcastX500name");
    return downcast<VEXASNx500Name>(object, "VEXASNx500Name");
}

const VEXASNTBSCertificate& VEXDBUtility::downcastTBSCertificate(const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "downcastTBSCertificate");
    return downcast<VEXASNTBSCertificate>(object, "VEXASNTBSCertificate");
}

const VEXASNIssuerAndSerialNumber& VEXDBUtility::downcastIssuerAndSerialNumber(const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "downcastIssuerAndSerialNumber");
    return downcast<VEXASNIssuerAndSerialNumber>(object, "VEXASNIssuerAndSerialNumber");
}

const VEXASNSubjectPublicKeyInfo& VEXDBUtility::downcastSubjectPublicKeyInfo(const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "downcastSubjectPublicKeyInfo");
    return downcast<VEXASNSubjectPublicKeyInfo>(object, "VEXASNSubjectPublicKeyInfo");
}

const VEXASNTBSCertList& VEXDBUtility::downcastTBSCertList(const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "downcastTBSCertList");
    return downcast<VEXASNTBSCertList>(object, "VEXASNTBSCertList");
}

unsigned long VEXDBUtility::asnToRecordID(const VEXASNInteger& integer) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "asnToRecordID");
    long value = 0;
    VEX_ASN_CHECK(integer.get_value(value));
    return static_cast<std::uint32_t>(value);
}

void VEXDBUtility::recordIDToASN(unsigned long id, VEXASNInteger& out) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "recordIDToASN");
    VEX_ASN_CHECK(out.set_value(static_cast<std::int32_t>(id)));
}

VEXString vex::labelOctets(const VEXASNLabelString& label) {
    VEXASNCBuffer octets;
    switch (label.selected()) {
        case VEXASNLabelString::PRINTABLE:
            VEX_ASN_CHECK(label.printable.get_view(octets));
            break;
        case VEXASNLabelString::VISIBLE:
            VEX_ASN_CHECK(label.visible.get_view(octets));
            break;
        default:
            throw VEXASNException(VEX_HERE, ASN_SELECTION_OUT_OF_RANGE);
    }
    return VEXString(std::string(octets.chars().substr(0, octets.chars().find('\0'))));
}

VEXBuffer VEXDBUtility::asnToLabelBuffer(const VEXASNLabelString& label) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "asnToLabelBuffer");
    return VEXUtility::hostStringToNetString(vex::labelOctets(label));
}

VEXASNLabelString& VEXDBUtility::buildASNLabelString(const VEXBuffer& text, VEXASNLabelString& label,
                                                     bool visible) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildASNLabelString");
    // The setters take any octets; it is the converters that know each type's characters.
    VEXASNBuffer checked;
    VEX_ASN_CHECK(visible ? vexasn_IA52V(text.get(), checked) : vexasn_IA52P(text.get(), checked));
    VEX_ASN_CHECK(label.select(visible ? VEXASNLabelString::VISIBLE : VEXASNLabelString::PRINTABLE));
    VEX_ASN_CHECK(visible ? label.visible.set_value_visible(checked)
                          : label.printable.set_value_printable(checked));
    return label;
}

void VEXDBUtility::setDefaultLabel(VEXASNLabelString& label, const VEXKRYAlgorithmFactory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "setDefaultLabel");
    constexpr unsigned int wordSize = 4;
    const VEXBuffer random = VEXKRYUtility::generateRandomData(2 * wordSize, nullptr, factory);
    VEXASNCBuffer words = random.get();
    std::string digits = decimalOf(words.take(wordSize));
    digits += decimalOf(words.take(wordSize));
    buildASNLabelString(VEXASNCBuffer(digits), label, true);
}
