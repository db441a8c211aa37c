#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pronto/pronto_variant.h"
#include "telegram/text_format.h"

namespace lumitel {

// Carrier periods per bit cell; about 1 ms at the default 38 kHz.
inline constexpr int CellLength = 38;
inline constexpr int TrailerIndex = 256;

// Runs in cells, on and off in turn from an on run; the first 0 ends a row.
using BurstRow = std::array<std::int32_t, 11>;
using BurstTable = std::array<BurstRow, TrailerIndex + 1>;

namespace framing {

// A byte frame: a start cell (on), the eight bits least significant first
// (on for 0), a closing cell (on), then the gap (off), runs merged.
constexpr BurstRow FrameRuns(unsigned byteValue, int gapCells) {
    BurstRow row{};
    std::size_t next = 0;
    bool runIsOn = true;
    int runLength = 0;
    auto addCell = [&](bool on) {
        if (runLength > 0 && on != runIsOn) {
            row[next++] = runLength;
            runLength = 0;
        }
        runIsOn = on;
        ++runLength;
    };
    addCell(true);
    for (int bit = 0; bit < 8; ++bit) addCell(((byteValue >> bit) & 1) == 0);
    addCell(true);
    row[next++] = runLength;
    row[next] = gapCells;
    return row;
}

constexpr BurstTable MakeBurstTable(int gapCells) {
    BurstTable table{};
    for (unsigned value = 0; value < TrailerIndex; ++value)
        table[value] = FrameRuns(value, gapCells);
    table[TrailerIndex] = FrameRuns(0xAA, 26);
    return table;
}

}  // namespace framing

inline constexpr BurstTable StandardBurstTable = framing::MakeBurstTable(3);
inline constexpr BurstTable NgBurstTable = framing::MakeBurstTable(5);

constexpr const BurstTable& BurstTableOf(ProntoVariant variant) {
    return variant == ProntoVariant::Ng ? NgBurstTable : StandardBurstTable;
}

// Words the NG remotes are sent instead of the rule's for eight indices.
struct NgFixedBurst {
    int index;
    std::string_view text;
    int pairs;
};

inline constexpr std::array<NgFixedBurst, 8> NgFixedBursts{{
    {2, "004C 002A 0100 00BE ", 2},
    {3, "0026 0050 0100 00BE ", 2},
    {64, "0100 0030 004C 00BE ", 2},
    {128, "012B 002B 0026 00BE ", 2},
    {192, "0100 0056 0026 00BE ", 2},
    {254, "0051 0100 002B 00BE ", 2},
    {255, "0026 012B 002B 00BE ", 2},
    {TrailerIndex, "004D 0025 0026 0026 0026 0026 0026 0026 0026 0180 0011 0018 ", 6},
}};

struct BurstText {
    std::string_view text;  // "%04x " per word; ends with one blank
    int pairs;
};

namespace framing {

constexpr int RunCount(const BurstRow& row) {
    int count = 0;
    while (count < int(row.size()) && row[count] != 0) ++count;
    return count;
}

constexpr int CellSum(const BurstRow& row) {
    int sum = 0;
    for (int i = 0; i < RunCount(row); ++i) sum += row[i];
    return sum;
}

// The rule's sums: 13 cells a byte (Standard), 15 (NG), 36 the trailer;
// an even number of runs, never more than 10.
constexpr bool RowsAreFramed(const BurstTable& table, int byteCells) {
    for (int index = 0; index <= TrailerIndex; ++index) {
        const BurstRow& row = table[index];
        int runs = RunCount(row);
        int cells = index == TrailerIndex ? 36 : byteCells;
        if (runs > 10 || runs % 2 != 0 || CellSum(row) != cells) return false;
    }
    return true;
}

static_assert(RowsAreFramed(StandardBurstTable, 13));
static_assert(RowsAreFramed(NgBurstTable, 15));
static_assert(StandardBurstTable[0][0] == 10 && StandardBurstTable[0][1] == 3);
static_assert(RunCount(StandardBurstTable[0x55]) == 10 && RunCount(StandardBurstTable[1]) == 4);

// The texts are made once, at compile time, so a code costs only copies.
struct StoredBurstText {
    std::array<char, 60> chars{};
    std::uint8_t size = 0;
    std::uint8_t pairs = 0;
};

using StoredTexts = std::array<StoredBurstText, TrailerIndex + 1>;

constexpr StoredTexts MakeTexts(const BurstTable& table) {
    StoredTexts texts{};
    for (int index = 0; index <= TrailerIndex; ++index) {
        StoredBurstText& text = texts[index];
        int words = RunCount(table[index]);
        for (int w = 0; w < words; ++w) {
            auto periods = static_cast<std::uint16_t>(table[index][w] * CellLength);
            WriteHex4(text.chars.data() + text.size, periods, false);
            text.size += 4;
            text.chars[text.size++] = ' ';
        }
        text.pairs = static_cast<std::uint8_t>(words / 2);
    }
    return texts;
}

inline constexpr StoredTexts StandardTexts = MakeTexts(StandardBurstTable);

constexpr StoredTexts MakeNgTexts() {
    StoredTexts texts = MakeTexts(NgBurstTable);
    for (const NgFixedBurst& fixed : NgFixedBursts) {
        StoredBurstText& text = texts[fixed.index];
        text = {};
        for (char c : fixed.text) text.chars[text.size++] = c;
        text.pairs = static_cast<std::uint8_t>(fixed.pairs);
    }
    return texts;
}

inline constexpr StoredTexts NgTexts = MakeNgTexts();

// The same as words, for what works on the durations themselves.
struct StoredBurstWords {
    std::array<std::uint16_t, 12> words{};
    std::uint8_t count = 0;
};

using StoredWords = std::array<StoredBurstWords, TrailerIndex + 1>;

constexpr StoredWords MakeWords(const StoredTexts& texts) {
    StoredWords all{};
    for (int index = 0; index <= TrailerIndex; ++index) {
        const StoredBurstText& text = texts[index];
        StoredBurstWords& words = all[index];
        for (int at = 0; at + 4 <= text.size; at += 5) {
            unsigned word = 0;
            for (int i = at; i < at + 4; ++i)
                word = word << 4 | unsigned(HexDigitValue(text.chars[i]));
            words.words[words.count++] = static_cast<std::uint16_t>(word);
        }
    }
    return all;
}

inline constexpr StoredWords StandardWords = MakeWords(StandardTexts);
inline constexpr StoredWords NgWords = MakeWords(NgTexts);
static_assert(NgWords[TrailerIndex].count == 12 && NgWords[TrailerIndex].words[9] == 0x0180);
static_assert(StandardWords[0].count == 2 && StandardWords[0].words[0] == 10 * CellLength);

}  // namespace framing

// The burst words of a byte value 0..255 or of TrailerIndex, as
// BurstsForValue writes them; none for an index out of range.
struct BurstWords {
    const std::uint16_t* words;
    std::size_t count;
};

inline BurstWords BurstWordsForValue(int index, ProntoVariant variant) {
    if (index < 0 || index > TrailerIndex) return {nullptr, 0};
    const auto& all = variant == ProntoVariant::Ng ? framing::NgWords : framing::StandardWords;
    return {all[index].words.data(), all[index].count};
}

// The burst text of a byte value 0..255 or of TrailerIndex. Reads constant
// data only; an index out of range gives the empty text.
inline BurstText BurstsForValue(int index, ProntoVariant variant) {
    if (index < 0 || index > TrailerIndex) return {{}, 0};
    const auto& texts = variant == ProntoVariant::Ng ? framing::NgTexts : framing::StandardTexts;
    const framing::StoredBurstText& stored = texts[index];
    return {std::string_view(stored.chars.data(), stored.size), stored.pairs};
}

}  // namespace lumitel
