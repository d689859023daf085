// A CryptoAPI back end that keeps its items in memory. The name of a CSP says how it behaves:
//   "absent"   there is no such CSP;
//   "hollow"   it answers null where a certificate container, an iterator or a factory is due;
//   "failing"  it throws for every list and for its factory;
//   any other  it works, and starts empty.
// Items are identified by their labels. An index that it lacks throws, with its number as the result.

#include <vex/runtime/vexlibrarymanager.h>
#include <vex/store/csp/vexcapimanager.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Store = VEXDataStore;
using Value = VEXASNObject;

[[noreturn]] void refuse(const char* function, int result) {
    throw VEXCAPIException(VEX_HERE, VEXCAPI_ERR_QUERY_ENTRY_FAILED, function, result);
}

// What does not decode has every subject, so that a test can plant it.
template <class Item>
bool hasSubject(const Item& item, const Value& subject) {
    VEXASNx509Certificate certificate;
    VEXASNCBuffer der;
    const VEXBuffer bytes = item.getCertificateDER();
    return certificate.read(der = bytes.get()) != 0 ||
           Value::compare(certificate.tbsCertificate.subject, subject) == 0;
}

bool hasSubject(const VEXKeyCertReqItem& item, const Value& subject) {
    VEXASNx500Name name;
    return Value::compare(item.getSubjectName(name), subject) == 0;
}

struct Position : VEXCspManager::Iterator {
    std::size_t next = 0;
};

template <class Item, class Container>
class Shelf {
public:
    Item* next(VEXCspManager::Iterator& iterator) const {
        std::size_t& position = dynamic_cast<Position&>(iterator).next;
        return position < items_.size() ? new Item(items_[position++]) : nullptr;
    }

    Item* find(int index, const Value& label) {
        if (index != Store::CERT_BY_LABEL)
            refuse("getItem", index);
        const auto found = labelled(VEXKeyItem(VEXKRYKey(), dynamic_cast<const VEXASNUTF8String&>(label)));
        return found == items_.end() ? nullptr : new Item(*found);
    }

    Container* list(int index, const Value& subject) const {
        if (index > Store::CERT_BY_SUBJECT)
            refuse("getItems", index);
        auto found = std::make_unique<Container>(VEX_OWNED);
        for (const Item& item : items_) {
            if (index == Store::CERT_ALL || hasSubject(item, subject))
                found->push_back(new Item(item));
        }
        return found.release();
    }

    unsigned int count(int index, const Value& subject) const {
        return std::unique_ptr<Container>(list(index, subject))->size();
    }

    /// Throws when another item than `except` has the label of `item`.
    void requireFree(const VEXStoreItem& item, const Item* except = nullptr) {
        const auto found = labelled(item);
        if (found != items_.end() && &*found != except)
            throw VEXCAPIException(VEX_HERE, VEXCAPI_ERR_DUP_ENTRY_FAILED);
    }

    int add(const Item& item) {
        requireFree(item);
        items_.push_back(item);
        return 1;
    }

    int remove(const Item& item) {
        const auto found = labelled(item);
        if (found == items_.end())
            return 0;
        items_.erase(found);
        return 1;
    }

    // A failed change leaves the shelf as it was.
    int replace(const Item& oldItem, const Item& newItem) {
        const auto found = labelled(oldItem);
        if (found == items_.end())
            return 0;
        requireFree(newItem, &*found);
        items_.erase(found);
        items_.push_back(newItem);
        return 1;
    }

private:
    auto labelled(const VEXStoreItem& like) {
        return std::find_if(items_.begin(), items_.end(),
                            [&](const Item& item) { return item.getLabel() == like.getLabel(); });
    }

    std::vector<Item> items_;
};

struct Content {
    Shelf<VEXCertItem, VEXCertItemContainer> certs;
    Shelf<VEXKeyCertItem, VEXKeyCertItemContainer> pairs;
    Shelf<VEXKeyCertReqItem, VEXKeyCertReqItemContainer> requests;
};

// Its random data is all 'c'.
struct Factory : VEXKRYAlgorithmFactory {
    struct Generator : VEXKRYRandomDataGenAlgorithm {
        VEXBuffer generateRandomData(unsigned int length) override { return VEXString(length, 'c'); }
    };
    Factory* duplicate() const override { return new Factory; }
    Generator* make_Default_RandomDataGenAlgorithm(const VEXASNCBuffer*) const override {
        return new Generator;
    }
};

