// Any bytes as a record of a key database, as the record of a token's key, and as that key's subject.

#include <cstdint>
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

void useTokenRecord(const VEXASNCBuffer& input) {
    try {
        std::ostringstream text;
        VEXPKCS11ASNKeyRecord{VEXBuffer(input)}.dump(text);
    } catch (const VEXASNException&) {
    }
}

/// Text never fails as a subject, unless a NUL leaves nothing of it.
void useAsSubject(const VEXASNCBuffer& input) {
    if (input[0] != 0)
        VEXPKCS11ASNKeyRecord(VEXPKCS11ASNKeyRecord("label", {}, 0, input).getBuffer()).getSubjectName();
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
