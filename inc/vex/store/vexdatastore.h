#pragma once

#include <vex/store/vexcertitem.h>
#include <vex/store/vexcrlitem.h>
#include <vex/store/vexkeycertitem.h>
#include <vex/store/vexkeycertreqitem.h>

/// A place that keeps four kinds of item: CRLs, certificates, certificates with their keys, and requests.
///
/// Every pointer that it returns is new and belongs to the caller, and a container owns its items. Arguments
/// are copied, never kept. Finding nothing gives null, an empty container or 0, as does everything about a
/// kind that the store does not keep; failures are thrown as VEXException.
///
/// A store is for one thread at a time. Give each thread a duplicate.
class VEXDataStore {
public:
    /// A position among the items of one kind, for use with the store that made it.
    class Iterator {
    public:
        virtual ~Iterator();
        VEX_ROOT_IDENTITY(VEXDataStore::Iterator)
    };

    // What a lookup goes by, and the type of its value.
    enum CrlUniqueIndex : int {
        CRL_BY_LABEL = 0,        ///< VEXASNUTF8String
        CRL_BY_SIGNATURE = 1,    ///< VEXASNBitString
        CRL_BY_SIGNED_PART = 2,  ///< VEXASNTBSCertList
    };
    enum CertUniqueIndex : int {
        CERT_BY_LABEL = 0,              ///< VEXASNUTF8String
        CERT_BY_SIGNATURE = 1,          ///< VEXASNBitString
        CERT_BY_SIGNED_PART = 2,        ///< VEXASNTBSCertificate
        CERT_BY_ISSUER_AND_SERIAL = 3,  ///< VEXASNIssuerAndSerialNumber
    };
    /// The values are as for CertUniqueIndex.
    enum KeyCertUniqueIndex : int {
        KEYCERT_BY_LABEL = 0,
        KEYCERT_BY_SIGNATURE = 1,
        KEYCERT_BY_SIGNED_PART = 2,
        KEYCERT_BY_ISSUER_AND_SERIAL = 3,
    };
    enum KeyCertReqUniqueIndex : int {
        KEYCERTREQ_BY_LABEL = 0,  ///< VEXASNUTF8String
    };

    enum CrlMultiIndex : int {
        CRL_ALL = 0,        ///< the value is ignored: pass a VEXASNNull
        CRL_BY_ISSUER = 1,  ///< VEXASNx500Name
    };
    enum CertMultiIndex : int {
        CERT_ALL = 0,
        CERT_BY_SUBJECT = 1,     ///< VEXASNx500Name
        CERT_BY_PUBLIC_KEY = 2,  ///< VEXASNSubjectPublicKeyInfo
    };
    /// The values are as for CertMultiIndex.
    enum KeyCertMultiIndex : int { KEYCERT_ALL = 0, KEYCERT_BY_SUBJECT = 1, KEYCERT_BY_PUBLIC_KEY = 2 };
    enum KeyCertReqMultiIndex : int { KEYCERTREQ_ALL = 0, KEYCERTREQ_BY_SUBJECT = 1 };

    virtual ~VEXDataStore();

    /// Another way into the same items, with a life of its own.
    virtual VEXDataStore* duplicate() const = 0;
    virtual bool isReadOnly() = 0;
    virtual bool isEmpty() = 0;

    /// An iterator that stands before the first item of its kind.
    virtual Iterator* getCrlIterator() = 0;
    virtual Iterator* getCertIterator() = 0;
    virtual Iterator* getKeyCertIterator() = 0;
    virtual Iterator* getKeyCertReqIterator() = 0;

    /// Null after the last item. An iterator of another kind, or of another class of store, throws
    /// VEX_ERR_INVALID_ARGUMENT.
    virtual VEXCrlItem* getNextCrlItem(Iterator& iterator) = 0;
    virtual VEXCertItem* getNextCertItem(Iterator& iterator) = 0;
    virtual VEXKeyCertItem* getNextKeyCertItem(Iterator& iterator) = 0;
    virtual VEXKeyCertReqItem* getNextKeyCertReqItem(Iterator& iterator) = 0;

    virtual VEXCrlItem* getItem(CrlUniqueIndex index, const VEXASNObject& value) = 0;
    virtual VEXCertItem* getItem(CertUniqueIndex index, const VEXASNObject& value) = 0;
    virtual VEXKeyCertItem* getItem(KeyCertUniqueIndex index, const VEXASNObject& value) = 0;
    virtual VEXKeyCertReqItem* getItem(KeyCertReqUniqueIndex index, const VEXASNObject& value) = 0;

    virtual VEXCrlItemContainer* getItems(CrlMultiIndex index, const VEXASNObject& value) = 0;
    virtual VEXCertItemContainer* getItems(CertMultiIndex index, const VEXASNObject& value) = 0;
    virtual VEXKeyCertItemContainer* getItems(KeyCertMultiIndex index, const VEXASNObject& value) = 0;
    virtual VEXKeyCertReqItemContainer* getItems(KeyCertReqMultiIndex index, const VEXASNObject& value) = 0;

    /// How many items `getItems` would return.
    virtual unsigned int getItemCount(CrlMultiIndex index, const VEXASNObject& value) = 0;
    virtual unsigned int getItemCount(CertMultiIndex index, const VEXASNObject& value) = 0;
    virtual unsigned int getItemCount(KeyCertMultiIndex index, const VEXASNObject& value) = 0;
    virtual unsigned int getItemCount(KeyCertReqMultiIndex index, const VEXASNObject& value) = 0;

    // Each change gives 0 when it was not made, and anything else when it was.
    virtual int insertItem(const VEXCrlItem& item) = 0;
    virtual int insertItem(const VEXCertItem& item) = 0;
    virtual int insertItem(const VEXKeyCertItem& item) = 0;
    virtual int insertItem(const VEXKeyCertReqItem& item) = 0;

    virtual int updateItem(const VEXCrlItem& oldItem, const VEXCrlItem& newItem) = 0;
    virtual int updateItem(const VEXCertItem& oldItem, const VEXCertItem& newItem) = 0;
    virtual int updateItem(const VEXKeyCertItem& oldItem, const VEXKeyCertItem& newItem) = 0;
    virtual int updateItem(const VEXKeyCertReqItem& oldItem, const VEXKeyCertReqItem& newItem) = 0;
    /// Replaces a request by the certificate that was issued on it, together with the request's private key.
    virtual int updateItem(const VEXKeyCertReqItem& request, const VEXCertItem& certificate) = 0;

    virtual int deleteItem(const VEXCrlItem& item) = 0;
    virtual int deleteItem(const VEXCertItem& item) = 0;
    virtual int deleteItem(const VEXKeyCertItem& item) = 0;
    virtual int deleteItem(const VEXKeyCertReqItem& item) = 0;

    /// Whether `login` must come before the other operations.
    virtual bool isLoginRequired() = 0;
    virtual void login(const VEXBuffer& password) = 0;
    virtual void logout() = 0;
    virtual void setPassword(const VEXBuffer& oldPassword, const VEXBuffer& newPassword) = 0;
    virtual VEXString getLabel() = 0;

    VEX_ROOT_IDENTITY(VEXDataStore)
};
