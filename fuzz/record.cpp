// Any bytes as a record of a key database, as the record of a token's key, and as that key's subject.

#include <cstdint>
#include <memory>
#include <sstream>

#include "roundtrip.h"

namespace {

void useKeyRecord(const VEXASNCBuffer& input) {
    VEXASNKeyRecord record;
    if (!fuzz::checkRewritable(record, input))
        return;
    long flags = 0;
    fuzz::require(record.flags.get_value(flags) == 0);
    if (record.entry.selected() != VEXASNKeyRecordEntry::KEY_PAIR)
        fuzz::require(record.getCertificate().is_present());
}

/// A token's record that is taken can be written again, to a record that writes the same.
void useTokenRecord(const VEXASNCBuffer& input) {
    std::unique_ptr<VEXPKCS11ASNKeyRecord> record;
    try {
        record = std::make_unique<VEXPKCS11ASNKeyRecord>(VEXBuffer(input));
    } catch (const VEXASNException&) {
        return;
    }
    try {
        std::ostringstream text;
        record->dump(text);
    } catch (const VEXASNException&) {
        // Such as a key size too long for the getter.
    }
    const VEXBuffer encoding = record->getBuffer();
    fuzz::require(VEXPKCS11ASNKeyRecord(encoding).getBuffer() == encoding);
}

/// Text never fails as a subject, unless a NUL leaves nothing of it. An encoded name either is refused when
/// it is set, or can be written.
void useAsSubject(const VEXASNCBuffer& input) {
    if (input[0] == 0)
        return;
    std::unique_ptr<VEXPKCS11ASNKeyRecord> record;
    try {
        record = std::make_unique<VEXPKCS11ASNKeyRecord>("label", VEXBuffer(), 0, VEXBuffer(input));
    } catch (const VEXASNException&) {
        VEXASNx500Name name;
        VEXASNCBuffer encoding = input;
        fuzz::require(name.read(encoding) == 0);
        return;
    }
    VEXPKCS11ASNKeyRecord(record->getBuffer()).getSubjectName();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VEXASNCBuffer input(data, size);
    useKeyRecord(input);
    fuzz::checkRewritableAs<VEXASNCRLRecord>(input);
    useTokenRecord(input);
    useAsSubject(input);
    return 0;
}
