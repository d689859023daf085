#include <vex/x509/vexasnreadoctets.h>

#include <vex/asn1/vexasnheader.h>

void VEXASNReadOctets::keep(const VEXASNCBuffer& element, unsigned long partAt, unsigned long partLength) {
    octets_.clear();
    // An OPTIONAL structure that found no element of its own has nothing to keep.
    current_ = !element.empty() && partAt + partLength <= element.size();
    if (!current_)
        return;
    octets_.reserve(element.size() - partLength);
    octets_.append(element.first(partAt));
    VEXASNCBuffer rest = element;
    rest.skip(partAt + partLength);
    octets_.append(rest);
    partAt_ = static_cast<unsigned int>(partAt);
    partLength_ = static_cast<unsigned int>(partLength);
}

void VEXASNReadOctets::keepAroundFirst(const VEXASNCBuffer& element, unsigned long firstLength) {
    VEXASNCBuffer content = element;
    VEXASNHeader header;
    if (header.read_identifier(content) != 0 || header.read_length(content) != 0)
        return forget();
    keep(element, element.size() - content.size(), firstLength);
}
