/*
 * Draws a Pronto code that has been read as an SVG picture. PlotSvg builds a Plot for one reading;
 * its constructor fixes the time scale, and Draw then adds the heading, frame bands, carrier and
 * axis to an Svg, which gathers the elements as text and wraps them into a document at the end.
 * Times are counted in carrier periods and pass through X to become pixels, while heights come
 * from constants. SVG paints in document order, so the order of calls decides what lies on top. A
 * reading with an error gets another heading and no address or data spans.
 */
#include "cli/svg_plot.h"

#include <algorithm>
#include <initializer_list>
#include <numeric>

#include "cli/meaning.h"
#include "cli/number_text.h"
#include "telegram/composition.h"
#include "telegram/group_address.h"
#include "telegram/text_format.h"

namespace lumitel::cli {

namespace {

// Makes text fit for element content and for quoted attribute values. Bytes of 0x80 and above pass
// unchanged, so UTF-8 survives; the cast to unsigned char keeps them from counting as negative and
// thus as control characters. Line breaks become '?' as well, and tab is the one control character
// below 0x20 that is kept.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // XML 1.0 takes no control characters but tab, LF and CR.
                out += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? '?' : c;
        }
    }
    return out;
}

std::string Number(double value) { return FixedText(value, 2); }

// Roles in pairs of colours: fill, and the text that goes on it.
struct RoleColours {
    const char* fill;
    const char* ink;
};

// Takes the frame number counted from 1. Frames 2 and 3 share a pair because together they carry
// the address, 4 and 5 because they carry the data; the end frame and whatever follows it are
// grey.
RoleColours ColoursOf(int frame) {
    switch (frame) {
        case 1:
            return {"#fde3c3", "#7a4100"};
        case 2:
        case 3:
            return {"#d5e8f8", "#0b4a7d"};
        case 4:
        case 5:
            return {"#d8f0d4", "#1d5e17"};
        default:
            return {"#e9e9e9", "#444444"};
    }
}

// Pieces appended one by one: GCC 12 warns falsely (-Wrestrict) on
// "literal" + std::string.
void Append(std::string& out, std::initializer_list<std::string_view> pieces) {
    // The pieces are views, often of temporaries such as Number(x). Those live until the end of
    // the calling statement, so they must be copied here and not kept.
    for (std::string_view piece : pieces) out.append(piece);
}

class Svg {
public:
    // The text is escaped, but extra goes into the tag as it is, so it must be made of complete,
    // well-formed attributes. The same holds for the style of Rect and Line.
    void Text(double x, double y, std::string_view text, int size, std::string_view extra = {}) {
        Append(m_body, {"<text x=\"", Number(x), "\" y=\"", Number(y), "\" font-size=\"",
                        std::to_string(size), "\""});
        if (!extra.empty()) Append(m_body, {" ", extra});
        Append(m_body, {">", Escaped(text), "</text>\n"});
    }
    void Rect(double x, double y, double width, double height, std::string_view style) {
        Append(m_body, {"<rect x=\"", Number(x), "\" y=\"", Number(y), "\" width=\"", Number(width),
                        "\" height=\"", Number(height), "\" ", style, "/>\n"});
    }
    void Line(double x1, double y1, double x2, double y2, std::string_view style) {
        Append(m_body, {"<line x1=\"", Number(x1), "\" y1=\"", Number(y1), "\" x2=\"", Number(x2),
                        "\" y2=\"", Number(y2), "\" ", style, "/>\n"});
    }
    void Raw(std::string_view text) { m_body += text; }

    // The white background comes before the body, so that it lies beneath all that was drawn. The
    // viewBox equals the size, which makes one unit of the drawing one pixel at normal size.
    std::string Document(double width, double height) const {
        std::string w = Number(width), h = Number(height);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
               w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
               "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n"
               "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" +
               m_body + "</svg>\n";
    }

private:
    std::string m_body;
};

// What a frame carries beside its byte: the size code, the end, NG's fixed text.
std::string CarriedText(const TelegramFrame& frame, int number, bool repetition) {
    std::string carries;
    if (number == 1) {
        const int bits = BitsForSizeCode(frame.value & 0x0F);
        Append(carries, {"size code ", std::to_string(frame.value & 0x0F)});
        // A size code for which BitsForSizeCode gives 0 is shown by its number alone.
        if (bits != 0) Append(carries, {": ", std::to_string(bits), " bits"});
    } else if (number == 6) {
        carries = repetition ? "end; then again" : "end of telegram";
    }
    // With something already in the text, the note is joined by a middle dot (the UTF-8 bytes C2
    // B7): "end of telegram · NG fixed". On its own it reads "NG fixed text".
    if (frame.ngFixed) carries += carries.empty() ? "NG fixed text" : " \xC2\xB7 NG fixed";
    return carries;
}

