/*
 * Turns the text of a Pronto code back into the telegram it sends and says, for input it refuses,
 * where and why. DecodeTelegramCode runs the stages in order: strict parsing, measuring the cell
 * and mark excess, correcting the bursts with them, demodulating, and lastly rebuilding the code
 * to find the first word that differs. Each stage relies on the one before, and the first error
 * ends the reading with whatever was gathered so far. ReadTelegrams enters at the demodulation for
 * durations that never were a Pronto code, so the Demodulator knows bursts by index and asks the
 * caller's BurstPlace to name them in messages.
 */
#include "pronto/code_reading.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "telegram/text_format.h"

namespace lumitel {

namespace {

// Leading zeros are required, as any length but four is refused. Four digits fill sixteen bits
// exactly, so the narrowing cast loses nothing. On failure `word` keeps its old value.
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

// Periods as cells with one decimal: "4.4".
// Rounded on the magnitude, so that a negative time reads "-0.3", never "0.-3".
std::string Cells(std::int64_t periods) {
    std::int64_t magnitude = periods < 0 ? -periods : periods;
    // Half a cell is added before dividing, to round to the nearest tenth: 168 periods give (1680
    // + 19) / 38 = 44, "4.4".
    std::int64_t tenths = (magnitude * 10 + CellLength / 2) / CellLength;
    // A time that rounds to zero loses its sign: -1 period gives 29 / 38 = 0 tenths and reads
    // "0.0".
    std::string sign = periods < 0 && tenths != 0 ? "-" : "";
    return sign + DecimalText(tenths / 10) + "." + DecimalText(tenths % 10);
}

// A word as it was typed, fit for a one-line message.
std::string Quoted(std::string_view word) {
    // At most 16 bytes are shown, so that a long run without white space cannot flood the message.
    // Quotes and backslashes are escaped along with unprintable bytes, which keeps the end of the
    // quoted word unmistakable.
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

// For errors found outside the demodulation; inside Demodulator the member of the same name hides
// this one. A `word` or `frame` of 0 means there is none to name and leaves that part out: word 3
// and frame 0 give "word 3: " and the detail.
CodeError Fail(CodeProblem problem, int word, int frame, const std::string& detail) {
    CodeError error{problem, word, frame, {}, {}};
    if (word != 0) error.where = "word " + DecimalText(word);
    if (frame != 0) {
        error.message +=
            "frame " + DecimalText(frame) + " (" + std::string(FrameRoleName(frame)) + ")";
        error.message += word != 0 ? ", " : ": ";
    }
    if (word != 0) error.message += "word " + DecimalText(word) + ": ";
    error.message += detail;
    return error;
}

// Turns a burst index, from 0, into a word position, from 1: index 0 is word 5, after the four
// header words.
int BurstWord(std::size_t index) { return FirstBurstWord + static_cast<int>(index); }

// Start cell, eight data bits, closing cell: the edge after which the gap begins.
constexpr std::int64_t ClosingEdge = 10;

// What ScanFrame found out about one frame. It is filled only when the closing cell was reached,
// so after an error it holds nothing but defaults.
struct FrameScan {
    int value = 0;
    // Burst words of the frame, the space of its gap included, so that adding it to the frame's
    // index leads to the next frame.
    std::size_t words = 0;
    std::int64_t length = 0;
    std::int64_t gap = 0;    // from the closing cell's boundary
    std::int64_t space = 0;  // the space itself, from the closing burst's end
    bool openGap = false;    // the gap is the silence after the code
};

// The nearest cell boundary of an edge, if the edge lies close enough.
bool OnGrid(std::int64_t periods, std::int64_t& cell, std::int64_t& off) {
    // Half a cell is added so that the division rounds to the nearest boundary, which needs
    // `periods` not to be negative. 168 periods give cell 4 and off 16, accepted; 170 give cell 4
    // and off 18, refused; 173 give cell 5 and off -17, accepted again.
    cell = (periods + CellLength / 2) / CellLength;
    off = periods - cell * CellLength;
    return off >= -EdgeTolerance && off <= EdgeTolerance;
}

// Bad is any length that fits none of the others; ReadCopy decides which kind is allowed after
// which frame.
enum class GapKind { Standard, Ng, Trailer, Bad };

// With 38-period cells and a tolerance of 17, Standard is 97 to 131 periods, Ng 173 to 207 and
// Trailer 304 or more. The ranges do not touch, so the order of the tests does not matter; a wider
// tolerance could make them overlap.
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

// True only if the bursts from `at` are, word for word, the NG text of an index listed in
// NgFixedBursts. No timing tolerance applies, so a learned code with jitter usually fails this and
// is still read well.
bool IsNgFixed(const std::vector<std::uint16_t>& bursts, std::size_t at, std::size_t words,
               int index) {
    for (const NgFixedBurst& fixed : NgFixedBursts) {
        if (fixed.index != index) continue;
        const BurstWords ng = BurstWordsForValue(index, ProntoVariant::Ng);
        // The range check must stand before std::equal, which would otherwise read past the last
        // burst.
        return ng.count == words && at + words <= bursts.size() &&
               std::equal(ng.words, ng.words + words, bursts.begin() + at);
    }
    return false;
}

// Lays a code out in its word order, so that an offset in the result plus one is a word position.
std::vector<std::uint16_t> AllWords(const ProntoCode& code) {
    std::vector<std::uint16_t> words{code.format, code.frequency, code.onceCount, code.repeatCount};
    words.insert(words.end(), code.bursts.begin(), code.bursts.end());
    return words;
}

// One telegram of a code, as far as it was read.
struct Copy {
    std::vector<TelegramFrame> frames;
    FrameSequence indices{};
    GapKind variant = GapKind::Standard;
    bool ngTrailer = false;
    std::size_t trailerEnd = 0;  // the burst after the trailer frame
    std::size_t end = 0;         // the burst after the copy, NG's closing pair included
};

// Used for the CopiesDiffer message. The variant is part of the text because copies with equal
// telegrams but different gaps count as different too.
std::string CopyText(const Telegram& telegram, GapKind variant) {
    return "group address word " + WordText(telegram.groupAddress) + ", data [" +
           WordText(telegram.data) + "], size code " + DecimalText(SizeCodeForBits(telegram.bits)) +
           (variant == GapKind::Ng ? ", NG" : ", Standard");
}

// Demodulates bursts into telegrams: each frame's edges on the cell grid
// from the frame's start, copies one after another.
class Demodulator {
public:
    // `m_given` is taken from the caller's list before any padding, so that messages never name
    // the added space as a burst. `where` is kept by reference and must outlive the object.
    Demodulator(const std::vector<std::uint16_t>& bursts, bool openEnd, const BurstPlace& where)
        : m_bursts(bursts), m_given(bursts.size()), m_where(where) {
        // Without a final space the code ends in silence all the same.
        if (m_bursts.size() % 2 == 1) m_bursts.push_back(0xFFFF);
        // After the padding the number of bursts is even, so the last index is a space. Without
        // `openEnd`, `m_open` keeps its start value, which equals no index, and the last space is
        // judged by its length like any other.
        if (openEnd && !m_bursts.empty()) m_open = m_bursts.size() - 1;
    }

    // Reads the first copy, then further ones until the bursts run out. Only the first copy's
    // frames are reported; later ones must match it and are merely counted. On an error the frames
    // read so far and the number of good copies are kept, while telegram, variant and size code
    // are set on success alone.
    void Read(TelegramReading& reading) {
        Copy first;
        if (CodeError error = ReadCopy(0, first)) {
            reading.frames = std::move(first.frames);
            reading.error = std::move(error);
            return;
        }
        const Telegram telegram = TelegramOfFrames(first.indices);
        reading.copies = 1;
        // Ends because each copy read takes up bursts, so that `at` grows on every round.
        for (std::size_t at = first.end, trailerEnd = first.trailerEnd; at < m_bursts.size();) {
            // Makes the member Fail begin its messages with the number of this copy.
            m_copy = reading.copies + 1;
            Copy next;
            CodeError error = ReadCopy(at, next);
            // A failure in the lead byte means that no further telegram begins here, so it is
            // reported as surplus words. From the second frame on it is taken for a damaged copy
            // and keeps its own error.
            if (error && error.frame == 1) {
                // What follows is not even a lead byte: words after the code.
                m_copy = 0;
                std::string copy =
                    reading.copies > 1 ? " of telegram " + DecimalText(reading.copies) : "";
                // The place is the first burst after the trailer frame, not `at`: where a pair was
                // taken for NG's closing pair, `at` already lies two words further on.
                error = Fail(CodeProblem::ExtraWords, trailerEnd, 0,
                             "expected the end of the code after the trailer (frame 6)" + copy +
                                 " or another copy of the telegram (read as one: " + error.message +
                                 ")");
            }
            if (error) {
                reading.frames = std::move(first.frames);
                reading.error = std::move(error);
                return;
            }
            const Telegram again = TelegramOfFrames(next.indices);
            // The gaps are compared too, as the same telegram may be sent in either variant and
            // the reading has room for only one.
            if (!(again == telegram) || next.variant != first.variant) {
                error = Fail(CodeProblem::CopiesDiffer, at, 0,
                             "it sends " + CopyText(again, next.variant) +
                                 "; expected the same telegram as telegram 1 (" +
                                 CopyText(telegram, first.variant) + ")");
                reading.frames = std::move(first.frames);
                reading.error = std::move(error);
                return;
            }
            ++reading.copies;
            at = next.end;
            trailerEnd = next.trailerEnd;
        }
        reading.frames = std::move(first.frames);
        reading.variant =
            first.variant == GapKind::Ng ? ProntoVariant::Ng : ProntoVariant::Standard;
        reading.ngTrailer = first.ngTrailer;
        // The lead byte is 0x50 OR the size code, so its low half is the code: 0x53 gives 3.
        // ReadCopy has already refused values above 5.
        reading.sizeCode = first.indices[0] & 0x0F;
        reading.telegram = telegram;
    }

private:
    // Indices past the given bursts, the padded space among them, are named as the end of the
    // code.
    std::string Where(std::size_t index) const { return m_where(std::min(index, m_given)); }

    // Takes a burst index where the free function takes a word, and clamps it in the same way as
    // Where: with 71 bursts given, indices 71 and 72 both become word 76.
    CodeError Fail(CodeProblem problem, std::size_t index, int frame,
                   const std::string& detail) const {
        CodeError error{problem, BurstWord(std::min(index, m_given)), frame, {}, Where(index)};
        // An error of a whole copy has no frame and reads "telegram 2, from word 93: ..."; one
        // inside a frame reads "telegram 2: frame 3 (address low), word 97: ...".
        if (m_copy > 1)
            error.message += "telegram " + DecimalText(m_copy) + (frame != 0 ? ": " : ", from ");
        if (frame != 0) {
            error.message +=
                "frame " + DecimalText(frame) + " (" + std::string(FrameRoleName(frame)) + "), ";
        }
        error.message += error.where + ": " + detail;
        return error;
    }

    // The "0.45 cell" in the text is written out by hand and has to follow EdgeTolerance if that
    // changes.
    CodeError OffGrid(std::size_t index, int frame, std::int64_t periods, std::int64_t off,
                      bool burst) const {
        return Fail(CodeProblem::OffGrid, index, frame,
                    std::string(burst ? "the burst" : "the space") + " ends " +
                        DecimalText(periods) + " periods (" + Cells(periods) +
                        " cells) after the frame's start, " + DecimalText(off < 0 ? -off : off) +
                        " from a cell boundary; expected at most " + DecimalText(EdgeTolerance) +
                        " (0.45 cell)");
    }

    // One byte frame from bursts[at], which begins a pair: runs are cut at
    // the cell boundaries nearest their edges, counted from the frame's
    // start so that jitter does not add up.
    CodeError ScanFrame(std::size_t at, int frame, FrameScan& scan) const {
        // `t` is the true time since the frame's start, `cell` the last boundary reached. Carrier
        // on is a 0 bit, off a 1, lowest bit first. For 0xAA the first burst of 76 periods ends at
        // cell 2, the space of 38 after it at cell 3, which sets bit 1; the spaces over cells 4, 6
        // and 8 set bits 3, 5 and 7, and the fifth burst ends at cell 10.
        const std::vector<std::uint16_t>& bursts = m_bursts;
        std::int64_t t = 0;
        std::int64_t cell = 0;
        int value = 0;
        for (std::size_t i = at;; i += 2) {
            std::int64_t end = 0, off = 0;
            t += bursts[i];
            if (!OnGrid(t, end, off)) return OffGrid(i, frame, t, off, true);
            // The edge rounds to the boundary where the run began. A first burst of 15 periods
            // ends at cell 0 and lands here, while one of 20 is 18 off cell 1 and was already
            // refused as off the grid.
            if (end <= cell) {
                return Fail(CodeProblem::ShortRun, i, frame,
                            "a burst of " + DecimalText(bursts[i]) +
                                " periods, shorter than a cell; expected at least one cell (" +
                                DecimalText(CellLength) + " periods)");
            }
            if (end > ClosingEdge) {
                return Fail(CodeProblem::CarrierInGap, i, frame,
                            "the carrier stays on until cell " + DecimalText(end) +
                                "; expected the gap (off) after the closing cell, cell 10");
            }
            cell = end;  // cells up to here are on: data bits 0

            // The only way out with success. The space after this burst is the gap and is not held
            // to the grid here; its length is for ReadCopy to judge.
            if (cell == ClosingEdge) {
                scan.value = value;
                scan.words = i + 2 - at;
                scan.openGap = i + 1 == m_open;
                scan.length = t + bursts[i + 1];
                // Measured from the ideal end of the closing cell, not from the burst's real end:
                // a burst ending at 386 and a space of 114 make a gap of 120 but a space of 114.
                scan.gap = scan.length - ClosingEdge * CellLength;
                scan.space = bursts[i + 1];
                return {};
            }
            // The open space is silence of any length, so it must not be read as data bits; the
            // frame is cut off here.
            if (i + 1 == m_open) return Ends(i + 1, frame, cell);
            t += bursts[i + 1];  // the bursts are whole pairs
            if (!OnGrid(t, end, off)) return OffGrid(i + 1, frame, t, off, false);
            if (end <= cell) {
                return Fail(CodeProblem::ShortRun, i + 1, frame,
                            "a space of " + DecimalText(bursts[i + 1]) +
                                " periods, shorter than a cell; expected at least one cell (" +
                                DecimalText(CellLength) + " periods)");
            }
            // A space that reaches boundary 10 covers the closing cell, whereas one ending at 9 is
            // just data bit 7. This test also keeps the shift below within eight bits.
            if (end >= ClosingEdge) {
                return Fail(CodeProblem::BadClosingCell, i + 1, frame,
                            "the carrier is off in the closing cell (cell 10); expected on");
            }
            // The first burst takes at least the start cell, so `c` runs within 1 to 8 and the
            // bits within 0 to 7. A space from cell 2 to cell 4 sets bits 1 and 2.
            for (std::int64_t c = cell; c < end; ++c) value |= 1 << (c - 1);  // off: data bit 1
            cell = end;
            // The pairs ran out after a space, so the closing burst is missing; going on would
            // read past the end.
            if (i + 2 >= bursts.size()) return Ends(i + 2, frame, cell);
        }
    }

    CodeError Ends(std::size_t index, int frame, std::int64_t cell) const {
        return Fail(CodeProblem::CodeEnds, index, frame,
                    "the code ends after cell " + DecimalText(cell) +
                        " of the frame; expected the rest of the frame up to its closing cell "
                        "and gap");
    }

    // Reads six frames from `at` and fills `copy` as it goes, so that after an error the caller
    // still has the frames before it. Frame starts count from the start of this copy; as only the
    // first copy's frames are kept, that is also the start of the code.
    CodeError ReadCopy(std::size_t at, Copy& copy) const {
        const std::vector<std::uint16_t>& bursts = m_bursts;
        std::int64_t start = 0;
        for (int frame = 1; frame <= TelegramFrameCount; ++frame) {
            if (at >= bursts.size() || (at >= m_given && at == m_open)) {
                // The test for 0 keeps the unsigned index from wrapping when there are no bursts
                // at all.
                return Fail(CodeProblem::CodeEnds, at, frame,
                            "the code ends after " + Where(at == 0 ? 0 : at - 1) +
                                "; expected six frames (lead byte, address high and low, two "
                                "data bytes, trailer)");
            }
            FrameScan scan;
            if (CodeError error = ScanFrame(at, frame, scan)) return error;
            TelegramFrame read;
            read.firstBurst = at;
            read.firstWord = BurstWord(at);
            read.words = static_cast<int>(scan.words);
            read.value = scan.value;
            read.start = start;
            read.length = scan.length;
            read.gap = scan.gap;
            const std::size_t gapAt = at + scan.words - 1;
            // Counted from the closing cell's boundary, or, where the
            // closing burst ends off it, as the space it is: a long burst's
            // jitter does not make the gap after it another.
            GapKind gap = scan.openGap ? GapKind::Trailer : KindOfGap(scan.gap);
            // For example, a closing burst that ends 17 periods late with a space of 116 makes a
            // gap of 133, which is no kind; the space by itself is within 2 periods of 3 cells and
            // so Standard.
            if (gap == GapKind::Bad) gap = KindOfGap(scan.space);
            const std::string gapText = "a gap of " + Cells(scan.gap) + " cells";

            // Has to come before the test for an early trailer: the open gap was set to Trailer
            // above, and a code that just stops would be reported as a trailer in the wrong place.
            if (scan.openGap && frame < TelegramFrameCount) {
                copy.frames.push_back(read);
                return Fail(CodeProblem::CodeEnds, gapAt, frame,
                            "the code ends after byte " + ByteText(scan.value) +
                                "; expected six frames (lead byte, address high and low, two "
                                "data bytes, trailer)");
            }
            if (gap == GapKind::Bad) {
                return Fail(CodeProblem::BadGap, gapAt, frame,
                            gapText +
                                " after the closing cell; expected 3 (Standard) or 5 (NG) cells, "
                                "or at least " +
                                DecimalText(TrailerGapCells) + " after the trailer");
            }
            if (frame < TelegramFrameCount) {
                copy.frames.push_back(read);
                if (gap == GapKind::Trailer) {
                    return Fail(CodeProblem::EarlyTrailer, gapAt, frame,
                                gapText + " after byte " + ByteText(scan.value) +
                                    "; expected 3 (Standard) or 5 (NG) cells, as the trailer "
                                    "comes only as frame 6");
                }
                // Only Standard or Ng can reach this point, Bad and Trailer having returned. The
                // lead byte's gap fixes the variant that the next four frames must keep.
                if (frame == 1) {
                    copy.variant = gap;
                    if ((scan.value & 0xF0) != LeadByteBase || (scan.value & 0x0F) > 5) {
                        return Fail(CodeProblem::NotALeadByte, at, frame,
                                    "byte " + ByteText(scan.value) +
                                        "; expected a lead byte, 0x50 to 0x55 (0x50 OR the size "
                                        "code)");
                    }
                } else if (gap != copy.variant) {
                    bool ng = copy.variant == GapKind::Ng;
                    return Fail(CodeProblem::MixedGaps, gapAt, frame,
                                gapText + "; expected " + (ng ? "5" : "3") +
                                    " like the lead byte's (" + (ng ? "NG" : "Standard") + ")");
                }
                // Compares the bursts as handed to the demodulator, which for DecodeTelegramCode
                // are those GridBursts has corrected, not the words as typed.
                copy.frames.back().ngFixed = IsNgFixed(m_bursts, at, scan.words, scan.value);
                copy.indices[frame - 1] = scan.value;
            } else {
                read.trailer = true;
                // Both marks are needed: 0xAA may also be an ordinary byte, and a long gap after
                // another byte closes no telegram.
                if (scan.value != 0xAA || gap != GapKind::Trailer) {
                    copy.frames.push_back(read);
                    return Fail(CodeProblem::NotATrailer, at, frame,
                                "byte " + ByteText(scan.value) + " with " + gapText +
                                    "; expected the trailer, 0xAA with a gap of at least " +
                                    DecimalText(TrailerGapCells) + " cells");
                }
                std::size_t after = at + scan.words;
                copy.trailerEnd = after;
                // NG's fixed trailer ends with a pair shorter than a cell; any
                // pause may follow its burst.
                if (after + 1 < bursts.size() && bursts[after] < NgClosingBurstLimit &&
                    (after + 1 == m_open || bursts[after + 1] >= NgClosingSpaceMinimum)) {
                    copy.ngTrailer = true;
                    read.words += 2;
                    // At most 24 periods of the space count towards the frame, since a pause
                    // before the next copy may be part of it: 17 on and 500 off add 41.
                    read.length += bursts[after] + std::min<std::int64_t>(bursts[after + 1], 24);
                    after += 2;
                }
                // Must follow the step above, because the fixed text is compared with the closing
                // pair included in its number of words.
                read.ngFixed =
                    IsNgFixed(m_bursts, at, static_cast<std::size_t>(read.words), TrailerIndex);
                copy.frames.push_back(read);
                copy.indices[frame - 1] = TrailerIndex;
                copy.end = after;
            }
            at += scan.words;
            start += read.length;
        }
        return {};
    }

    // A copy of the caller's list, since a missing final space may have to be added.
    std::vector<std::uint16_t> m_bursts;
    std::size_t m_given;  // bursts given; one more is the missing final space
    // Index of the silence after the code; the largest value, which no burst has, stands for none.
    std::size_t m_open = static_cast<std::size_t>(-1);
    const BurstPlace& m_where;
    int m_copy = 0;  // the copy being read, from 1; 0 while it is the first
};

// Needs at least one value and reorders the list. For an even number it takes the upper of the two
// middle values: 36, 38, 40 and 42 give 40.
double Median(std::vector<double>& values) {
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A number with one decimal, the sign in front: "-5.2".
std::string Tenths(double value) {
    long long tenths = std::llround(std::abs(value) * 10);
    return std::string(value < 0 && tenths != 0 ? "-" : "") + DecimalText(tenths / 10) + "." +
           DecimalText(tenths % 10);
}

}  // namespace

// Word 006D, 109, makes a period of about 26.3 microseconds and so about 38.03 kHz. A word of 0
// yields 0 instead of a division by zero.
double CarrierKilohertz(std::uint16_t frequencyWord) {
    return frequencyWord == 0 ? 0.0 : 1000.0 / (frequencyWord * ProntoClockMicroseconds);
}

// With frequency word 109, a cell of 38 periods comes to about 0.999 ms.
double PeriodsToMilliseconds(double periods, std::uint16_t frequencyWord) {
    return periods * frequencyWord * ProntoClockMicroseconds / 1000.0;
}

// The switch has no default, so that compilers which check for it can point out an enumerator
// without a name; the last return serves values outside the enumeration.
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
        case CodeProblem::CellOff:
            return "cell-off";
        case CodeProblem::CopiesDiffer:
            return "copies-differ";
        case CodeProblem::ExtraWords:
            return "extra-words";
    }
    return "unknown";
}

// Relies on the order of the enumerators: a new framing problem has to be placed between
// NoBurstPairs and ExtraWords, any other before them.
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

// The checks run from the front of the code to its back and stop at the first failure, so each may
// rely on those before it: the counts are looked at only once format and frequency are known to be
// good.
ProntoParse ParseProntoCode(std::string_view text) {
    ProntoParse result;
    std::vector<std::uint16_t> words;
    // A word takes four digits and a separator, the last one no separator: 19 characters make 19 /
    // 5 + 1 = 4 words.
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
    // The code is filled in before its content is checked, so that a refused format, frequency or
    // count still comes back with all its words.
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
    // The header counts pairs and the list holds single words, hence the factor of two: a count of
    // 0022 is 34 pairs or 68 burst words.
    std::size_t pairs = std::size_t{code.onceCount} + code.repeatCount;
    std::size_t have = code.bursts.size();
    std::string counted = "words 3 and 4 count " + DecimalText(code.onceCount) + " + " +
                          DecimalText(code.repeatCount) + " burst pairs (" +
                          DecimalText(2 * pairs) + " burst words)";
    // Too few words are reported at the position just after the last one, where the next was
    // expected.
    if (have < 2 * pairs) {
        result.error =
            Fail(CodeProblem::CountMismatch, static_cast<int>(words.size()) + 1, 0,
                 "the code ends after " + DecimalText(have) + " burst words, but " + counted);
        return result;
    }
    // Too many are reported at the first surplus word: with 34 pairs counted, index 68, which is
    // word 73.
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

std::string ProntoWordPlace(std::size_t index) { return "word " + DecimalText(BurstWord(index)); }

// Works on pairs because a receiver that lengthens a burst shortens the space after it: 43 on and
// 33 off still add up to two cells of 38, and half their difference, 5, is the mark excess.
// Medians keep a few odd pairs from shifting the result.
TimingFit MeasureTiming(const std::vector<double>& durations, double expectedCell) {
    TimingFit fit;
    fit.cell = expectedCell;
    // Calls `f(burst, space, n, m)` for each pair of a burst and its space
    // of at most `most` cells each, n and m the cells they are in `cell`,
    // each within `slack` of a whole cell.
    auto pairs = [&durations](double cell, double most, double slack, auto f) {
        // A last burst without a space is left out, as it has nothing to cancel its excess.
        for (std::size_t i = 0; i + 1 < durations.size(); i += 2) {
            const double on = durations[i] / cell, off = durations[i + 1] / cell;
            const double n = std::round(on), m = std::round(off);
            // The upper limit keeps gaps out of the short passes, where 3 cells exceed 2, and a
            // trailer gap of 26 cells out of the long one. The lower limit drops runs below half a
            // cell, such as NG's closing burst of 17 periods.
            if (n < 1 || n > most || m < 1 || m > most) continue;
            // No value is further than 0.5 from its rounded one, so a slack of 0.5 lets everything
            // through and only the 0.35 of the long pass sifts.
            if (std::abs(on - n) > slack || std::abs(off - m) > slack) continue;
            f(durations[i], durations[i + 1], n, m);
        }
    };
    std::vector<double> cells;
    auto cellOf = [&cells](double on, double off, double n, double m) {
        cells.push_back((on + off) / (n + m));
    };
    // A first cell: the median over pairs of short runs, counted first in
    // the expected cell, then in the one found, so that no single run
    // sways it.
    for (int pass = 0; pass < 2; ++pass) {
        cells.clear();
        pairs(fit.cell, 2, 0.5, cellOf);
        // `fit.pairs` is still 0 here, which tells GridBursts to leave the durations uncorrected.
        if (cells.empty()) return fit;
        fit.cell = Median(cells);
    }
    fit.pairs = cells.size();
    // Then the median over all pairs of runs up to ten cells that lie
    // clearly on that grid: more pairs than the short ones alone, so that
    // the jitter of single durations weighs less, and still none of the
    // few that NG's fixed texts move on purpose.
    cells.clear();
    pairs(fit.cell, 10, 0.35, cellOf);
    if (!cells.empty()) fit.cell = Median(cells);
    std::vector<double> excess;
    pairs(fit.cell, 2, 0.5, [&excess, &fit](double on, double off, double n, double m) {
        // What is left of the difference once the whole cells are taken off, halved because burst
        // and space each carry it: 81 on and 33 off, as 2 and 1 cells of 38, give (48 - 38) / 2 =
        // 5.
        excess.push_back((on - off - (n - m) * fit.cell) / 2);
    });
    if (!excess.empty()) fit.markExcess = Median(excess);
    return fit;
}

// `fit` must have been measured on these same durations, as its cell sets the scale. With a cell
// of 40 and an excess of 5, a burst of 45 and a space of 35 both become 40 and then 38.
std::vector<std::uint16_t> GridBursts(const std::vector<double>& periods, const TimingFit& fit) {
    const double scale = fit.pairs == 0 ? 1.0 : CellLength / fit.cell;
    const double excess = fit.pairs == 0 ? 0.0 : fit.markExcess;
    std::vector<std::uint16_t> grid;
    grid.reserve(periods.size());
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const double corrected = (periods[i] + (i % 2 == 0 ? -excess : excess)) * scale;
        // The lower limit keeps every duration non-zero after the excess is taken off; the upper
        // one keeps a long final space from wrapping round in sixteen bits when it is scaled up.
        grid.push_back(
            static_cast<std::uint16_t>(std::clamp<long long>(std::llround(corrected), 1, 0xFFFF)));
    }
    return grid;
}

void ReadTelegrams(const std::vector<std::uint16_t>& bursts, bool openEnd, const BurstPlace& where,
                   TelegramReading& reading) {
    Demodulator(bursts, openEnd, where).Read(reading);
}

TelegramReading DecodeTelegramCode(std::string_view text) {
    TelegramReading reading;
    ProntoParse parse = ParseProntoCode(text);
    // Moved over before the error is looked at, so that a refused code is still returned as far as
    // it was parsed.
    reading.pronto = std::move(parse.code);
    if (parse.error) {
        reading.error = std::move(parse.error);
        return reading;
    }
    const ProntoCode& code = reading.pronto;
    if (code.onceCount == 0 && code.repeatCount == 0) {
        reading.error = Fail(CodeProblem::NoBurstPairs, 3, 0,
                             "no burst pairs in words 3 and 4; expected a telegram's pairs in "
                             "one of them");
        return reading;
    }
    // A telegram's pairs stand in one count or the other. This and the check above leave exactly
    // one of them non-zero, which the rebuilding below relies on.
    if (code.onceCount != 0 && code.repeatCount != 0) {
        reading.error =
            Fail(CodeProblem::BothCountsUsed, 4, 0,
                 WordText(code.repeatCount) + " repeated pairs after " + WordText(code.onceCount) +
                     " sent once; expected 0000 in one of the count words");
        return reading;
    }
    reading.repetition = code.onceCount == 0;

    std::vector<double> periods(code.bursts.begin(), code.bursts.end());
    reading.timing = MeasureTiming(periods, CellLength);
    const double off = reading.timing.cell / CellLength - 1;
    // A limit of 0.085 accepts cells from 34.77 to 41.23 periods. It has to be checked before the
    // correction, which would scale any cell to 38 and hide the deviation.
    if (std::abs(off) > CellTolerance) {
        reading.error = Fail(CodeProblem::CellOff, 0, 0,
                             "a cell lasts " + Tenths(reading.timing.cell) +
                                 " periods (the median of a burst and its space of one or two "
                                 "cells each), " +
                                 Tenths(off * 100) + " % off 38; expected within " +
                                 Tenths(CellTolerance * 100) + " %");
        return reading;
    }
    // The end is not open: a Pronto code states its last space, which must therefore be long
    // enough for a trailer's gap.
    ReadTelegrams(GridBursts(periods, reading.timing), false, ProntoWordPlace, reading);
    if (reading.error) return reading;

    // What encode makes of this telegram, once for every copy.
    std::string header = WordText(code.format) + " " + WordText(code.frequency);
    // The telegram read is encoded afresh and parsed again, so that both sides are compared as
    // words. The header repeats the given format and frequency, which therefore cannot be the
    // difference.
    ProntoCode ours = ParseProntoCode(BuildProntoCodeOfFrames(TelegramFrames(reading.telegram),
                                                              reading.variant, false, header))
                          .code;
    // The rebuilt code holds one telegram, so its pairs are multiplied by the copies and put in
    // the count word the given code used: 34 pairs in two repeated copies give the counts 0 and
    // 68.
    const auto pairs = static_cast<std::uint16_t>(ours.onceCount * reading.copies);
    ours.onceCount = reading.repetition ? 0 : pairs;
    ours.repeatCount = reading.repetition ? pairs : 0;
    // A separate copy is needed, as inserting a vector's own range into itself is not allowed.
    const std::vector<std::uint16_t> one = ours.bursts;
    for (int c = 1; c < reading.copies; ++c)
        ours.bursts.insert(ours.bursts.end(), one.begin(), one.end());
    std::vector<std::uint16_t> mine = AllWords(ours), theirs = AllWords(code);
    // Compares with the words as given, not the corrected bursts, so jitter in a learned code
    // shows up as a difference. Both ends are passed because the lists may differ in length; the
    // shorter one's end then counts as the first difference.
    auto [made, given] = std::mismatch(mine.begin(), mine.end(), theirs.begin(), theirs.end());
    if (made != mine.end() || given != theirs.end()) {
        reading.differentWord = static_cast<int>(given - theirs.begin()) + 1;
    }
    return reading;
}

}  // namespace lumitel