class Csp : public VEXCspManager {
public:
    explicit Csp(const VEXString& name) : name_(name) {}

    Csp* duplicate() const override { return new Csp(*this); }
    Factory* getAlgorithmFactory() override { return answers() ? new Factory : nullptr; }

    Iterator* getCertIterator() override { return answers() ? new Position : nullptr; }
    Iterator* getKeyCertIterator() override { return new Position; }
    Iterator* getKeyCertReqIterator() override { return new Position; }

    VEXCertItem* getNextCertItem(Iterator& at) override { return all_->certs.next(at); }
    VEXKeyCertItem* getNextKeyCertItem(Iterator& at) override { return all_->pairs.next(at); }
    VEXKeyCertReqItem* getNextKeyCertReqItem(Iterator& at) override { return all_->requests.next(at); }

    VEXCertItem* getItem(Store::CertUniqueIndex i, const Value& v) override { return all_->certs.find(i, v); }
    VEXKeyCertItem* getItem(Store::KeyCertUniqueIndex i, const Value& v) override {
        return all_->pairs.find(i, v);
    }
    VEXKeyCertReqItem* getItem(Store::KeyCertReqUniqueIndex i, const Value& v) override {
        return all_->requests.find(i, v);
    }

    VEXCertItemContainer* getItems(Store::CertMultiIndex i, const Value& v) override {
        return answers() ? all_->certs.list(i, v) : nullptr;
    }
    VEXKeyCertItemContainer* getItems(Store::KeyCertMultiIndex i, const Value& v) override {
        return all_->pairs.list(i, v);
    }
    VEXKeyCertReqItemContainer* getItems(Store::KeyCertReqMultiIndex i, const Value& v) override {
        return all_->requests.list(i, v);
    }

    // Counted where listed: the failing CSP throws for both.
    unsigned int getItemCount(Store::CertMultiIndex i, const Value& v) override {
        answers();
        return all_->certs.count(i, v);
    }
    unsigned int getItemCount(Store::KeyCertMultiIndex i, const Value& v) override {
        return all_->pairs.count(i, v);
    }
    unsigned int getItemCount(Store::KeyCertReqMultiIndex i, const Value& v) override {
        return all_->requests.count(i, v);
    }

    int insertItem(const VEXCertItem& item) override { return all_->certs.add(item); }
    int insertItem(const VEXKeyCertItem& item) override { return all_->pairs.add(item); }
    int insertItem(const VEXKeyCertReqItem& item) override { return all_->requests.add(item); }

    int updateItem(const VEXCertItem& a, const VEXCertItem& b) override { return all_->certs.replace(a, b); }
    int updateItem(const VEXKeyCertItem& a, const VEXKeyCertItem& b) override {
        return all_->pairs.replace(a, b);
    }
    int updateItem(const VEXKeyCertReqItem& a, const VEXKeyCertReqItem& b) override {
        return all_->requests.replace(a, b);
    }
    int updateItem(const VEXKeyCertReqItem& request, const VEXCertItem& certificate) override {
        const VEXKeyCertItem pair(request.getPrivateKeyItem(), certificate);
        all_->pairs.requireFree(pair);
        return all_->requests.remove(request) && all_->pairs.add(pair);
    }

    int deleteItem(const VEXCertItem& item) override { return all_->certs.remove(item); }
    int deleteItem(const VEXKeyCertItem& item) override { return all_->pairs.remove(item); }
    int deleteItem(const VEXKeyCertReqItem& item) override { return all_->requests.remove(item); }

private:
    bool answers() const {
        if (name_ == "failing")
            refuse("failing", 0);
        return name_ != "hollow";
    }

    VEXString name_;
    std::shared_ptr<Content> all_ = std::make_shared<Content>();
};

struct Platform : VEXCAPIManager {
    VEXCspManager* getCspManager(const VEXString& name, int flag) override {
        if (flag != 1)
            refuse("getCspManager", flag);
        return name == "absent" ? nullptr : new Csp(name);
    }
};

const VEXPluginRegistration registration("vex7msca", [](void*) -> void* {
    return static_cast<VEXCAPIManager*>(new Platform);
});

}  // namespace
