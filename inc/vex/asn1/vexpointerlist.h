#pragma once

#include <vex/asn1/vexasniterator.h>

#include <deque>

/// Whether a container deletes its elements.
enum VEXOwnership : int { VEX_BORROWED = 0, VEX_OWNED = 1 };

/// A list of pointers, none of them null. An owning one deletes, when it is destroyed, the elements that it
/// still holds.
template <class Element>
class VEXPointerList {
public:
    using iterator = VEXASNIterator<VEXPointerList, Element>;
    using const_iterator = VEXASNIterator<const VEXPointerList, const Element>;

    explicit VEXPointerList(const VEXOwnership& ownership) : owns_(ownership == VEX_OWNED) {}
    VEXPointerList(const VEXPointerList&) = delete;
    VEXPointerList& operator=(const VEXPointerList&) = delete;
    virtual ~VEXPointerList() {
        if (!owns_)
            return;
        for (Element* element : elements_)
            delete element;
    }

    /// False for null.
    bool push_back(Element* element) { return place(size(), element); }
    bool push_front(Element* element) { return place(0, element); }
    /// Inserts before the element at `index`. False for null, and when there is no such element: `element`
    /// then stays the caller's.
    bool insert(unsigned int index, Element* element) { return index < size() && place(index, element); }

    /// Hand an element back to the caller undeleted. Null when there is no such element.
    Element* erase(unsigned int index) {
        Element* element = at(index);
        if (element)
            elements_.erase(elements_.begin() + index);
        return element;
    }
    Element* pop_front() { return erase(0); }
    Element* pop_back() { return erase(size() - 1); }

    unsigned int size() const { return static_cast<unsigned int>(elements_.size()); }

    /// Null when there is no such element.
    Element* operator[](unsigned int index) { return at(index); }
    const Element* operator[](unsigned int index) const { return at(index); }
    Element* front() { return at(0); }
    const Element* front() const { return at(0); }
    Element* back() { return at(size() - 1); }
    const Element* back() const { return at(size() - 1); }

    iterator begin() { return {*this, 0}; }
    iterator end() { return {*this, size()}; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

private:
    Element* at(unsigned int index) const { return index < size() ? elements_[index] : nullptr; }
    bool place(unsigned int index, Element* element) {
        if (element)
            elements_.insert(elements_.begin() + index, element);
        return element != nullptr;
    }

    std::deque<Element*> elements_;
    bool owns_;
};
