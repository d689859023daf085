#pragma once

#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexasnchoice.h>

/// The label of a key-database record. VEXASNUtility::getAsString gives its text.
class VEXASNLabelString : public VEXASNChoice {
public:
    enum Alternative : int { PRINTABLE = 0, VISIBLE = 1 };

    explicit VEXASNLabelString(VEXASNSecurityType security = VEXASN_NORMAL);

    VEX_ASN_IDENTITY()

    VEXASNPrintableString printable;
    VEXASNVisibleString visible;
};