// The vertical layout in pixels, from top to bottom: the frame bands, the row of cell labels and
// the carrier wave inside them, and the time axis below. Left and Right are the margins beside the
// time scale; the labels "on" and "off" stand in the left one.
constexpr double Left = 56, Right = 56;
constexpr double BandTop = 96, BandBottom = 262;
constexpr double CellRow = 196;
constexpr double WaveTop = 208, WaveBottom = 244;
constexpr double AxisY = 280;

// One picture: the code laid out on a time scale, drawn piece by piece.
class Plot {
public:
    // The initialisers build on each other: the total needs the bursts, and the milliseconds need
    // the total and the frequency. Members are initialised in the order they are declared in, so
    // that order must stay. The reading is held by reference and must outlive the Plot.
    Plot(const TelegramReading& reading, int gaDual)
        : m_reading(reading),
          m_code(reading.pronto),
          m_frequency(reading.pronto.frequency),
          m_total(std::accumulate(m_code.bursts.begin(), m_code.bursts.end(), std::int64_t{0})),
          m_totalMs(PeriodsToMilliseconds(static_cast<double>(m_total), m_frequency)),
          m_address(FormatGroupAddress(reading.telegram.groupAddress, gaDual)) {
        // About 12 pixels a millisecond, a cell's width at 38 kHz; long or
        // odd codes are fit into a picture of reasonable size.
        if (m_totalMs > 0 && m_totalMs * m_scale > 2400) m_scale = 2400 / m_totalMs;
        // Codes of 50 to 200 ms keep the 12 pixels. One of 300 ms gets 2400 / 300 = 8 pixels a
        // millisecond, one of 20 ms gets 600 / 20 = 30. An empty code keeps the default, as there
        // is nothing to divide by.
        if (m_totalMs > 0 && m_totalMs * m_scale < 600) m_scale = 600 / m_totalMs;
        // Must follow the scaling, since X uses m_scale. The difference takes the left margin out
        // again.
        m_cellWidth = X(CellLength) - X(0);
        if (!reading.error) m_meanings = MeaningGroups(reading.telegram);
    }

    std::string Draw() {
        if (!m_reading.error) {
            TelegramHeading();
        } else {
            CodeHeading();
        }
        // The bands are filled areas, so they come before the spans, the carrier and the error
        // mark, which would otherwise be hidden beneath them.
        for (std::size_t i = 0; i < m_reading.frames.size(); ++i) Frame(i);
        if (!m_reading.error) {
            Span(2, "group address " + m_address);
            std::string data = "data [" + WordText(m_reading.telegram.data) + "]";
            // The span has room for the first meaning group only; the heading lists them all.
            if (!m_meanings.empty()) data += " = " + MeaningText(m_meanings.front());
            Span(4, data);
        }
        Carrier();
        ErrorMark();
        TimeAxis();
        const double width = Left + m_totalMs * m_scale + Right;
        // A code of some length is at least 56 + 600 + 56 = 712 pixels wide, so the minimum of 640
        // matters for an empty one. The 58 below the axis hold the tick labels and the legend.
        return m_svg.Document(std::max(width, 640.0), AxisY + 58);
    }

private:
    // Pixel position of a time given in carrier periods from the start of the code. At 38 kHz and
    // 12 pixels a millisecond, 76 periods are 2 ms and land at 56 + 24 = 80.
    double X(double periods) const {
        return Left + PeriodsToMilliseconds(periods, m_frequency) * m_scale;
    }

    void TelegramHeading() {
        const Telegram& telegram = m_reading.telegram;
        std::string title = "GA " + m_address + " \xC2\xB7 " +
                            (telegram.bits != 0 ? std::to_string(telegram.bits) + " bits"
                                                : std::string("size code 0")) +
                            " \xC2\xB7 data [" + WordText(telegram.data) + "]";
        m_svg.Text(Left, 30, title, 18, "font-weight=\"bold\" fill=\"#222222\"");
        std::string line = std::string(m_reading.variant == ProntoVariant::Ng ? "NG" : "Standard") +
                           " Pronto code \xC2\xB7 " +
                           (m_reading.repetition ? "repeated while the key is held" : "sent once") +
                           " \xC2\xB7 carrier " + FixedText(CarrierKilohertz(m_frequency), 3) +
                           " kHz \xC2\xB7 cell of 38 periods = " +
                           FixedText(PeriodsToMilliseconds(CellLength, m_frequency), 3) + " ms";
        m_svg.Text(Left, 52, line, 13, "fill=\"#333333\"");
        std::string meaning;
        // Each group gives its meaning and, in parentheses, the types it holds for; without groups
        // the third line is left out.
        for (const MeaningGroup& group : m_meanings) {
            if (!meaning.empty()) meaning += "  \xC2\xB7  ";
            meaning += MeaningText(group) + " (" + group.types + ")";
        }
        if (!meaning.empty()) m_svg.Text(Left, 72, meaning, 12, "fill=\"#333333\"");
    }

