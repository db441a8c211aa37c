/*
 * Computes the expected results for address parsing, address display and code texts, keeping no
 * state between calls. An address is split at its slashes, and its fields go through the decimal
 * reading and are packed into a 16-bit word, which the display takes apart again. A code text
 * comes from walking six table indexes made from a telegram and counting burst pairs on the way.
 */
#pragma once

// Straightforward restatements of the rules, written for clarity, not speed,
// against which the fuzz targets check the real operations.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "pronto/burst_framing.h"
#include "pronto/pronto_variant.h"
#include "telegram/telegram.h"

namespace lumitel::fuzz {

// strchr also finds the terminating NUL, so without the test of c the skipping loop would run past
// the end of a text.
inline bool IsCSpace(char c) { return c && std::strchr(" \t\n\v\f\r", c) != nullptr; }

// atoi's reading, wrapping modulo 2^32 as the program's conversion does.
inline std::int32_t ReferenceDecimalToInt(const char* text) {
    while (IsCSpace(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    std::uint64_t value = 0;
    // Reducing at each digit keeps the product well inside 64 bits; "4294967297" reads as 1.
    for (; *text >= '0' && *text <= '9'; ++text) value = (value * 10 + (*text - '0')) % 4294967296u;
    // The outer modulo turns the 2^32 that "-0" yields back into 0.
    if (negative) value = (4294967296u - value) % 4294967296u;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

inline std::uint16_t ReferenceParseGroupAddress(const char* text) {
    const char* first = std::strchr(text, '/');
    if (!first) return 0;
    std::int64_t a = ReferenceDecimalToInt(text);
    std::int64_t b = ReferenceDecimalToInt(first + 1);
    const char* second = std::strchr(first + 1, '/');
    auto bits = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    // The last field is merged unmasked: "0/2048" gives 2048, the same word as "1/0".
    if (!second) return static_cast<std::uint16_t>((bits(a) << 11 | bits(b)) & 0xFFFF);
    std::int64_t c = ReferenceDecimalToInt(second + 1);
    std::uint32_t high = (bits(a) << 3 | bits(b)) & 0xFF;
    return static_cast<std::uint16_t>((high << 8 | bits(c)) & 0xFFFF);
}

// The mask 0x0F leaves out the word's top bit, so 0x0A03 and 0x8A03 both show as 01/2/003, or as
// 01/0515 in two levels.
inline std::string ReferenceFormatGroupAddress(std::uint16_t word, int gaDual) {
    char text[32];
    if (gaDual) {
        std::snprintf(text, sizeof text, "%02d/%04d", (word >> 11) & 0x0F, word & 0x07FF);
    } else {
        std::snprintf(text, sizeof text, "%02d/%d/%03d", (word >> 11) & 0x0F, (word >> 8) & 0x07,
                      word & 0xFF);
    }
    return text;
}

// The code text assembled from the burst tables and the NG fixed texts.
inline std::string ReferenceProntoCode(const Telegram& telegram, ProntoVariant variant,
                                       bool repetition, std::string header) {
    if (telegram.bits == 0) return "";
    while (!header.empty() && IsCSpace(header.back())) header.pop_back();
    int size = telegram.bits == 1 ? 1 : telegram.bits == 2 ? 2 : telegram.bits == 4 ? 3
             : telegram.bits == 8 ? 4 : telegram.bits == 16 ? 5 : 0;
    int hi = telegram.data >> 8, lo = telegram.data & 0xFF;
    // 16-bit data goes low byte first: 0x1234 gives 0x34, then 0x12. The other sizes put the high
    // byte first.
    int frames[6] = {0x50 | size, telegram.groupAddress >> 8, telegram.groupAddress & 0xFF,
                     size == 5 ? lo : hi, size == 5 ? hi : lo, TrailerIndex};
    std::string bursts;
    int pairs = 0;
    for (int index : frames) {
        bool fixed = false;
        for (const NgFixedBurst& f : NgFixedBursts) {
            if (variant == ProntoVariant::Ng && f.index == index) {
                bursts += f.text;
                pairs += f.pairs;
                fixed = true;
            }
        }
        if (fixed) continue;
        const BurstRow& row = BurstTableOf(variant)[index];
        int words = 0;
        for (int cells : row) {
            // A zero cell ends the row early; what follows it is neither written nor counted.
            if (cells == 0) break;
            char word[8];
            std::snprintf(word, sizeof word, "%04x ", cells * CellLength);
            bursts += word;
            ++words;
        }
        pairs += words / 2;
    }
    char counts[16];
    // The pair count goes into the second field for a repetition and into the first otherwise: 34
    // pairs give "0000 0022" or "0022 0000".
    std::snprintf(counts, sizeof counts, repetition ? "0000 %04X " : "%04X 0000 ", pairs);
    return header + " " + counts + bursts;
}

}  // namespace lumitel::fuzz
