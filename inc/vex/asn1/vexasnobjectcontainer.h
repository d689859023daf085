#pragma once

#include <vex/asn1/vexasniterator.h>
#include <vex/asn1/vexasnobject.h>

#include <deque>

/// Whether a container deletes its elements.
enum VEXOwnership : int { VEX_BORROWED = 0, VEX_OWNED = 1 };

/// A plain list of ASN.1 objects, itself without an encoding. An owning one deletes, when it is destroyed,
/// the elements that it still holds.
class VEXASNObjectContainer {
public:
    explicit VEXASNObjectContainer(const VEXOwnership& ownership) : owns_(ownership == VEX_OWNED) {}
    VEXASNObjectContainer(const VEXASNObjectContainer&) = delete;
    VEXASNObjectContainer& operator=(const VEXASNObjectContainer&) = delete;
    virtual ~VEXASNObjectContainer();

    /// False for null.
    bool push_back(VEXASNObject* element);
    bool push_front(VEXASNObject* element);
    /// Inserts before the element at `index`. False for null, and when there is no such element: `element`
    /// then stays the caller's.
    bool insert(unsigned int index, VEXASNObject* element);

    /// Hand an element back to the caller undeleted. Null when there is no such element.
    VEXASNObject* erase(unsigned int index);
    VEXASNObject* pop_front() { return erase(0); }
    VEXASNObject* pop_back() { return erase(size() - 1); }

    unsigned int size() const { return static_cast<unsigned int>(elements_.size()); }

    /// Null when there is no such element.
    VEXASNObject* operator[](unsigned int index) { return at(index); }
    const VEXASNObject* operator[](unsigned int index) const { return at(index); }
    VEXASNObject* front() { return at(0); }
    const VEXASNObject* front() const { return at(0); }
    VEXASNObject* back() { return at(size() - 1); }
    const VEXASNObject* back() const { return at(size() - 1); }

private:
    VEXASNObject* at(unsigned int index) const { return index < size() ? elements_[index] : nullptr; }

    std::deque<VEXASNObject*> elements_;
    bool owns_;
};

/// A container that takes and hands out one type of element.
template <class Element>
class VEXASNTemplateContainer : public VEXASNObjectContainer {
    using Base = VEXASNObjectContainer;

public:
    using iterator = VEXASNIterator<VEXASNTemplateContainer, Element>;
    using const_iterator = VEXASNIterator<const VEXASNTemplateContainer, const Element>;

    explicit VEXASNTemplateContainer(const VEXOwnership& ownership) : Base(ownership) {}

    bool push_back(Element* element) { return Base::push_back(element); }
    bool push_front(Element* element) { return Base::push_front(element); }
    bool insert(unsigned int index, Element* element) { return Base::insert(index, element); }

    Element* erase(unsigned int index) { return typed(Base::erase(index)); }
    Element* pop_front() { return typed(Base::pop_front()); }
    Element* pop_back() { return typed(Base::pop_back()); }

    Element* operator[](unsigned int index) { return typed(Base::operator[](index)); }
    const Element* operator[](unsigned int index) const { return typed(Base::operator[](index)); }
    Element* front() { return typed(Base::front()); }
    const Element* front() const { return typed(Base::front()); }
    Element* back() { return typed(Base::back()); }
    const Element* back() const { return typed(Base::back()); }

    iterator begin() { return {*this, 0}; }
    iterator end() { return {*this, size()}; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

private:
    static Element* typed(VEXASNObject* element) { return static_cast<Element*>(element); }
    static const Element* typed(const VEXASNObject* element) { return static_cast<const Element*>(element); }
};