    void CodeHeading() {
        m_svg.Text(Left, 30, "Pronto code, not a telegram", 18,
                   "font-weight=\"bold\" fill=\"#222222\"");
        m_svg.Text(Left, 52,
                   "carrier " + FixedText(CarrierKilohertz(m_frequency), 3) + " kHz \xC2\xB7 " +
                       std::to_string(m_code.bursts.size() / 2) + " burst pairs",
                   13, "fill=\"#333333\"");
        m_svg.Text(Left, 72, m_reading.error.message, 12, "fill=\"#b00020\"");
    }

    // A frame's band: its byte, what it carries, its cells.
    void Frame(std::size_t i) {
        const TelegramFrame& frame = m_reading.frames[i];
        const int number = static_cast<int>(i) + 1;
        const RoleColours colours = ColoursOf(number);
        const double x0 = X(static_cast<double>(frame.start));
        // The length runs to the end of the frame's gap, so the band covers more than the ten
        // cells.
        const double x1 = X(static_cast<double>(frame.start + frame.length));
        const double middle = (x0 + x1) / 2;
        std::string fill = "fill=\"" + std::string(colours.fill) + "\" stroke=\"#9a9a9a\"";
        m_svg.Rect(x0, BandTop, x1 - x0, BandBottom - BandTop, fill);
        std::string ink = "text-anchor=\"middle\" fill=\"" + std::string(colours.ink) + "\"";
        m_svg.Text(middle, BandTop + 16,
                   std::to_string(number) + " \xC2\xB7 " + std::string(FrameRoleName(number)), 11,
                   ink);
        m_svg.Text(middle, BandTop + 38, ByteText(frame.value), 16,
                   ink + " font-weight=\"bold\" font-family=\"DejaVu Sans Mono, monospace\"");
        const std::string carries = CarriedText(frame, number, m_reading.repetition);
        if (!carries.empty()) m_svg.Text(middle, BandTop + 56, carries, 11, ink);
        Cells(frame, colours, x0, x1);
    }

    // The ideal cells from the frame's start: start, bits 0 to 7, closing;
    // then the gap, where there is room to name it.
    void Cells(const TelegramFrame& frame, const RoleColours& colours, double x0, double x1) {
        const char* labels[] = {"S", "", "", "", "", "", "", "", "", "C"};
        for (int cell = 0; cell <= 10; ++cell) {
            // Cell borders are counted from the frame's start with the ideal width, not taken from
            // the bursts. Where a burst deviates, the wave visibly leaves the grid.
            double cx = x0 + cell * m_cellWidth;
            m_svg.Line(cx, CellRow - 12, cx, WaveBottom, "stroke=\"#b8b8b8\" stroke-width=\"0.6\"");
            // Ten cells have eleven borders; the last round draws only the closing line.
            if (cell == 10) break;
            std::string_view label = labels[cell];
            // Cell 1 shows bit 0 and cell 8 bit 7, so a byte reads from right to left here: 0x05
            // appears as 1 0 1 0 0 0 0 0.
            if (cell >= 1 && cell <= 8) label = (frame.value >> (cell - 1) & 1) != 0 ? "1" : "0";
            std::string style;
            Append(style, {"text-anchor=\"middle\" fill=\"", colours.ink, "\""});
            m_svg.Text(cx + m_cellWidth / 2, CellRow, label, 9, style);
        }
        double gapStart = x0 + 10 * m_cellWidth;
        // At 12 pixels a cell, the gap must be wider than two cells to be named.
        if (x1 - gapStart > 24) {
            std::string cells = FixedText(static_cast<double>(frame.gap) / CellLength, 1);
            // Whole numbers lose their decimal: a gap of 76 periods is 2.0 cells and is written
            // "gap 2", one of 95 stays "gap 2.5".
            if (cells.ends_with(".0")) cells.resize(cells.size() - 2);
            m_svg.Text((gapStart + x1) / 2, CellRow, "gap " + cells, 9,
                       "text-anchor=\"middle\" fill=\"#666666\"");
        }
    }

