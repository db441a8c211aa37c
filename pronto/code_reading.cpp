#include "pronto/code_reading.h"

#include <algorithm>
#include <array>

#include "telegram/text_format.h"

namespace lumitel {

namespace {

constexpr bool ReadWord(std::string_view text, std::uint16_t& word) {
    if (text.size() != 4) return false;
    unsigned value = 0;
    for (char c : text) {
        int digit = HexDigitValue(c);
        if (digit < 0) return false;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    word = static_cast<std::uint16_t>(value);
    return true;
}

// NG's fixed texts as words, to recognise them in a code.
struct FixedWords {
    int index = 0;
    std::array<std::uint16_t, 12> words{};
    std::size_t count = 0;
};

constexpr std::array<FixedWords, NgFixedBursts.size()> MakeFixedWords() {
    std::array<FixedWords, NgFixedBursts.size()> all{};
    for (std::size_t f = 0; f < NgFixedBursts.size(); ++f) {
        std::string_view text = NgFixedBursts[f].text;
        all[f].index = NgFixedBursts[f].index;
        for (std::size_t at = 0; at + 4 <= text.size(); at += 5) {
            ReadWord(text.substr(at, 4), all[f].words[all[f].count++]);
        }
    }
    return all;
}

constexpr auto NgFixedWords = MakeFixedWords();
static_assert(NgFixedWords[7].count == 12 && NgFixedWords[7].words[9] == 0x0180);

// Periods as cells with one decimal: "4.4".
// Rounded on the magnitude, so that a negative time reads "-0.3", never "0.-3".
std::string Cells(std::int64_t periods) {
    std::int64_t magnitude = periods < 0 ? -periods : periods;
    std::int64_t tenths = (magnitude * 10 + CellLength / 2) / CellLength;
    std::string sign = periods < 0 && tenths != 0 ? "-" : "";
    return sign + DecimalText(tenths / 10) + "." + DecimalText(tenths % 10);
}

// A word as it was typed, fit for a one-line message.
std::string Quoted(std::string_view word) {
    constexpr std::size_t shown = 16;
    std::string text = "\"";
    for (std::size_t i = 0; i < word.size() && i < shown; ++i) {
        auto c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            text += static_cast<char>(c);
        } else {
            text += ByteEscape(c);
        }
    }
    if (word.size() > shown) text += "...";
    return text + "\"";
}

std::string_view FormatName(std::uint16_t format) {
    switch (format) {
        case 0x0100:
            return "learned, unmodulated";
        case 0x5000:
            return "RC5";
        case 0x5001:
            return "RC5x";
        case 0x6000:
            return "RC6";
        case 0x6001:
            return "RC6A";
        default:
            return "unknown";
    }
}

CodeError Fail(CodeProblem problem, int word, int frame, const std::string& detail) {
    CodeError error{problem, word, frame, {}};
    if (frame != 0) {
        error.message +=
            "frame " + DecimalText(frame) + " (" + std::string(FrameRoleName(frame)) + ")";
        error.message += word != 0 ? ", " : ": ";
    }
    if (word != 0) error.message += "word " + DecimalText(word) + ": ";
    error.message += detail;
    return error;
}

int BurstWord(std::size_t index) { return FirstBurstWord + static_cast<int>(index); }

// Start cell, eight data bits, closing cell: the edge after which the gap begins.
constexpr std::int64_t ClosingEdge = 10;

struct FrameScan {
    int value = 0;
    std::size_t words = 0;
    std::int64_t length = 0;
    std::int64_t gap = 0;
};

// The nearest cell boundary of an edge, if the edge lies close enough.
bool OnGrid(std::int64_t periods, std::int64_t& cell, std::int64_t& off) {
    cell = (periods + CellLength / 2) / CellLength;
    off = periods - cell * CellLength;
    return off >= -EdgeTolerance && off <= EdgeTolerance;
}

CodeError OffGrid(std::size_t index, int frame, std::int64_t periods, std::int64_t off,
                  bool burst) {
    return Fail(CodeProblem::OffGrid, BurstWord(index), frame,
                std::string(burst ? "the burst" : "the space") + " ends " + DecimalText(periods) +
                    " periods (" + Cells(periods) + " cells) after the frame's start, " +
                    DecimalText(off < 0 ? -off : off) + " from a cell boundary; expected at most " +
                    DecimalText(EdgeTolerance) + " (0.45 cell)");
}

// One byte frame from bursts[at], which begins a pair: runs are cut at
// the cell boundaries nearest their edges, counted from the frame's start
// so that jitter does not add up.
CodeError ScanFrame(const std::vector<std::uint16_t>& bursts, std::size_t at, int frame,
                    FrameScan& scan) {
    std::int64_t t = 0;
    std::int64_t cell = 0;
    int value = 0;
    for (std::size_t i = at;; i += 2) {
        std::int64_t end = 0, off = 0;
        t += bursts[i];
        if (!OnGrid(t, end, off)) return OffGrid(i, frame, t, off, true);
        if (end <= cell) {
            return Fail(CodeProblem::ShortRun, BurstWord(i), frame,
                        "a burst of " + DecimalText(bursts[i]) +
                            " periods, shorter than a cell; expected at least one cell (" +
                            DecimalText(CellLength) + " periods)");
        }
        if (end > ClosingEdge) {
            return Fail(CodeProblem::CarrierInGap, BurstWord(i), frame,
                        "the carrier stays on until cell " + DecimalText(end) +
                            "; expected the gap (off) after the closing cell, cell 10");
        }
        cell = end;  // cells up to here are on: data bits 0

        t += bursts[i + 1];  // the counts made the bursts whole pairs
        if (cell == ClosingEdge) {
            scan.value = value;
            scan.words = i + 2 - at;
            scan.length = t;
            scan.gap = t - ClosingEdge * CellLength;
            return {};
        }
        if (!OnGrid(t, end, off)) return OffGrid(i + 1, frame, t, off, false);
        if (end <= cell) {
            return Fail(CodeProblem::ShortRun, BurstWord(i + 1), frame,
                        "a space of " + DecimalText(bursts[i + 1]) +
                            " periods, shorter than a cell; expected at least one cell (" +
                            DecimalText(CellLength) + " periods)");
        }
        if (end >= ClosingEdge) {
            return Fail(CodeProblem::BadClosingCell, BurstWord(i + 1), frame,
                        "the carrier is off in the closing cell (cell 10); expected on");
        }
        for (std::int64_t c = cell; c < end; ++c) value |= 1 << (c - 1);  // off: data bit 1
        cell = end;
        if (i + 2 >= bursts.size()) {
            return Fail(CodeProblem::CodeEnds, BurstWord(i + 2), frame,
                        "the code ends after cell " + DecimalText(cell) +
                            " of the frame; expected the rest of the frame up to its closing "
                            "cell and gap");
        }
    }
}

enum class GapKind { Standard, Ng, Trailer, Bad };

GapKind KindOfGap(std::int64_t gap) {
    auto near = [gap](std::int64_t cells) {
        std::int64_t off = gap - cells * CellLength;
        return off >= -EdgeTolerance && off <= EdgeTolerance;
    };
    if (near(3)) return GapKind::Standard;
    if (near(5)) return GapKind::Ng;
    if (gap >= std::int64_t{TrailerGapCells} * CellLength) return GapKind::Trailer;
    return GapKind::Bad;
}

bool IsNgFixed(const std::vector<std::uint16_t>& bursts, std::size_t at, std::size_t words,
               int index) {
    for (const FixedWords& fixed : NgFixedWords) {
        if (fixed.index != index) continue;
        return fixed.count == words &&
               std::equal(fixed.words.begin(), fixed.words.begin() + words, bursts.begin() + at);
    }
    return false;
}

std::vector<std::uint16_t> AllWords(const ProntoCode& code) {
    std::vector<std::uint16_t> words{code.format, code.frequency, code.onceCount, code.repeatCount};
    words.insert(words.end(), code.bursts.begin(), code.bursts.end());
    return words;
}

}  // namespace

double CarrierKilohertz(std::uint16_t frequencyWord) {
    return frequencyWord == 0 ? 0.0 : 1000.0 / (frequencyWord * ProntoClockMicroseconds);
}

double PeriodsToMilliseconds(double periods, std::uint16_t frequencyWord) {
    return periods * frequencyWord * ProntoClockMicroseconds / 1000.0;
}

std::string_view CodeProblemName(CodeProblem problem) {
    switch (problem) {
        case CodeProblem::None:
            return "none";
        case CodeProblem::NotAWord:
            return "not-a-word";
        case CodeProblem::TooFewWords:
            return "too-few-words";
        case CodeProblem::UnsupportedFormat:
            return "unsupported-format";
        case CodeProblem::ZeroFrequency:
            return "zero-frequency";
        case CodeProblem::CountMismatch:
            return "count-mismatch";
        case CodeProblem::ZeroDuration:
            return "zero-duration";
        case CodeProblem::NoBurstPairs:
            return "no-burst-pairs";
        case CodeProblem::BothCountsUsed:
            return "both-counts-used";
        case CodeProblem::OffGrid:
            return "off-grid";
        case CodeProblem::ShortRun:
            return "short-run";
        case CodeProblem::CodeEnds:
            return "code-ends";
        case CodeProblem::BadClosingCell:
            return "bad-closing-cell";
        case CodeProblem::CarrierInGap:
            return "carrier-in-gap";
        case CodeProblem::BadGap:
            return "bad-gap";
        case CodeProblem::MixedGaps:
            return "mixed-gaps";
        case CodeProblem::NotALeadByte:
            return "not-a-lead-byte";
        case CodeProblem::EarlyTrailer:
            return "early-trailer";
        case CodeProblem::NotATrailer:
            return "not-a-trailer";
        case CodeProblem::ExtraWords:
            return "extra-words";
    }
    return "unknown";
}

bool IsFramingProblem(CodeProblem problem) {
    return problem >= CodeProblem::NoBurstPairs && problem <= CodeProblem::ExtraWords;
}

std::string_view FrameRoleName(int frame) {
    switch (frame) {
        case 1:
            return "lead byte";
        case 2:
            return "address high";
        case 3:
            return "address low";
        case 4:
            return "data byte 1";
        case 5:
            return "data byte 2";
        case 6:
            return "trailer";
        default:
            return {};
    }
}

ProntoParse ParseProntoCode(std::string_view text) {
    ProntoParse result;
    std::vector<std::uint16_t> words;
    words.reserve(text.size() / 5 + 1);
    for (std::size_t at = 0;;) {
        std::string_view word = NextWord(text, at);
        if (word.empty()) break;
        std::uint16_t value = 0;
        if (!ReadWord(word, value)) {
            result.error = Fail(CodeProblem::NotAWord, static_cast<int>(words.size()) + 1, 0,
                                Quoted(word) + " is not four hexadecimal digits");
            return result;
        }
        words.push_back(value);
    }
    ProntoCode& code = result.code;
    if (words.size() < 4) {
        std::string detail = words.empty() ? "the code is empty"
                                           : "the code ends after " + DecimalText(words.size()) +
                                                 (words.size() == 1 ? " word" : " words");
        result.error = Fail(CodeProblem::TooFewWords, static_cast<int>(words.size()) + 1, 0,
                            detail + "; expected at least four (format, frequency, two counts)");
        return result;
    }
    code.format = words[0];
    code.frequency = words[1];
    code.onceCount = words[2];
    code.repeatCount = words[3];
    code.bursts.assign(words.begin() + 4, words.end());

    if (code.format != 0x0000) {
        result.error =
            Fail(CodeProblem::UnsupportedFormat, 1, 0,
                 "format " + WordText(code.format) + " (" + std::string(FormatName(code.format)) +
                     ") is not supported; expected 0000 (learned, modulated)");
        return result;
    }
    if (code.frequency == 0) {
        result.error = Fail(CodeProblem::ZeroFrequency, 2, 0,
                            "frequency word 0000; expected a non-zero carrier frequency word");
        return result;
    }
    std::size_t pairs = std::size_t{code.onceCount} + code.repeatCount;
    std::size_t have = code.bursts.size();
    std::string counted = "words 3 and 4 count " + DecimalText(code.onceCount) + " + " +
                          DecimalText(code.repeatCount) + " burst pairs (" +
                          DecimalText(2 * pairs) + " burst words)";
    if (have < 2 * pairs) {
        result.error =
            Fail(CodeProblem::CountMismatch, static_cast<int>(words.size()) + 1, 0,
                 "the code ends after " + DecimalText(have) + " burst words, but " + counted);
        return result;
    }
    if (have > 2 * pairs) {
        result.error = Fail(CodeProblem::CountMismatch, BurstWord(2 * pairs), 0,
                            "expected the end of the code, as " + counted + ", but " +
                                DecimalText(have) + " follow");
        return result;
    }
    auto zero = std::find(code.bursts.begin(), code.bursts.end(), 0);
    if (zero != code.bursts.end()) {
        result.error = Fail(CodeProblem::ZeroDuration,
                            BurstWord(static_cast<std::size_t>(zero - code.bursts.begin())), 0,
                            "duration 0000; expected a non-zero duration");
    }
    return result;
}

TelegramReading DecodeTelegramCode(std::string_view text) {
    TelegramReading reading;
    ProntoParse parse = ParseProntoCode(text);
    reading.pronto = std::move(parse.code);
    if (parse.error) {
        reading.error = std::move(parse.error);
        return reading;
    }
    const ProntoCode& code = reading.pronto;
    const std::vector<std::uint16_t>& bursts = code.bursts;
    if (code.onceCount == 0 && code.repeatCount == 0) {
        reading.error = Fail(CodeProblem::NoBurstPairs, 3, 0,
                             "no burst pairs in words 3 and 4; expected a telegram's pairs in "
                             "one of them");
        return reading;
    }
    if (code.onceCount != 0 && code.repeatCount != 0) {
        reading.error =
            Fail(CodeProblem::BothCountsUsed, 4, 0,
                 WordText(code.repeatCount) + " repeated pairs after " + WordText(code.onceCount) +
                     " sent once; expected 0000 in one of the count words");
        return reading;
    }
    reading.repetition = code.onceCount == 0;

    FrameSequence indices{};
    GapKind variantGap = GapKind::Standard;
    std::size_t at = 0;
    std::int64_t start = 0;
    for (int frame = 1; frame <= TelegramFrameCount; ++frame) {
        if (at >= bursts.size()) {
            reading.error = Fail(CodeProblem::CodeEnds, BurstWord(at), frame,
                                 "the code ends after word " + DecimalText(BurstWord(at) - 1) +
                                     "; expected six frames (lead byte, address high and low, "
                                     "two data bytes, trailer)");
            return reading;
        }
        FrameScan scan;
        if (CodeError error = ScanFrame(bursts, at, frame, scan)) {
            reading.error = std::move(error);
            return reading;
        }
        TelegramFrame read;
        read.firstWord = BurstWord(at);
        read.words = static_cast<int>(scan.words);
        read.value = scan.value;
        read.start = start;
        read.length = scan.length;
        read.gap = scan.gap;
        const int gapWord = read.firstWord + read.words - 1;
        const GapKind gap = KindOfGap(scan.gap);
        const std::string gapText = "a gap of " + Cells(scan.gap) + " cells";

        if (gap == GapKind::Bad) {
            reading.error = Fail(CodeProblem::BadGap, gapWord, frame,
                                 gapText +
                                     " after the closing cell; expected 3 (Standard) or 5 "
                                     "(NG) cells, or at least " +
                                     DecimalText(TrailerGapCells) + " after the trailer");
            return reading;
        }
        if (frame < TelegramFrameCount) {
            reading.frames.push_back(read);
            if (gap == GapKind::Trailer) {
                reading.error = Fail(CodeProblem::EarlyTrailer, gapWord, frame,
                                     gapText + " after byte " + ByteText(scan.value) +
                                         "; expected 3 (Standard) or 5 (NG) cells, as the "
                                         "trailer comes only as frame 6");
                return reading;
            }
            if (frame == 1) {
                variantGap = gap;
                if ((scan.value & 0xF0) != LeadByteBase || (scan.value & 0x0F) > 5) {
                    reading.error = Fail(CodeProblem::NotALeadByte, read.firstWord, frame,
                                         "byte " + ByteText(scan.value) +
                                             "; expected a lead byte, 0x50 to 0x55 (0x50 OR "
                                             "the size code)");
                    return reading;
                }
            } else if (gap != variantGap) {
                bool ng = variantGap == GapKind::Ng;
                reading.error =
                    Fail(CodeProblem::MixedGaps, gapWord, frame,
                         gapText + "; expected " + (ng ? "5" : "3") + " like the lead byte's (" +
                             (ng ? "NG" : "Standard") + ")");
                return reading;
            }
            reading.frames.back().ngFixed = IsNgFixed(bursts, at, scan.words, scan.value);
            indices[frame - 1] = scan.value;
        } else {
            read.trailer = true;
            if (scan.value != 0xAA || gap != GapKind::Trailer) {
                reading.frames.push_back(read);
                reading.error = Fail(CodeProblem::NotATrailer, read.firstWord, frame,
                                     "byte " + ByteText(scan.value) + " with " + gapText +
                                         "; expected the trailer, 0xAA with a gap of at least " +
                                         DecimalText(TrailerGapCells) + " cells");
                return reading;
            }
            std::size_t rest = bursts.size() - (at + scan.words);
            std::size_t after = at + scan.words;
            // NG's fixed trailer ends with a pair shorter than a cell.
            if (rest == 2 && bursts[after] < CellLength && bursts[after + 1] < CellLength) {
                reading.ngTrailer = true;
                read.words += 2;
                read.length += bursts[after] + bursts[after + 1];
                rest = 0;
            }
            read.ngFixed =
                IsNgFixed(bursts, at, static_cast<std::size_t>(read.words), TrailerIndex);
            reading.frames.push_back(read);
            if (rest != 0) {
                reading.error = Fail(CodeProblem::ExtraWords, read.firstWord + read.words, 0,
                                     "expected the end of the code after the trailer (frame 6)");
                return reading;
            }
            indices[frame - 1] = TrailerIndex;
        }
        at += static_cast<std::size_t>(read.words);
        start += read.length;
    }

    reading.variant = variantGap == GapKind::Ng ? ProntoVariant::Ng : ProntoVariant::Standard;
    reading.sizeCode = indices[0] & 0x0F;
    reading.telegram = TelegramOfFrames(indices);

    std::string header = WordText(code.format) + " " + WordText(code.frequency);
    ProntoParse generated = ParseProntoCode(
        BuildProntoCodeOfFrames(indices, reading.variant, reading.repetition, header));
    std::vector<std::uint16_t> ours = AllWords(generated.code), theirs = AllWords(code);
    auto [mine, given] = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
    if (mine != ours.end() || given != theirs.end()) {
        reading.differentWord = static_cast<int>(given - theirs.begin()) + 1;
    }
    return reading;
}

}  // namespace lumitel
