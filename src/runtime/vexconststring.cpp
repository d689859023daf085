#include <vex/runtime/vexconststring.h>
#include <vex/runtime/vexexception.h>

VEXConstString::VEXConstString() : text_(std::make_shared<VEXString>()) {}

VEXConstString::VEXConstString(const char* text, unsigned int count)
    : text_(std::make_shared<VEXString>(text, count)) {}

VEXConstString::VEXConstString(const char* text) : text_(std::make_shared<VEXString>(text)) {}

VEXConstString::VEXConstString(unsigned int count, char c) : text_(std::make_shared<VEXString>(count, c)) {}

VEXConstString::VEXConstString(const VEXString& text, unsigned int pos, unsigned int count)
    : text_(std::make_shared<VEXString>(text, pos, count)) {}

VEXConstString::VEXConstString(const VEXConstString& other, unsigned int pos, unsigned int count)
    : text_(pos == 0 && count >= other.length() ? other.text_
                                                : std::make_shared<VEXString>(*other.text_, pos, count)) {}

char* VEXConstString::asCString(char* buffer, unsigned int count, unsigned int pos) const {
    if (!buffer)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT);
    buffer[text_->copy(buffer, count, pos)] = '\0';
    return buffer;
}