    // Address and data span two frames each.
    void Span(int first, const std::string& text) {
        // first counts from 1, so the pair has the indexes first - 1 and first. Span(4) needs five
        // frames; a shorter reading gets no text instead of a read past the end.
        if (m_reading.frames.size() < static_cast<std::size_t>(first) + 1) return;
        const TelegramFrame& a = m_reading.frames[first - 1];
        const TelegramFrame& b = m_reading.frames[first];
        double middle =
            (X(static_cast<double>(a.start)) + X(static_cast<double>(b.start + b.length))) / 2;
        m_svg.Text(middle, BandTop + 76, text, 12,
                   "text-anchor=\"middle\" font-weight=\"bold\" fill=\"" +
                       std::string(ColoursOf(first).ink) + "\"");
    }

    // The carrier: a block where it is on, the base line where it is off.
    void Carrier() {
        m_svg.Line(Left, WaveBottom, X(static_cast<double>(m_total)), WaveBottom,
                   "stroke=\"#1f3b57\" stroke-width=\"1.5\"");
        std::int64_t t = 0;
        for (std::size_t i = 0; i < m_code.bursts.size(); ++i) {
            // Bursts alternate, beginning with the carrier on: even indexes are drawn as blocks,
            // odd ones only move the time on.
            if (i % 2 == 0) {
                double x0 = X(static_cast<double>(t));
                double x1 = X(static_cast<double>(t + m_code.bursts[i]));
                // At least half a pixel wide, so that a very short burst can still be seen.
                m_svg.Rect(x0, WaveTop, std::max(x1 - x0, 0.5), WaveBottom - WaveTop,
                           "fill=\"#1f3b57\"");
            }
            t += m_code.bursts[i];
        }
        m_svg.Text(8, WaveTop + 10, "on", 10, "fill=\"#1f3b57\"");
        m_svg.Text(8, WaveBottom, "off", 10, "fill=\"#1f3b57\"");
    }

    // Where a code that is no telegram went wrong.
    void ErrorMark() {
        // Words before the first burst have no place in time; an error there is told by the
        // heading alone.
        if (!m_reading.error || m_reading.error.word < FirstBurstWord) return;
        std::size_t index = static_cast<std::size_t>(m_reading.error.word - FirstBurstWord);
        // The time of the failing burst is the sum of those before it: an error at burst 3 is
        // marked after bursts 0, 1 and 2. An index past the last burst is cut to their number,
        // which puts the mark at the code's end.
        std::int64_t at = std::accumulate(
            m_code.bursts.begin(), m_code.bursts.begin() + std::min(index, m_code.bursts.size()),
            std::int64_t{0});
        m_svg.Line(X(static_cast<double>(at)), BandTop - 6, X(static_cast<double>(at)), AxisY,
                   "stroke=\"#b00020\" stroke-width=\"2\" stroke-dasharray=\"5,3\"");
    }

    // Time axis in milliseconds, and the legend below it.
    void TimeAxis() {
        m_svg.Line(Left, AxisY, X(static_cast<double>(m_total)), AxisY, "stroke=\"#333333\"");
        double step = 10;
        while (step * m_scale < 60) step *= 2;
        double minor = step / 10;
        // Counted in whole ticks, so that the marks do not drift.
        for (long long tick = 0; tick * minor <= m_totalMs + 1e-9; ++tick) {
            double ms = static_cast<double>(tick) * minor;
            double px = Left + ms * m_scale;
            bool major = tick % 10 == 0;
            m_svg.Line(px, AxisY, px, AxisY + (major ? 7 : 3), "stroke=\"#333333\"");
            if (major) {
                m_svg.Text(px, AxisY + 20, FixedText(ms, 0), 11,
                           "text-anchor=\"middle\" fill=\"#333333\"");
            }
        }
        m_svg.Text(Left + m_totalMs * m_scale + 8, AxisY + 4, "ms", 11, "fill=\"#333333\"");
        m_svg.Text(Left, AxisY + 44,
                   "Cells of 38 carrier periods; a data cell carries its bit, least significant "
                   "first: carrier on for 0, off for 1.",
                   11, "fill=\"#555555\"");
    }

    const TelegramReading& m_reading;
    const ProntoCode& m_code;
    const std::uint16_t m_frequency;
    const std::int64_t m_total;
    const double m_totalMs;
    const std::string m_address;
    // Pixels a millisecond; the constructor changes it at most before the first drawing, and all
    // positions rely on it staying the same after that.
    double m_scale = 12.0;
    double m_cellWidth = 0;
    std::vector<MeaningGroup> m_meanings;
    Svg m_svg;
};

}  // namespace

std::string PlotSvg(const TelegramReading& reading, int gaDual) {
    return Plot(reading, gaDual).Draw();
}

}  // namespace lumitel::cli
