#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pronto/burst_framing.h"
#include "pronto/code_assembly.h"
#include "telegram/telegram.h"

namespace lumitel {

// The Pronto clock: one carrier period lasts the frequency word times this.
inline constexpr double ProntoClockMicroseconds = 0.241246;

double CarrierKilohertz(std::uint16_t frequencyWord);
double PeriodsToMilliseconds(double periods, std::uint16_t frequencyWord);

// The demodulation's timing tolerance. Every edge, counted in carrier
// periods from the first burst of its frame, must lie within this many
// periods of a cell boundary (0.45 of a 38-period cell). The NG fixed texts
// move edges by up to 10 periods; the receivers of learning remotes
// lengthen bursts by up to 6 periods or shorten them by up to 5, and sample
// each edge to within a period, two of which meet in every measurement
// from the frame's start: 10 + 5 + 2. Edges nearer the middle of a cell
// are refused rather than guessed.
inline constexpr int EdgeTolerance = 17;

// A gap after the closing cell is 3 cells (Standard) or 5 (NG) within the
// tolerance; one of at least this many cells ends the trailer (26 cells by
// the rule, 10.1 in NG's fixed text).
inline constexpr int TrailerGapCells = 8;

// NG's fixed trailer closes with a pair shorter than a cell, 17 periods on
// and 24 off. A burst of less than this many periods after the trailer's
// gap is that pair's (a telegram's first burst is a whole cell)...
inline constexpr int NgClosingBurstLimit = 26;  // 0.7 cell
// ...and any space of at least this many ends it: the copy that follows
// may come straight on or after any pause.
inline constexpr int NgClosingSpaceMinimum = 15;  // 0.4 cell

// A learned code's cell may be this far off 38 periods of the carrier its
// code states: a sender's clock 5 % off, 3 % of jitter on every duration
// (which may all lean one way), and the rounding of whole microseconds.
inline constexpr double CellTolerance = 0.085;

// Word positions count from 1: format, frequency, two counts, then bursts.
inline constexpr int FirstBurstWord = 5;
inline constexpr int TelegramFrameCount = 6;

enum class CodeProblem {
    None,
    // Not a learned Pronto code:
    NotAWord,           // not exactly four hexadecimal digits
    TooFewWords,        // fewer than four words
    UnsupportedFormat,  // a format word other than 0000
    ZeroFrequency,
    CountMismatch,  // the count words and the burst words disagree
    ZeroDuration,
    // A Pronto code, but not a telegram:
    NoBurstPairs,
    BothCountsUsed,
    OffGrid,         // an edge outside the tolerance
    ShortRun,        // a run shorter than a cell
    CodeEnds,        // the code ends before its sixth frame does
    BadClosingCell,  // carrier off in the closing cell
    CarrierInGap,    // carrier on after the closing cell
    BadGap,          // a gap of neither 3 nor 5 cells, nor a trailer's
    MixedGaps,       // a frame's gap differs from the lead byte's
    NotALeadByte,
    EarlyTrailer,  // a trailer's gap before the sixth frame
    NotATrailer,
    CellOff,       // the measured cell is too far off 38 periods
    CopiesDiffer,  // a later copy sends another telegram
    ExtraWords,    // words after the trailer that are no further copy
};

// "not-a-word", "count-mismatch"...: stable names for scripts.
std::string_view CodeProblemName(CodeProblem problem);

// True for the problems of a valid Pronto code that carries no telegram.
bool IsFramingProblem(CodeProblem problem);

// What is wrong with a code: the word where it shows (from 1), the frame
// (1 to 6) for framing problems, else 0, and one line that names both and
// what was expected.
struct CodeError {
    CodeProblem problem = CodeProblem::None;
    int word = 0;
    int frame = 0;
    std::string message;
    std::string where;  // the place in the form the code came in: "word 17", "line 3, value 7"

