#include "rowstore.h"

#include <vex/crypto/vexkryutility.h>
#include <vex/runtime/vextrace.h>

#include "file.h"

#include <algorithm>
#include <iterator>

namespace keydb {
namespace {

// Stands in for a digest that cannot be relied on, and makes its row a candidate for every search.
VEXBuffer wildcard() {
    return {};
}

// At most so many hints, or ids, to a query, which keeps each statement short and each answered from the
// index.
constexpr std::size_t group = 64;

std::string placeholders(std::size_t count) {
    std::string list = "?";
    while (--count > 0)
        list += ", ?";
    return list;
}

}  // namespace

std::unique_ptr<Cursor> RowStore::cursor() {
    return std::make_unique<Cursor>(kind_, database_.queryInteger("SELECT max(id) FROM record"));
}

std::optional<Row> RowStore::next(VEXDBIterator& iterator) {
    auto rows = next(iterator, 1);
    return rows.empty() ? std::nullopt : std::optional(std::move(rows.front()));
}

std::vector<Row> RowStore::next(VEXDBIterator& iterator, std::int64_t count) {
    auto* cursor = dynamic_cast<Cursor*>(&iterator);
    if (!cursor || cursor->kind != kind_)
        throw VEXDBException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "The iterator belongs to another table");
    auto rows = select("kind = ? AND id > ? AND id <= ? ORDER BY id LIMIT ?",
                       {kind_, cursor->position, cursor->last, count});
    if (!rows.empty())
        cursor->position = rows.back().id;
    return rows;
}

std::vector<Row> RowStore::all() {
    return select("kind = ? ORDER BY id", {kind_});
}

std::optional<Row> RowStore::row(std::int64_t id) {
    auto rows = select("kind = ? AND id = ?", {kind_, id});
    return rows.empty() ? std::nullopt : std::optional(std::move(rows.front()));
}

void RowStore::candidates(Column column, const Key& key,
                          const std::function<void(const std::vector<Row>&)>& take) {
    const std::vector<VEXBuffer> hints = key.hints(everyEarlierForm_);
    if (hints.empty()) {
        // Every row is a candidate, read by one statement, and so from one state of the file.
        take(all());
        return;
    }
    std::vector<Row> rows;
    {
        // Every query of one lookup sees the same state of the file, or a record that another connection
        // replaces meanwhile would be missed, or found twice. The lock is held for the queries alone, at most
        // 16 of them, each answered from the index: under 4 ms for a name of ten values above U+FFFF, its
        // 1024 hints, among 300,000 records.
        const Snapshot snapshot(database_);
        for (std::size_t first = 0; first < hints.size(); first += group) {
            const std::size_t count = std::min(group, hints.size() - first);
            std::vector<Value> parameters;
            parameters.emplace_back(kind_);
            parameters.emplace_back(wildcard());
            for (std::size_t at = first; at < first + count; ++at)
                parameters.emplace_back(digest(hints[at]));
            // The plus keeps SQLite from walking the whole table for the sake of its order.
            auto found = select(std::string("kind = ? AND ") + columnNames[column] + " IN (" +
                                    placeholders(count + 1) + ") ORDER BY +id",
                                std::move(parameters));
            std::move(found.begin(), found.end(), std::back_inserter(rows));
        }
    }
    // Each group finds the rows of the wildcard again, and names whose hints are joined without a mark
    // between their values may share one.
    if (hints.size() > group) {
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
        rows.erase(
            std::unique(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id == b.id; }),
            rows.end());
    }
    take(rows);
}

void RowStore::put(std::optional<std::int64_t> id, const VEXBuffer& der, const Keys& keys) {
    std::vector<Value> values = {id ? Value(*id) : Value(), kind_, der, digest(der)};
    for (const auto& key : keys)
        values.push_back(columnValue(key));
    values.emplace_back(formatVersion);
    database_.change("INSERT OR REPLACE INTO record (id, kind, der, checksum, " + columnList() +
                         ", format) VALUES (" + placeholders(values.size()) + ")",
                     values);
}

void RowStore::reindex(std::int64_t id, const Keys& keys) {
    std::string assignments;
    std::vector<Value> values;
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        assignments.append(assignments.empty() ? "" : ", ").append(columnNames[column]).append(" = ?");
        values.push_back(columnValue(keys[column]));
    }
    values.emplace_back(id);
    database_.change("UPDATE record SET " + assignments + " WHERE id = ?", values);
}

void RowStore::widenNames(std::int64_t id) {
    std::string assignments;
    std::vector<Value> values;
    for (const Column column : {NAME, ISSUER_AND_SERIAL}) {
        const char* name = columnNames[column];
        assignments.append(assignments.empty() ? "" : ", ")
            .append(name)
            .append(" = CASE WHEN ")
            .append(name)
            .append(" IS NULL THEN NULL ELSE ? END");
        values.push_back(wildcard());
    }
    values.emplace_back(id);
    database_.change("UPDATE record SET " + assignments + " WHERE id = ?", values);
}

void RowStore::erase(std::int64_t id) {
    database_.change("DELETE FROM record WHERE id = ?", {id});
}

void RowStore::decode(const Row& row, VEXASNObject& record) const {
    VEX_TRACE(VEX_COMPONENT_KEYDB, VEX_LEVEL_DATA, "Record " << row.id << " read");
    VEXASNCBuffer in = row.der.get();
    if (digest(row.der) != row.checksum || record.read(in) != 0)
        throw VEXDBException(VEX_HERE, VEXDB_ERR_DB_CORRUPTION,
                             VEXString("Record " + std::to_string(row.id) + " is damaged"));
}

std::vector<Row> RowStore::select(const std::string& condition, std::vector<Value> parameters) {
    Rows result =
        database_.query("SELECT id, der, checksum FROM record WHERE " + condition, std::move(parameters));
    std::vector<Row> rows;
    while (result.next())
        rows.push_back({result.integer(0), result.bytes(1), result.bytes(2)});
    return rows;
}

// Against accidents only: whoever can write the file can write its digests too.
VEXBuffer RowStore::digest(const VEXBuffer& bytes) const {
    return VEXKRYUtility::digestData_SHA1(bytes.get(), &factory_);
}

Value RowStore::columnValue(const std::optional<Key>& key) const {
    if (!key)
        return {};
    return key->hasLastingHint() ? digest(key->hint()) : wildcard();
}

}  // namespace keydb
