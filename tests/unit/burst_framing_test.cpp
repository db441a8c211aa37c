/*
 * Checks the tables and texts that turn a byte into infrared bursts. Runs reads a table row and
 * RunsByRule derives the same row from the bits, so a wrong entry shows up as a difference. The
 * later tests take the finished text from BurstsForValue, first against literal words and then by
 * length and sum. Ng has fixed texts for some indexes that depart from the rule, and these are
 * left out of the sum check.
 */
#include "pronto/burst_framing.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace lumitel {
namespace {

// A row holds run lengths in cells, on and off in turn, and the first 0 ends it.
std::vector<int> Runs(const BurstRow& row) {
    std::vector<int> runs;
    for (int entry : row) {
        if (entry == 0) break;
        runs.push_back(entry);
    }
    return runs;
}

// The framing rule written out cell by cell, to check the generated tables.
std::vector<int> RunsByRule(unsigned value, int gap) {
    // Ten cells: a lit start cell, eight data bits with the lowest first, and a lit end cell. A 0
    // bit is lit and a 1 bit is dark. Value 1 gives one lit, one dark and eight lit cells, so the
    // runs are 1, 1, 8 and then the gap.
    std::vector<bool> cells{true};
    for (int bit = 0; bit < 8; ++bit) cells.push_back(((value >> bit) & 1) == 0);
    cells.push_back(true);
    std::vector<int> runs;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i == 0 || cells[i] != cells[i - 1]) runs.push_back(0);
        ++runs.back();
    }
    runs.push_back(gap);
    return runs;
}

TEST(BurstTable, RowsFollowTheFramingRule) {
    for (unsigned value = 0; value < 256; ++value) {
        EXPECT_EQ(Runs(StandardBurstTable[value]), RunsByRule(value, 3)) << value;
        EXPECT_EQ(Runs(NgBurstTable[value]), RunsByRule(value, 5)) << value;
    }
    const std::vector<int> trailer{2, 1, 1, 1, 1, 1, 1, 1, 1, 26};
    EXPECT_EQ(Runs(StandardBurstTable[TrailerIndex]), trailer);
    EXPECT_EQ(Runs(NgBurstTable[TrailerIndex]), trailer);
}

TEST(BurstTable, SumsAndRunCounts) {
    std::vector<unsigned> tenRuns;
    for (int index = 0; index <= TrailerIndex; ++index) {
        for (const BurstTable* table : {&StandardBurstTable, &NgBurstTable}) {
            std::vector<int> runs = Runs((*table)[index]);
            int sum = std::accumulate(runs.begin(), runs.end(), 0);
            // Ten cells plus a gap of 3 or 5 make 13 or 15; the trailer's 2 + 8 * 1 + 26 makes 36.
            int expected = index == TrailerIndex ? 36 : table == &NgBurstTable ? 15 : 13;
            EXPECT_EQ(sum, expected) << index;
            EXPECT_LE(runs.size(), 10u);
            // The first and last cells are both lit, so the cells form an odd number of runs and
            // the gap makes it even. Words can therefore be counted in pairs.
            EXPECT_EQ(runs.size() % 2, 0u);
            // Ten runs is the longest row, so entry 10 must still be the closing 0 that Runs stops
            // at.
            EXPECT_EQ((*table)[index][10], 0);
        }
        if (index < TrailerIndex && Runs(StandardBurstTable[index]).size() == 10) {
            tenRuns.push_back(index);
        }
    }
    // Ten runs with the gap means nine from ten cells, so exactly one run is two cells long. It
    // can start at nine places, which gives nine values.
    EXPECT_EQ(tenRuns, (std::vector<unsigned>{85, 149, 165, 169, 170, 171, 173, 181, 213}));
}

TEST(BurstsForValue, Texts) {
    struct Case {
        int index;
        ProntoVariant variant;
        std::string_view text;
        int pairs;
    };
    using enum ProntoVariant;
    // A word is the run length times 38 periods in hex: value 0 is ten lit cells, 380 or 017c, and
    // a gap of 3, 114 or 0072. The comparison is exact, so the capital digits in some Ng texts
    // count. An index outside the table gives an empty text and 0 pairs.
    const Case cases[] = {
        {0, Standard, "017c 0072 ", 1},
        {0, Ng, "017c 00be ", 1},
        {1, Standard, "0026 0026 0130 0072 ", 2},
        {1, Ng, "0026 0026 0130 00be ", 2},
        {8, Standard, "0098 0026 00be 0072 ", 2},
        {0x55, Standard, "0026 0026 0026 0026 0026 0026 0026 0026 004c 0072 ", 5},
        {0xAA, Standard, "004c 0026 0026 0026 0026 0026 0026 0026 0026 0072 ", 5},
        {0xAA, Ng, "004c 0026 0026 0026 0026 0026 0026 0026 0026 00be ", 5},
        {0xFF, Standard, "0026 0130 0026 0072 ", 2},
        {0xFF, Ng, "0026 012B 002B 00BE ", 2},
        {2, Standard, "004c 0026 010a 0072 ", 2},
        {2, Ng, "004C 002A 0100 00BE ", 2},
        {3, Ng, "0026 0050 0100 00BE ", 2},
        {64, Ng, "0100 0030 004C 00BE ", 2},
        {128, Ng, "012B 002B 0026 00BE ", 2},
        {192, Ng, "0100 0056 0026 00BE ", 2},
        {254, Ng, "0051 0100 002B 00BE ", 2},
        {254, Standard, "004c 010a 0026 0072 ", 2},
        {TrailerIndex, Standard, "004c 0026 0026 0026 0026 0026 0026 0026 0026 03dc ", 5},
        {TrailerIndex, Ng, "004D 0025 0026 0026 0026 0026 0026 0026 0026 0180 0011 0018 ", 6},
        {-1, Standard, "", 0},
        {257, Ng, "", 0},
    };
    for (const Case& c : cases) {
        BurstText burst = BurstsForValue(c.index, c.variant);
        EXPECT_EQ(burst.text, c.text) << c.index;
        EXPECT_EQ(burst.pairs, c.pairs) << c.index;
    }
}

TEST(BurstsForValue, EveryTextIsWellFormedAndSumsToItsCells) {
    for (int index = 0; index <= TrailerIndex; ++index) {
        for (ProntoVariant variant : {ProntoVariant::Standard, ProntoVariant::Ng}) {
            BurstText burst = BurstsForValue(index, variant);
            std::string_view text = burst.text;
            ASSERT_EQ(text.size() % 5, 0u) << index;
            ASSERT_FALSE(text.empty());
            int periods = 0;
            // Each word takes five characters, four digits and a blank, so ten characters make a
            // pair.
            for (std::size_t at = 0; at < text.size(); at += 5) {
                ASSERT_EQ(text[at + 4], ' ') << index;
                periods += std::stoi(std::string(text.substr(at, 4)), nullptr, 16);
            }
            EXPECT_EQ(burst.pairs, static_cast<int>(text.size() / 10)) << index;
            bool fixed = false;
            for (const NgFixedBurst& f : NgFixedBursts)
                fixed |= variant == ProntoVariant::Ng && f.index == index;
            // Fixed texts need not add up: Ng value 2 has 76 + 42 + 256 + 190 = 564 periods, where
            // 15 cells would give 570.
            if (!fixed) {
                int cells = index == TrailerIndex ? 36 : variant == ProntoVariant::Ng ? 15 : 13;
                EXPECT_EQ(periods, cells * CellLength) << index;
            }
        }
    }
}

}  // namespace
}  // namespace lumitel
