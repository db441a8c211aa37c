/*
 * Reads a small, strict subset of XML into a tree of XmlElement. ReadXml runs a Reader over the
 * text, which goes down the document recursively, one function for each piece of syntax, and stops
 * at the first error. The functions share one position, moved only by Advance so that line and
 * column stay right for messages. Elements, attributes and their lines are kept; text between tags
 * is checked but dropped. Processing instructions, DOCTYPE and CDATA are refused with a message,
 * not skipped.
 */
#include "cli/xml_reader.h"

#include <cstdint>

#include "telegram/text_encoding.h"

namespace lumitel::cli {

// Null means the attribute is absent, which differs from an empty value. The pointer leads into
// this element and holds only while its attributes are left unchanged.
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
    // Each byte of a multi-byte UTF-8 character counts as a name character, with no check of which
    // letter it is. The cast is needed where char is signed.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<XmlElement> Document() {
        // The blank tells the declaration from an instruction whose name merely begins with xml,
        // such as "<?xml-stylesheet"; Misc refuses that one.
        if (Peek("<?xml") && text_.size() > 5 && IsXmlSpace(text_[5])) {
            if (!Declaration()) return std::nullopt;
        }
        if (!Misc()) return std::nullopt;
        if (AtEnd()) return Fail("no root element");
        if (text_[at_] != '<') return Fail("text before the root element");
        XmlElement root;
        if (!Element(root, 0)) return std::nullopt;
        if (!Misc()) return std::nullopt;
        if (!AtEnd()) {
            return Fail(text_[at_] == '<' ? "a second root element"
                                          : "text after the root element");
        }
        return root;
    }

    std::string error;

