#pragma once

#include <vex/x509/vexasnutility.h>

#include "rowstore.h"

namespace keydb {

/// One of the three tables. The members that change it are to be called in a transaction.
template <class Container>
class Table {
public:
    using Record = typename Container::iterator::value_type;

    Table(Database& database, const VEXKRYAlgorithmFactory& factory, Schema schema)
        : schema_(std::move(schema)), rows_(database, factory, schema_.kind) {}

    VEXDBIterator* iterate() { return rows_.cursor().release(); }

    Record* next(VEXDBIterator& iterator) {
        const auto row = rows_.next(iterator);
        return row ? decode(*row).release() : nullptr;
    }

    Record* find(int number, const VEXASNObject& value) {
        const Index& index = schema_.unique(number);
        auto matches = search(index.column, index.keyOf(value));
        return matches.empty() ? nullptr : matches.front().record.release();
    }

    Container* findAll(int number, const VEXASNObject& value) {
        auto records = std::make_unique<Container>(VEX_OWNED);
        if (number == VEXDBManager::ALL) {
            for (const Row& row : rows_.all())
                records->push_back(decode(row).release());
        } else {
            const Index& index = schema_.multi(number);
            for (Match& match : search(index.column, index.keyOf(value)))
                records->push_back(match.record.release());
        }
        return records.release();
    }

    void insert(const Record& record) { put(std::nullopt, record); }

    bool update(const Record& record) {
        const auto id = idOf(VEXDBManager::BY_LABEL, record.label);
        if (id)
            put(id, record);
        return id.has_value();
    }

    bool erase(int number, const VEXASNObject& value) {
        const auto id = idOf(number, value);
        if (id)
            rows_.erase(*id);
        return id.has_value();
    }

private:
    struct Match {
        std::int64_t id;
        std::unique_ptr<Record> record;
    };

    std::unique_ptr<Record> decode(const Row& row) const {
        auto record = std::make_unique<Record>();
        rows_.decode(row, *record);
        return record;
    }

    std::vector<Match> search(Column column, const Key& key) {
        std::vector<Match> matches;
        for (const Row& row : rows_.candidates(column, key)) {
            auto record = decode(row);
            if (const auto stored = keysOf(*record)[column]; stored && key.matches(*stored))
                matches.push_back({row.id, std::move(record)});
        }
        return matches;
    }

    // Without a name in it, a key's digest settles the matter. So even a damaged record can be deleted.
    std::optional<std::int64_t> idOf(int number, const VEXASNObject& value) {
        const Index& index = schema_.unique(number);
        const Key key = index.keyOf(value);
        return key.name ? firstId(search(index.column, key)) : firstId(rows_.candidates(index.column, key));
    }

    template <class Found>
    static std::optional<std::int64_t> firstId(const std::vector<Found>& found) {
        return found.empty() ? std::nullopt : std::optional(found.front().id);
    }

    // What is indexed is the record as it will be read, which also refuses one that could not be.
    void put(std::optional<std::int64_t> id, const Record& given) {
        const VEXBuffer der = VEXASNUtility::getDEREncoding(given);
        const auto record = vex::decoded<Record>(der);
        const Keys keys = keysOf(*record);
        for (const Index& index : schema_.uniqueIndexes) {
            if (const auto& key = keys[index.column])
                refuseDuplicate(index, *key, id);
        }
        rows_.put(id, der, keys);
    }

    // UNIQUE columns cannot do this, since names that differ may share a hint.
    void refuseDuplicate(const Index& index, const Key& key, std::optional<std::int64_t> replaced) {
        for (const Match& match : search(index.column, key)) {
            if (match.id != replaced)
                throw VEXDBException(VEX_HERE, index.duplicateError);
        }
    }

    Schema schema_;
    RowStore rows_;
};

}  // namespace keydb
