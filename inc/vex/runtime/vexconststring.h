#pragma once

#include <vex/runtime/vexstring.h>

#include <iosfwd>
#include <memory>

// Each search comes in the four forms of VEXString, and one more for this class.
#define VEX_STRING_SEARCH(search, start)                                                 \
    unsigned int search(const VEXConstString& other, unsigned int pos = (start)) const { \
        return text_->search(*other.text_, pos);                                         \
    }                                                                                    \
    unsigned int search(const VEXString& other, unsigned int pos = (start)) const {      \
        return text_->search(other, pos);                                                \
    }                                                                                    \
    unsigned int search(const char* text, unsigned int pos, unsigned int count) const {  \
        return text_->search(text, pos, count);                                          \
    }                                                                                    \
    unsigned int search(const char* text, unsigned int pos = (start)) const {            \
        return text_->search(text, pos);                                                 \
    }                                                                                    \
    unsigned int search(char c, unsigned int pos = (start)) const {                      \
        return text_->search(c, pos);                                                    \
    }

/// An immutable string. Copies share one text, and may be made and dropped on different threads.
/// The reading members behave as those of VEXString.
class VEXConstString {
public:
    static constexpr unsigned int npos = VEXString::npos;

    VEXConstString();
    VEXConstString(const char* text, unsigned int count);
    VEXConstString(const char* text);
    VEXConstString(unsigned int count, char c);
    VEXConstString(const VEXString& text, unsigned int pos = 0, unsigned int count = npos);
    /// Shares the text of `other` when the range covers all of it.
    VEXConstString(const VEXConstString& other, unsigned int pos = 0, unsigned int count = npos);
    VEXConstString& operator=(const VEXConstString& other) = default;

    unsigned int length() const { return text_->length(); }
    unsigned int max_size() const { return text_->max_size(); }
    const char& at(unsigned int pos) const { return text_->at(pos); }
    const char* data() const { return text_->data(); }

    VEX_STRING_SEARCH(find, 0)
    VEX_STRING_SEARCH(rfind, npos)
    VEX_STRING_SEARCH(find_first_of, 0)
    VEX_STRING_SEARCH(find_last_of, npos)
    VEX_STRING_SEARCH(find_first_not_of, 0)
    VEX_STRING_SEARCH(find_last_not_of, npos)

    VEXString substr(unsigned int pos = 0, unsigned int count = npos) const {
        return text_->substr(pos, count);
    }

    int compare(const VEXConstString& other) const { return text_->compare(*other.text_); }
    int compare(const VEXString& other) const { return text_->compare(other); }
    int compare(const char* text) const { return text_->compare(text); }
    int compare(unsigned int at, unsigned int span, const VEXConstString& other, unsigned int pos = 0,
                unsigned int count = npos) const {
        return text_->compare(at, span, *other.text_, pos, count);
    }
    int compare(unsigned int at, unsigned int span, const VEXString& other, unsigned int pos = 0,
                unsigned int count = npos) const {
        return text_->compare(at, span, other, pos, count);
    }
    int compare(unsigned int at, unsigned int span, const char* text, unsigned int count = npos) const {
        return text_->compare(at, span, text, count);
    }

    std::ostream& display(std::ostream& out) const { return text_->display(out); }

    /// Copies at most `count` characters from `pos`, and a NUL, into `buffer`, which must hold count + 1
    /// bytes. Returns `buffer`; a null one throws VEX_ERR_INVALID_ARGUMENT.
    char* asCString(char* buffer, unsigned int count, unsigned int pos = 0) const;

private:
    std::shared_ptr<const VEXString> text_;
};

#undef VEX_STRING_SEARCH
