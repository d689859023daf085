#pragma once

#include <vex/asn1/vexasnobjectcontainer.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>

/// Distinct pointers in the order in which they were added; the first has the highest priority. It owns
/// nothing.
template <class T, class Eq = std::equal_to<T>>
class VEXPrioritySet {
public:
    using value_type = T;
    using const_iterator = typename std::deque<T>::const_iterator;
    using iterator = const_iterator;

    /// False, and no change, when an equal element is there already.
    bool push_back(const T& element) {
        if (std::any_of(begin(), end(), [&](const T& held) { return Eq()(held, element); }))
            return false;
        elements_.push_back(element);
        return true;
    }

    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }
    const T& operator[](std::size_t index) const { return elements_[index]; }
    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }

private:
    std::deque<T> elements_;
};

/// A sequence of pointers. Built with VEX_OWNED, it deletes those that it holds when it is destroyed.
template <class Sequence>
class VEXPtrContainer : public Sequence {
public:
    explicit VEXPtrContainer(int ownership) : owns_(ownership == VEX_OWNED) {}
    VEXPtrContainer(const VEXPtrContainer&) = delete;
    VEXPtrContainer& operator=(const VEXPtrContainer&) = delete;
    virtual ~VEXPtrContainer() {
        if (owns_)
            for (auto* element : *this)
                delete element;
    }

private:
    bool owns_;
};

/// The same for a map to pointers. Erasing an element deletes nothing.
template <class Map>
class VEXPtrMap : public Map {
public:
    explicit VEXPtrMap(int ownership) : owns_(ownership == VEX_OWNED) {}
    VEXPtrMap(const VEXPtrMap&) = delete;
    VEXPtrMap& operator=(const VEXPtrMap&) = delete;
    virtual ~VEXPtrMap() {
        if (owns_)
            for (const auto& element : *this)
                delete element.second;
    }

private:
    bool owns_;
};

/// A result with its return code, which is 0 for success.
template <class T>
struct VEXRCPair {
    T value;
    int rc;
};
