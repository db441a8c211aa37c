/*
 * Writes the manual of a command-line tool as a man page, Markdown or HTML, from the command
 * definitions and hand-written Markdown prose. WriteManual picks a Writer for the form and hands
 * it to an Assembler, which parses all the prose, checks that each text belongs to a command, and
 * then walks the program's text block by block. Placeholders in that text bring in the commands,
 * and each command brings its own prose, options and subcommands. The Assembler decides what comes
 * and in which order, while the Writer decides how it looks and gathers the output until End
 * returns it. The first problem stops the run with a message that names the prose file.
 */
#include "reference/manual.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "reference/markdown.h"

namespace lumitel::reference {

namespace {

// One entry of an option list: what the definitions say, then the prose's
// addition, as Markdown.
struct OptionEntry {
    std::vector<std::string> names;
    // Empty for a flag and for a positional, whose name already says what goes there.
    std::string value;
    // Markdown, with the text from the definitions already escaped by EntryOf.
    std::string text;
};

std::vector<Span> Inline(std::string_view text) {
    std::string error;
    // Unparsable text is shown as it stands, markup characters included, so this function has no
    // failure to report.
    std::optional<std::vector<Span>> spans = ParseInline(text, error);
    // The prose was checked when it was read; generated text is escaped.
    return spans ? *spans : std::vector<Span>{{Span::Kind::Text, std::string(text), {}}};
}

// Each form of the manual. Text arrives as Markdown; depth 1 is the title,
// 2 a section of the tool or a command, deeper ones sections within.
class Writer {
public:
    // WriteManual deletes the writers through a pointer to this base, which needs a virtual
    // destructor.
    virtual ~Writer() = default;
    // Comes once, before all other calls. The usages are those of the whole tool, for a form that
    // opens with a synopsis.
    virtual void Begin(const ManualSource& source, const std::vector<std::string>& usages) = 0;
    virtual void Title(const std::string& text) = 0;
    virtual void BeginCommands() = 0;
    // The last argument is true for a command's heading and for headings within its text; the man
    // page sets these differently from sections of the tool.
    virtual void Heading(int depth, const std::string& text, bool command) = 0;
    // Usages are plain text, not Markdown, so a form escapes them itself where it has to.
    virtual void Usage(const std::vector<std::string>& usages) = 0;
    virtual void Paragraph(const std::string& text) = 0;
    virtual void List(const std::vector<std::string>& items) = 0;
    // The first row is the header and must be there. Cells are Markdown as it stands in a table's
    // source, so a form that does not write Markdown passes them through CellText.
    virtual void Table(const std::vector<std::vector<std::string>>& rows) = 0;
    virtual void Code(const std::vector<std::string>& lines, const std::string& info) = 0;
    virtual void Image(const std::string& alt, const std::string& target) = 0;
    virtual void Options(const std::vector<OptionEntry>& entries) = 0;
    virtual std::string End() = 0;
};

// ---- roff (man(7) with tbl)

std::string RoffEscape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because the test for 0x80 and above would fail for bytes of UTF-8 where char
        // is signed.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            // groff may print a bare "-" as a hyphen; "\-" gives the minus sign that an option
            // needs when it is copied to a shell. The quote, grave accent, caret and tilde are
            // named for the same reason.
            out += "\\-";
        } else if (c == '\'') {
            out += "\\(aq";
        } else if (c == '`') {
            out += "\\(ga";
        } else if (c == '^') {
            out += "\\(ha";
        } else if (c == '~') {
            out += "\\(ti";
        } else if (c >= 0x80) {
            // UTF-8 to a code point, written so that any groff reads it.
            int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // Keeps the payload bits of the first byte; each byte that follows adds six. For é, C3
            // A9, this gives 3, and 3 shifted by six with 29 hex added is E9, written \[u00E9].
            // The test against the size stops at a sequence cut off by the end of the text.
            std::uint32_t point = c & (length == 4 ? 0x07u : length == 3 ? 0x0Fu : 0x1Fu);
            for (int k = 1; k < length && i + 1 < text.size(); ++k) {
                point = (point << 6) | (static_cast<unsigned char>(text[++i]) & 0x3Fu);
            }
            char name[16];
            // The longest result has six hex digits, 10 characters and the closing zero, so it
            // fits in the 16 bytes.
            std::snprintf(name, sizeof name, "\\[u%04X]", static_cast<unsigned>(point));
            out += name;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Marks the word that ends `out` as one never to hyphenate (groff's \% at
// its start), so that a name that stands in it is copied whole.
void KeepWordWhole(std::string& out) {
    // The word starts after the last space or line break, or at the start of the text. With "see
    // (" the mark goes before the bracket; after a space it goes at the very end, where the name
    // will follow.
    std::size_t start = out.find_last_of(" \n");
    start = start == std::string::npos ? 0 : start + 1;
    // Two code spans may share a word, as in `a`/`b`; the second finds the mark already there.
    if (out.compare(start, 2, "\\%") != 0) out.insert(start, "\\%");
}

// Appends to the text so far instead of returning its own piece, because a code span has to mark
// the word it continues. The bold flag says that the surroundings are bold already: \fR goes back
// to roman and not to the font before, so an inner pair would end the outer bold too early.
void AppendRoffSpans(std::string& out, const std::vector<Span>& spans, bool bold) {
    for (const Span& span : spans) {
        switch (span.kind) {
            case Span::Kind::Text:
                out += RoffEscape(span.text);
                break;
            case Span::Kind::Code: {
                KeepWordWhole(out);
                std::string code = RoffEscape(span.text);
                // Long names and lists may break after a comma, a dot or a
                // slash (\: breaks without a hyphen).
                std::string breakable;
                // Runs on escaped text. None of the escapes RoffEscape writes contains a comma, a
                // dot or a slash, so no escape is torn apart here.
                for (char c : code) {
                    breakable += c;
                    if (c == ',' || c == '.' || c == '/') breakable += "\\:";
                }
                out += bold ? breakable : "\\fB" + breakable + "\\fR";
                break;
            }
            case Span::Kind::Strong:
                if (!bold) out += "\\fB";
                AppendRoffSpans(out, span.children, true);
                if (!bold) out += "\\fR";
                break;
            case Span::Kind::Link:
                // The page shows a link's label and drops its target.
                AppendRoffSpans(out, span.children, bold);
                break;
        }
    }
}

std::string RoffSpans(const std::vector<Span>& spans, bool bold) {
    std::string out;
    AppendRoffSpans(out, spans, bold);
    return out;
}

// Filled text in lines of moderate length; no line may start with a
// control character.
std::string RoffLines(const std::string& text) {
    // Breaks at spaces, and runs of them shrink to one. The limit of 78 counts the bytes of the
    // source, escapes included; a longer word gets a line of its own. Empty text gives no line at
    // all.
    std::string out;
    std::string line;
    auto emit = [&] {
        if (line.empty()) return;
        // A dot or quote at the start of a line would make it a request to roff; \& prints nothing
        // but takes that first place.
        if (line.front() == '.' || line.front() == '\'') out += "\\&";
        out += line + "\n";
        line.clear();
    };
    std::size_t start = 0;
    // The search ends when start passes the size: the last word sets end to the size and start to
    // one more.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        if (!word.empty()) {
            if (!line.empty() && line.size() + 1 + word.size() > 78) emit();
            line += (line.empty() ? "" : " ") + word;
        }
        start = end + 1;
    }
    emit();
    return out;
}

std::string RoffInline(const std::string& markdown) { return RoffSpans(Inline(markdown), false); }

std::string Upper(std::string text) {
    for (char& c : text) {
        // Changes ASCII letters alone, so bytes of UTF-8 stay as they are whatever the locale.
        // Callers apply it before RoffEscape, since \(aq in capitals would be another escape.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Writes man(7) source. Text passes through RoffEscape, and filled text also through RoffLines,
// which guards the line starts; table cells and code lines take care of their own.
class ManWriter : public Writer {
public:
    void Begin(const ManualSource& source, const std::vector<std::string>& usages) override {
        const std::string program = source.commands->program;
        // The first line asks man to run tbl.
        m_out += "'\\\" t\n";
        // The fields are title, section, date, source and manual name. The quotes keep a field
        // with spaces, such as program and version, in one piece.
        m_out += ".TH " + RoffEscape(Upper(program)) + " 1 \"" + RoffEscape(source.date) + "\" \"" +
                 RoffEscape(program + " " + source.version) + "\" \"User Commands\"\n";
        // Turns hyphenation off and aligns text to the left, so that names are not split and lines
        // not stretched.
        m_out += ".nh\n.ad l\n";
        // Tools that index man pages read this "name \- description" line. The description is
        // plain text, so it is escaped without being parsed as Markdown.
        m_out += ".SH NAME\n" + RoffEscape(program) + " \\- " +
                 RoffEscape(source.commands->description) + "\n";
        m_out += ".SH SYNOPSIS\n";
        Usage(usages);
    }
    // The page's name is in its header already, so the title's text is dropped and what follows it
    // becomes the description.
    void Title(const std::string&) override { m_out += ".SH DESCRIPTION\n"; }
    void BeginCommands() override { m_out += ".SH COMMANDS\n"; }
    // man has two levels of heading. Sections of the tool take .SH in capitals, commands take .SS
    // below COMMANDS, and anything deeper becomes a bold line. Command headings keep their case
    // because a name has to be typed as shown.
    void Heading(int depth, const std::string& text, bool command) override {
        if (depth <= 2 && !command) {
            m_out += ".SH " + RoffEscape(Upper(Plain(text))) + "\n";
        } else if (depth <= 2) {
            m_out += ".SS " + RoffSpans(Inline(text), true) + "\n";
        } else {
            m_out += ".PP\n" + RoffLines("\\fB" + RoffSpans(Inline(text), true) + "\\fR");
        }
    }
    void Usage(const std::vector<std::string>& usages) override {
        for (const std::string& usage : usages) {
            std::size_t space = usage.find(' ');
            // .SY takes the first word and indents wrapped lines past it: "lumitel-cli ccf set"
            // gives lumitel-cli here and leaves "ccf set" for the lines below. A usage of one word
            // has no such lines.
            m_out += ".SY " + RoffEscape(usage.substr(0, space)) + "\n";
            if (space != std::string::npos) m_out += RoffLines(RoffEscape(usage.substr(space + 1)));
            m_out += ".YS\n";
        }
    }
    void Paragraph(const std::string& text) override {
        m_out += ".PP\n" + RoffLines(RoffInline(text));
    }
    void List(const std::vector<std::string>& items) override {
        for (const std::string& item : items) {
            m_out += ".IP \\(bu 2\n" + RoffLines(RoffInline(item));
        }
        // Ends the indent of the last item, which would otherwise carry on into what follows.
        m_out += ".PP\n";
    }
    // Sorts the columns by the length of their text without markup. One cell of more than 24 bytes
    // makes its column wide, and within a wide column cells of up to 20 bytes still stand on the
    // row's own line. No row may have more cells than the first, which sets the number of columns.
    void Table(const std::vector<std::vector<std::string>>& rows) override {
        // A narrow column keeps its width; the others share the rest of the
        // line, their cells in text blocks that wrap.
        std::vector<bool> narrow(rows[0].size(), true);
        for (const std::vector<std::string>& row : rows) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (Plain(CellText(row[c])).size() > 24) narrow[c] = false;
            }
        }
        m_out += ".PP\n.TS\ntab(\t);\n";
        std::string head;
        std::string body;
        for (std::size_t c = 0; c < narrow.size(); ++c) {
            // tbl uses the first format line for the header and the last for all other rows. A
            // short column beside a long one gives "lb lb" and then "l lx.", where x shares out
            // the remaining width and the dot ends the format.
            head += c == 0 ? "lb" : " lb";
            body += std::string(c == 0 ? "" : " ") + (narrow[c] ? "l" : "lx");
        }
        m_out += head + "\n" + body + ".\n";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                if (c > 0) m_out += "\t";
                // The header's format is bold already, so its spans are told so and leave the font
                // alone.
                std::string cell = RoffSpans(Inline(CellText(rows[r][c])), r == 0);
                // Text blocks only where a cell wraps: tbl cannot break one
                // across a page.
                if (narrow[c] || Plain(CellText(rows[r][c])).size() <= 20) {
                    m_out += cell.starts_with('.') || cell.starts_with('\'') ? "\\&" + cell : cell;
                } else {
                    // tbl wants T} at the start of a line, which the line break at the end of
                    // RoffLines provides.
                    m_out += "T{\n" + RoffLines(cell) + "T}";
                }
            }
            m_out += "\n";
        }
        m_out += ".TE\n";
    }
    void Code(const std::vector<std::string>& lines, const std::string&) override {
        // .nf keeps the line breaks as they are and .RS indents the block; both are undone at the
        // end.
        m_out += ".PP\n.RS 4\n.nf\n";
        for (const std::string& line : lines) {
            std::string escaped = RoffEscape(line);
            // Code lines do not go through RoffLines, so they need the same guard against a
            // control character in first place.
            if (!escaped.empty() && (escaped.front() == '.' || escaped.front() == '\'')) {
                escaped.insert(0, "\\&");
            }
            m_out += escaped + "\n";
        }
        m_out += ".fi\n.RE\n";
    }
    // The page is text, so images are left out, alternative text included.
    void Image(const std::string&, const std::string&) override {}
    void Options(const std::vector<OptionEntry>& entries) override {
        for (const OptionEntry& entry : entries) {
            std::string term;
            for (const std::string& name : entry.names) {
                term += (term.empty() ? "" : ", ") + ("\\fB" + RoffEscape(name) + "\\fR");
            }
            if (!entry.value.empty()) term += " \\fI" + RoffEscape(entry.value) + "\\fR";
            // .TP takes the next line as the tag, so the term must stay on one line: \fB\-o\fR,
            // \fB\-\-output\fR \fITEXT\fR. The text follows, indented.
            m_out += ".TP\n" + term + "\n" + RoffLines(RoffInline(entry.text));
        }
    }
    std::string End() override { return m_out; }

