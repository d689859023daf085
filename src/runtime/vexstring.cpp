#include <vex/runtime/vexconststring.h>
#include <vex/runtime/vexstring.h>

#include <cstring>
#include <istream>
#include <ostream>

// No string of ours is longer than npos, so npos as a count needs no widening to mean "to the end".

VEXString::VEXString(const VEXString& other, unsigned int pos, unsigned int count)
    : text_(other.text_, pos, count) {}

VEXString::VEXString(const VEXConstString& other) : text_(other.data(), other.length()) {}

VEXString::VEXString(const char* text, unsigned int count) : text_(viewOf(text, count)) {}

VEXString::VEXString(const char* text) : text_(viewOf(text)) {}

VEXString::VEXString(const unsigned char* text, unsigned int count)
    : VEXString(reinterpret_cast<const char*>(text), count) {}

VEXString::VEXString(const unsigned char* text) : VEXString(reinterpret_cast<const char*>(text)) {}

VEXString& VEXString::operator=(const VEXConstString& other) {
    assign(other.data(), other.length());
    return *this;
}

VEXString& VEXString::operator=(const char* text) {
    assign(text);
    return *this;
}

VEXString& VEXString::operator=(char c) {
    assign(1, c);
    return *this;
}

VEXString& VEXString::append(const VEXString& other, unsigned int pos, unsigned int count) {
    return replace(size(), 0, other, pos, count);
}

VEXString& VEXString::append(const char* text, unsigned int count) {
    return replace(size(), 0, text, count);
}

VEXString& VEXString::append(const char* text) {
    return replace(size(), 0, text);
}

VEXString& VEXString::append(unsigned int count, char c) {
    return replace(size(), 0, count, c);
}

VEXString& VEXString::assign(const VEXString& other, unsigned int pos, unsigned int count) {
    return replace(0, npos, other, pos, count);
}

VEXString& VEXString::assign(const char* text, unsigned int count) {
    return replace(0, npos, text, count);
}

VEXString& VEXString::assign(const char* text) {
    return replace(0, npos, text);
}

VEXString& VEXString::assign(unsigned int count, char c) {
    return replace(0, npos, count, c);
}

VEXString& VEXString::insert(unsigned int at, const VEXString& other, unsigned int pos, unsigned int count) {
    return replace(at, 0, other, pos, count);
}

VEXString& VEXString::insert(unsigned int at, const char* text, unsigned int count) {
    return replace(at, 0, text, count);
}

VEXString& VEXString::insert(unsigned int at, const char* text) {
    return replace(at, 0, text);
}

VEXString& VEXString::insert(unsigned int at, unsigned int count, char c) {
    return replace(at, 0, count, c);
}

VEXString& VEXString::erase(unsigned int at, unsigned int span) {
    text_.erase(at, span);
    return *this;
}

VEXString& VEXString::replace(unsigned int at, unsigned int span, const VEXString& other, unsigned int pos,
                              unsigned int count) {
    text_.replace(at, span, other.text_, pos, count);
    return *this;
}

VEXString& VEXString::replace(unsigned int at, unsigned int span, const char* text, unsigned int count) {
    text_.replace(at, span, viewOf(text, count));
    return *this;
}

VEXString& VEXString::replace(unsigned int at, unsigned int span, const char* text) {
    text_.replace(at, span, viewOf(text));
    return *this;
}

VEXString& VEXString::replace(unsigned int at, unsigned int span, unsigned int count, char c) {
    text_.replace(at, span, count, c);
    return *this;
}

unsigned int VEXString::copy(char* out, unsigned int count, unsigned int pos) const {
    return static_cast<unsigned int>(text_.copy(out, count, pos));
}

int VEXString::compare(unsigned int at, unsigned int span, const VEXString& other, unsigned int pos,
                       unsigned int count) const {
    return text_.compare(at, span, other.text_, pos, count);
}

int VEXString::compare(unsigned int at, unsigned int span, const char* text, unsigned int count) const {
    // The overload for a view is noexcept, so a position beyond the end would end the process there.
    const std::string_view view = viewOf(text, text ? static_cast<unsigned int>(strnlen(text, count)) : 0);
    return text_.compare(at, span, view.data(), view.size());
}

std::ostream& VEXString::display(std::ostream& out) const {
    return out << text_;
}

std::istream& VEXString::getstring(std::istream& in) {
    return in >> text_;
}

std::istream& VEXString::getline(std::istream& in, char delimiter) {
    return std::getline(in, text_, delimiter);
}

VEXString VEXString::toLower() const {
    VEXString lowered = *this;
    for (char& c : lowered.text_)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

int VEXString::compare_ignorecase(const VEXString& other) const {
    return toLower().compare(other.toLower());
}

int VEXString::compare_ignorecase(const char* text) const {
    return compare_ignorecase(VEXString(text));
}

int VEXString::compare_ignorecase(unsigned int at, unsigned int span, const VEXString& other,
                                  unsigned int pos, unsigned int count) const {
    return toLower().compare(at, span, other.toLower(), pos, count);
}

unsigned int VEXString::find_ignorecase(const VEXString& other, unsigned int pos) const {
    return toLower().find(other.toLower(), pos);
}
