#include <vex/store/vexkeycertreqitem.h>

#include <vex/asn1/vexasnoid.h>
#include <vex/asn1/vexasnprimitive.h>
#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <iterator>

namespace {

constexpr long requestVersion = 0;  // RFC 2986, 4.1

VEXBuffer algorithmWithNullParameters(const unsigned long* arcs, unsigned int count) {
    VEXASNAlgorithmID algorithm;
    vex::copyInto(algorithm.parameters, VEXASNNull());
    VEX_ASN_CHECK(algorithm.algorithm.set_value(arcs, count));
    return VEXASNUtility::getDEREncoding(algorithm);
}

VEXBuffer defaultAlgorithm() {
    const auto& arcs = VEXASNOID::VALUE_MD5WithRSASignature;
    return algorithmWithNullParameters(arcs, std::size(arcs));
}

VEXKRYKey publicHalf(const VEXKRYKey& privateKey, const VEXASNSubjectPublicKeyInfo& info) {
    return {VEXKRYKey::TYPE_PUBLIC, privateKey.getAlgorithm(), VEXKRYKey::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER,
            VEXASNUtility::getDEREncoding(info).get()};
}

}  // namespace

VEXKeyCertReqItem::VEXKeyCertReqItem() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::VEXKeyCertReqItem()");
}

VEXKeyCertReqItem::VEXKeyCertReqItem(const VEXKeyItem& key, const VEXASNCertificationRequestInfo& info)
    : VEXKeyCertReqItem(key.getKey(), info, key.getLabel()) {}

VEXKeyCertReqItem::VEXKeyCertReqItem(const VEXKRYKey& privateKey, const VEXASNCertificationRequestInfo& info,
                                     const VEXASNUTF8String& label)
    : VEXKeyCertReqItem(privateKey, info, VEXASNUtility::getDEREncoding(label)) {}

VEXKeyCertReqItem::VEXKeyCertReqItem(const VEXKRYKey& privateKey, const VEXASNCertificationRequestInfo& info,
                                     const VEXBuffer& label)
    : VEXKeyCertReqItem(publicHalf(privateKey, info.subjectPKInfo), privateKey,
                        VEXASNUtility::getDEREncoding(info.subject), label) {}

VEXKeyCertReqItem::VEXKeyCertReqItem(const VEXKRYKey& publicKey, const VEXKRYKey& privateKey,
                                     const VEXASNx500Name& subject, const VEXASNUTF8String& label)
    : VEXKeyCertReqItem(publicKey, privateKey, VEXASNUtility::getDEREncoding(subject),
                        VEXASNUtility::getDEREncoding(label)) {}

VEXKeyCertReqItem::VEXKeyCertReqItem(const VEXKRYKey& publicKey, const VEXKRYKey& privateKey,
                                     const VEXBuffer& subjectDER, const VEXBuffer& label)
    : VEXStoreItem(label),
      publicKey_(publicKey),
      privateKey_(privateKey),
      subject_(subjectDER),
      algorithm_(defaultAlgorithm()) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::VEXKeyCertReqItem()");
}

VEXKeyCertReqItem::VEXKeyCertReqItem(const VEXKeyCertReqItem& other)
    : VEXStoreItem(other),
      publicKey_(other.publicKey_),
      privateKey_(other.privateKey_),
      subject_(other.subject_),
      request_(other.request_),
      algorithm_(other.algorithm_) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::VEXKeyCertReqItem()");
}

VEXKeyCertReqItem& VEXKeyCertReqItem::operator=(const VEXKeyCertReqItem& other) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::operator=()");
    VEXStoreItem::operator=(other);
    publicKey_ = other.publicKey_;
    privateKey_ = other.privateKey_;
    subject_ = other.subject_;
    request_ = other.request_;
    algorithm_ = other.algorithm_;
    return *this;
}

VEXKeyCertReqItem::~VEXKeyCertReqItem() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::~VEXKeyCertReqItem()");
}

VEXBuffer& VEXKeyCertReqItem::getSubjectName() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::getSubjectName()");
    return subject_;
}

VEXKeyItem VEXKeyCertReqItem::getPublicKeyItem() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::getPublicKeyItem()");
    return {publicKey_, getLabel()};
}