private:
    // The words a reader sees, without markup or roff escapes. Used to measure cells, and for
    // headings that go to capitals before they are escaped.
    static std::string Plain(const std::string& markdown) { return PlainSpans(Inline(markdown)); }
    static std::string PlainSpans(const std::vector<Span>& spans) {
        std::string text;
        for (const Span& span : spans) {
            text += span.kind == Span::Kind::Text || span.kind == Span::Kind::Code
                        ? span.text
                        : PlainSpans(span.children);
        }
        return text;
    }

    std::string m_out;
};

// ---- Markdown

// A break between words of a usage, never inside "[--header TEXT]".
std::size_t NextBreak(const std::string& usage, std::size_t start) {
    // Counts open square brackets, so the space in "[--header TEXT] IN" at position 9 is passed
    // over and 15 is returned. The end of the text counts as a break as well.
    int depth = 0;
    for (std::size_t i = start; i < usage.size(); ++i) {
        if (usage[i] == '[') ++depth;
        if (usage[i] == ']') --depth;
        if (usage[i] == ' ' && depth <= 0) return i;
    }
    return usage.size();
}

// Usages in lines of 100 characters at most, for the forms that keep lines
// as they are.
std::vector<std::string> UsageLines(const std::vector<std::string>& usages) {
    std::vector<std::string> lines;
    for (const std::string& usage : usages) {
        // Continuation lines line up after the command's name, the words
        // before the first option or argument.
        std::size_t indent = 0;
        // A word that starts with a lower-case letter is part of the command's name. "lumitel-cli
        // ccf set [--ng]" stops at the bracket, so further lines are indented by 20.
        while (indent < usage.size() && std::islower(static_cast<unsigned char>(usage[indent]))) {
            std::size_t space = usage.find(' ', indent);
            indent = space == std::string::npos ? usage.size() : space + 1;
        }
        std::string line;
        std::size_t start = 0;
        while (start < usage.size()) {
            std::size_t end = NextBreak(usage, start);
            std::string word = usage.substr(start, end - start);
            // The 1 is the space between: a line of 90 takes a word of 9 and reaches exactly 100,
            // while a word of 10 goes to the next line.
            if (!line.empty() && line.size() + 1 + word.size() > 100) {
                lines.push_back(line);
                line = std::string(indent, ' ') + word;
            } else {
                line += (line.empty() ? "" : " ") + word;
            }
            start = end + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

// Most text arrives as Markdown and passes through unchanged. What is left to do is the spacing
// between blocks, the table frames and the bars in option texts.
class MarkdownWriter : public Writer {
public:
    void Begin(const ManualSource&, const std::vector<std::string>&) override {}
    void Title(const std::string& text) override { Heading(1, text, false); }
    void BeginCommands() override {}
    void Heading(int depth, const std::string& text, bool) override {
        Separate();
        // One sign more than the depth, so the title is "##" and a command at depth 2 "###".
        m_out += std::string(static_cast<std::size_t>(depth + 1), '#') + " " + text + "\n";
    }
    void Usage(const std::vector<std::string>& usages) override { Code(UsageLines(usages), ""); }
    void Paragraph(const std::string& text) override {
        Separate();
        m_out += text + "\n";
    }
    void List(const std::vector<std::string>& items) override {
        Separate();
        for (const std::string& item : items) {
            std::string indented;
            // Two spaces after a line break keep the next line inside its list item.
            for (char c : item) indented += c == '\n' ? std::string("\n  ") : std::string(1, c);
            m_out += "- " + indented + "\n";
        }
    }
    void Table(const std::vector<std::vector<std::string>>& rows) override {
        Separate();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Cells are not escaped here; whoever builds the rows has to have done that.
            for (const std::string& cell : rows[r]) m_out += "| " + cell + " ";
            m_out += "|\n";
            // Markdown needs the line of dashes directly after the header row.
            if (r == 0) {
                for (std::size_t c = 0; c < rows[0].size(); ++c) m_out += "|---";
                m_out += "|\n";
            }
        }
    }
    void Code(const std::vector<std::string>& lines, const std::string& info) override {
        Separate();
        // The info string, such as a language name, follows the opening fence; the other two forms
        // drop it.
        m_out += "```" + info + "\n";
        for (const std::string& line : lines) m_out += line + "\n";
        m_out += "```\n";
    }
    void Image(const std::string& alt, const std::string& target) override {
        Paragraph("![" + alt + "](" + target + ")");
    }
    void Options(const std::vector<OptionEntry>& entries) override {
        std::vector<std::vector<std::string>> rows{{"Option", "Meaning"}};
        for (const OptionEntry& entry : entries) {
            std::string term;
            for (const std::string& name : entry.names) term += (term.empty() ? "" : ", ") + name;
            if (!entry.value.empty()) term += " " + entry.value;
            // A bare bar would split the cell, even within a code span, so bars in the text are
            // escaped before it becomes one.
            rows.push_back({"`" + term + "`", EscapeBars(entry.text)});
        }
        Table(rows);
    }
    std::string End() override { return m_out; }

private:
    static std::string EscapeBars(const std::string& text) {
        std::string out;
        bool code = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A backslash and the character after it are copied as a pair, so a bar that is
            // escaped already does not get a second backslash: a\|b|c becomes a\|b\|c.
            if (text[i] == '\\' && i + 1 < text.size()) {
                out += text.substr(i, 2);
                ++i;
                continue;
            }
            if (text[i] == '`') code = !code;
            if (text[i] == '|') out += '\\';
            out += text[i];
        }
        return out;
    }
    void Separate() {
        // Puts a blank line between blocks, but none ahead of the first.
        if (!m_out.empty()) m_out += "\n";
    }

    std::string m_out;
};

// ---- HTML (the help's page)

std::string HtmlEscape(std::string_view text) {
    // Quotes are replaced too, because the result also goes into an href attribute.
    std::string out;
    for (char c : text) {
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
    }
    return out;
}

std::string HtmlSpans(const std::vector<Span>& spans) {
    std::string out;
    for (const Span& span : spans) {
        switch (span.kind) {
            case Span::Kind::Text:
                out += HtmlEscape(span.text);
                break;
            case Span::Kind::Code:
                out += "<code>" + HtmlEscape(span.text) + "</code>";
                break;
            case Span::Kind::Strong:
                out += "<strong>" + HtmlSpans(span.children) + "</strong>";
                break;
            case Span::Kind::Link:
                // In a link the span's text is the target, and its children are the label.
                out += "<a href=\"" + HtmlEscape(span.text) + "\">" + HtmlSpans(span.children) +
                       "</a>";
                break;
        }
    }
    return out;
}

std::string HtmlInline(const std::string& markdown) { return HtmlSpans(Inline(markdown)); }

class HtmlWriter : public Writer {
public:
    void Begin(const ManualSource& source, const std::vector<std::string>&) override {
        const std::string program = HtmlEscape(source.commands->program);
        // The page refers to help.css and index.htm by bare name, so both are looked for in the
        // page's own folder. The usages are left unused, as this form opens without a synopsis.
        m_out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>" +
                 program + "</title><link rel=\"stylesheet\" href=\"help.css\"></head>\n<body>\n";
        m_out += "<p class=\"nav\"><a href=\"index.htm\">Lumitel</a></p>\n";
    }
    void Title(const std::string& text) override { Heading(1, text, false); }
    void BeginCommands() override {}
    void Heading(int depth, const std::string& text, bool) override {
        // HTML ends at h6, so deeper headings share it.
        const std::string tag = "h" + std::to_string(depth > 6 ? 6 : depth);
        m_out += "<" + tag + ">" + HtmlInline(text) + "</" + tag + ">\n";
    }
    void Usage(const std::vector<std::string>& usages) override { Code(UsageLines(usages), ""); }
    void Paragraph(const std::string& text) override {
        m_out += "<p>" + HtmlInline(text) + "</p>\n";
    }
    void List(const std::vector<std::string>& items) override {
        m_out += "<ul>\n";
        for (const std::string& item : items) m_out += "<li>" + HtmlInline(item) + "</li>\n";
        m_out += "</ul>\n";
    }
    void Table(const std::vector<std::vector<std::string>>& rows) override {
        m_out += "<table>\n";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const char* cell = r == 0 ? "th" : "td";
            m_out += "<tr>";
            for (const std::string& text : rows[r]) {
                m_out +=
                    std::string("<") + cell + ">" + HtmlInline(CellText(text)) + "</" + cell + ">";
            }
            m_out += "</tr>\n";
        }
        m_out += "</table>\n";
    }
    void Code(const std::vector<std::string>& lines, const std::string&) override {
        m_out += "<pre>";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Line breaks go between the lines and not after the last, which would show as an
            // empty line in some renderings of the block.
            m_out += (i > 0 ? "\n" : "") + HtmlEscape(lines[i]);
        }
        m_out += "</pre>\n";
    }
    void Image(const std::string&, const std::string&) override {}
    void Options(const std::vector<OptionEntry>& entries) override {
        m_out += "<table>\n<tr><th>Option</th><th>Meaning</th></tr>\n";
        for (const OptionEntry& entry : entries) {
            std::string term;
            for (const std::string& name : entry.names) term += (term.empty() ? "" : ", ") + name;
            if (!entry.value.empty()) term += " " + entry.value;
            // The term is plain text and is escaped as it is, while the meaning is Markdown and is
            // parsed first.
            m_out += "<tr><td><code>" + HtmlEscape(term) + "</code></td><td>" +
                     HtmlInline(entry.text) + "</td></tr>\n";
        }
        m_out += "</table>\n";
    }
    // The closing tags are added to a copy, so the collected text stays open.
    std::string End() override { return m_out + "</body>\n</html>\n"; }