private:
    bool AtEnd() const { return at_ >= text_.size(); }
    // substr throws for a start beyond the end. Advance never goes past the end, so at worst this
    // compares with an empty view.
    bool Peek(std::string_view what) const { return text_.substr(at_).starts_with(what); }

    void Advance(std::size_t count = 1) {
        for (std::size_t i = 0; i < count && at_ < text_.size(); ++i) {
            char c = text_[at_++];
            if (c == '\n') {
                ++line_;
                column_ = 1;
            } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++column_;  // columns count characters, not UTF-8 bytes
            }
        }
    }

    // Keeps the first message, with the position at the time of the call, so a check must fail
    // before it moves past the faulty place. Error does the same for the functions that return
    // bool.
    std::nullopt_t Fail(const std::string& what) {
        if (error.empty()) {
            error = "line " + std::to_string(line_) + ", column " + std::to_string(column_) + ": " +
                    what;
        }
        return std::nullopt;
    }

    bool Error(const std::string& what) {
        Fail(what);
        return false;
    }

    void SkipSpace() {
        while (!AtEnd() && IsXmlSpace(text_[at_])) Advance();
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
        // The search starts behind "<!--", so the opening dashes are not taken for the closing
        // ones. XML forbids "--" inside a comment, so the first one found must belong to "-->".
        std::size_t end = text_.find("--", at_ + 4);
        if (end == std::string_view::npos) return Error("a comment that is not closed");
        Advance(4);
        // at_ has moved by the four characters by now; this goes the rest of the way to the
        // dashes.
        Advance(end - at_);
        if (!Peek("-->")) return Error("\"--\" inside a comment");
        Advance(3);
        return true;
    }

    bool Name(std::string& name) {
        if (AtEnd() || !IsNameStart(text_[at_])) return Error("expected a name");
        std::size_t begin = at_;
        while (!AtEnd() && IsNameChar(text_[at_])) Advance();
        name.assign(text_.substr(begin, at_ - begin));
        return true;
    }

    // An entity or character reference after its '&', appended decoded.
    bool Reference(std::string& out) {
        // at_ still stands on the '&' and moves only on success, so errors point at it. The ';'
        // must come within 12 bytes, which keeps a lone '&' from being paired with one far away.
        std::size_t end = text_.find(';', at_);
        if (end == std::string_view::npos || end - at_ > 12) {
            return Error("'&' that begins no entity; write &amp;");
        }
        std::string_view name = text_.substr(at_ + 1, end - at_ - 1);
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
            // Only a small x marks hexadecimal. "&#x41;" leaves the digits 41 and gives 4 * 16 + 1
            // = 65, the letter A; "&#65;" gives the same.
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
                // Leaving here keeps the number within 32 bits however many digits follow; the
                // range check below then refuses it.
                if (code > 0x10FFFF) break;
            }
            // Shuts out zero, most control characters, the surrogates D800 to DFFF, and FFFE and
            // FFFF.
            bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                           (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                           (code >= 0x10000 && code <= 0x10FFFF);
            if (!allowed) return Error("a character reference to no XML character");
            AppendUtf8(out, code);
        } else {
            return Error("the entity &" + std::string(name) + "; is not one of XML's five");
        }
        Advance(end + 1 - at_);
        return true;
    }

    bool AttributeValue(std::string& value) {
        if (AtEnd() || (text_[at_] != '"' && text_[at_] != '\'')) {
            return Error("expected a quoted attribute value");
        }
        char quote = text_[at_];
        Advance();
        for (;;) {
            if (AtEnd()) return Error("an attribute value that is not closed");
            char c = text_[at_];
            // Only the quote that opened the value closes it; the other kind is an ordinary
            // character.
            if (c == quote) break;
            if (c == '<') return Error("'<' inside an attribute value");
            if (c == '&') {
                if (!Reference(value)) return false;
                // Reference has already moved past the ';'. What it appended skips the blank rule
                // below, so "&#10;" stays a line feed.
                continue;
            }
            // White space in a value is read as blanks, as XML normalises it.
            value += IsXmlSpace(c) ? ' ' : c;
            Advance();
        }
        Advance();
        return true;
    }

    // Stops in front of '>', '/' or '?' and leaves it to the caller to check the ending. On
    // success the position is never at the end of the text, which Element relies on.
    bool Attributes(std::vector<std::pair<std::string, std::string>>& attributes) {
        for (;;) {
            bool spaced = !AtEnd() && IsXmlSpace(text_[at_]);
            SkipSpace();
            if (AtEnd()) return Error("a tag that is not closed");
            if (text_[at_] == '>' || text_[at_] == '/' || text_[at_] == '?') return true;
            // Refuses attributes that touch, as in a="1"b="2".
            if (!spaced) return Error("expected a blank before the attribute");
            std::string name, value;
            if (!Name(name)) return false;
            for (const auto& attribute : attributes) {
                if (attribute.first == name) return Error("the attribute " + name + " twice");
            }
            SkipSpace();
            if (AtEnd() || text_[at_] != '=') return Error("expected '=' after " + name);
            Advance();
            SkipSpace();
            if (!AttributeValue(value)) return false;
            attributes.emplace_back(std::move(name), std::move(value));
        }
    }

    bool Declaration() {
        Advance(5);
        std::vector<std::pair<std::string, std::string>> attributes;
        // Only the form is checked: the values, the encoding among them, are dropped and change
        // nothing in the reading.
        if (!Attributes(attributes)) return false;
        if (!Peek("?>")) return Error("an XML declaration that is not closed by ?>");
        Advance(2);
        return true;
    }

    // Expects the position on the '<' of a start tag and leaves it behind the matching end tag.
    // The root has depth 0, so 64 levels are accepted and the next one fails.
    bool Element(XmlElement& element, int depth) {
        if (depth >= MaxDepth)
            return Error("elements nested deeper than " + std::to_string(MaxDepth));
        element.line = line_;
        Advance();  // '<'
        if (!Name(element.name)) return false;
        if (!Attributes(element.attributes)) return false;
        if (Peek("/>")) {
            Advance(2);
            return true;
        }
        if (text_[at_] != '>') return Error("expected '>' to close the tag");
        Advance();
        // References in text are decoded into this string only to check them; it is never read.
        std::string ignored;
        for (;;) {
            if (AtEnd()) {
                return Error("the document ends inside <" + element.name + "> of line " +
                             std::to_string(element.line));
            }
            char c = text_[at_];
            if (c == '&') {
                if (!Reference(ignored)) return false;
                continue;
            }
            if (c != '<') {
                Advance();
                continue;
            }
            if (Peek("</")) break;
            // Comments and CDATA sections also begin with "<!", so they must be tested before the
            // general case.
            if (Peek("<!--")) {
                if (!Comment()) return false;
            } else if (Peek("<![CDATA[")) {
                return Error("a CDATA section, which this reader does not take");
            } else if (Peek("<?")) {
                return Error("a processing instruction, which this reader does not take");
            } else if (Peek("<!")) {
                return Error("markup declarations, which this reader does not take");
            } else {
                // The child is built in place. The call adds only to the child's own list, so the
                // reference to it stays valid throughout.
                if (!Element(element.children.emplace_back(), depth + 1)) return false;
            }
        }
        const std::size_t endLine = line_, endColumn = column_;
        Advance(2);
        std::string name;
        if (!Name(name)) return false;
        if (name != element.name) {
            // Name has already moved past the end tag's name. Only the numbers for the message go
            // back, not at_, which is enough because reading ends here.
            line_ = endLine;  // the message points at the end tag's start
            column_ = endColumn;
            return Error("</" + name + "> closes <" + element.name + "> of line " +
                         std::to_string(element.line));
        }
        SkipSpace();
        if (AtEnd() || text_[at_] != '>') return Error("expected '>' to close </" + name + ">");
        Advance();
        return true;
    }

    // A view of the caller's text, which must stay alive while the Reader works; the finished tree
    // holds its own strings.
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t column_ = 1;
};

}  // namespace

std::optional<XmlElement> ReadXml(std::string_view text, std::string& error) {
    Reader reader(text);
    std::optional<XmlElement> root = reader.Document();
    // error is written only on failure; after a success it still holds what the caller had in it.
    if (!root) error = reader.error;
    return root;
}

}  // namespace lumitel::cli
