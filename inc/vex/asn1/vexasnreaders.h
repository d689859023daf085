#pragma once

#include <ctime>

// Readers of the parts of one BER element, for callers that do without objects.
//
// Each takes a cursor and the number of octets that remain from it, advances both on success and leaves both
// alone on failure. The input is never changed. The result is 0 or a status: ASN_NO_MORE_DATA for input that
// ends too soon. A copy is allocated with `vex_malloc` and belongs to the caller; a reader that copies gives
// ASN_INVALID_LENGTH for length 0, and ASN_NO_MEMORY when it cannot allocate.

/// The content octets of an OBJECT IDENTIFIER.
struct asn_object_identifier_struct {
    unsigned long length;
    unsigned char* data;
};

extern "C" {

/// Reads the identifier octets. ASN_VALUE_OVERFLOW for a tag number beyond 32 bits.
int vexasn_GetType(unsigned char** cursor, unsigned long* remaining, unsigned long* tag, int* constructed,
                   int* tagClass);
/// Reads the length octets; the indefinite form gives 0 and 0. ASN_INVALID_LENGTH beyond 32 bits.
int vexasn_GetLength(unsigned char** cursor, unsigned long* remaining, int* definite, unsigned long* length);

/// Consumes nothing.
int vexasn_GetNullValue(unsigned char** cursor, unsigned long* remaining, unsigned long length);
/// Copies the bits, with the unused ones cleared. ASN_VALUE_OVERFLOW for more than four content octets,
/// ASN_INVALID_ENCODING for an impossible count of unused bits.
int vexasn_GetBitstringValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                             unsigned char** bits, unsigned long* bitCount);
int vexasn_GetOctetstringValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                               unsigned char** copy, unsigned long* copyLength);

/// The instant of a UTCTime in local time. ASN_INVALID_ENCODING when the C string does not start with one.
int vexasn_UTCStrToLocTime(const char* text, std::tm* local);
}

/// Every INTEGER reader gives ASN_VALUE_OVERFLOW for more than four content octets.
int vexasn_GetIntegerValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                           long* value);
/// Copies the content octets, in reverse when `littleEndian` is 1.
int vexasn_GetIntegerValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                           unsigned char** copy, unsigned long* copyLength, int littleEndian);
int vexasn_GetLongIntegerValueBigEndian(unsigned char** cursor, unsigned long* remaining,
                                        unsigned long length, unsigned char** copy,
                                        unsigned long* copyLength);
int vexasn_GetLongIntegerValueLittleEndian(unsigned char** cursor, unsigned long* remaining,
                                           unsigned long length, unsigned char** copy,
                                           unsigned long* copyLength);

/// Copies the characters and a NUL into `text`, which must have room for `length` + 1.
int vexasn_GetCharstringValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                              char* text);

/// Fills `oid` with a copy, for `vexasn_FreeOID` to release. ASN_INVALID_PARAMETER for null.
int vexasn_GetOIDValue(unsigned char** cursor, unsigned long* remaining, unsigned long length,
                       asn_object_identifier_struct* oid);
/// Frees the octets and zeroes the record. Null is ignored.
void vexasn_FreeOID(asn_object_identifier_struct* oid);
/// True for the same record, and for two with the same octets.
bool vexasn_EqualOID(const asn_object_identifier_struct* a, const asn_object_identifier_struct* b);
