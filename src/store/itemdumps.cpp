// What each kind of item writes about itself. The content is decoded first, so a bad one writes nothing.

#include <vex/asn1/vexasnstatus.h>
#include <vex/store/vexcrlitem.h>
#include <vex/store/vexkeycertitem.h>
#include <vex/store/vexkeycertreqitem.h>
#include <vex/x509/vexasnutility.h>

#include "runtime/hex.h"

#include <cstdint>
#include <iomanip>
#include <ostream>

namespace {

void endLine(std::ostream& out) {
    out << '\n' << std::flush;
}

void writeHeading(std::ostream& out, const VEXString& className, const VEXStoreItem& item) {
    endLine(className.display(out));
    item.VEXStoreItem::dump(out);
    endLine(out);
}

void writeName(std::ostream& out, const char* caption, const VEXASNx500Name& name) {
    out << caption << '[';
    VEXASNUtility::getRFC2253String(name, false, VEXASN_REP_UTF8).display(out) << ']';
}

void writeHex(std::ostream& out, long number) {
    out << "0x" << std::hex << static_cast<std::uint32_t>(number) << std::dec;
}

void writeCertificate(std::ostream& out, const VEXASNTBSCertificate& certificate) {
    writeName(out, " Subject", certificate.subject);
    writeName(out, "\n Issuer ", certificate.issuer);
    long serial = 0;
    if (certificate.serialNumber.get_value(serial) != 0)
        return;
    writeHex(out << "\n Serial#[", serial);
    out << ']';
}

void writeTime(std::ostream& out, const char* caption, const VEXASNMerinTime& time) {
    if (!time.is_present())
        return;
    out << "\n   " << caption << ": ";
    std::tm fields{};
    if (time.get_value(fields) == 0)
        out << std::put_time(&fields, "%Y/%m/%d %X");
}

void writeRevokedSerial(std::ostream& out, const VEXASNInteger& serial) {
    out << "\n    S#= ";
    long number = 0;
    if (serial.get_value(number) == 0)
        return writeHex(out, number);
    out << "0x" << vex::hexOf(vex::viewOf(serial)) << std::dec;
}

void writeRevoked(std::ostream& out, const VEXASNAny& encodedList) {
    VEXASNRevokedCertificates revoked;
    vex::copyInto(revoked, encodedList);
    out << "\n   " << revoked.get_child_count() << " revoked certs.";
    for (const auto& entry : revoked)
        writeRevokedSerial(out, entry.userCertificate);
}

void writeCrl(std::ostream& out, const VEXASNTBSCertList& crl) {
    writeName(out, "  Issuer ", crl.issuer);
    writeTime(out, "thisUpdate", crl.thisUpdate);
    writeTime(out, "nextUpdate", crl.nextUpdate);
    if (crl.revokedCertificates.is_present())
        writeRevoked(out, crl.revokedCertificates);
}

}  // namespace

void VEXKeyItem::dump(std::ostream& out) const {
    writeHeading(out, getClassName(), *this);
    key_.dump(out);
    endLine(out);
}

void VEXCertItem::dump(std::ostream& out) const {
    VEXASNx509Certificate certificate;
    getCertificate(certificate);
    writeHeading(out, getClassName(), *this);
    writeCertificate(out, certificate.tbsCertificate);
    endLine(out);
}

void VEXKeyCertItem::dump(std::ostream& out) const {
    VEXASNx509Certificate certificate;
    getCertificate(certificate);
    writeHeading(out, getClassName(), *this);
    writeCertificate(out, certificate.tbsCertificate);
    endLine(out);
    getKey().dump(out);
    endLine(out);
}

void VEXCrlItem::dump(std::ostream& out) const {
    VEXASNCertificateList crl;
    getCrl(crl);
    writeHeading(out, getClassName(), *this);
    writeCrl(out, crl.tbsCertList);
    endLine(out);
}

void VEXKeyCertReqItem::dump(std::ostream& out) const {
    VEXASNCertificationRequestInfo info;
    getCertificationRequestInfo(info);
    writeHeading(out, getClassName(), *this);
    writeName(out, " Subject", info.subject);
    endLine(out);
}
