/*
 * Turns Markdown text into blocks, and inline text into spans, and stops at the first malformed
 * construct. Parser cuts the text into lines and walks them with one shared position, m_at; each
 * branch of ParseBlocks consumes the lines of its block, and a ::: block calls ParseBlocks again
 * for its children. Headings, paragraphs, list items and table cells pass through ParseInline
 * during that walk and the spans are dropped, so an inline error comes out with a line number
 * while the block keeps its raw text.
 */
#include "reference/markdown.h"

#include <cstring>

namespace lumitel::reference {

namespace {

// strchr also finds the terminating zero of its string, so a zero character must be ruled out
// first.
bool IsEscapable(char c) { return c != 0 && std::strchr("\\`*_[]()|#-.!{}<>:", c) != nullptr; }

// Parses text up to `stop` (empty: the end) into spans; `at` ends after the stop.
bool ParseSpans(std::string_view text, std::size_t& at, std::string_view stop,
                std::vector<Span>& spans, std::string& error) {
    std::string plain;
    // Plain characters gather until another span begins; flushing before that span is pushed keeps
    // the spans in text order and avoids empty Text spans.
    auto flush = [&] {
        if (!plain.empty()) spans.push_back({Span::Kind::Text, plain, {}});
        plain.clear();
    };
    while (at < text.size()) {
        if (!stop.empty() && text.substr(at, stop.size()) == stop) {
            at += stop.size();
            flush();
            return true;
        }
        char c = text[at];
        // A backslash before any other character stays as written: in "C:\temp" the t is not
        // escapable, so both characters are kept.
        if (c == '\\' && at + 1 < text.size() && IsEscapable(text[at + 1])) {
            plain += text[at + 1];
            at += 2;
        } else if (c == '`') {
            std::size_t end = text.find('`', at + 1);
            if (end == std::string_view::npos) {
                error = "a ` that is not closed";
                return false;
            }
            flush();
            // The characters between backticks are copied raw, so escapes, ** and brackets mean
            // nothing inside code.
            spans.push_back({Span::Kind::Code, std::string(text.substr(at + 1, end - at - 1)), {}});
            at = end + 1;
        } else if (text.substr(at, 2) == "**") {
            flush();
            Span strong{Span::Kind::Strong, {}, {}};
            at += 2;
            // The nested call shares `at`, so on success it already stands behind the closing **.
            // Running out of text returns false with an empty error, which is how an unclosed **
            // is told from a problem further in that has its own message.
            if (!ParseSpans(text, at, "**", strong.children, error)) {
                if (error.empty()) error = "a ** that is not closed";
                return false;
            }
            spans.push_back(std::move(strong));
        } else if (std::size_t close = text.find(']', at);
                   c == '[' && close != std::string_view::npos && close + 1 < text.size() &&
                   text[close + 1] == '(') {
            // [text](target); a bracket not followed so is plain text.
            std::size_t end = text.find(')', close);
            if (end == std::string_view::npos) {
                error = "a link target without its )";
                return false;
            }
            flush();
            // For "[a](b)" close is 2 and end is 5, so the target is the 1 character from position
            // 4, "b".
            Span link{Span::Kind::Link, std::string(text.substr(close + 2, end - close - 2)), {}};
            std::size_t inner = 0;
            // The bracketed text is parsed as a text of its own, so a ** opened inside the
            // brackets must also close there.
            if (!ParseSpans(text.substr(at + 1, close - at - 1), inner, "", link.children, error)) {
                return false;
            }
            spans.push_back(std::move(link));
            at = end + 1;
        } else {
            // Callers join the lines of a paragraph or list item with '\n'; here the break becomes
            // a space.
            plain += c == '\n' ? ' ' : c;
            ++at;
        }
    }
    flush();
    // Reaching the end is success only when no stop was awaited.
    return stop.empty();
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Cuts a table line at its unescaped bars, the outer ones being optional. Escape pairs are kept
// whole for CellText and the inline parser: "| a \| b | c |" gives "a \| b" and "c". There is at
// least one cell, even for a lone "|".
std::vector<std::string> SplitRow(std::string_view line) {
    line = Trimmed(line);
    if (line.starts_with('|')) line.remove_prefix(1);
    if (line.ends_with('|') && !line.ends_with("\\|")) line.remove_suffix(1);
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            cell += line.substr(i, 2);
            ++i;
        } else if (line[i] == '|') {
            cells.emplace_back(Trimmed(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    cells.emplace_back(Trimmed(cell));
    return cells;
}

// Each cell needs a dash and may hold only dashes and colons, so ":--" passes while "" and ":" do
// not.
bool IsSeparatorRow(const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        if (cell.find_first_not_of("-:") != std::string::npos ||
            cell.find('-') == std::string::npos) {
            return false;
        }
    }
    return true;
}

// Gives 0 for anything but one to six # followed by a space: "## x" is 2, "#x" and seven # are 0.
int HeadingLevel(std::string_view line) {
    std::size_t level = 0;
    while (level < line.size() && line[level] == '#') ++level;
    return level >= 1 && level <= 6 && level < line.size() && line[level] == ' '
               ? static_cast<int>(level)
               : 0;
}

bool IsPlaceholder(std::string_view line) {
    return line.starts_with("{{") && line.ends_with("}}") && line.size() > 4;
}

bool IsImage(std::string_view line) {
    return line.starts_with("![") && line.ends_with(")") &&
           line.find("](") != std::string_view::npos;
}

// Tells where a paragraph ends without a blank line. It has to keep step with the branches of
// ParseBlocks: a block form missing here would be swallowed by the paragraph above it. The bare
// ":::" counts too, so a block can close right under its last paragraph.
bool StartsBlock(std::string_view line) {
    return line.starts_with("```") || line.starts_with(":::") || line.starts_with("|") ||
           line.starts_with("- ") || HeadingLevel(line) > 0 || IsPlaceholder(line) || IsImage(line);
}

class Parser {
public:
    // The lines are views, so the text must outlive the parser; the blocks copy what they keep. A
    // final newline adds no empty line: "a\nb\n" gives two.
    explicit Parser(std::string_view text) {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (line.ends_with('\r')) line.remove_suffix(1);
            m_lines.push_back(line);
            start = end + 1;
        }
    }

    std::optional<std::vector<Block>> Parse(std::string& error) {
        std::vector<Block> blocks;
        if (!ParseBlocks(blocks, false, error)) return std::nullopt;
        return blocks;
    }

private:
    bool Fail(std::size_t line, const std::string& problem, std::string& error) const {
        error = "line " + std::to_string(line + 1) + ": " + problem;
        return false;
    }

    bool CheckInline(std::string_view text, std::size_t line, std::string& error) const {
        std::string problem;
        if (ParseInline(text, problem)) return true;
        return Fail(line, problem, error);
    }

    // Reads blocks from m_at to the end of the text or, with inDiv, through the closing ":::",
    // which it consumes so that the outer call goes on behind it.
    bool ParseBlocks(std::vector<Block>& blocks, bool inDiv, std::string& error) {
        while (m_at < m_lines.size()) {
            std::string_view line = m_lines[m_at];
            const std::size_t start = m_at;
            Block block;
            block.line = static_cast<int>(start + 1);
            if (Trimmed(line).empty()) {
                ++m_at;
                continue;
            }
            if (line == ":::") {
                if (!inDiv) return Fail(start, "a ::: that closes nothing", error);
                ++m_at;
                return true;
            }
            if (line.starts_with("```")) {
                block.kind = Block::Kind::Code;
                block.target = std::string(Trimmed(line.substr(3)));
                ++m_at;
                // Only a line of exactly ``` ends the code; blank lines and other markers are
                // content until then.
                while (m_at < m_lines.size() && m_lines[m_at] != "```") {
                    block.lines.emplace_back(m_lines[m_at++]);
                }
                if (m_at == m_lines.size()) return Fail(start, "a ``` that is not closed", error);
                ++m_at;
            } else if (line.starts_with("::: ")) {
                block.kind = Block::Kind::Div;
                block.text = std::string(Trimmed(line.substr(4)));
                ++m_at;
                if (!ParseBlocks(block.children, true, error)) return false;
            } else if (IsPlaceholder(line)) {
                block.kind = Block::Kind::Placeholder;
                block.text = std::string(Trimmed(line.substr(2, line.size() - 4)));
                ++m_at;
            } else if (int level = HeadingLevel(line); level > 0) {
                block.kind = Block::Kind::Heading;
                block.level = level;
                block.text = std::string(Trimmed(line.substr(static_cast<std::size_t>(level))));
                if (!CheckInline(block.text, start, error)) return false;
                ++m_at;
            } else if (IsImage(line)) {
                block.kind = Block::Kind::Image;
                std::size_t middle = line.find("](");
                block.text = std::string(line.substr(2, middle - 2));
                // In "![a](b.png)", 11 characters with the middle at 3, the target is the 5
                // characters from position 5; the 3 taken off are "](" and ")".
                block.target = std::string(line.substr(middle + 2, line.size() - middle - 3));
                ++m_at;
            } else if (line.starts_with("|")) {
                block.kind = Block::Kind::Table;
                while (m_at < m_lines.size() && m_lines[m_at].starts_with("|")) {
                    block.rows.push_back(SplitRow(m_lines[m_at++]));
                }
                if (block.rows.size() < 2 || !IsSeparatorRow(block.rows[1])) {
                    return Fail(start, "a table without its |---| line", error);
                }
                // With the separator gone, rows[0] is the header and the body starts at rows[1].
                block.rows.erase(block.rows.begin() + 1);
                for (std::size_t r = 0; r < block.rows.size(); ++r) {
                    const std::size_t row = start + (r == 0 ? 0 : r + 1);
                    if (block.rows[r].size() != block.rows[0].size()) {
                        return Fail(row,
                                    "a table row of " + std::to_string(block.rows[r].size()) +
                                        " cells under a header of " +
                                        std::to_string(block.rows[0].size()),
                                    error);
                    }
                    for (const std::string& cell : block.rows[r]) {
                        if (!CheckInline(CellText(cell), row, error)) return false;
                    }
                }
            } else if (line.starts_with("- ")) {
                block.kind = Block::Kind::List;
                while (m_at < m_lines.size() && m_lines[m_at].starts_with("- ")) {
                    std::string item(m_lines[m_at++].substr(2));
                    // Indented lines continue the item; a blank line ends the list, and a "- "
                    // after it starts a new List block.
                    while (m_at < m_lines.size() && m_lines[m_at].starts_with("  ") &&
                           !Trimmed(m_lines[m_at]).empty()) {
                        item += "\n" + std::string(Trimmed(m_lines[m_at++]));
                    }
                    if (!CheckInline(item, m_at - 1, error)) return false;
                    block.items.push_back(std::move(item));
                }
            } else {
                block.kind = Block::Kind::Paragraph;
                block.text = std::string(Trimmed(line));
                // The first line is taken without asking StartsBlock. A line such as ":::x" looks
                // like a block start but fits no branch above, and would otherwise never be
                // consumed.
                ++m_at;
                while (m_at < m_lines.size() && !Trimmed(m_lines[m_at]).empty() &&
                       !StartsBlock(m_lines[m_at])) {
                    block.text += "\n" + std::string(Trimmed(m_lines[m_at++]));
                }
                if (!CheckInline(block.text, start, error)) return false;
            }
            blocks.push_back(std::move(block));
        }
        if (inDiv) return Fail(m_lines.size() - 1, "a ::: block that is not closed", error);
        return true;
    }

    std::vector<std::string_view> m_lines;
    std::size_t m_at = 0;
};

}  // namespace

std::optional<std::vector<Span>> ParseInline(std::string_view text, std::string& error) {
    std::vector<Span> spans;
    std::size_t at = 0;
    // ParseSpans reads an empty error as "nothing reported yet", so an old message must not
    // remain.
    error.clear();
    if (!ParseSpans(text, at, "", spans, error)) return std::nullopt;
    return spans;
}

std::optional<std::vector<Block>> ParseMarkdown(std::string_view text, std::string& error) {
    return Parser(text).Parse(error);
}

// Code spans keep backslashes, so `a\|b` in a cell would show one unless it is dropped before
// inline parsing. Other escapes are left to ParseInline.
std::string CellText(std::string_view cell) {
    std::string text;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == '|') continue;
        text += cell[i];
    }
    return text;
}

}  // namespace lumitel::reference