private:
    std::string m_out;
};

// ---- the document

const char* OutputName(Output output) {
    // These are the words that "only" and "not" conditions in the prose are compared with.
    switch (output) {
        case Output::Man:
            return "man";
        case Output::Markdown:
            return "markdown";
        case Output::Html:
            return "html";
    }
    return "";
}

// Adds a full stop unless the text ends in one of . : ! or ?; empty text stays empty.
std::string WithStop(std::string text) {
    if (!text.empty() && std::string_view(".:!?").find(text.back()) == std::string_view::npos) {
        text += '.';
    }
    return text;
}

std::string JoinedCodes(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& value : values) out += (out.empty() ? "`" : ", `") + value + "`";
    return out;
}

// Looks for each word on its own, so "raw" is not found in "draw". For "on" in "only on" the first
// hit fails because a letter follows it, and the search goes on to the one at 5. An empty list
// counts as fully named.
bool NamesAll(const std::string& text, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        bool found = false;
        for (std::size_t at = text.find(word); at != std::string::npos && !found;
             at = text.find(word, at + 1)) {
            auto isLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
            const std::size_t after = at + word.size();
            found = (at == 0 || !isLetter(text[at - 1])) &&
                    (after == text.size() || !isLetter(text[after]));
        }
        if (!found) return false;
    }
    return true;
}

