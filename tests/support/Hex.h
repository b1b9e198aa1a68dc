#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

namespace Testing {

/// The bytes that a text such as "0A FF" spells.
inline std::string fromHex(const std::string& text) {
    std::istringstream digits(text);
    std::string bytes;
    for (unsigned byte = 0; digits >> std::hex >> byte;) {
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

inline std::string toHex(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, " %02X", static_cast<unsigned char>(byte));
        text += digits + (text.empty() ? 1 : 0);
    }
    return text;
}

}  // namespace Testing
