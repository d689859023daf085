#pragma once

// What each table is indexed by.

#include <vex/keys/vexasnkeyrecord.h>
#include <vex/runtime/vexbuffer.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace keydb {

/// The indexed columns. Each holds the digest of a Key's `hint`, and so only narrows a search down.
enum Column { LABEL, SIGNATURE, SIGNED_PART, ISSUER_AND_SERIAL, NAME, PUBLIC_KEY, COLUMN_COUNT };
constexpr std::array<const char*, COLUMN_COUNT> columnNames = {
    "label", "signature", "signed_part", "issuer_and_serial", "name", "public_key"};
/// The names, joined by commas.
std::string columnList();

/// What a record is found by: bytes that must be the same, and perhaps a name that must compare equal.
struct Key {
    VEXBuffer bytes;
    const VEXASNx500Name* name = nullptr;  ///< borrowed

    bool matches(const Key& other) const;
    /// Bytes that are the same for keys that match, and for few others.
    VEXBuffer hint() const;
    /// Every hint that a key matching this one may have been stored under: `hint()`, and where
    /// `everyEarlierForm`, every other that a file of an earlier version may hold; empty when they are too
    /// many to ask for, and every row may hold a match.
    std::vector<VEXBuffer> hints(bool everyEarlierForm) const;
    /// False when the hint depends on VEXZRTGlobal::treatT61asLatin1, which a later reader may set otherwise.
    bool hasLastingHint() const;
};

using Keys = std::array<std::optional<Key>, COLUMN_COUNT>;

/// What the octets of a record tell of the hints that a file before the fifth version holds for its names,
/// read without decoding it: the same as this version's, since it holds no BMPString with a surrogate pair;
/// others, since it does; or unknown, since its octets cannot all be walked.
enum class EarlierHints { SAME, OTHER, UNKNOWN };
EarlierHints earlierHintsOf(const VEXBuffer& der);
Keys keysOf(const VEXASNKeyRecord& record);
Keys keysOf(const VEXASNKeyPairRecord& record);
Keys keysOf(const VEXASNCRLRecord& record);

struct Index {
    Column column;
    /// Throws for a value of the wrong type.
    Key (*keyOf)(const VEXASNObject& value);
    int duplicateError = 0;  ///< of a unique index
};

struct Schema {
    int kind;  ///< marks the table's rows
    /// In the order of VEXDBManager's numbers, from 1.
    std::vector<Index> uniqueIndexes, multiIndexes;

    /// Throw for a number that the table lacks.
    const Index& unique(int number) const;
    const Index& multi(int number) const;
};

Schema keySchema();
Schema keyPairSchema();
Schema crlSchema();

}  // namespace keydb