OptionEntry EntryOf(const OptionModel& option) {
    OptionEntry entry;
    entry.names = option.names;
    if (!option.positional) entry.value = option.value;
    // The dots go on whatever the reader sees last: TELEGRAM... for a positional, --button TEXT...
    // for an option.
    if (option.repeatable) (option.positional ? entry.names.back() : entry.value) += "...";
    // The description is plain text and is escaped, whereas the additions below are written as
    // Markdown.
    std::string text = EscapeMarkdown(WithStop(option.description));
    if (option.required && !option.positional) text += " Required.";
    // Said once: where the description names every value already, it stands.
    if (!option.choices.empty() && !NamesAll(option.description, option.choices)) {
        text += " One of " + JoinedCodes(option.choices) + ".";
    }
    // A check "INT in [1 - 255]" is added in round brackets, with its square ones escaped so that
    // they are not read as a link.
    for (const std::string& check : option.checks) text += " " + EscapeMarkdown("(" + check + ")");
    entry.text = text;
    return entry;
}

// A command with subcommands gives the usages of the commands at the ends of its branches, in
// order, instead of its own line ending in SUBCOMMAND.
std::vector<std::string> LeafUsages(const CommandModel& command) {
    if (command.subcommands.empty()) return {command.Usage()};
    std::vector<std::string> usages;
    for (const CommandModel& sub : command.subcommands) {
        std::vector<std::string> below = LeafUsages(sub);
        usages.insert(usages.end(), below.begin(), below.end());
    }
    return usages;
}

