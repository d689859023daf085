#pragma once

#include <vex/runtime/vexexception.h>
#include <vex/store/vexdatastore.h>

#include <memory>

enum VEXItemKind : int { VEX_ITEM_CRL = 0, VEX_ITEM_CERT = 1, VEX_ITEM_KEYCERT = 2, VEX_ITEM_KEYCERTREQ = 3 };

/// What the iterators of our stores are made of: the back end's own iterator, and the kind that it lists.
template <class Cursor>
class VEXStoreIterator : public VEXDataStore::Iterator {
public:
    /// Takes over `cursor`, which is null for CRLs when the back end keeps none.
    VEXStoreIterator(VEXItemKind kind, std::unique_ptr<Cursor> cursor)
        : kind_(kind), cursor_(std::move(cursor)) {}

    /// The cursor inside `iterator`, which keeps it. Throws VEX_ERR_INVALID_ARGUMENT unless `iterator` is of
    /// this class, was made for `kind`, and has the cursor that it should.
    static Cursor* cursorOf(VEXDataStore::Iterator& iterator, VEXItemKind kind) {
        const auto* own = dynamic_cast<VEXStoreIterator*>(&iterator);
        if (!own || own->kind_ != kind || (!own->cursor_ && kind != VEX_ITEM_CRL))
            throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT,
                               "The iterator is not compatible with the function");
        return own->cursor_.get();
    }

private:
    VEXItemKind kind_;
    std::unique_ptr<Cursor> cursor_;
};
