// Any bytes as name text, in the code set and syntax that the first byte picks. What parses must print as
// text that parses to an equal name.

#include <vex/zrt.h>

#include <cstdint>
#include <iterator>

#include "roundtrip.h"

namespace {

using fuzz::require;
using Name = VEXASNx500Name;

const struct CodeSet {
    VEXASNStrRepType form;
    int (Name::*parse)(const VEXASNCBuffer&);
    int (Name::*print)(VEXASNBuffer&) const;
} codeSets[] = {
    {VEXASN_REP_IA5, &Name::set_value_IA5, &Name::get_value_IA5},
    {VEXASN_REP_UTF8, &Name::set_value_UTF8, &Name::get_value_UTF8},
    {VEXASN_REP_BMP, &Name::set_value_BMP, &Name::get_value_BMP},
    {VEXASN_REP_UNIV, &Name::set_value_Univ, &Name::get_value_Univ},
};

enum Syntax { OSF, RFC1779, RFC2253, SYNTAX_COUNT };

bool parse(Name& name, const VEXASNCBuffer& text, const CodeSet& codeSet, Syntax syntax) try {
    if (syntax == RFC1779)
        name.set_syntax_1779();
    if (syntax != RFC2253)
        return (name.*codeSet.parse)(text) == 0;
    VEXASNUtility::setRFC2253Name(name, text, codeSet.form, false);
    return true;
} catch (const VEXASNException&) {
    return false;
}

/// An RDN without AVAs and an empty value have no text of their own.
bool hasEmptyPart(const Name& name) {
    for (const auto& rdn : name) {
        if (rdn.get_child_count() == 0)
            return true;
        for (const auto& ava : rdn) {
            VEXASNBuffer text;
            if (ava.get_value_UTF8(text) == 0 && text.chars().find('=') == text.size() - 1)
                return true;
        }
    }
    return false;
}

/// The octets of a string need not be characters of its code set, and then they print differently in each.
bool isWellFormed(const Name& name) {
    VEXASNBuffer wide;
    VEXASNBuffer converted;
    VEXASNBuffer direct;
    return name.get_value_Univ(wide) == 0 && vexasn_U2UTF8(wide, converted) == 0 &&
           name.get_value_UTF8(direct) == 0 && direct == converted;
}

void checkOwnText(const Name& name, const CodeSet& codeSet) {
    VEXASNBuffer text;
    if (const int status = (name.*codeSet.print)(text))
        return require(status == ASN_CANT_CONVERT && text.empty());
    Name again;
    static_cast<VEXASNNameSyntax&>(again) = name;
    again.set_rdn_bigendian(name.rdn_bigendian);
    require((again.*codeSet.parse)(text) == 0 && Name::compare(name, again) == 0);
}

void checkRFC2253Text(const Name& name) {
    const VEXString text = VEXASNUtility::getRFC2253String(name, false, VEXASN_REP_UTF8);
    Name again;
    require(Name::compare(name, VEXASNUtility::setRFC2253CName(again, text, false)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VEXASNCBuffer text(data, size);
    const unsigned int choice = text.take(1)[0];
    const CodeSet& codeSet = codeSets[choice % std::size(codeSets)];
    Name name;
    if (!parse(name, text, codeSet, static_cast<Syntax>(choice / std::size(codeSets) % SYNTAX_COUNT)))
        require(name.is_present() && name.get_child_count() == 0);
    if (!isWellFormed(name) || hasEmptyPart(name))
        return 0;
    for (const CodeSet& other : codeSets)
        checkOwnText(name, other);
    if (name.get_encoding() == 0)
        checkRFC2253Text(name);
    return 0;
}
