#pragma once

#include <vex/asn1/vexasncomposite.h>
#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnoctetstring.h>
#include <vex/runtime/vexasnbuffer.h>
#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexstring.h>
#include <vex/x509/vexasnx500name.h>

#include <iosfwd>

/// Names a private key that never leaves its token or provider:
///
///     SEQUENCE { objectId OCTET STRING, tokenLabel OCTET STRING, keySize INTEGER, subject Name }
///
/// Every failure, such as getting a member that has no value, throws VEXASNException with the status. A
/// record that cannot be written again, such as one whose subject has an attribute type of two arcs, is
/// refused however it is read, with the status of writing it, as `setSubjectName` refuses such a name.
class VEXASNTokenKeyRecord : public VEXASNSequence {
public:
    /// Only the subject has a value: the empty name.
    VEXASNTokenKeyRecord();
    /// Throws as `setBuffer` does.
    explicit VEXASNTokenKeyRecord(const VEXBuffer& der);
    /// An empty `subject` leaves the empty name.
    VEXASNTokenKeyRecord(const VEXString& tokenLabel, const VEXBuffer& objectId, unsigned int keySize,
                         const VEXBuffer& subject);

    /// The encoding of the whole record.
    VEXBuffer getBuffer() const;
    /// Reads the record from its encoding. After a failure the record is as it was.
    void setBuffer(const VEXBuffer& der);

    /// `read`, and a structure that holds the record, give the status of writing the subject when it cannot
    /// be written; the record is then absent, as after any failed read.
    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    void invalidate_encoding() const override;

    /// The identifier of the key object on the token.
    VEXBuffer getObjectId() const;
    void setObjectId(const VEXBuffer& id);

    VEXString getTokenLabel() const;
    /// Both store the label up to its first NUL.
    void setTokenLabel(const VEXString& label);
    void setTokenLabel(const char* label);

    /// In bits.
    unsigned int getKeySize() const;
    void setKeySize(unsigned int bits);

    /// The DER of the subject of the key's certificate.
    VEXBuffer getSubjectName() const;
    /// Takes an encoded name, or name text in the slash form ("/O=Example/CN=Alice"), which is read as UTF-8
    /// where it is well-formed UTF-8 beyond ASCII, each value then in the first of PrintableString and
    /// UTF8String that holds it, and otherwise as Latin-1, each value in the first code set that holds it.
    /// Other text is tried, up to its first NUL, with "CN=" in front ("Alice/O=Example"); failing that, all
    /// of it becomes the value of one common name ("a/b"). These two have '?' for each character outside
    /// ASCII. An encoded name that cannot be written again, such as one with an attribute type of two arcs,
    /// throws the status of writing it, and the subject stays as it was.
    void setSubjectName(const VEXBuffer& subject);

    /// Writes one line for each member, and flushes.
    virtual void dump(std::ostream& out) const;

protected:
    void note_part(PartNotice notice) override;

private:
    void keepAsRead(const VEXASNCBuffer& der);

    VEXASNOctetString objectId_;
    VEXASNOctetString tokenLabel_;
    VEXASNInteger keySize_;
    VEXASNx500Name subject_;
    // The octets that setBuffer read last, while they hold the record's values: every change of the record or
    // of a member, and every pointer handed out that could change one, forgets them. setBuffer falls back on
    // them after a failure, without writing the record first.
    VEXASNBuffer asRead_;
    mutable bool holdsAsRead_ = false;
};

/// A key on a PKCS #11 token: the content of a VEXKRYKey in FORMAT_PKCS11.
class VEXPKCS11ASNKeyRecord : public VEXASNTokenKeyRecord {
public:
    using VEXASNTokenKeyRecord::VEXASNTokenKeyRecord;
};

/// A key of a CryptoAPI service provider.
class VEXCAPIASNKeyRecord : public VEXASNTokenKeyRecord {
public:
    using VEXASNTokenKeyRecord::VEXASNTokenKeyRecord;
};
