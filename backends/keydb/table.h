#pragma once

#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include "file.h"
#include "rowstore.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace keydb {

/// One of the three tables. The members that change it are to be called in a transaction.
template <class Container>
class Table {
public:
    using Record = typename Container::iterator::value_type;

    Table(Database& database, const VEXKRYAlgorithmFactory& factory, Schema schema)
        : schema_(std::move(schema)), database_(database), rows_(database, factory, schema_.kind) {}

    VEXDBIterator* iterate() { return rows_.cursor().release(); }

    Record* next(VEXDBIterator& iterator) {
        const auto row = rows_.next(iterator);
        return row ? decode(*row).release() : nullptr;
    }

    // A damaged candidate may have been the record sought, so where none other matches, it is reported.
    Record* find(int number, const VEXASNObject& value) {
        const Index& index = schema_.unique(number);
        auto matches = reportingDamage(search(index.column, index.keyOf(value)));
        return matches.empty() ? nullptr : matches.front().record.release();
    }

    // A damaged record is left out, so that it hides no other. An iterator reports it.
    Container* findAll(int number, const VEXASNObject& value) {
        auto records = std::make_unique<Container>(VEX_OWNED);
        if (number == VEXDBManager::ALL) {
            for (const Row& row : rows_.all()) {
                std::unique_ptr<Record> record;
                if (attempt([&] { record = decode(row); }))
                    records->push_back(record.release());
            }
        } else {
            const Index& index = schema_.multi(number);
            for (Match& match : search(index.column, index.keyOf(value)).matches)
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

    /// Writes the keys of records anew, as this version computes them: of every record, or of those alone
    /// whose names may have other hints in a file of an earlier version, whose octets tell without decoding
    /// them. A damaged record keeps those it had, since nothing can be read of it; but where its names had
    /// other hints, they become a wildcard, so that it is still found as a candidate, and reported.
    void reindex(bool every) {
        constexpr std::int64_t batch = 16;
        const auto cursor = rows_.cursor();
        for (auto rows = rows_.next(*cursor, batch); !rows.empty(); rows = rows_.next(*cursor, batch)) {
            for (const Row& row : rows) {
                const EarlierHints hints = earlierHintsOf(row.der);
                if (!every && hints == EarlierHints::SAME)
                    continue;
                std::unique_ptr<Record> record;  // which the keys' names point into
                Keys keys;
                const auto read = [&] {
                    record = decode(row);
                    keys = keysOf(*record);
                };
                if (attempt(read))
                    rows_.reindex(row.id, keys);
                else if (hints == EarlierHints::OTHER)
                    rows_.widenNames(row.id);
            }
        }
    }

    /// For a file whose signed parts were indexed otherwise, and which cannot be indexed anew.
    void distrustSignedParts() { heldSignedParts_.emplace(); }
    /// For a file whose names may be indexed otherwise, and which cannot be indexed anew.
    void distrustNames() { rows_.distrustNames(); }

private:
    struct Match {
        std::int64_t id;
        std::unique_ptr<Record> record;
    };

    struct Search {
        std::vector<Match> matches;
        std::vector<std::int64_t> damaged;  ///< the candidates that could not be read
        std::exception_ptr damage;          ///< the failure of the first of them
    };

    std::unique_ptr<Record> decode(const Row& row) const {
        auto record = std::make_unique<Record>();
        rows_.decode(row, *record);
        return record;
    }

    // False where `read` fails for a cause of one record alone: the record is damaged, or its keys cannot be
    // computed. Failures of the file, of the digest or of memory pass.
    template <class Read>
    static bool attempt(Read read, std::exception_ptr* damage = nullptr) {
        try {
            read();
            return true;
        } catch (const VEXDBException& failure) {
            if (failure.getError() != VEXDB_ERR_DB_CORRUPTION)
                throw;
            noteDamage(failure, damage);
        } catch (const VEXASNException& failure) {
            noteDamage(failure, damage);
        }
        return false;
    }

    static void noteDamage(const VEXException& failure, std::exception_ptr* damage) {
        VEX_TRACE_EXCEPTION(VEX_COMPONENT_KEYDB, failure);
        if (damage && !*damage)
            *damage = std::current_exception();
    }

    /// The keys of the signed parts, as this version computes them, of a file whose index holds others.
    struct HeldKeys {
        std::int64_t dataVersion = -1;  ///< SQLite's, when they were computed; none before
        /// The hash of each key's hint, and its row, in this order.
        std::vector<std::pair<std::size_t, std::int64_t>> rows;
        std::vector<std::int64_t> unreadable;  ///< the rows whose keys could not be computed, in order
    };

    // A file of an earlier version may have indexed a signed part by other octets than its key's, so where
    // the index misses, the part is sought by the keys held in memory.
    Search search(Column column, const Key& key) {
        Search found;
        rows_.candidates(column, key,
                         [&](const std::vector<Row>& rows) { searchAmong(rows, column, key, found); });
        if (found.matches.empty() && column == SIGNED_PART && holdsSignedParts()) {
            found = {};
            searchAmong(heldCandidates(key), column, key, found);
        }
        return found;
    }

    // The keys are computed the first time that they are needed, and again whenever another connection has
    // changed the file since, which only a writer of an earlier build can do and leave it in the first
    // format. One of this build brings the file up to date first, and from then on the index can be trusted.
    bool holdsSignedParts() {
        if (!heldSignedParts_)
            return false;
        const std::int64_t dataVersion = database_.queryInteger("PRAGMA data_version");
        if (dataVersion == heldSignedParts_->dataVersion)
            return true;
        if (versionOf(database_) >= firstVersionOfTheseKeys) {
            heldSignedParts_.reset();
            return false;
        }
        *heldSignedParts_ = signedPartKeys(dataVersion);
        return true;
    }

    // A few records at a time, so that a file of large CRLs is not all in memory at once, and no lock is held
    // in between. A change meanwhile changes the data version, and so the keys are computed anew before their
    // next use.
    HeldKeys signedPartKeys(std::int64_t dataVersion) {
        constexpr std::int64_t batch = 16;
        HeldKeys held;
        held.dataVersion = dataVersion;
        const auto cursor = rows_.cursor();
        for (auto rows = rows_.next(*cursor, batch); !rows.empty(); rows = rows_.next(*cursor, batch)) {
            for (const Row& row : rows)
                holdSignedPartKey(row, held);
        }
        std::sort(held.rows.begin(), held.rows.end());
        held.rows.shrink_to_fit();
        return held;
    }

    void holdSignedPartKey(const Row& row, HeldKeys& held) const {
        std::optional<std::size_t> hash;
        const auto read = [&] {
            const auto record = decode(row);  // which the key's name points into
            const Keys keys = keysOf(*record);
            if (keys[SIGNED_PART])
                hash = hashOf(*keys[SIGNED_PART]);
        };
        if (!attempt(read))
            held.unreadable.push_back(row.id);
        else if (hash)
            held.rows.emplace_back(*hash, row.id);
    }

    // Those whose hash is the key's, and those that could not be read, which may hold it.
    std::vector<Row> heldCandidates(const Key& key) {
        const HeldKeys& held = *heldSignedParts_;
        const std::size_t hash = hashOf(key);
        const auto first = std::partition_point(held.rows.begin(), held.rows.end(),
                                                [&](const auto& entry) { return entry.first < hash; });
        std::vector<std::int64_t> ids = held.unreadable;
        for (auto at = first; at != held.rows.end() && at->first == hash; ++at)
            ids.push_back(at->second);
        std::sort(ids.begin(), ids.end());
        std::vector<Row> rows;
        for (const std::int64_t id : ids) {
            if (auto row = rows_.row(id))
                rows.push_back(std::move(*row));
        }
        return rows;
    }

    static std::size_t hashOf(const Key& key) {
        const VEXBuffer hint = key.hint();
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(hint.getValue()), hint.getLength()));
    }

