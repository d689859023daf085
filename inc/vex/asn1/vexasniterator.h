/*
 * Lets a collection that is read by index be walked with a range-based `for`: a position is a
 * pointer to the collection and an index, and dereferencing asks the collection's subscript
 * afresh.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

/// Walks a list or a typed container, and yields references: `for (const auto& extension : extensions)`.
template <class Collection, class Element>
class VEXASNIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_const_t<Element>;
    using difference_type = std::ptrdiff_t;
    using pointer = Element*;
    using reference = Element&;

    VEXASNIterator() = default;
    VEXASNIterator(Collection& collection, unsigned int index) : collection_(&collection), index_(index) {}

    Element* operator->() const { return (*collection_)[index_]; }
    Element& operator*() const { return *operator->(); }
    VEXASNIterator& operator++() {
        ++index_;
        return *this;
    }
    VEXASNIterator operator++(int) { return {*collection_, index_++}; }
    // Compares the index alone, so both sides must come from one collection. An end iterator keeps
    // the size taken when it was made.
    bool operator==(const VEXASNIterator& other) const { return index_ == other.index_; }
    bool operator!=(const VEXASNIterator& other) const { return index_ != other.index_; }

private:
    Collection* collection_ = nullptr;
    unsigned int index_ = 0;
};
