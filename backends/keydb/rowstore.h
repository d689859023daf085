#pragma once

#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/store/keydb/vexdbmanager.h>

#include "database.h"
#include "indexes.h"

#include <functional>

namespace keydb {

/// A record as it is stored.
struct Row {
    std::int64_t id;
    VEXBuffer der;
    VEXBuffer checksum;
};

/// A position among the rows of one kind. It ends at the row that was last when it was made; or else a loop
/// that updates each item, which moves it to the end, would never finish.
class Cursor : public VEXDBIterator {
public:
    Cursor(std::int64_t rowKind, std::int64_t lastId) : kind(rowKind), last(lastId) {}

    const std::int64_t kind;
    const std::int64_t last;
    std::int64_t position = 0;
};

/// The rows of one kind, in the order of insertion. No lock outlasts a call.
class RowStore {
public:
    RowStore(Database& database, const VEXKRYAlgorithmFactory& factory, int kind)
        : database_(database), factory_(factory), kind_(kind) {}

    std::unique_ptr<Cursor> cursor();
    /// Throws for an iterator that is not a cursor of this kind.
    std::optional<Row> next(VEXDBIterator& iterator);
    /// The next rows, at most `count` of them; none at the end.
    std::vector<Row> next(VEXDBIterator& iterator, std::int64_t count);
    std::vector<Row> all();
    /// The row `id` of this kind, if there is one.
    std::optional<Row> row(std::int64_t id);
    /// Hands `take` the rows whose key in `column` matches `key`, and perhaps a few more, in the order of
    /// insertion, all from one state of the file. Where the key has too many hints to ask for, every row of
    /// the kind is one, and all of them are read at once.
    void candidates(Column column, const Key& key, const std::function<void(const std::vector<Row>&)>& take);

    /// Writes over the row `id`, or adds a row without one.
    void put(std::optional<std::int64_t> id, const VEXBuffer& der, const Keys& keys);
    /// Writes the keys of the row `id` anew, and leaves the record as it is.
    void reindex(std::int64_t id, const Keys& keys);
    /// Makes the row `id` a candidate for every search by the keys that hold a name that it has.
    void widenNames(std::int64_t id);
    void erase(std::int64_t id);

    /// Throws VEXDB_ERR_DB_CORRUPTION unless `row` is as it was written, and decodes into `record`.
    void decode(const Row& row, VEXASNObject& record) const;

    /// For a file of an earlier version, which may hold a name under any of the hints that one took then,
    /// and which cannot be indexed anew.
    void distrustNames() { everyEarlierForm_ = true; }

private:
    std::vector<Row> select(const std::string& condition, std::vector<Value> parameters);
    VEXBuffer digest(const VEXBuffer& bytes) const;
    Value columnValue(const std::optional<Key>& key) const;

    Database& database_;
    const VEXKRYAlgorithmFactory& factory_;
    std::int64_t kind_;
    bool everyEarlierForm_ = false;
};

}  // namespace keydb
