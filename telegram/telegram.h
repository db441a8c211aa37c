#pragma once

#include <cstdint>

namespace lumitel {

// One EIB group telegram as the code generator needs it.
struct Telegram {
    // Bits 14..11 main group, 10..8 middle group, 7..0 subgroup; bit 15 is
    // set only by out-of-range input and is still sent.
    std::uint16_t groupAddress = 0;
    // Bit size of the type's value; 1 for an unknown type, 0 for "no code".
    int bits = 0;
    // The value's bytes in bus order: first byte low, second byte high.
    std::uint16_t data = 0;

    friend bool operator==(const Telegram&, const Telegram&) = default;
};

}  // namespace lumitel