class Assembler {
public:
    // Keeps references to the source and the writer, so both must outlive the assembler.
    Assembler(Output output, const ManualSource& source, Writer& writer)
        : m_output(output), m_source(source), m_writer(writer) {}

    bool Run(std::string& error) {
        // All the prose is parsed and its names are checked before the writer gets its first call,
        // so an error in a text shows up even if nothing would have used that text.
        for (const ProseText& prose : m_source.prose) {
            std::string problem;
            std::optional<std::vector<Block>> blocks = ParseMarkdown(prose.text, problem);
            if (!blocks) return Fail(prose.name, problem, error);
            m_prose[prose.name] = std::move(*blocks);
        }
        const CommandModel& root = *m_source.commands;
        for (const auto& [name, blocks] : m_prose) {
            // FindCommand searches below the root, so the program's own name is compared
            // separately. This catches a text whose command was renamed or misspelt.
            if (name != root.program && !FindCommand(root, name)) {
                return Fail(name, "there is no command " + name, error);
            }
        }
        auto top = m_prose.find(root.program);
        if (top == m_prose.end())
            return Fail(root.program, "the tool's own text is missing", error);
        m_writer.Begin(m_source, LeafUsages(root));
        Context context{root.program, &root, 0, false};
        m_commandsPlaced = false;
        if (!WriteBlocks(top->second, context, error)) return false;
        // Without the placeholder the manual would lack all its commands, so this is an error and
        // not an empty section.
        if (!m_commandsPlaced) return Fail(root.program, "no {{commands}}", error);
        return true;
    }

private:
    // Where the walk stands while one text is written. The two flags record what the prose has
    // placed itself, so that WriteCommand adds just what is still missing.
    struct Context {
        std::string file;
        const CommandModel* command;
        int depth;  // the command's own heading's depth; 0 for the tool's text
        bool inCommands;
        bool optionsPlaced = false;
        bool subcommandsPlaced = false;
    };