    explicit operator bool() const { return problem != CodeProblem::None; }
};

struct ProntoCode {
    std::uint16_t format = 0;
    std::uint16_t frequency = 0;
    std::uint16_t onceCount = 0;        // burst pairs sent once
    std::uint16_t repeatCount = 0;      // burst pairs sent again while the key is held
    std::vector<std::uint16_t> bursts;  // on, off, on, off... from word 5
};

struct ProntoParse {
    ProntoCode code;  // the words read before any error
    CodeError error;
};

// Strict reading of a learned Pronto code: words of four hexadecimal
// digits (either case) between white space; at least four; format 0000; a
// non-zero frequency; counts that match the burst words; no zero duration.
ProntoParse ParseProntoCode(std::string_view text);

// Frame k of a telegram: "lead byte", "address high", "address low",
// "data byte 1", "data byte 2", "trailer"; empty outside 1..6.
std::string_view FrameRoleName(int frame);

struct TelegramFrame {
    std::size_t firstBurst = 0;  // index of its first burst, from 0
    int firstWord = 0;           // position of its first burst word
    int words = 0;               // its burst words, NG's closing pair of the trailer included
    int value = 0;               // the byte; the trailer carries 0xAA
    bool trailer = false;
    bool ngFixed = false;     // exactly NG's fixed text of its index
    std::int64_t start = 0;   // periods from the first burst of the code
    std::int64_t length = 0;  // periods, gap included
    std::int64_t gap = 0;     // periods after the closing cell's boundary
};

// How a learned code departs from the cell grid, measured from the code
// itself over pairs of a burst and its space, so that long bursts and short
// spaces cancel: the cell, the median of a pair's length per cell, first
// over the pairs of one or two cells each, then over all pairs of up to ten
// cells within 0.35 cell of that grid; and the mark excess, the median over
// the short pairs of what bursts are longer (and spaces shorter) than whole
// cells. Both are in the durations' own unit.
struct TimingFit {
    double cell = 0;
    double markExcess = 0;
    std::size_t pairs = 0;  // short pairs measured; none: the cell as expected
};

// `durations`: on, off, on... ; `expectedCell`: the cell they should have.
TimingFit MeasureTiming(const std::vector<double>& durations, double expectedCell);

// Durations in periods with the fit's mark excess taken out, scaled to
// 38-period cells and rounded to whole periods (1 to FFFF).
std::vector<std::uint16_t> GridBursts(const std::vector<double>& periods, const TimingFit& fit);

// A burst's place in the form its code came in, for messages: "word 17" in
// a Pronto code, "line 3, value 7" elsewhere. Called with an index past
// the last burst for the end of the code.
using BurstPlace = std::function<std::string(std::size_t index)>;

struct TelegramReading {
    ProntoCode pronto;
    CodeError error;
    std::vector<TelegramFrame> frames;  // the first copy's, as far as they could be read
    int copies = 0;                     // telegrams in a row, each the same
    TimingFit timing;                   // in periods
    // The rest holds when there is no error.
    ProntoVariant variant = ProntoVariant::Standard;
    bool repetition = false;  // the pairs stand in the second count word
    bool ngTrailer = false;   // the trailer ends with NG's short closing pair
    int sizeCode = 0;
    // bits by the size code: 1, 2, 4, 8 or 16; 0 for size code 0, which
    // stands for every other size.
    Telegram telegram;
    // 0 when the code is word for word what the generator makes of these
    // frames (digit case aside), else the first word that differs.
    int differentWord = 0;
};

// Reads a code back into the telegram it sends: strict Pronto checking,
// the cell and mark excess measured and taken out (a cell at most
// CellTolerance off 38 periods), then demodulation by timing into six
// frames, as many times as copies follow each other. Never fails on input:
// what is wrong is in the result's error.
TelegramReading DecodeTelegramCode(std::string_view text);

// The demodulation alone, on bursts in periods of a 38-period cell:
// copies of six frames each, the same telegram in every copy. `openEnd`:
// the last space is the silence after the code, of any length (timing
// forms); `where` names places in messages. Fills the reading's frames,
// copies, telegram and error; its `pronto` is not touched.
void ReadTelegrams(const std::vector<std::uint16_t>& bursts, bool openEnd, const BurstPlace& where,
                   TelegramReading& reading);

// The place of burst `index` in a Pronto code: "word 17".
std::string ProntoWordPlace(std::size_t index);

}  // namespace lumitel
