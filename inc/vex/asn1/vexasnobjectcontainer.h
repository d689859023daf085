/*
 * Puts a typed face on a list of VEXASNObject pointers without adding a field. The typed methods
 * take one element type, hand the pointer to the base list to store, and cast it back on the way
 * out; ownership is the base's affair, as passed to the constructor. The iterators go through the
 * subscripts, so a const container yields const elements.
 */
#pragma once

#include <vex/asn1/vexasnobject.h>
#include <vex/asn1/vexpointerlist.h>

/// A plain list of ASN.1 objects, itself without an encoding.
class VEXASNObjectContainer : public VEXPointerList<VEXASNObject> {
public:
    using VEXPointerList::VEXPointerList;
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
    // The size is taken once, here, so a loop that adds or erases elements does not see its end
    // move.
    iterator end() { return {*this, size()}; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

private:
    // The cast is unchecked. It holds only while the stored objects really are of type Element,
    // which the parameters of the typed insertions ensure. Null stays null.
    static Element* typed(VEXASNObject* element) { return static_cast<Element*>(element); }
    static const Element* typed(const VEXASNObject* element) { return static_cast<const Element*>(element); }
};
