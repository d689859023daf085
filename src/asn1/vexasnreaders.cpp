/*
 * Reads ASN.1 pieces from a cursor and a count of remaining octets, reporting each result as a
 * status. A caller reads the type, then the length, and hands that length to the reader for the
 * value. The shared templates work on a view and move cursor and count only on success, so after a
 * failure the same octets can be tried again. Copied contents come from vex_malloc and belong to
 * the caller. The last functions release and compare object identifiers and turn a UTC time into
 * local time.
 */
#include <vex/asn1/vexasnreaders.h>

#include <vex/asn1/vexasnheader.h>
#include <vex/runtime/vexsystem.h>

#include "asn1/octets.h"
#include "asn1/timetext.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

/// Lets `read` work on a view of the input, and moves the caller's cursor only when it succeeds.
template <class Read>
int readAt(unsigned char** cursor, unsigned long* remaining, Read read) {
    // A count above maxLength is cut for the view only. The caller's count goes down by what was
    // consumed, so the octets beyond the view stay counted.
    VEXASNCBuffer in(*cursor, std::min(*remaining, VEXASNCBuffer::maxLength));
    const unsigned long before = in.size();
    if (const int status = read(in))
        return status;
    *cursor += before - in.size();
    *remaining -= before - in.size();
    return 0;
}

/// The same for a reader of `length` content octets, which must be there.
template <class Read>
int readContent(unsigned char** cursor, unsigned long* remaining, unsigned long length, Read read) {
    return readAt(cursor, remaining, [&](VEXASNCBuffer& in) {
        // The content leaves the view before `read` sees it, but the caller's cursor still waits
        // for the status of `read`.
        return length > in.size() ? ASN_NO_MORE_DATA : read(in.take(length));
    });
}

// For values that need at least one content octet: a length of 0 is refused before the input is
// looked at.
template <class Read>
int readSomeContent(unsigned char** cursor, unsigned long* remaining, unsigned long length, Read read) {
    return length == 0 ? ASN_INVALID_LENGTH : readContent(cursor, remaining, length, read);
}

// Asks for at least one octet, so empty content does not become a request for zero. Running out of
// memory turns into a status here, and the outputs are then left as they were.
int copyOut(const VEXASNCBuffer& octets, unsigned char** copy, unsigned long* copyLength) {
    try {
        *copy = static_cast<unsigned char*>(vex_malloc(std::max(octets.size(), 1UL), nullptr));
    } catch (const std::bad_alloc&) {
        return ASN_NO_MEMORY;
    }
    std::copy(octets.begin(), octets.end(), *copy);
    *copyLength = octets.size();
    return 0;
}

int copyBits(VEXASNCBuffer content, unsigned char** bits, unsigned long* bitCount) {
    if (!vex::hasValidUnusedCount(content))
        return ASN_INVALID_ENCODING;
    // The first content octet tells how many low bits of the last one are unused. Content 04 BF
    // gives unused 4, the copy B0 and a count of 1 * 8 - 4 = 4 bits.
    const unsigned char unused = content.take(1)[0];
    unsigned long length = 0;
    if (const int status = copyOut(content, bits, &length))
        return status;
    // Unused bits are cleared in the copy, so they cannot make equal bit strings look different;
    // the input stays as it is.
    if (length > 0)
        (*bits)[length - 1] = vex::withoutLowBits((*bits)[length - 1], unused);
    *bitCount = length * CHAR_BIT - unused;
    return 0;
}

}  // namespace

// The outputs are written only after the identifier has been read, so a failure leaves them
// unchanged.
int vexasn_GetType(unsigned char** cursor, unsigned long* remaining, unsigned long* tag, int* constructed,
                   int* tagClass) {
    VEXASNHeader header;
    if (const int status = readAt(cursor, remaining, [&](auto& in) { return header.read_identifier(in); }))
        return status;
    *tag = header.tag;
    *constructed = header.constructed ? 1 : 0;
    *tagClass = header.tagClass;
    return 0;
}

int vexasn_GetLength(unsigned char** cursor, unsigned long* remaining, int* definite, unsigned long* length) {
    VEXASNHeader header;
    if (const int status = readAt(cursor, remaining, [&](auto& in) { return header.read_length(in); }))
        return status;
    *definite = header.indefinite ? 0 : 1;
    *length = header.length;
    return 0;
}

