#pragma once

#include <vex/keys/vexasncertificationrequest.h>
#include <vex/store/vexkeyitem.h>

class VEXKRYAlgorithmFactory;

/// A key pair that waits for its certificate, with what it takes to make the PKCS #10 request.
///
/// The signed request is kept beside the parts, and does not follow their changes until it is signed again.
///
/// WARNING: the signature algorithm starts as md5WithRSAEncryption, which is broken and which no CA should
/// accept. Choose another with `setAlgorithmIdentifier`, such as VEXASNOID::VALUE_SHA256WithRSASignature.
class VEXKeyCertReqItem : public VEXStoreItem {
public:
    /// Has no signature algorithm: asking for it and signing throw ASN_VALUE_NOT_SET.
    VEXKeyCertReqItem();
    /// These take the subject and the public key of `info`, but not its version or its attributes.
    VEXKeyCertReqItem(const VEXKeyItem& key, const VEXASNCertificationRequestInfo& info);
    VEXKeyCertReqItem(const VEXKRYKey& privateKey, const VEXASNCertificationRequestInfo& info,
                      const VEXASNUTF8String& label);
    VEXKeyCertReqItem(const VEXKRYKey& privateKey, const VEXASNCertificationRequestInfo& info,
                      const VEXBuffer& label);
    /// The blob of `publicKey` is a SubjectPublicKeyInfo.
    VEXKeyCertReqItem(const VEXKRYKey& publicKey, const VEXKRYKey& privateKey, const VEXASNx500Name& subject,
                      const VEXASNUTF8String& label);
    VEXKeyCertReqItem(const VEXKRYKey& publicKey, const VEXKRYKey& privateKey, const VEXBuffer& subjectDER,
                      const VEXBuffer& label);
    VEXKeyCertReqItem(const VEXKeyCertReqItem& other);
    VEXKeyCertReqItem& operator=(const VEXKeyCertReqItem& other);
    ~VEXKeyCertReqItem() override;

    VEX_IDENTITY(VEXKeyCertReqItem, VEXStoreItem)

    /// The item's own encoding of the subject, valid as long as the item.
    VEXBuffer& getSubjectName() const;
    /// Each key, with this item's label but without its flags.
    VEXKeyItem getPublicKeyItem() const;
    VEXKeyItem getPrivateKeyItem() const;

    /// These fill their argument and return it.
    VEXASNx500Name& getSubjectName(VEXASNx500Name& subject) const;
    VEXASNAlgorithmID& getAlgorithmIdentifier(VEXASNAlgorithmID& algorithm) const;
    /// The request as it was last signed or set. While there is none, `request` is left alone.
    VEXASNCertificationRequest& getCertificationRequest(VEXASNCertificationRequest& request) const;
    /// Version 0, with the present subject and public key. The attributes of `info` are left alone.
    VEXASNCertificationRequestInfo& getCertificationRequestInfo(VEXASNCertificationRequestInfo& info) const;

    void setSubjectName(const VEXASNx500Name& subject);
    void setSubjectName(const VEXBuffer& subjectDER);
    void setPublicKeyItem(const VEXKRYKey& key);
    void setPrivateKeyItem(const VEXKRYKey& key);
    void setAlgorithmIdentifier(const VEXASNAlgorithmID& algorithm);
    /// The identifier of `count` arcs, with NULL parameters.
    void setAlgorithmIdentifier(const unsigned long* arcs, int count);
    /// Keeps `request` whole, and takes the subject, the public key and the algorithm from it.
    void setCertificationRequest(const VEXASNCertificationRequest& request);
    /// Takes the subject and the public key.
    void setCertificationRequestInfo(const VEXASNCertificationRequestInfo& info);

    /// Makes the request from the parts, without attributes, and signs it with the private key. Fails as
    /// VEXKRYUtility::signData does, and then changes nothing.
    void signCertificationRequest(const VEXKRYAlgorithmFactory* factory = nullptr);

    void dump(std::ostream& out) const override;

private:
    VEXKRYKey publicKey_;
    VEXKRYKey privateKey_;
    mutable VEXBuffer subject_;
    VEXBuffer request_;    ///< empty until one is signed or set
    VEXBuffer algorithm_;  ///< empty after default construction only
};

class VEXKeyCertReqItemContainer : public VEXPointerList<VEXKeyCertReqItem> {
public:
    using VEXPointerList::VEXPointerList;
};
