#pragma once

#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/store/vexdatastore.h>
#include <vex/store/vexreserved.h>

/// One cryptographic service provider (CSP) of CryptoAPI, as the back end "vex7msca" implements it.
/// Applications wrap it in a VEXCspDataStore, a VEXCAPIDataSource or VEXCspTrustPoints.
///
/// The operations mean what those of VEXDataStore do, and every pointer returned is new and belongs to the
/// caller. Failures are thrown as VEXCAPIException.
///
/// The order of the virtual members is fixed, reserved ones included: back ends are built against it.
class VEXCspManager {
public:
    /// A position among the items of one kind.
    class Iterator {
    public:
        virtual ~Iterator();
        VEX_ROOT_IDENTITY(VEXCspManager::Iterator)
    };

    virtual ~VEXCspManager();

    /// An independent manager for the same CSP.
    virtual VEXCspManager* duplicate() const = 0;
    VEX_RESERVED(2)
    VEX_RESERVED(3)
    VEX_RESERVED(4)

    VEX_RESERVED(5)
    virtual Iterator* getCertIterator() = 0;
    virtual Iterator* getKeyCertIterator() = 0;
    virtual Iterator* getKeyCertReqIterator() = 0;

    VEX_RESERVED(9)
    virtual VEXCertItem* getNextCertItem(Iterator& iterator) = 0;
    virtual VEXKeyCertItem* getNextKeyCertItem(Iterator& iterator) = 0;
    virtual VEXKeyCertReqItem* getNextKeyCertReqItem(Iterator& iterator) = 0;

    VEX_RESERVED(13)
    virtual VEXCertItem* getItem(VEXDataStore::CertUniqueIndex index, const VEXASNObject& value) = 0;
    virtual VEXKeyCertItem* getItem(VEXDataStore::KeyCertUniqueIndex index, const VEXASNObject& value) = 0;
    virtual VEXKeyCertReqItem* getItem(VEXDataStore::KeyCertReqUniqueIndex index,
                                       const VEXASNObject& value) = 0;

    VEX_RESERVED(17)
    virtual VEXCertItemContainer* getItems(VEXDataStore::CertMultiIndex index, const VEXASNObject& value) = 0;
    virtual VEXKeyCertItemContainer* getItems(VEXDataStore::KeyCertMultiIndex index,
                                              const VEXASNObject& value) = 0;
    virtual VEXKeyCertReqItemContainer* getItems(VEXDataStore::KeyCertReqMultiIndex index,
                                                 const VEXASNObject& value) = 0;

    VEX_RESERVED(21)
    virtual unsigned int getItemCount(VEXDataStore::CertMultiIndex index, const VEXASNObject& value) = 0;
    virtual unsigned int getItemCount(VEXDataStore::KeyCertMultiIndex index, const VEXASNObject& value) = 0;
    virtual unsigned int getItemCount(VEXDataStore::KeyCertReqMultiIndex index,
                                      const VEXASNObject& value) = 0;

    VEX_RESERVED(25)
    virtual int insertItem(const VEXCertItem& item) = 0;
    virtual int insertItem(const VEXKeyCertItem& item) = 0;
    virtual int insertItem(const VEXKeyCertReqItem& item) = 0;

    VEX_RESERVED(29)
    virtual int updateItem(const VEXCertItem& oldItem, const VEXCertItem& newItem) = 0;
    virtual int updateItem(const VEXKeyCertItem& oldItem, const VEXKeyCertItem& newItem) = 0;
    virtual int updateItem(const VEXKeyCertReqItem& oldItem, const VEXKeyCertReqItem& newItem) = 0;
    virtual int updateItem(const VEXKeyCertReqItem& request, const VEXCertItem& certificate) = 0;

    VEX_RESERVED(34)
    virtual int deleteItem(const VEXCertItem& item) = 0;
    virtual int deleteItem(const VEXKeyCertItem& item) = 0;
    virtual int deleteItem(const VEXKeyCertReqItem& item) = 0;

    VEX_RESERVED(38)
    VEX_RESERVED(39)
    VEX_RESERVED(40)
    VEX_RESERVED(41)
    VEX_RESERVED(42)
    VEX_RESERVED(43)
    VEX_RESERVED(44)
    VEX_RESERVED(45)

    /// The CSP as a crypto provider, which stays usable after the managers are gone.
    virtual VEXKRYAlgorithmFactory* getAlgorithmFactory() = 0;
    VEX_RESERVED(47)
    VEX_RESERVED(48)

    VEX_ROOT_IDENTITY(VEXCspManager)
};
