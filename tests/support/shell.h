#pragma once

#include <string>

namespace test {

/// `text` as one word of a shell command, whatever it holds: a build folder may have spaces or quotes in
/// its path.
inline std::string quoted(const std::string& text) {
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? "'\\''" : std::string(1, c);
    return word + '\'';
}

}  // namespace test
