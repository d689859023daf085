#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

class VEXConstString;

// Each search comes in the standard four forms and answers with a position or npos. (Narrowing maps
// std::string::npos onto ours.)
#define VEX_STRING_SEARCH(search, start)                                                \
    unsigned int search(const VEXString& other, unsigned int pos = (start)) const {     \
        return static_cast<unsigned int>(text_.search(other.text_, pos));               \
    }                                                                                   \
    unsigned int search(const char* text, unsigned int pos, unsigned int count) const { \
        return static_cast<unsigned int>(text_.search(viewOf(text, count), pos));       \
    }                                                                                   \
    unsigned int search(const char* text, unsigned int pos = (start)) const {           \
        return static_cast<unsigned int>(text_.search(viewOf(text), pos));              \
    }                                                                                   \
    unsigned int search(char c, unsigned int pos = (start)) const {                     \
        return static_cast<unsigned int>(text_.search(c, pos));                         \
    }

/// The string of every interface: bytes in no particular encoding, with 32-bit positions.
///
/// Members behave as those of `std::string`, and copies are independent values. A null C string counts as
/// the empty string. Case operations touch the ASCII letters only.
class VEXString {
public:
    static constexpr unsigned int npos = 0xFFFFFFFF;

    VEXString() = default;
    VEXString(const VEXString& other, unsigned int pos, unsigned int count = npos);
    VEXString(const VEXConstString& other);
    VEXString(const char* text, unsigned int count);
    VEXString(const char* text);
    VEXString(const unsigned char* text, unsigned int count);
    VEXString(const unsigned char* text);
    VEXString(unsigned int count, char c) : text_(count, c) {}
    explicit VEXString(std::string text) : text_(std::move(text)) {}

    VEXString& operator=(const VEXConstString& other);
    VEXString& operator=(const char* text);
    VEXString& operator=(char c);

    unsigned int size() const { return static_cast<unsigned int>(text_.size()); }
    unsigned int length() const { return size(); }
    unsigned int max_size() const { return npos; }
    unsigned int capacity() const { return static_cast<unsigned int>(text_.capacity()); }
    bool empty() const { return text_.empty(); }
    void resize(unsigned int count, char c = '\0') { text_.resize(count, c); }
    void reserve(unsigned int count = 0) { text_.reserve(count); }
    void clear() { text_.clear(); }

    const char& operator[](unsigned int pos) const { return text_[pos]; }
    char& operator[](unsigned int pos) { return text_[pos]; }
    const char& at(unsigned int pos) const { return text_.at(pos); }
    char& at(unsigned int pos) { return text_.at(pos); }

    VEXString& operator+=(const VEXString& other) { return append(other); }
    VEXString& operator+=(const char* text) { return append(text); }
    VEXString& operator+=(char c) { return append(1, c); }
    void push_back(char c) { text_.push_back(c); }

    VEXString& append(const VEXString& other, unsigned int pos = 0, unsigned int count = npos);
    VEXString& append(const char* text, unsigned int count);
    VEXString& append(const char* text);
    VEXString& append(unsigned int count, char c);

    VEXString& assign(const VEXString& other, unsigned int pos = 0, unsigned int count = npos);
    VEXString& assign(const char* text, unsigned int count);
    VEXString& assign(const char* text);
    VEXString& assign(unsigned int count, char c);

    VEXString& insert(unsigned int at, const VEXString& other, unsigned int pos = 0,
                      unsigned int count = npos);
    VEXString& insert(unsigned int at, const char* text, unsigned int count);
    VEXString& insert(unsigned int at, const char* text);
    VEXString& insert(unsigned int at, unsigned int count, char c);

    VEXString& erase(unsigned int at = 0, unsigned int span = npos);

    VEXString& replace(unsigned int at, unsigned int span, const VEXString& other, unsigned int pos = 0,
                       unsigned int count = npos);
    VEXString& replace(unsigned int at, unsigned int span, const char* text, unsigned int count);
    VEXString& replace(unsigned int at, unsigned int span, const char* text);
    VEXString& replace(unsigned int at, unsigned int span, unsigned int count, char c);

    /// Adds no NUL. Returns the number of characters copied.
    unsigned int copy(char* out, unsigned int count, unsigned int pos = 0) const;
    void swap(VEXString& other) noexcept { text_.swap(other.text_); }
    const char* c_str() const { return text_.c_str(); }
    const char* data() const { return text_.data(); }
    std::string_view view() const { return text_; }

    VEX_STRING_SEARCH(find, 0)
    VEX_STRING_SEARCH(rfind, npos)
    VEX_STRING_SEARCH(find_first_of, 0)
    VEX_STRING_SEARCH(find_last_of, npos)
    VEX_STRING_SEARCH(find_first_not_of, 0)
    VEX_STRING_SEARCH(find_last_not_of, npos)

    VEXString substr(unsigned int pos = 0, unsigned int count = npos) const { return {*this, pos, count}; }

    int compare(const VEXString& other) const { return text_.compare(other.text_); }
    int compare(unsigned int at, unsigned int span, const VEXString& other, unsigned int pos = 0,
                unsigned int count = npos) const;
    int compare(const char* text) const { return text_.compare(viewOf(text)); }
    /// Compares with at most `count` characters of `text`, stopping at its NUL.
    int compare(unsigned int at, unsigned int span, const char* text, unsigned int count = npos) const;

    std::ostream& display(std::ostream& out) const;
    /// Reads one word.
    std::istream& getstring(std::istream& in);
    std::istream& getline(std::istream& in, char delimiter = '\n');

    /// A copy that shares no storage with this string.
    VEXString duplicate() const { return *this; }
    VEXString toLower() const;
    int compare_ignorecase(const VEXString& other) const;
    int compare_ignorecase(const char* text) const;
    int compare_ignorecase(unsigned int at, unsigned int span, const VEXString& other, unsigned int pos,
                           unsigned int count) const;
    unsigned int find_ignorecase(const VEXString& other, unsigned int pos = 0) const;

private:
    static std::string_view viewOf(const char* text) { return text ? text : ""; }
    static std::string_view viewOf(const char* text, unsigned int count) {
        return text ? std::string_view(text, count) : "";
    }

    std::string text_;
};

#undef VEX_STRING_SEARCH

inline bool operator==(const VEXString& a, const VEXString& b) {
    return a.view() == b.view();
}
inline bool operator!=(const VEXString& a, const VEXString& b) {
    return a.view() != b.view();
}
inline bool operator<(const VEXString& a, const VEXString& b) {
    return a.view() < b.view();
}

inline VEXString operator+(VEXString a, const VEXString& b) {
    a += b;
    return a;
}

inline std::ostream& operator<<(std::ostream& out, const VEXString& text) {
    return text.display(out);
}
