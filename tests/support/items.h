/*
 * Reduces what stores and sources return to labels or encodings that tests can compare. The
 * helpers take ownership through own(), copy out what they need and delete the objects before they
 * return.
 */
#pragma once

// Looking at what stores and sources hand out.

#include <vex/store/vexdatastore.h>
#include <vex/x509/vexasnutility.h>

#include <memory>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace test {

using Labels = std::vector<std::string>;
using Encodings = std::vector<VEXBuffer>;

template <class Type>
std::unique_ptr<Type> own(Type* pointer) {
    return std::unique_ptr<Type>(pointer);
}

/// From text in the slash form.
inline std::unique_ptr<VEXASNx500Name> nameOf(const std::string& text) {
    auto name = std::make_unique<VEXASNx500Name>();
    // Empty text skips the parser and leaves the name without attributes.
    if (!text.empty() && name->set_value_C(text.c_str(), '?') != 0)
        throw std::invalid_argument(text);
    return name;
}

inline std::unique_ptr<VEXASNUTF8String> utf8(const std::string& text) {
    auto label = std::make_unique<VEXASNUTF8String>();
    VEXASNUtility::setASNOctetString(*label, bytes(text));
    return label;
}

// These delete their argument.

/// "(none)" for null.
inline std::string labelOf(VEXStoreItem* item) {
    // The temporary owner lives to the end of the expression, so the label is copied before the
    // item is deleted.
    return item ? text(own(item)->getLabel()) : "(none)";
}

template <class Container>
Labels labelsOf(Container* items) {
    Labels labels;
    // Each popped item is deleted in its own round, and the emptied container after the loop. A
    // null item ends it.
    for (const auto holder = own(items); const auto* item = holder->pop_front();)
        labels.push_back(text(own(item)->getLabel()));
    return labels;
}

template <class Item>
Labels labelsAlong(VEXDataStore& store, VEXDataStore::Iterator* iterator,
                   Item* (VEXDataStore::*next)(VEXDataStore::Iterator&)) {
    Labels labels;
    // `next` is a member of the store that advances the iterator, so the store must outlive the
    // walk.
    for (const auto holder = own(iterator); Item* item = (store.*next)(*holder);)
        labels.push_back(labelOf(item));
    return labels;
}

template <class Container>
Encodings encodingsOf(Container* objects) {
    // Must not be null. The elements stay in the container and go with it at return.
    const auto holder = own(objects);
    Encodings encodings;
    for (const auto& object : *holder)
        encodings.push_back(VEXASNUtility::getDEREncoding(object));
    return encodings;
}

}  // namespace test
