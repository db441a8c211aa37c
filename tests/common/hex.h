#pragma once

// Bytes as the ProntoEdit stand-in records them (what was pasted into it,
// what a field holds) and as the tests expect them: two upper-case hex
// digits a byte.

#include <string>

inline std::string Hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}
