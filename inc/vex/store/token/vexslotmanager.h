#pragma once

#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/crypto/vexkryattachinfo.h>
#include <vex/store/vexdatastore.h>
#include <vex/store/vexreserved.h>

/// The token in one slot, as the back end "vex7p11" implements it. Applications wrap it in a
/// VEXSlotDataStore, a VEXPKCS11DataSource or VEXSlotTrustPoints.
///
/// The operations mean what those of VEXDataStore do, and every pointer returned is new and belongs to the
/// caller. A manager is for one thread at a time. In our back end:
///  - The certificates are all those on the token. One that shares its CKA_ID with the RSA private key of its
///    public key is a pair as well, and can be updated and deleted only as a pair. No requests are kept.
///  - An object that the token will not fully reveal (CKR_ATTRIBUTE_SENSITIVE), or whose values cannot make
///    an item, is left out of every listing and reported in the trace, and hides nothing else. Any other
///    refusal may be the token's for every object, and ends the operation. A certificate whose value is kept
///    from us still refuses a duplicate by its label and by its issuer and serial number, and is deleted as a
///    certificate where no key has its CKA_ID; where it cannot be told apart that way, the insert, update or
///    delete throws VEXPKCS11_ERR_OBJECTFUNCTION_FAILED and says why.
///  - A key is stored sensitive and unextractable, and comes back in FORMAT_PKCS11. It goes with the last
///    certificate of its public key under its CKA_ID. A key that another application has put on the token is
///    made sensitive and unextractable when a pair is stored with it, and the pair is refused when the token
///    will not do that. The key stays so even where the insert then fails, since PKCS #11 lets neither flag
///    be turned back.
///  - The flags of an item are not stored. One comes back trusted when the security officer has marked it so.
///  - An iterator lists what the token held when it was made.
///  - Where the application has closed the manager's session, as C_CloseAllSessions does, the next operation
///    opens one anew. Where that ended our login, every manager and provider of the token logs in again with
///    the PIN of our login while one of them still holds it.
///  - A failed change leaves the token as it was, but for a key made sensitive and unextractable. Where the
///    token refuses to undo it as well, the message says what is left; so it does where the change is made,
///    and only the copy that stood in for a certificate while its key was destroyed will not go.
///
/// It reports failure as VEXPKCS11Exception:
///  - VEXPKCS11_ERR_LOGIN_REQUIRED for pairs, and for updating or deleting, before a login that is due;
///  - VEXPKCS11_ERR_DUP_UNIQUE_INDEX_* for a value that another certificate has already;
///  - VEXPKCS11_ERR_INVALID_KEY for a key that is not the RSA key of its certificate, and for a key in
///    FORMAT_PKCS11 whose record does not decode (here and in signing), with the ASN.1 status in the message;
///  - VEXPKCS11_ERR_TOKEN_LABEL_MISMATCH or VEXPKCS11_ERR_INVALID_OBJECTID for a key in FORMAT_PKCS11 that
///    names another token, or no key on this one. Where several keys have its CKA_ID, it names the one whose
///    public key is that of the certificate it comes with, or, in signing, that of the token's certificate of
///    its subject; VEXPKCS11_ERR_INVALID_OBJECTID where nothing tells them apart;
///  - VEX_ERR_INVALID_ARGUMENT for a value of the wrong type for its index;
///  - VEXPKCS11_ERR_*_FAILED for what else the module refuses.
///
/// The order of the virtual members is fixed, reserved ones included: back ends are built against it.
class VEXSlotManager {
public:
    /// A position among the items of one kind.
    class Iterator {
    public:
        virtual ~Iterator();
        VEX_ROOT_IDENTITY(VEXSlotManager::Iterator)
    };

    virtual ~VEXSlotManager();

    /// An independent manager for the same slot.
    virtual VEXSlotManager* duplicate() const = 0;
    virtual bool isReadOnly() = 0;
    VEX_RESERVED(3)
    /// Whether the token wants a login that has not been made yet.
    virtual bool isLoginRequired() = 0;
    VEX_RESERVED(5)

    VEX_RESERVED(6)
    virtual Iterator* getCertIterator() = 0;
    virtual Iterator* getKeyCertIterator() = 0;
    virtual Iterator* getKeyCertReqIterator() = 0;

    VEX_RESERVED(10)
    virtual VEXCertItem* getNextCertItem(Iterator& iterator) = 0;
    virtual VEXKeyCertItem* getNextKeyCertItem(Iterator& iterator) = 0;
    virtual VEXKeyCertReqItem* getNextKeyCertReqItem(Iterator& iterator) = 0;

    VEX_RESERVED(14)
    virtual VEXCertItem* getItem(VEXDataStore::CertUniqueIndex index, const VEXASNObject& value) = 0;
    virtual VEXKeyCertItem* getItem(VEXDataStore::KeyCertUniqueIndex index, const VEXASNObject& value) = 0;
    virtual VEXKeyCertReqItem* getItem(VEXDataStore::KeyCertReqUniqueIndex index,
                                       const VEXASNObject& value) = 0;

