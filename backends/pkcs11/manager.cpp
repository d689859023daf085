// The entry of the back end, and its two managers.

#include <vex/asn1/vexasnprimitive.h>
#include <vex/runtime/vexlibrarymanager.h>
#include <vex/store/token/vexpkcs11manager.h>

#include "factory.h"
#include "inventory.h"

namespace p11 {
namespace {

// Holds a snapshot: the items are read before the iterator is made, and later changes to the token
// do not show in it. Each Item type gives a class of its own, by which `next` tells the iterators
// apart.
template <class Item>
class Listing : public VEXSlotManager::Iterator {
public:
    // Without an argument the list is empty, which serves the requests: the first call of `next`
    // then returns null.
    explicit Listing(std::vector<Item> items = {}) : items_(std::move(items)) {}

    static Item* next(VEXSlotManager::Iterator& iterator) {
        // An iterator over certificates handed to getNextKeyCertItem fails this cast, since the
        // two Listing classes are unrelated, and throws instead of being read as a list of pairs.
        auto* own = dynamic_cast<Listing*>(&iterator);
        if (!own)
            throw VEXPKCS11Exception(VEX_HERE, VEX_ERR_INVALID_ARGUMENT,
                                     "The iterator is not compatible with the function");
        // Each call hands out a new copy, which the caller has to delete. With two items, the
        // third call and those after it return null and leave the position at 2.
        return own->position_ < own->items_.size() ? new Item(own->items_[own->position_++]) : nullptr;
    }

private:
    std::vector<Item> items_;
    std::size_t position_ = 0;
};

// Null stands for no match; where several items match, those after the first are dropped.
template <class Item>
Item* firstOf(const std::vector<Item>& items) {
    return items.empty() ? nullptr : new Item(items.front());
}

// The unique_ptr frees the container if copying an item throws; after the release it is the
// caller's. No match gives an empty container, not null.
template <class Container, class Item>
Container* containerOf(const std::vector<Item>& items) {
    auto container = std::make_unique<Container>(VEX_OWNED);
    for (const Item& item : items)
        container->push_back(new Item(item));
    return container.release();
}

// Translates the store interface into work on one token session. A lookup becomes a query that
// Inventory answers with a vector, which is then copied into the form that the interface asks for:
// iterator, single item, container or count.
class SlotManager : public VEXSlotManager {
    using Store = VEXDataStore;
    using Value = VEXASNObject;

public:
    explicit SlotManager(std::shared_ptr<Token> token) : session_(std::move(token)) {}

    SlotManager* duplicate() const override { return new SlotManager(*this); }
    // This and getLabel go to the token through session_ itself, and so do not reopen a closed
    // session.
    bool isReadOnly() override { return session_.token().has(CKF_WRITE_PROTECTED); }
    VEXString getLabel() override { return session_.token().label(); }
    VEXKRYAlgorithmFactory* getAlgorithmFactory(const VEXKRYAttachInfo::PKCS11& info) override {
        return newFactory(session(), info);
    }

    bool isLoginRequired() override { return session().isLoginRequired(); }
    void login(const VEXBuffer& pin) override { session().login(pin); }
    void logout() override { session().logout(); }
    void setPassword(const VEXBuffer& oldPin, const VEXBuffer& newPin) override {
        session().changePin(oldPin, newPin);
    }

    // Certificates

    Iterator* getCertIterator() override { return new Listing(certificates(Store::CERT_ALL, VEXASNNull())); }
    VEXCertItem* getNextCertItem(Iterator& iterator) override { return Listing<VEXCertItem>::next(iterator); }
    VEXCertItem* getItem(Store::CertUniqueIndex index, const Value& value) override {
        return firstOf(certificates(index, value));
    }
    VEXCertItemContainer* getItems(Store::CertMultiIndex index, const Value& value, int) override {
        return containerOf<VEXCertItemContainer>(certificates(index, value));
    }
    // Counts by building the whole list of matches, as getItems does.
    unsigned int getItemCount(Store::CertMultiIndex index, const Value& value) override {
        return static_cast<unsigned int>(certificates(index, value).size());
    }
    int insertItem(const VEXCertItem& item) override {
        // The result below is fixed, so a failure can reach the caller only as an exception.
        Inventory(session()).insert(item);
        return 1;
    }
    int updateItem(const VEXCertItem& oldItem, const VEXCertItem& newItem) override {
        return Inventory(session()).replace(oldItem, newItem);
    }
    int deleteItem(const VEXCertItem& item) override { return Inventory(session()).remove(item); }

