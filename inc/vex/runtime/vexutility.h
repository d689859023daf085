#pragma once

#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexconststring.h>
#include <vex/runtime/vexstring.h>

#include <iosfwd>

/// Small conversions, dumps and password helpers.
class VEXUtility {
public:
    /// The symbolic name of an error code, or its decimal text when it has none.
    static VEXString getErrorString(int error);

    /// Decimal text. A `char` counts as a signed number.
    static VEXString numToString(char value);
    static VEXString numToString(short value);
    static VEXString numToString(int value);
    static VEXString numToString(long value);
    static VEXString numToString(unsigned char value);
    static VEXString numToString(unsigned short value);
    static VEXString numToString(unsigned int value);
    static VEXString numToString(unsigned long value);

    /// Copies: host and network use the same character set on this platform.
    static VEXString hostStringToNetString(const VEXString& text);
    static VEXString netStringToHostString(const VEXString& text);

    /// Two lower-case hex digits for each byte.
    static VEXString binaryToHexString(const VEXASNCBuffer& bytes);
    /// Reads each pair as `strtol` does, so what is no digit gives 0 rather than an error. An odd length
    /// throws VEX_ERR_INVALID_ARGUMENT.
    static VEXBuffer hexStringToBinary(const VEXString& hex);

    /// Writes Base64 in lines of 64 between BEGIN and END lines. Needs the default crypto provider.
    static void pemdump(std::ostream& out, const VEXASNCBuffer& bytes, const VEXConstString& label);
    /// Writes a hex and character listing between the same lines. Leaves `out` in hex, filling with '0'.
    static void hexdump(std::ostream& out, const VEXASNCBuffer& bytes, const VEXConstString& label);

    /// 0 with the file's bytes in `contents`; otherwise -1, with `contents` as it was.
    static int readBinaryFile(const VEXString& path, VEXBuffer& contents);

    /// True for 14 bytes or more, with an upper-case letter, a lower-case letter and something else, where
    /// no byte occurs more than three times, or three times running.
    static bool checkPasswordStrength(const VEXBuffer& password);

    /// Writes the password to a stash file: `name` with its short extension, if any, replaced by "sth".
    /// The password is scrambled, NOT encrypted; only the file's mode (0600 when new, an existing stash's
    /// own otherwise) protects it. The new stash is written beside the old and renamed over it, so that a
    /// reader never finds it half written, a failure leaves the old stash as it was, and a link at the name
    /// is replaced, never written through. Returns 0, or -1 on any failure, and for a password of over 128
    /// bytes or with a 0 byte.
    static int stashPassword(const VEXString& name, const VEXBuffer& password);
    /// The stashed password, as a sensitive buffer. Throws VEXException: VEX_ERR_INVALID_ARGUMENT for an
    /// empty name, VEXDB_ERR_DB_OPEN_FAILED when the stash is missing or not a regular file (a FIFO is
    /// refused without waiting on it), or VEXDB_ERR_DB_CORRUPTION for a short file or one whose password
    /// has no terminating 0.
    static const VEXBuffer recoverStashedPassword(const VEXString& name);
};
