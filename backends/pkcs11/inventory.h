#pragma once

#include "query.h"

namespace p11 {

/// The certificates and pairs of a token, for the length of one operation. It holds the token's mutex.
/// `Item` is VEXCertItem or VEXKeyCertItem.
class Inventory {
public:
    explicit Inventory(Session& session);

    std::vector<VEXCertItem> certificates(const Query& query) const;
    std::vector<VEXKeyCertItem> pairs(const Query& query) const;

    // Each change is made whole or not at all, and one change is all that an inventory is good for.
    template <class Item>
    void insert(const Item& item);
    /// False when the token has no such item.
    template <class Item>
    bool replace(const Item& oldItem, const Item& newItem);
    template <class Item>
    bool remove(const Item& item);

private:
    class NewObjects;

    template <class Make>
    void keepEach(const Query& query, const Make& make) const;
    bool isPaired(const Certificate& certificate) const;
    /// Null unless the item's certificate is there, with a key for a pair and without one otherwise.
    template <class Item>
    const Certificate* locate(const Item& item) const;
    template <class Item>
    const HiddenCertificate* hiddenLike(const Item& item) const;
    template <class Item>
    void add(const Item& item, const Certificate* replaced, NewObjects& created);
    void erase(const Certificate& certificate);
    bool isUsedBesides(CK_OBJECT_HANDLE key, const Certificate& certificate) const;
    void eraseStandingIn(CK_OBJECT_HANDLE certificate, CK_OBJECT_HANDLE key, CK_OBJECT_HANDLE spare);
    Attributes everyAttributeOf(CK_OBJECT_HANDLE certificate) const;
    void putBack(const Attributes& certificate, const VEXPKCS11Exception& failure);
    std::optional<CK_OBJECT_HANDLE> copyOf(CK_OBJECT_HANDLE object);

    Session& session_;
    std::lock_guard<std::mutex> lock_;
    Certificates certificates_;
};

}  // namespace p11