    // Pairs

    Iterator* getKeyCertIterator() override { return new Listing(pairs(Store::KEYCERT_ALL, VEXASNNull())); }
    VEXKeyCertItem* getNextKeyCertItem(Iterator& iterator) override {
        return Listing<VEXKeyCertItem>::next(iterator);
    }
    VEXKeyCertItem* getItem(Store::KeyCertUniqueIndex index, const Value& value) override {
        return firstOf(pairs(index, value));
    }
    VEXKeyCertItemContainer* getItems(Store::KeyCertMultiIndex index, const Value& value) override {
        return containerOf<VEXKeyCertItemContainer>(pairs(index, value));
    }
    unsigned int getItemCount(Store::KeyCertMultiIndex index, const Value& value) override {
        return static_cast<unsigned int>(pairs(index, value).size());
    }
    int insertItem(const VEXKeyCertItem& item) override {
        Inventory(session()).insert(item);
        return 1;
    }
    int updateItem(const VEXKeyCertItem& oldItem, const VEXKeyCertItem& newItem) override {
        return Inventory(session()).replace(oldItem, newItem);
    }
    int deleteItem(const VEXKeyCertItem& item) override { return Inventory(session()).remove(item); }

    // PKCS #11 has no class of object for requests.

    Iterator* getKeyCertReqIterator() override { return new Listing<VEXKeyCertReqItem>; }
    VEXKeyCertReqItem* getNextKeyCertReqItem(Iterator& iterator) override {
        return Listing<VEXKeyCertReqItem>::next(iterator);
    }
    VEXKeyCertReqItem* getItem(Store::KeyCertReqUniqueIndex, const Value&) override { return nullptr; }
    VEXKeyCertReqItemContainer* getItems(Store::KeyCertReqMultiIndex, const Value&) override {
        return new VEXKeyCertReqItemContainer(VEX_OWNED);
    }
    unsigned int getItemCount(Store::KeyCertReqMultiIndex, const Value&) override { return 0; }
    // The calls that would change requests report 0 items and do not throw, in keeping with the
    // empty iterator and the null lookups above.
    int insertItem(const VEXKeyCertReqItem&) override { return 0; }
    int updateItem(const VEXKeyCertReqItem&, const VEXKeyCertReqItem&) override { return 0; }
    int updateItem(const VEXKeyCertReqItem&, const VEXCertItem&) override { return 0; }
    int deleteItem(const VEXKeyCertReqItem&) override { return 0; }

private:
    // Index is deduced as the unique or the multi enumeration, which selects the overload of
    // queryFor. The query may refer to `value` instead of copying it; that holds here because it
    // is used up within the same expression.
    template <class Index>
    std::vector<VEXCertItem> certificates(Index index, const Value& value) {
        return Inventory(session()).certificates(queryFor(index, value));
    }
    template <class Index>
    std::vector<VEXKeyCertItem> pairs(Index index, const Value& value) {
        return Inventory(session()).pairs(queryFor(index, value));
    }

    // Reopens before handing the session out, so one that was closed between two calls does not
    // make the second fail. New operations that need an open session should come through here.
    Session& session() {
        session_.reopenIfClosed();
        return session_;
    }

    Session session_;
};

class ModuleManager : public VEXPKCS11Manager {
public:
    explicit ModuleManager(const VEXPKCS11ConnectInfo& info) : module_(info.getDLLName()) {}

    VEXSlotManager* getSlotManager(unsigned long slotId, int) override {
        return new SlotManager(Token::in(module_, slotId));
    }

private:
    // The manager's own share, which keeps the module from being finalised while the manager
    // lives.
    Module module_;
};

// The cast to the base comes first, because a void pointer can only be turned back into the type
// it was made from, and a base may lie at another address than the derived object.
void* connect(void* info) {
    return static_cast<VEXPKCS11Manager*>(new ModuleManager(*static_cast<const VEXPKCS11ConnectInfo*>(info)));
}

// Constructed during static initialisation, so nothing here has to call it.
const VEXPluginRegistration registration("vex7p11", connect);

}  // namespace
}  // namespace p11
