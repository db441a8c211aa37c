#include "cli/svg_plot.h"

#include <algorithm>
#include <initializer_list>
#include <numeric>

#include "cli/text.h"
#include "telegram/composition.h"
#include "telegram/group_address.h"

namespace lumitel::cli {

namespace {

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
    for (std::string_view piece : pieces) out.append(piece);
}

class Svg {
public:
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

constexpr double Left = 56, Right = 56;
constexpr double BandTop = 96, BandBottom = 262;
constexpr double CellRow = 196;
constexpr double WaveTop = 208, WaveBottom = 244;
constexpr double AxisY = 280;

}  // namespace

std::string PlotSvg(const TelegramReading& reading, int gaDual) {
    const ProntoCode& code = reading.pronto;
    const std::uint16_t frequency = code.frequency;
    const std::int64_t total =
        std::accumulate(code.bursts.begin(), code.bursts.end(), std::int64_t{0});
    const double totalMs = PeriodsToMilliseconds(static_cast<double>(total), frequency);
    // About 12 pixels a millisecond, a cell's width at 38 kHz; long or odd
    // codes are fit into a picture of reasonable size.
    double scale = 12.0;
    if (totalMs > 0 && totalMs * scale > 2400) scale = 2400 / totalMs;
    if (totalMs > 0 && totalMs * scale < 600) scale = 600 / totalMs;
    auto x = [&](double periods) {
        return Left + PeriodsToMilliseconds(periods, frequency) * scale;
    };
    const double width = Left + totalMs * scale + Right;
    const double cellWidth = x(CellLength) - x(0);

    Svg svg;
    const Telegram& telegram = reading.telegram;
    std::string address = FormatGroupAddress(telegram.groupAddress, gaDual);
    std::vector<MeaningGroup> meanings;
    if (!reading.error) {
        meanings = MeaningGroups(telegram);
        std::string title = "GA " + address + " \xC2\xB7 " +
                            (telegram.bits != 0 ? std::to_string(telegram.bits) + " bits"
                                                : std::string("size code 0")) +
                            " \xC2\xB7 data [" + WordText(telegram.data) + "]";
        svg.Text(Left, 30, title, 18, "font-weight=\"bold\" fill=\"#222222\"");
        std::string line = std::string(reading.variant == ProntoVariant::Ng ? "NG" : "Standard") +
                           " Pronto code \xC2\xB7 " +
                           (reading.repetition ? "repeated while the key is held" : "sent once") +
                           " \xC2\xB7 carrier " + FixedText(CarrierKilohertz(frequency), 3) +
                           " kHz \xC2\xB7 cell of 38 periods = " +
                           FixedText(PeriodsToMilliseconds(CellLength, frequency), 3) + " ms";
        svg.Text(Left, 52, line, 13, "fill=\"#333333\"");
        std::string meaning;
        for (const MeaningGroup& group : meanings) {
            if (!meaning.empty()) meaning += "  \xC2\xB7  ";
            meaning += MeaningText(group) + " (" + group.types + ")";
        }
        if (!meaning.empty()) svg.Text(Left, 72, meaning, 12, "fill=\"#333333\"");
    } else {
        svg.Text(Left, 30, "Pronto code, not a telegram", 18,
                 "font-weight=\"bold\" fill=\"#222222\"");
        svg.Text(Left, 52,
                 "carrier " + FixedText(CarrierKilohertz(frequency), 3) + " kHz \xC2\xB7 " +
                     std::to_string(code.bursts.size() / 2) + " burst pairs",
                 13, "fill=\"#333333\"");
        svg.Text(Left, 72, reading.error.message, 12, "fill=\"#b00020\"");
    }

    // The frames: a band each, the byte, what it carries, its cells.
    for (std::size_t i = 0; i < reading.frames.size(); ++i) {
        const TelegramFrame& frame = reading.frames[i];
        const int number = static_cast<int>(i) + 1;
        const RoleColours colours = ColoursOf(number);
        const double x0 = x(static_cast<double>(frame.start));
        const double x1 = x(static_cast<double>(frame.start + frame.length));
        const double middle = (x0 + x1) / 2;
        std::string fill = "fill=\"" + std::string(colours.fill) + "\" stroke=\"#9a9a9a\"";
        svg.Rect(x0, BandTop, x1 - x0, BandBottom - BandTop, fill);
        std::string ink = "text-anchor=\"middle\" fill=\"" + std::string(colours.ink) + "\"";
        svg.Text(middle, BandTop + 16,
                 std::to_string(number) + " \xC2\xB7 " + std::string(FrameRoleName(number)), 11,
                 ink);
        svg.Text(middle, BandTop + 38, ByteText(frame.value), 16,
                 ink + " font-weight=\"bold\" font-family=\"DejaVu Sans Mono, monospace\"");
        std::string carries;
        if (number == 1) {
            int bits = BitsForSizeCode(frame.value & 0x0F);
            carries = "size code " + std::to_string(frame.value & 0x0F) +
                      (bits != 0 ? ": " + std::to_string(bits) + " bits" : "");
        } else if (number == 6) {
            carries = reading.repetition ? "end; then again" : "end of telegram";
        }
        if (frame.ngFixed) carries += carries.empty() ? "NG fixed text" : " \xC2\xB7 NG fixed";
        if (!carries.empty()) svg.Text(middle, BandTop + 56, carries, 11, ink);

        // The ideal cells from the frame's start: start, bits 0 to 7, closing.
        const char* labels[] = {"S", "", "", "", "", "", "", "", "", "C"};
        for (int cell = 0; cell <= 10; ++cell) {
            double cx = x0 + cell * cellWidth;
            svg.Line(cx, CellRow - 12, cx, WaveBottom, "stroke=\"#b8b8b8\" stroke-width=\"0.6\"");
            if (cell == 10) break;
            std::string_view label = labels[cell];
            if (cell >= 1 && cell <= 8) label = (frame.value >> (cell - 1) & 1) != 0 ? "1" : "0";
            std::string style;
            Append(style, {"text-anchor=\"middle\" fill=\"", colours.ink, "\""});
            svg.Text(cx + cellWidth / 2, CellRow, label, 9, style);
        }
        double gapStart = x0 + 10 * cellWidth;
        if (x1 - gapStart > 24) {
            std::string cells = FixedText(static_cast<double>(frame.gap) / CellLength, 1);
            if (cells.ends_with(".0")) cells.resize(cells.size() - 2);
            svg.Text((gapStart + x1) / 2, CellRow, "gap " + cells, 9,
                     "text-anchor=\"middle\" fill=\"#666666\"");
        }
    }
    // Address and data span two frames each.
    auto span = [&](int first, const std::string& text) {
        if (reading.frames.size() < static_cast<std::size_t>(first) + 1) return;
        const TelegramFrame& a = reading.frames[first - 1];
        const TelegramFrame& b = reading.frames[first];
        double middle =
            (x(static_cast<double>(a.start)) + x(static_cast<double>(b.start + b.length))) / 2;
        svg.Text(middle, BandTop + 76, text, 12,
                 "text-anchor=\"middle\" font-weight=\"bold\" fill=\"" +
                     std::string(ColoursOf(first).ink) + "\"");
    };
    if (!reading.error) {
        span(2, "group address " + address);
        std::string data = "data [" + WordText(telegram.data) + "]";
        if (!meanings.empty()) data += " = " + MeaningText(meanings.front());
        span(4, data);
    }

    // The carrier: a block where it is on, the base line where it is off.
    svg.Line(Left, WaveBottom, x(static_cast<double>(total)), WaveBottom,
             "stroke=\"#1f3b57\" stroke-width=\"1.5\"");
    std::int64_t t = 0;
    for (std::size_t i = 0; i < code.bursts.size(); ++i) {
        if (i % 2 == 0) {
            double x0 = x(static_cast<double>(t));
            double x1 = x(static_cast<double>(t + code.bursts[i]));
            svg.Rect(x0, WaveTop, std::max(x1 - x0, 0.5), WaveBottom - WaveTop, "fill=\"#1f3b57\"");
        }
        t += code.bursts[i];
    }
    svg.Text(8, WaveTop + 10, "on", 10, "fill=\"#1f3b57\"");
    svg.Text(8, WaveBottom, "off", 10, "fill=\"#1f3b57\"");

    if (reading.error && reading.error.word >= FirstBurstWord) {
        std::size_t index = static_cast<std::size_t>(reading.error.word - FirstBurstWord);
        std::int64_t at = std::accumulate(code.bursts.begin(),
                                          code.bursts.begin() + std::min(index, code.bursts.size()),
                                          std::int64_t{0});
        svg.Line(x(static_cast<double>(at)), BandTop - 6, x(static_cast<double>(at)), AxisY,
                 "stroke=\"#b00020\" stroke-width=\"2\" stroke-dasharray=\"5,3\"");
    }

    // Time axis in milliseconds.
    svg.Line(Left, AxisY, x(static_cast<double>(total)), AxisY, "stroke=\"#333333\"");
    double step = 10;
    while (step * scale < 60) step *= 2;
    double minor = step / 10;
    // Counted in whole ticks, so that the marks do not drift.
    for (long long tick = 0; tick * minor <= totalMs + 1e-9; ++tick) {
        double ms = static_cast<double>(tick) * minor;
        double px = Left + ms * scale;
        bool major = tick % 10 == 0;
        svg.Line(px, AxisY, px, AxisY + (major ? 7 : 3), "stroke=\"#333333\"");
        if (major) {
            svg.Text(px, AxisY + 20, FixedText(ms, 0), 11,
                     "text-anchor=\"middle\" fill=\"#333333\"");
        }
    }
    svg.Text(Left + totalMs * scale + 8, AxisY + 4, "ms", 11, "fill=\"#333333\"");
    svg.Text(Left, AxisY + 44,
             "Cells of 38 carrier periods; a data cell carries its bit, least significant first: "
             "carrier on for 0, off for 1.",
             11, "fill=\"#555555\"");
    return svg.Document(std::max(width, 640.0), AxisY + 58);
}

}  // namespace lumitel::cli
