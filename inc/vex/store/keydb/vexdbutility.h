#pragma once

#include <vex/keys/vexasnkeyrecord.h>
#include <vex/store/keydb/vexdbexception.h>
#include <vex/store/vexcrlitem.h>
#include <vex/store/vexkeycertitem.h>
#include <vex/store/vexkeycertreqitem.h>

/// Conversions between store items and key-database records, and helpers for back ends.
/// An ASN.1 status is thrown as VEXASNException; the crypto framework's failures pass unchanged.
class VEXDBUtility {
public:
    VEXDBUtility() = delete;

    /// The digest of the object's DER.
    static VEXBuffer getSHA1Digest(const VEXASNObject& object,
                                   const VEXKRYAlgorithmFactory* factory = nullptr);

    /// An object of another class throws VEXDBException VEX_ERR_INVALID_ARGUMENT.
    static const VEXASNInteger& downcastInteger(const VEXASNObject& object);
    static const VEXASNLabelString& downcastLabelString(const VEXASNObject& object);
    static const VEXASNUTF8String& downcastUTF8String(const VEXASNObject& object);
    static const VEXASNBitString& downcastBitString(const VEXASNObject& object);
    static const VEXASNx500Name& downcastX500name(const VEXASNObject& object);
    static const VEXASNTBSCertificate& downcastTBSCertificate(const VEXASNObject& object);
    static const VEXASNIssuerAndSerialNumber& downcastIssuerAndSerialNumber(const VEXASNObject& object);
    static const VEXASNSubjectPublicKeyInfo& downcastSubjectPublicKeyInfo(const VEXASNObject& object);
    static const VEXASNTBSCertList& downcastTBSCertList(const VEXASNObject& object);

    /// A record id has 32 bits; from 2^31 on its INTEGER is negative.
    static unsigned long asnToRecordID(const VEXASNInteger& integer);
    static void recordIDToASN(unsigned long id, VEXASNInteger& out);

    /// The label's octets up to its first NUL, whatever they are: the key of a record, which files hold. A
    /// label without a selection throws VEXASNException ASN_SELECTION_OUT_OF_RANGE.
    static VEXBuffer asnToLabelBuffer(const VEXASNLabelString& label);
    /// Makes `label` a VisibleString or else a PrintableString, and returns it. A character that the type
    /// lacks throws ASN_CANT_CONVERT and changes nothing.
    static VEXASNLabelString& buildASNLabelString(const VEXBuffer& text, VEXASNLabelString& label,
                                                  bool visible);
    /// A label of up to twenty random digits.
    static void setDefaultLabel(VEXASNLabelString& label, const VEXKRYAlgorithmFactory* factory = nullptr);

    /// The item of a record, with its label and flags. A record whose entry is of another kind throws
    /// ASN_SELECTION_OUT_OF_RANGE; a wrong password fails as VEXKRYUtility::getPrivateKeyInfo does.
    static VEXCrlItem buildCrlItem(const VEXASNCRLRecord& record);
    static VEXCertItem buildCertItem(const VEXASNKeyRecord& record);
    static VEXKeyCertItem buildKeyCertItem(const VEXASNKeyRecord& record, const VEXBuffer& password);
    static VEXKeyCertReqItem buildKeyCertReqItem(const VEXASNKeyPairRecord& record,
                                                 const VEXBuffer& password);

    /// Fill a new record and return it. The label must be visible ASCII, and a CRL record keeps no flags. A
    /// key that could not be read back, being neither RSA nor DSA, throws VEX_ERR_INVALID_ARGUMENT.
    ///
    /// WARNING: the format fixes the protection of keys at triple DES with five iterations of SHA-1, which
    /// hardly slows a search for the password. Guard the file, and use a long random password.
    static VEXASNCRLRecord& buildASNRecord(const VEXCrlItem& item, VEXASNCRLRecord& record);
    static VEXASNKeyRecord& buildASNRecord(const VEXCertItem& item, VEXASNKeyRecord& record);
    static VEXASNKeyRecord& buildASNRecord(const VEXKeyCertItem& item, VEXASNKeyRecord& record,
                                           const VEXBuffer& password);
    /// The request of `item` must have been signed or set.
    static VEXASNKeyPairRecord& buildASNRecord(const VEXKeyCertReqItem& item, VEXASNKeyPairRecord& record,
                                               const VEXBuffer& password);
};