    // Returns false so that a caller can set the message and leave in one statement.
    static bool Fail(const std::string& file, const std::string& problem, std::string& error) {
        error = "docs/cli/" + file + ".md: " + problem;
        return false;
    }

    static const CommandModel* FindCommand(const CommandModel& command, const std::string& name) {
        for (const CommandModel& sub : command.subcommands) {
            if (sub.FileName() == name) return &sub;
            if (const CommandModel* found = FindCommand(sub, name)) return found;
        }
        return nullptr;
    }

    // The condition must start with "only " or "not ", which WriteBlocks has checked; the rest is
    // a list of form names. For HTML, "only man html" is named and wanted, "not man" is neither,
    // and both are shown because the two flags agree.
    bool Shows(const std::string& condition) const {
        std::string_view rest = condition;
        bool only = rest.starts_with("only ");
        rest.remove_prefix(only ? 5 : 4);
        bool named = false;
        std::size_t start = 0;
        while (start <= rest.size()) {
            std::size_t end = rest.find(' ', start);
            if (end == std::string_view::npos) end = rest.size();
            if (rest.substr(start, end - start) == OutputName(m_output)) named = true;
            start = end + 1;
        }
        return only == named;
    }

    bool WriteOptions(const std::vector<Block>& additions, Context& context, std::string& error) {
        const CommandModel& command = *context.command;
        // Keyed by the option's address, so items that lead to the same option add to one entry in
        // the order they were written.
        std::map<const OptionModel*, std::string> extra;
        for (const Block& block : additions) {
            if (block.kind != Block::Kind::List) {
                return Fail(context.file,
                            "line " + std::to_string(block.line) +
                                ": a ::: options block holds only \"- `--name`: text\" items",
                            error);
            }
            for (const std::string& item : block.items) {
                std::size_t end = item.find("`: ");
                if (!item.starts_with('`') || end == std::string::npos) {
                    return Fail(context.file,
                                "line " + std::to_string(block.line) + ": \"" + item.substr(0, 30) +
                                    "\" is not \"`--name`: text\"",
                                error);
                }
                // The item `--format`: Text has its closing mark at 9, so the name is the 8
                // characters from 1 and the text starts at 12.
                std::string name = item.substr(1, end - 1);
                const OptionModel* option = command.FindOption(name);
                if (option == nullptr) {
                    return Fail(context.file,
                                "line " + std::to_string(block.line) + ": `" + name +
                                    "` names no option of " + command.Name(),
                                error);
                }
                std::string addition = item.substr(end + 3);
                for (char& c : addition) {
                    // The text ends up in a table cell or on a roff line, where a line break of
                    // its own would end the row or start a new input line.
                    if (c == '\n') c = ' ';
                }
                extra[option] += " " + addition;
            }
        }
        std::vector<OptionEntry> entries;
        for (const std::vector<OptionModel>* list : {&command.positionals, &command.options}) {
            for (const OptionModel& option : *list) {
                OptionEntry entry = EntryOf(option);
                // An option without an addition gets an empty string here, so its entry stays as
                // the definitions have it.
                entry.text += extra[&option];
                entries.push_back(std::move(entry));
            }
        }
        if (!entries.empty()) m_writer.Options(entries);
        // Set even when there was nothing to list, so that WriteCommand does not try again.
        context.optionsPlaced = true;
        return true;
    }

