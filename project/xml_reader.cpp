/*
 * Turns XML text into a tree of XmlElement in one forward pass, or into a single message with line
 * and column. ReadXml runs a Reader, whose Document takes the optional declaration and then the
 * root element, with comments allowed on either side; Element calls itself for each child. The
 * parsing methods share one cursor and read on from wherever the last one left it. The first
 * failure is recorded with the cursor's position and passed up as false or nullopt, which ends the
 * reading.
 */
#include "project/xml_reader.h"

#include <cstdint>
#include <unordered_set>

#include "telegram/text_encoding.h"

namespace lumitel::project {

// Names are compared exactly, case and prefix included. Null means the attribute is absent, while
// a="" gives a pointer to an empty string. The pointer leads into this element's own attributes
// and lasts only while they are unchanged.
const std::string* XmlElement::Attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) return &value;
    }
    return nullptr;
}

namespace {

// Deeper than any export nests; a bound, so no input can exhaust the stack.
constexpr int MaxDepth = 64;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    std::optional<XmlElement> Document() {
        // The white space after "<?xml" tells the declaration from an instruction whose name
        // merely begins that way, such as "<?xml-stylesheet"; that one is left to Misc, which
        // refuses it.
        if (Peek("<?xml") && m_text.size() > 5 && IsXmlSpace(m_text[5])) {
            if (!Declaration()) return std::nullopt;
        }
        if (!Misc()) return std::nullopt;
        if (AtEnd()) return Fail("no root element");
        if (m_text[m_at] != '<') return Fail("text before the root element");
        XmlElement root;
        if (!Element(root, 0)) return std::nullopt;
        if (!Misc()) return std::nullopt;
        if (!AtEnd()) {
            return Fail(m_text[m_at] == '<' ? "a second root element"
                                            : "text after the root element");
        }
        return root;
    }

    std::string error;

private:
    bool AtEnd() const { return m_at >= m_text.size(); }
    bool Peek(std::string_view what) const { return m_text.substr(m_at).starts_with(what); }