    VEX_RESERVED(18)
    /// `flag` has no meaning yet.
    virtual VEXCertItemContainer* getItems(VEXDataStore::CertMultiIndex index, const VEXASNObject& value,
                                           int flag = 0) = 0;
    virtual VEXKeyCertItemContainer* getItems(VEXDataStore::KeyCertMultiIndex index,
                                              const VEXASNObject& value) = 0;
    virtual VEXKeyCertReqItemContainer* getItems(VEXDataStore::KeyCertReqMultiIndex index,
                                                 const VEXASNObject& value) = 0;

    VEX_RESERVED(22)
    virtual unsigned int getItemCount(VEXDataStore::CertMultiIndex index, const VEXASNObject& value) = 0;
    virtual unsigned int getItemCount(VEXDataStore::KeyCertMultiIndex index, const VEXASNObject& value) = 0;
    virtual unsigned int getItemCount(VEXDataStore::KeyCertReqMultiIndex index,
                                      const VEXASNObject& value) = 0;

    VEX_RESERVED(26)
    virtual int insertItem(const VEXCertItem& item) = 0;
    virtual int insertItem(const VEXKeyCertItem& item) = 0;
    virtual int insertItem(const VEXKeyCertReqItem& item) = 0;

    VEX_RESERVED(30)
    virtual int updateItem(const VEXCertItem& oldItem, const VEXCertItem& newItem) = 0;
    virtual int updateItem(const VEXKeyCertItem& oldItem, const VEXKeyCertItem& newItem) = 0;
    virtual int updateItem(const VEXKeyCertReqItem& oldItem, const VEXKeyCertReqItem& newItem) = 0;
    virtual int updateItem(const VEXKeyCertReqItem& request, const VEXCertItem& certificate) = 0;

    VEX_RESERVED(35)
    virtual int deleteItem(const VEXCertItem& item) = 0;
    virtual int deleteItem(const VEXKeyCertItem& item) = 0;
    virtual int deleteItem(const VEXKeyCertReqItem& item) = 0;

    VEX_RESERVED(39)
    VEX_RESERVED(40)
    VEX_RESERVED(41)
    VEX_RESERVED(42)
    VEX_RESERVED(43)
    VEX_RESERVED(44)
    VEX_RESERVED(45)
    VEX_RESERVED(46)

    /// The token as a crypto provider, which stays usable after the managers are gone. Ours signs with the
    /// token's keys (RSA with SHA-1 or SHA-2), and gives random data unless `info` turns that off. A key in
    /// FORMAT_PKCS11 names its token by the label alone, and this token signs with its own key under the
    /// reference's CKA_ID. Where another token of the module has the same label and holds another key (of
    /// another modulus) under that CKA_ID, it is unclear which key the reference names, and signing throws
    /// VEXPKCS11_ERR_TOKEN_LABEL_MISMATCH. Of a token that is not logged in, only its certificates and public
    /// keys under that CKA_ID can be seen, and they stand for its keys.
    virtual VEXKRYAlgorithmFactory* getAlgorithmFactory(const VEXKRYAttachInfo::PKCS11& info) = 0;
    VEX_RESERVED(48)
    VEX_RESERVED(49)

    /// A login holds for the whole process, until `logout` or until the last session of the process with the
    /// token closes: when the last manager and factory of the token are gone, unless the application keeps a
    /// session of its own open. Then the login outlives them, until we finalise the module (a finalisation by
    /// the application itself is not seen), and is still ours to a later manager or factory. A wrong PIN
    /// throws VEXPKCS11_ERR_INVALID_PIN, here and in `setPassword`. While the token is logged in, the login
    /// is never ended to check a PIN, since that would end it for every session of the process, the
    /// application's too, whose operations then fail and whose handles of private keys the module drops. Only
    /// where the token reports that our session is the only one open in the process does the token check the
    /// PIN, with the login ended and made again; after a wrong PIN, our own login is made again with its PIN
    /// where that still holds. Elsewhere `login` and `attachImpl` alike compare the PIN with that of our own
    /// login, and throw VEXPKCS11_ERR_INVALID_PIN where it differs. So where the application changes the PIN
    /// while our login lasts, its new PIN, the token's, is refused with VEXPKCS11_ERR_INVALID_PIN, and the
    /// PIN of our login is still taken. To compare it, the process keeps a salted digest of the PIN of our
    /// login, never the PIN, and forgets it where our login is seen to end: at `logout`; when our last share
    /// in the module finalises it; when our last session with the token closes and a session opened just
    /// after finds the process logged out; and when a session of ours that opens finds the process logged out
    /// and does not log in again. A login that fails forgets nothing, even where it finds the process logged
    /// out, unless it ended our login to check the PIN and could not make it again. Where no login of ours is
    /// known to hold, the application's login is used as it is, with no PIN checked, and ends with the
    /// application's. Where the application ends our login and logs in itself before we have seen the process
    /// logged out, its login is taken for ours, and a PIN that it has set meanwhile is refused as above.
    virtual void login(const VEXBuffer& pin) = 0;
    virtual void logout() = 0;
    virtual void setPassword(const VEXBuffer& oldPin, const VEXBuffer& newPin) = 0;
    VEX_RESERVED(53)
    /// The token's label, without its padding.
    virtual VEXString getLabel() = 0;
    VEX_RESERVED(55)
    VEX_RESERVED(56)
    VEX_RESERVED(57)
    VEX_RESERVED(58)

    VEX_ROOT_IDENTITY(VEXSlotManager)
};
