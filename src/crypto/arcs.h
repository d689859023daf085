#pragma once

#include <vex/asn1/vexasnobjectid.h>

#include <algorithm>
#include <cstddef>

namespace vex {

/// One of the VEXASNOID arrays with its length, as a cell of a table.
struct Arcs {
    template <std::size_t Count>
    constexpr Arcs(const unsigned long (&array)[Count]) : values(array), count(Count) {}

    const unsigned long* values;
    unsigned int count;
};

/// The first row whose member `arcs` is this identifier, or null.
template <class Row, std::size_t Count>
const Row* rowFor(const VEXASNObjectID& identifier, const Row (&table)[Count]) {
    const auto matches = [&](const Row& row) { return identifier.is_equal(row.arcs.values, row.arcs.count); };
    const Row* row = std::find_if(table, table + Count, matches);
    return row == table + Count ? nullptr : row;
}

}  // namespace vex