    void Advance(std::size_t count = 1) {
        for (std::size_t i = 0; i < count && m_at < m_text.size(); ++i) {
            char c = m_text[m_at++];
            if (c == '\n') {
                ++m_line;
                m_column = 1;
            } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++m_column;  // columns count characters, not UTF-8 bytes
            }
        }
    }

    // Keeps the first message only. The position comes from the cursor, so where a caller stands
    // when it reports decides which line and column the user is shown. The nullopt result lets
    // Document return the call directly.
    std::nullopt_t Fail(const std::string& what) {
        if (error.empty()) {
            error = "line " + std::to_string(m_line) + ", column " + std::to_string(m_column) +
                    ": " + what;
        }
        return std::nullopt;
    }

    bool Error(const std::string& what) {
        Fail(what);
        return false;
    }

    void SkipSpace() {
        while (!AtEnd() && IsXmlSpace(m_text[m_at])) Advance();
    }

    // Comments and white space between the markup of the document's top level.
    bool Misc() {
        for (;;) {
            SkipSpace();
            if (Peek("<!--")) {
                if (!Comment()) return false;
            } else if (Peek("<?")) {
                return Error("a processing instruction, which this reader does not take");
            } else if (Peek("<!")) {
                return Error("a DOCTYPE, which this reader does not take");
            } else {
                return true;
            }
        }
    }

    bool Comment() {
        // Searches for "--" rather than "-->", because XML forbids "--" within a comment: in "<!--
        // a -- b -->" the first pair is found, no '>' follows it, and the error points there. An
        // unclosed comment is reported at its start, as nothing has been consumed yet.
        std::size_t end = m_text.find("--", m_at + 4);
        if (end == std::string_view::npos) return Error("a comment that is not closed");
        Advance(4);
        Advance(end - m_at);
        if (!Peek("-->")) return Error("\"--\" inside a comment");
        Advance(3);
        return true;
    }

    bool Name(std::string& name) {
        if (AtEnd() || !IsNameStart(m_text[m_at])) return Error("expected a name");
        std::size_t begin = m_at;
        while (!AtEnd() && IsNameChar(m_text[m_at])) Advance();
        name.assign(m_text.substr(begin, m_at - begin));
        return true;
    }

    // An entity or character reference after its '&', appended decoded.
    bool Reference(std::string& out) {
        // The cursor is on '&'. In "&#x10FFFF;" the ';' stands 9 places on, so a limit of 12
        // leaves room for a few leading zeros, yet keeps a stray '&' from pairing with a ';' far
        // off in the text.
        std::size_t end = m_text.find(';', m_at);
        if (end == std::string_view::npos || end - m_at > 12) {
            return Error("'&' that begins no entity; write &amp;");
        }
        std::string_view name = m_text.substr(m_at + 1, end - m_at - 1);
        if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "amp") {
            out += '&';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.starts_with('#')) {
            // Only a small x marks hexadecimal; in "&#X41;" the X counts as a bad digit. "&#x41;"
            // gives 4 * 16 + 1 = 65, the letter A.
            bool hex = name.size() > 1 && name[1] == 'x';
            std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            if (digits.empty()) return Error("an empty character reference");
            for (char c : digits) {
                int digit = c >= '0' && c <= '9'          ? c - '0'
                            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : -1;
                if (digit < 0) return Error("a character reference with a bad digit");
                code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
                // Stopping here keeps code from overflowing 32 bits however many digits follow;
                // the value is already too large and fails the test below.
                if (code > 0x10FFFF) break;
            }
            // Zero, surrogates (0xD800 to 0xDFFF), 0xFFFE and 0xFFFF are among the values shut
            // out, so AppendUtf8 is given only code points that XML permits.
            bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                           (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                           (code >= 0x10000 && code <= 0x10FFFF);
            if (!allowed) return Error("a character reference to no XML character");
            AppendUtf8(out, code);
        } else {
            return Error("the entity &" + std::string(name) + "; is not one of XML's five");
        }
        Advance(end + 1 - m_at);
        return true;
    }

    bool AttributeValue(std::string& value) {
        if (AtEnd() || (m_text[m_at] != '"' && m_text[m_at] != '\'')) {
            return Error("expected a quoted attribute value");
        }
        char quote = m_text[m_at];
        Advance();
        for (;;) {
            if (AtEnd()) return Error("an attribute value that is not closed");
            char c = m_text[m_at];
            if (c == quote) break;
            if (c == '<') return Error("'<' inside an attribute value");
            if (c == '&') {
                // What a reference decodes to is appended as it stands: "&#10;" remains a line
                // feed where a literal one becomes a blank, and "&quot;" does not end the value.
                if (!Reference(value)) return false;
                continue;
            }
            // White space in a value is read as blanks, as XML normalises it.
            value += IsXmlSpace(c) ? ' ' : c;
            Advance();
        }
        Advance();
        return true;
    }

    bool Attributes(std::vector<std::pair<std::string, std::string>>& attributes) {
        // Past a few attributes their names are looked up in a set: an
        // element of very many would otherwise take quadratic time.
        constexpr std::size_t FewAttributes = 16;
        std::unordered_set<std::string> names;
        for (;;) {
            // Noted before the blanks are skipped, since a="1"b="2" must be refused although each
            // attribute is well formed alone.
            bool spaced = !AtEnd() && IsXmlSpace(m_text[m_at]);
            SkipSpace();
            if (AtEnd()) return Error("a tag that is not closed");
            if (m_text[m_at] == '>' || m_text[m_at] == '/' || m_text[m_at] == '?') return true;
            if (!spaced) return Error("expected a blank before the attribute");
            std::string name, value;
            if (!Name(name)) return false;
            bool twice = false;
            if (attributes.size() < FewAttributes) {
                for (const auto& attribute : attributes) twice = twice || attribute.first == name;
            } else {
                // Reached once 16 attributes are stored. The set is empty the first time and takes
                // the names so far; after that each new name enters through the insert below,
                // whose second is false for a duplicate.
                if (names.empty()) {
                    for (const auto& attribute : attributes) names.insert(attribute.first);
                }
                twice = !names.insert(name).second;
            }
            if (twice) return Error("the attribute " + name + " twice");
            SkipSpace();
            if (AtEnd() || m_text[m_at] != '=') return Error("expected '=' after " + name);
            Advance();
            SkipSpace();
            if (!AttributeValue(value)) return false;
            attributes.emplace_back(std::move(name), std::move(value));
        }
    }

    bool Declaration() {
        Advance(5);
        std::vector<std::pair<std::string, std::string>> attributes;
        if (!Attributes(attributes)) return false;
        if (!Peek("?>")) return Error("an XML declaration that is not closed by ?>");
        Advance(2);
        return true;
    }

    bool Element(XmlElement& element, int depth) {
        // The root has depth 0, so 64 levels pass and a 65th is refused.
        if (depth >= MaxDepth)
            return Error("elements nested deeper than " + std::to_string(MaxDepth));
        element.line = m_line;
        Advance();  // '<'
        if (!Name(element.name)) return false;
        if (!Attributes(element.attributes)) return false;
        if (Peek("/>")) {
            Advance(2);
            return true;
        }
        // Reading m_text[m_at] needs no end check here, because Attributes succeeds only with a
        // character left at the cursor. It stops at '>', '/' or '?' without consuming it, so a '/'
        // with no '>' right after it fails at this test.
        if (m_text[m_at] != '>') return Error("expected '>' to close the tag");
        Advance();
        std::string ignored;
        for (;;) {
            if (AtEnd()) {
                return Error("the document ends inside <" + element.name + "> of line " +
                             std::to_string(element.line));
            }
            char c = m_text[m_at];
            if (c == '&') {
                if (!Reference(ignored)) return false;
                continue;
            }
            if (c != '<') {
                Advance();
                continue;
            }
            // The order of these tests matters: "<!" is a prefix of "<!--" and "<![CDATA[", so
            // testing it earlier would turn comments into errors.
            if (Peek("</")) break;
            if (Peek("<!--")) {
                if (!Comment()) return false;
            } else if (Peek("<![CDATA[")) {
                return Error("a CDATA section, which this reader does not take");
            } else if (Peek("<?")) {
                return Error("a processing instruction, which this reader does not take");
            } else if (Peek("<!")) {
                return Error("markup declarations, which this reader does not take");
            } else {
                // The child is built in place. The reference stays good during the call, because
                // the nested call adds to the child's own children and not to this vector.
                if (!Element(element.children.emplace_back(), depth + 1)) return false;
            }
        }
        // Kept because reading the name moves the cursor past the spot the mismatch message should
        // show. Only line and column are put back, not m_at, which is enough as reading ends with
        // that error.
        const std::size_t endLine = m_line, endColumn = m_column;
        Advance(2);
        std::string name;
        if (!Name(name)) return false;
        if (name != element.name) {
            m_line = endLine;  // the message points at the end tag's start
            m_column = endColumn;
            return Error("</" + name + "> closes <" + element.name + "> of line " +
                         std::to_string(element.line));
        }
        SkipSpace();
        if (AtEnd() || m_text[m_at] != '>') return Error("expected '>' to close </" + name + ">");
        Advance();
        return true;
    }

    std::string_view m_text;
    // At most m_text.size(), since Advance stops there; Peek relies on this, as substr throws for
    // a start beyond the end.
    std::size_t m_at = 0;
    std::size_t m_line = 1;
    std::size_t m_column = 1;
};

}  // namespace

// error is written only on failure, so callers should test the result and not the string.
std::optional<XmlElement> ReadXml(std::string_view text, std::string& error) {
    Reader reader(text);
    std::optional<XmlElement> root = reader.Document();
    if (!root) error = reader.error;
    return root;
}

}  // namespace lumitel::project
