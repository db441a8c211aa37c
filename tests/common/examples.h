#pragma once

// The example telegrams that several tests use, with what the dialog shows
// for them: the summary line and, for some, the whole code. The codes are
// fixed texts, not made by the core, so that a fault there shows.

#include <cstdint>

struct ExampleTelegram {
    const char* address;
    std::uint32_t type;
    const char* value;
    const char* summary;  // as the dialog shows it with three-level addresses
};

inline constexpr ExampleTelegram SwitchOn{"1/0/1", 0x0010, "1",
                                          "GA: 01/0/001 - Bits: 1 - Data: [0001]"};
inline constexpr ExampleTelegram Temperature{"1/2/3", 0x5001, "20,5",
                                             "GA: 01/2/003 - Bits: 16 - Data: [010C]"};
inline constexpr ExampleTelegram FullByte{"1/2/3", 0x6100, "255",
                                          "GA: 01/2/003 - Bits: 8 - Data: [00FF]"};
inline constexpr ExampleTelegram Counter{"2/2/3", 0x10000, "6668",
                                         "GA: 02/2/003 - Bits: 16 - Data: [0C1A]"};

// SwitchOn, standard, once.
inline constexpr char SwitchOnStandardCode[] =
    "0000 006D 0010 0000 0026 0026 0072 0026 0026 0026 004c 0072 0098 0026 00be 0072 0026 0026 "
    "0130 0072 017c 0072 0026 0026 0130 0072 004c 0026 0026 0026 0026 0026 0026 0026 0026 03dc ";
// SwitchOn, NG, once.
inline constexpr char SwitchOnNgCode[] =
    "0000 006D 0011 0000 0026 0026 0072 0026 0026 0026 004c 00be 0098 0026 00be 00be 0026 0026 "
    "0130 00be 017c 00be 0026 0026 0130 00be 004D 0025 0026 0026 0026 0026 0026 0026 0026 0180 "
    "0011 0018 ";
// FullByte, NG, repeated.
inline constexpr char FullByteNgRepeatedCode[] =
    "0000 006D 0000 0012 0072 0026 0026 0026 0026 0026 004c 00be 004c 0026 0026 0026 00be 00be "
    "0026 0050 0100 00BE 017c 00be 0026 012B 002B 00BE 004D 0025 0026 0026 0026 0026 0026 0026 "
    "0026 0180 0011 0018 ";
// Counter, standard, once.
inline constexpr char CounterStandardCode[] =
    "0000 006D 0014 0000 0026 0026 0026 0026 0026 0026 0026 0026 004c 0072 004c 0026 004c 0026 "
    "0098 0072 0026 004c 010a 0072 004c 0026 0026 004c 0098 0072 0072 004c 00be 0072 004c 0026 "
    "0026 0026 0026 0026 0026 0026 0026 03dc ";