int vexasn_GetNullValue(unsigned char** /*cursor*/, unsigned long* /*remaining*/, unsigned long /*length*/) {
    return 0;
}

int vexasn_GetBitstringValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                             unsigned char** bits, unsigned long* bitCount) {
    if (length > vex::maxLongOctets)
        return ASN_VALUE_OVERFLOW;
    return readSomeContent(cursor, remaining, length,
                           [&](const VEXASNCBuffer& content) { return copyBits(content, bits, bitCount); });
}

int vexasn_GetOctetstringValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                               unsigned char** copy, unsigned long* copyLength) {
    return readSomeContent(cursor, remaining, length,
                           [&](const VEXASNCBuffer& content) { return copyOut(content, copy, copyLength); });
}

// `text` must have room for length + 1 characters, because a closing zero follows the content.
// Zero octets within the content are copied as they are.
int vexasn_GetCharstringValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                              char* text) {
    return readSomeContent(cursor, remaining, length, [&](const VEXASNCBuffer& content) {
        *std::copy(content.begin(), content.end(), text) = '\0';
        return 0;
    });
}

int vexasn_GetIntegerValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                           long* value) {
    if (length > vex::maxLongOctets)
        return ASN_VALUE_OVERFLOW;
    // Uses readContent, so unlike the copying overload it lets a length of 0 through to
    // signedValue.
    return readContent(cursor, remaining, length, [&](const VEXASNCBuffer& content) {
        *value = vex::signedValue(content);
        return 0;
    });
}

int vexasn_GetIntegerValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                           unsigned char** copy, unsigned long* copyLength, int littleEndian) {
    if (length > vex::maxLongOctets)
        return ASN_VALUE_OVERFLOW;
    if (const int status = vexasn_GetOctetstringValue(cursor, remaining, length, copy, copyLength))
        return status;
    // Only the value 1 asks for reversal, turning a copy 01 02 03 into 03 02 01; any other value
    // keeps the order of the encoding.
    if (littleEndian == 1)
        std::reverse(*copy, *copy + length);
    return 0;
}

int vexasn_GetLongIntegerValueBigEndian(unsigned char** cursor, unsigned long* remaining,
                                        unsigned long length, unsigned char** copy,
                                        unsigned long* copyLength) {
    return vexasn_GetIntegerValue(cursor, remaining, length, copy, copyLength, 0);
}

int vexasn_GetLongIntegerValueLittleEndian(unsigned char** cursor, unsigned long* remaining,
                                           unsigned long length, unsigned char** copy,
                                           unsigned long* copyLength) {
    return vexasn_GetIntegerValue(cursor, remaining, length, copy, copyLength, 1);
}

// The identifier stays in its encoded form and is not split into arcs. Its copy is to be released
// with vexasn_FreeOID.
int vexasn_GetOIDValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                       asn_object_identifier_struct* oid) {
    if (!oid)
        return ASN_INVALID_PARAMETER;
    return vexasn_GetOctetstringValue(cursor, remaining, length, &oid->data, &oid->length);
}

// Frees the octets but not the struct, which is cleared so that no pointer to freed memory stays
// in it.
void vexasn_FreeOID(asn_object_identifier_struct* oid) {
    if (!oid)
        return;
    vex_free(oid->data, nullptr);
    *oid = {};
}

bool vexasn_EqualOID(const asn_object_identifier_struct* a, const asn_object_identifier_struct* b) {
    // Two null pointers are equal, one null is unequal to anything else. Otherwise length and
    // encoded octets decide.
    return a == b || (a && b && std::equal(a->data, a->data + a->length, b->data, b->data + b->length));
}

int vexasn_UTCStrToLocTime(const char* text, std::tm* local) {
    if (!text)
        return ASN_INVALID_ENCODING;
    // At most maxUTCTimeLength characters are looked at, so a text of that length needs no closing
    // zero.
    VEXASNCBuffer in(std::string_view(text, strnlen(text, vex::maxUTCTimeLength)));
    const auto time = vex::takeUTCTime(in);
    if (!time)
        return ASN_INVALID_ENCODING;
    // The text gives a moment in UTC, and `local` receives it in local time. It is written only
    // after the text has been parsed.
    vex_localtime(vex::momentOf(*time), local);
    return 0;
}
