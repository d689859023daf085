// The members of VEXDBUtility that turn records into items, and items into records.

#include <vex/store/keydb/vexdbutility.h>

#include <vex/asn1/vexasnstatus.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include "store/keydb/labeloctets.h"
#include "store/keydb/storedkey.h"

namespace {

using Entry = VEXASNKeyRecordEntry;
using Flags = VEXASNKeyRecordFlags;

constexpr long recordVersion = 0;

void require(const Entry& entry, Entry::Alternative alternative) {
    if (entry.selected() != alternative)
        throw VEXASNException(VEX_HERE, ASN_SELECTION_OUT_OF_RANGE);
}

VEXBuffer textOf(const VEXASNLabelString& label) {
    return vex::labelOctets(label);
}

void readFlags(const Flags& flags, VEXStoreItem& item) {
    long mask = 0;
    VEX_ASN_CHECK(flags.get_value(mask));
    item.setTrusted((mask & Flags::trustedMask) != 0);
    item.setDefault((mask & Flags::defaultMask) != 0);
}

template <class Record>
void startRecord(const VEXStoreItem& item, Record& record) {
    VEX_ASN_CHECK(record.version.set_value(recordVersion));
    VEXDBUtility::buildASNLabelString(item.getLabel(), record.label, true);
    VEXASNUtility::setDEREncoding(VEXASNCBuffer(), record.userFields);  // OPTIONAL, and so left absent
}

void startKeyRecord(const VEXStoreItem& item, VEXASNEntryRecord& record, Entry::Alternative alternative) {
    startRecord(item, record);
    VEX_ASN_CHECK(record.flags.set_value((item.isTrusted() ? Flags::trustedMask : 0) |
                                         (item.isDefault() ? Flags::defaultMask : 0)));
    VEX_ASN_CHECK(record.entry.select(alternative));
}

}  // namespace

VEXCrlItem VEXDBUtility::buildCrlItem(const VEXASNCRLRecord& record) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildCrlItem");
    return {record.crl, textOf(record.label)};
}

VEXCertItem VEXDBUtility::buildCertItem(const VEXASNKeyRecord& record) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildCertItem");
    require(record.entry, Entry::CERTIFICATE);
    VEXCertItem item(record.getCertificate(), textOf(record.label));
    readFlags(record.flags, item);
    return item;
}

VEXKeyCertItem VEXDBUtility::buildKeyCertItem(const VEXASNKeyRecord& record, const VEXBuffer& password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildKeyCertItem");
    require(record.entry, Entry::CERTIFICATE_WITH_PRIVATE_KEY);
    const VEXKRYKey key = vex::decryptKey(*record.getEncryptedPrivateKeyInfo(), password);
    VEXKeyCertItem item(key, VEXASNUtility::getDEREncoding(record.getCertificate()), textOf(record.label));
    readFlags(record.flags, item);
    return item;
}

VEXKeyCertReqItem VEXDBUtility::buildKeyCertReqItem(const VEXASNKeyPairRecord& record,
                                                    const VEXBuffer& password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildKeyCertReqItem");
    require(record.entry, Entry::KEY_PAIR);
    const VEXASNKeyPair& pair = record.getKeyPair();
    const VEXKRYKey key = vex::decryptKey(pair.privateKey, password);
    VEXKeyCertReqItem item(key, pair.certificationRequest.certificationRequestInfo, textOf(record.label));
    item.setCertificationRequest(pair.certificationRequest);
    readFlags(record.flags, item);
    return item;
}

VEXASNCRLRecord& VEXDBUtility::buildASNRecord(const VEXCrlItem& item, VEXASNCRLRecord& record) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildASNRecord");
    startRecord(item, record);
    item.getCrl(record.crl);
    return record;
}

VEXASNKeyRecord& VEXDBUtility::buildASNRecord(const VEXCertItem& item, VEXASNKeyRecord& record) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildASNRecord");
    startKeyRecord(item, record, Entry::CERTIFICATE);
    item.getCertificate(record.getCertificate());
    return record;
}

VEXASNKeyRecord& VEXDBUtility::buildASNRecord(const VEXKeyCertItem& item, VEXASNKeyRecord& record,
                                              const VEXBuffer& password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildASNRecord");
    startKeyRecord(item, record, Entry::CERTIFICATE_WITH_PRIVATE_KEY);
    item.getCertificate(record.getCertificate());
    vex::encryptKey(item.getKey(), password, *record.getEncryptedPrivateKeyInfo());
    return record;
}

VEXASNKeyPairRecord& VEXDBUtility::buildASNRecord(const VEXKeyCertReqItem& item, VEXASNKeyPairRecord& record,
                                                  const VEXBuffer& password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildASNRecord");
    startKeyRecord(item, record, Entry::KEY_PAIR);
    item.getCertificationRequest(record.getKeyPair().certificationRequest);
    vex::encryptKey(item.getPrivateKeyItem().getKey(), password, record.getKeyPair().privateKey);
    return record;
}
