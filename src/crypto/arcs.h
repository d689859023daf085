#pragma once

#include <vex/asn1/vexasnobjectid.h>
#include <vex/asn1/vexasnoid.h>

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

template <class Row, std::size_t Count, class Test>
const Row* firstRow(const Row (&table)[Count], Test matches) {
    const Row* row = std::find_if(table, table + Count, matches);
    return row == table + Count ? nullptr : row;
}

/// The first row whose member `arcs` is this identifier, or null.
template <class Row, std::size_t Count>
const Row* rowFor(const VEXASNObjectID& identifier, const Row (&table)[Count]) {
    return firstRow(table,
                    [&](const Row& row) { return identifier.is_equal(row.arcs.values, row.arcs.count); });
}

/// The first row with this member `type`, or null.
template <class Row, std::size_t Count>
const Row* rowFor(VEXASNOID::Type type, const Row (&table)[Count]) {
    return firstRow(table, [&](const Row& row) { return row.type == type; });
}

}  // namespace vex
