#pragma once

#include <vex/asn1/vexasnobject.h>
#include <vex/asn1/vexasnoctets.h>

/// An open type. It keeps the identifier and content octets of any one element of definite length, and writes
/// them back; or it leaves reading and writing to a syntax object chosen at run time.
class VEXASNAny : public VEXASNObject {
public:
    /// Gives 0 to go on, or the status that `read` or `write` is to return.
    using SyntaxHook = int (*)(VEXASNAny* any);

    explicit VEXASNAny(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNObject(0, {true, true, false}, security), content_(security) {}

    /// The content octets, valid until the object changes. ASN_VALUE_NOT_SET without a value or a DEFAULT,
    /// ASN_SPECIFIC_SYNTAX_ESTABLISHED while there is a syntax object.
    int get_value(unsigned char*& content, unsigned long& length) const;
    int get_view(VEXASNCBuffer& content) const;
    /// Copies the content octets, and fails likewise. The identifier stays as it is: give it with `set_tag`,
    /// `set_class` and `set_generate_constructed`.
    int set_value(const unsigned char* content, unsigned long length);
    using VEXASNObject::set_generate_constructed;

    /// `syntax` stays the caller's, and neither of the two may be used once the other is gone unless it has
    /// been removed with null. A former syntax object loses its value.
    int set_syntax(VEXASNObject* syntax);
    /// The hooks run before each `read` and each `write`, and may choose the syntax. One that changes the
    /// object on `write` makes it unfit for sharing between threads.
    int set_preparse(SyntaxHook hook);
    int set_preencode(SyntaxHook hook);

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& out) const override;
    void check_valid(bool deep) override;
    void invalidate_value(VEXASNInvalidateType type) override;
    bool check_type(unsigned long /*tag*/, int /*tagClass*/) const override { return true; }
    void set_secure(VEXASNSecurityType security) override;
    int read(VEXASNCBuffer& in) override;
    int write(VEXASNBuffer& out) const override;

private:
    void discard_elements() override;
    bool has_unwritten_elements() const override;
    ClassAndNumber written_tag() const override;

    VEXASNOctets content_;
    VEXASNObject* syntax_ = nullptr;
    SyntaxHook preparse_ = nullptr;
    SyntaxHook preencode_ = nullptr;
};
