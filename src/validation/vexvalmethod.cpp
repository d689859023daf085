/*
 * Holds the settings of a validation, duplicates them, and gathers text about its course. Null
 * source lists become empty ones. X509 adds certificate and CRL sources to what OBJECT keeps, and
 * PKIX passes its arguments on to X509. The log overloads all end in appendLog, while entries
 * about unknown revocation go to two strings of their own.
 */
#include <vex/crypto/vexkryutility.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexutility.h>
#include <vex/validation/vexvalmethod.h>

#include <ctime>

#include "x509/reportedname.h"

namespace {

VEXVALMethod::Sources copyOf(const VEXVALMethod::Sources* sources) {
    return sources ? *sources : VEXVALMethod::Sources();
}

VEXString serialText(const VEXASNInteger& serialNumber) {
    VEXASNCBuffer octets;
    // A serial number whose octets can't be viewed gives empty text, so the entry keeps its label
    // with nothing after it.
    return serialNumber.get_view(octets) == 0 ? VEXUtility::binaryToHexString(octets) : "";
}

// Entries are appended with no separator between them; the [Class=] label marks where the next one
// starts.
VEXString entryFor(const VEXString& className, const VEXASNx509Certificate& certificate) {
    const VEXASNTBSCertificate& tbs = certificate.tbsCertificate;
    return "[Class=]" + className + "[Issuer=]" + vex::reportedName(tbs.issuer) + "[#=]" +
           serialText(tbs.serialNumber) + "[Subject=]" + vex::reportedName(tbs.subject);
}

VEXString errorText(const VEXString& error, const VEXString& info) {
    return "[error=]" + error + "[info=]" + info;
}

}  // namespace

// The trust points are copied but the factory is kept as a pointer, which the destructor doesn't
// delete and duplicates share, so it must outlive them all.
VEXVALMethod::OBJECT::OBJECT(const Sources* trustPoints, const VEXKRYAlgorithmFactory* factory)
    : trustPoints_(copyOf(trustPoints)),
      factory_(factory ? factory : &VEXKRYUtility::getDefaultAlgorithmFactory()) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXVALMethod::OBJECT::ctor");
}

// Once the other constructor is through, a failure here runs the destructor, which frees the first client.
VEXVALMethod::OBJECT::OBJECT(const OBJECT& other) : OBJECT(&other.trustPoints_, other.factory_) {
    // Each object deletes its own clients, so the copy needs duplicates; sharing the pointers
    // would free them twice.
    crlClient = other.crlClient ? other.crlClient->duplicate() : nullptr;
    ocspClient = other.ocspClient ? other.ocspClient->duplicate() : nullptr;
    options = other.options;
    unknownRevocationSubjectNames = other.unknownRevocationSubjectNames;
    unknownRevocationSubjectNames_NOAIA = other.unknownRevocationSubjectNames_NOAIA;
    validationLog = other.validationLog;
}

VEXVALMethod::OBJECT::~OBJECT() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXVALMethod::OBJECT::dtor");
    delete crlClient;
    delete ocspClient;
}

VEXVALMethod::OBJECT* VEXVALMethod::OBJECT::duplicate() const {
    return new OBJECT(*this);
}

void VEXVALMethod::OBJECT::addUnknownRevocationSubjectNames(const VEXASNx509Certificate& certificate) {
    unknownRevocationSubjectNames += entryFor(getInstanceName(), certificate);
}

void VEXVALMethod::OBJECT::addUnknownRevocationSubjectNames_NOAIA(const VEXASNx509Certificate& certificate) {
    unknownRevocationSubjectNames_NOAIA += entryFor(getInstanceName(), certificate);
}

void VEXVALMethod::OBJECT::appendLog(const VEXString& text) {
    validationLog += text;
}

void VEXVALMethod::OBJECT::log(const VEXString& name, const VEXString& value) {
    // Name "a" and value "b" at time 100 give [time=]100[a=]b and a line end. The value goes in as
    // it stands, without escaping.
    appendLog("[time=]" + VEXUtility::numToString(std::time(nullptr)) + "[" + name + "=]" + value + "\r\n");
}

void VEXVALMethod::OBJECT::log(const VEXString& name, const VEXString& error, const VEXString& info,
                               const VEXASNx509Certificate& certificate) {
    const VEXASNTBSCertificate& tbs = certificate.tbsCertificate;
    // Error, info and certificate fields are packed into the value of one record, so they share a
    // single time and line end.
    log(name, errorText(error, info) + "[cert=][IssuerName=]" + vex::reportedName(tbs.issuer) + "[Serial#=]" +
                  serialText(tbs.serialNumber) + "[SubjectName=]" + vex::reportedName(tbs.subject));
}

void VEXVALMethod::OBJECT::log(const VEXString& name, const VEXString& error, const VEXString& info,
                               const VEXString& data) {
    log(name, errorText(error, info) + "[data=]" + data);
}

VEXVALMethod::X509::X509(const Sources* trustPoints, const Sources* certificateSources,
                         const Sources* crlSources, const VEXKRYAlgorithmFactory* factory)
    : OBJECT(trustPoints, factory),
      certificateSources_(copyOf(certificateSources)),
      crlSources_(copyOf(crlSources)) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXVALMethod::X509::ctor");
}

VEXVALMethod::X509::~X509() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXVALMethod::X509::dtor");
}

VEXVALMethod::X509* VEXVALMethod::X509::duplicate() const {
    // Copies the certificate and CRL sources too, which OBJECT's duplicate() would drop.
    return new X509(*this);
}

VEXVALMethod::PKIX::PKIX(const Sources* trustPoints, const Sources* certificateSources,
                         const Sources* crlSources, const VEXKRYAlgorithmFactory* factory)
    : X509(trustPoints, certificateSources, crlSources, factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXVALMethod::PKIX::ctor");
}

VEXVALMethod::PKIX::~PKIX() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_VALIDATION, "VEXVALMethod::PKIX::dtor");
}

VEXVALMethod::PKIX* VEXVALMethod::PKIX::duplicate() const {
    // Needed although the constructor adds nothing to X509's: the inherited duplicate() would make
    // an X509, not a PKIX.
    return new PKIX(*this);
}
