#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumitel::fuzz {

// The targets take text fields separated by NUL bytes, so that the seeds
// stay readable and a mutated field can hold any other byte; window texts
// and settings never hold a NUL themselves.
inline std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size,
                                       std::size_t count) {
    std::vector<std::string> fields(count);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i < count && !rest.empty(); ++i) {
        std::size_t end = i + 1 == count ? rest.npos : rest.find('\0');
        fields[i] = std::string(rest.substr(0, end));
        rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
    }
    // The last field is taken whole; cut it at a NUL like the others.
    if (std::size_t nul = fields[count - 1].find('\0'); nul != std::string::npos) {
        fields[count - 1].resize(nul);
    }
    return fields;
}

inline std::uint32_t HexField(const std::string& text) {
    std::uint32_t value = 0;
    for (char c : text.substr(0, 8)) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) break;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Fails loudly, so that libFuzzer records the input.
[[noreturn]] inline void Fail(const char* what) {
    __builtin_printf("check failed: %s\n", what);
    __builtin_trap();
}

#define LUMITEL_FUZZ_CHECK(condition) \
    do {                              \
        if (!(condition)) ::lumitel::fuzz::Fail(#condition); \
    } while (false)

}  // namespace lumitel::fuzz
