#include <vex/asn1/vexasnobjectcontainer.h>

VEXASNObjectContainer::~VEXASNObjectContainer() {
    if (!owns_)
        return;
    for (VEXASNObject* element : elements_)
        delete element;
}

bool VEXASNObjectContainer::push_back(VEXASNObject* element) {
    if (!element)
        return false;
    elements_.push_back(element);
    return true;
}

bool VEXASNObjectContainer::push_front(VEXASNObject* element) {
    if (!element)
        return false;
    elements_.push_front(element);
    return true;
}

bool VEXASNObjectContainer::insert(unsigned int index, VEXASNObject* element) {
    if (!element || index >= size())
        return false;
    elements_.insert(elements_.begin() + index, element);
    return true;
}

VEXASNObject* VEXASNObjectContainer::erase(unsigned int index) {
    VEXASNObject* element = at(index);
    if (element)
        elements_.erase(elements_.begin() + index);
    return element;
}