VEXKeyItem VEXKeyCertReqItem::getPrivateKeyItem() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::getPrivateKeyItem()");
    return {privateKey_, getLabel()};
}

VEXASNx500Name& VEXKeyCertReqItem::getSubjectName(VEXASNx500Name& subject) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::getSubjectName()");
    VEXASNUtility::setDEREncoding(subject_.get(), subject);
    return subject;
}

VEXASNAlgorithmID& VEXKeyCertReqItem::getAlgorithmIdentifier(VEXASNAlgorithmID& algorithm) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::getAlgorithmIdentifier()");
    if (algorithm_.empty())
        throw VEXASNException(VEX_HERE, ASN_VALUE_NOT_SET);
    VEXASNUtility::setDEREncoding(algorithm_.get(), algorithm);
    return algorithm;
}

VEXASNCertificationRequest& VEXKeyCertReqItem::getCertificationRequest(
    VEXASNCertificationRequest& request) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::getCertificationRequest()");
    if (!request_.empty())
        VEXASNUtility::setDEREncoding(request_.get(), request);
    return request;
}

VEXASNCertificationRequestInfo& VEXKeyCertReqItem::getCertificationRequestInfo(
    VEXASNCertificationRequestInfo& info) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::getCertificationRequestInfo()");
    VEXASNUtility::setDEREncoding(publicKey_.getKeyBlob().get(), info.subjectPKInfo);
    VEXASNUtility::setDEREncoding(subject_.get(), info.subject);
    VEX_ASN_CHECK(info.version.set_value(requestVersion));
    return info;
}

void VEXKeyCertReqItem::setSubjectName(const VEXASNx500Name& subject) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::setSubjectName()");
    subject_ = VEXASNUtility::getDEREncoding(subject);
}

void VEXKeyCertReqItem::setSubjectName(const VEXBuffer& subjectDER) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::setSubjectName()");
    subject_ = subjectDER;
}

void VEXKeyCertReqItem::setPublicKeyItem(const VEXKRYKey& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::setPublicKey()");
    publicKey_ = key;
}

void VEXKeyCertReqItem::setPrivateKeyItem(const VEXKRYKey& key) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::setPrivateKey()");
    privateKey_ = key;
}

void VEXKeyCertReqItem::setAlgorithmIdentifier(const VEXASNAlgorithmID& algorithm) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::setAlgorithmIdentifier()");
    algorithm_ = VEXASNUtility::getDEREncoding(algorithm);
}

void VEXKeyCertReqItem::setAlgorithmIdentifier(const unsigned long* arcs, int count) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::setAlgorithmIdentifier()");
    if (count < 0)
        throw VEXASNException(VEX_HERE, ASN_INVALID_VALUE);
    algorithm_ = algorithmWithNullParameters(arcs, count);
}

void VEXKeyCertReqItem::setCertificationRequest(const VEXASNCertificationRequest& request) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::setCertificationRequest()");
    const VEXBuffer encoded = VEXASNUtility::getDEREncoding(request);
    setCertificationRequestInfo(request.certificationRequestInfo);
    setAlgorithmIdentifier(request.signatureAlgorithm);
    request_ = encoded;
}

void VEXKeyCertReqItem::setCertificationRequestInfo(const VEXASNCertificationRequestInfo& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::setCertificationRequestInfo()");
    const VEXBuffer subject = VEXASNUtility::getDEREncoding(info.subject);
    publicKey_.setKeyBlob(VEXASNUtility::getDEREncoding(info.subjectPKInfo));
    subject_ = subject;
}

void VEXKeyCertReqItem::signCertificationRequest(const VEXKRYAlgorithmFactory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXKeyCertReqItem::signCertificationRequest()");
    VEXASNCertificationRequest request;
    const VEXBuffer info =
        VEXASNUtility::getDEREncoding(getCertificationRequestInfo(request.certificationRequestInfo));
    getAlgorithmIdentifier(request.signatureAlgorithm);
    VEXKRYUtility::signData(getPrivateKeyItem().getKey(), request.signatureAlgorithm, info.get(),
                            request.signature, factory);
    request_ = VEXASNUtility::getDEREncoding(request);
}