    void searchAmong(const std::vector<Row>& candidates, Column column, const Key& key, Search& found) const {
        for (const Row& row : candidates) {
            std::unique_ptr<Record> record;
            std::optional<Key> stored;
            const auto read = [&] {
                record = decode(row);
                stored = keysOf(*record)[column];
            };
            if (!attempt(read, &found.damage))
                found.damaged.push_back(row.id);
            else if (stored && key.matches(*stored))
                found.matches.push_back({row.id, std::move(record)});
        }
    }

    static std::vector<Match> reportingDamage(Search found) {
        if (found.matches.empty() && found.damage)
            std::rethrow_exception(found.damage);
        return std::move(found.matches);
    }

    // Without a name in it, a key's digest settles the matter. So even a damaged record can be deleted.
    std::optional<std::int64_t> idOf(int number, const VEXASNObject& value) {
        const Index& index = schema_.unique(number);
        const Key key = index.keyOf(value);
        if (key.name)
            return firstId(reportingDamage(search(index.column, key)));
        std::optional<std::int64_t> first;
        rows_.candidates(index.column, key, [&](const std::vector<Row>& rows) {
            if (!first)
                first = firstId(rows);
        });
        return first;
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

    // UNIQUE columns cannot do this, since names that differ may share a hint. A damaged candidate may hold
    // the same value, and so refuses the record too.
    void refuseDuplicate(const Index& index, const Key& key, std::optional<std::int64_t> replaced) {
        const Search found = search(index.column, key);
        for (const Match& match : found.matches) {
            if (match.id != replaced)
                throw VEXDBException(VEX_HERE, index.duplicateError);
        }
        for (const std::int64_t id : found.damaged) {
            if (id != replaced)
                std::rethrow_exception(found.damage);
        }
    }

    Schema schema_;
    Database& database_;
    RowStore rows_;
    /// Where the file's index does not hold the signed parts by their keys, as this version computes them.
    std::optional<HeldKeys> heldSignedParts_;
};

}  // namespace keydb