    // Writes heading, usages and description, then the command's prose if it has any, then the
    // options and subcommands the prose did not place. A command without prose is still documented
    // in full from its definitions.
    bool WriteCommand(const CommandModel& command, int depth, std::string& error) {
        auto prose = m_prose.find(command.FileName());
        Context context{command.FileName(), &command, depth, true};
        const std::vector<Block>* blocks = nullptr;
        std::string title = "`" + command.Name() + "`";
        if (prose != m_prose.end()) {
            blocks = &prose->second;
            // The first heading of the prose replaces the title made from the command's name, so
            // it has to be there and be of level 1.
            if (blocks->empty() || blocks->front().kind != Block::Kind::Heading ||
                blocks->front().level != 1) {
                return Fail(context.file, "the text begins with no \"# \" heading", error);
            }
            title = blocks->front().text;
        }
        m_writer.Heading(depth, title, true);
        m_writer.Usage(LeafUsages(command));
        m_writer.Paragraph(EscapeMarkdown(WithStop(command.description)));
        if (blocks != nullptr) {
            // The first block is the heading written above, so the walk starts at the second.
            std::vector<Block> rest(blocks->begin() + 1, blocks->end());
            if (!WriteBlocks(rest, context, error)) return false;
        }
        if (!context.optionsPlaced && !WriteOptions({}, context, error)) return false;
        if (!context.subcommandsPlaced) {
            for (const CommandModel& sub : command.subcommands) {
                // WriteCommand and this loop call each other down the tree, each level one heading
                // deeper.
                if (!WriteCommand(sub, depth + 1, error)) return false;
            }
        }
        return true;
    }

    bool WritePlaceholder(const Block& block, Context& context, std::string& error) {
        const std::string& name = block.text;
        auto where = [&] { return "line " + std::to_string(block.line) + ": "; };
        // "commands" is known in the program's text alone and "subcommands" in a command's text
        // alone; in the wrong place either falls through to the error at the end.
        if (name == "commands" && context.command->path.empty()) {
            m_writer.BeginCommands();
            for (const CommandModel& sub : context.command->subcommands) {
                // Depth 2, since the title holds depth 1.
                if (!WriteCommand(sub, 2, error)) return false;
            }
            m_commandsPlaced = true;
            return true;
        }
        if (name == "subcommands" && !context.command->path.empty()) {
            for (const CommandModel& sub : context.command->subcommands) {
                if (!WriteCommand(sub, context.depth + 1, error)) return false;
            }
            context.subcommandsPlaced = true;
            return true;
        }
        if (name.starts_with("table ")) {
            auto table = m_source.tables.find(name.substr(6));
            if (table == m_source.tables.end()) {
                return Fail(context.file, where() + "no table " + name.substr(6), error);
            }
            // The header becomes the first row, which is where the writers expect it.
            std::vector<std::vector<std::string>> rows{table->second.header};
            rows.insert(rows.end(), table->second.rows.begin(), table->second.rows.end());
            m_writer.Table(rows);
            return true;
        }
        return Fail(context.file, where() + "{{" + name + "}} is not known here", error);
    }

    // Sends each block to the writer or to the method that expands it, and stops at the first
    // failure. Nested blocks run with the same context, so a placeholder inside a condition counts
    // as placed for the whole text.
    bool WriteBlocks(const std::vector<Block>& blocks, Context& context, std::string& error) {
        for (const Block& block : blocks) {
            switch (block.kind) {
                case Block::Kind::Heading:
                    if (context.depth == 0 && block.level == 1) {
                        m_writer.Title(block.text);
                    } else {
                        // A command's text has its own levels, shifted to lie below the command:
                        // level 2 in a command at depth 2 becomes 2 + 2 - 1 = 3. The tool's text
                        // uses its levels as they are.
                        const int depth =
                            context.depth == 0 ? block.level : context.depth + block.level - 1;
                        m_writer.Heading(depth, block.text, context.inCommands);
                    }
                    break;
                case Block::Kind::Paragraph:
                    m_writer.Paragraph(block.text);
                    break;
                case Block::Kind::List:
                    m_writer.List(block.items);
                    break;
                case Block::Kind::Table:
                    m_writer.Table(block.rows);
                    break;
                case Block::Kind::Code:
                    m_writer.Code(block.lines, block.target);
                    break;
                case Block::Kind::Image:
                    m_writer.Image(block.text, block.target);
                    break;
                case Block::Kind::Placeholder:
                    if (!WritePlaceholder(block, context, error)) return false;
                    break;
                case Block::Kind::Div:
                    if (block.text == "options") {
                        if (!WriteOptions(block.children, context, error)) return false;
                    } else if (block.text.starts_with("only ") || block.text.starts_with("not ")) {
                        // Blocks for another form are skipped without a look inside, so an unknown
                        // placeholder in them is reported when that other form is written.
                        if (Shows(block.text) && !WriteBlocks(block.children, context, error)) {
                            return false;
                        }
                    } else {
                        return Fail(context.file,
                                    "line " + std::to_string(block.line) + ": ::: " + block.text +
                                        " is not known",
                                    error);
                    }
                    break;
            }
        }
        return true;
    }

    Output m_output;
    const ManualSource& m_source;
    Writer& m_writer;
    // Parsed texts by name. Filled before writing starts and left alone afterwards, because
    // WriteCommand holds pointers into it while it calls itself.
    std::map<std::string, std::vector<Block>> m_prose;
    bool m_commandsPlaced = false;
};

}  // namespace

std::string EscapeMarkdown(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The backslash is in the set as well, so one in the text stays a plain character: <n>
        // becomes \<n\>.
        if (std::string_view("\\`*[]|<>").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// Returns the finished text, or nothing with the reason in error. What a writer had gathered
// before a failure is dropped with it, so no half-written manual gets out.
std::optional<std::string> WriteManual(Output output, const ManualSource& source,
                                       std::string& error) {
    std::unique_ptr<Writer> writer;
    switch (output) {
        case Output::Man:
            writer = std::make_unique<ManWriter>();
            break;
        case Output::Markdown:
            writer = std::make_unique<MarkdownWriter>();
            break;
        case Output::Html:
            writer = std::make_unique<HtmlWriter>();
            break;
    }
    Assembler assembler(output, source, *writer);
    if (!assembler.Run(error)) return std::nullopt;
    return writer->End();
}

}  // namespace lumitel::reference
