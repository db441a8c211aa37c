#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumitel::project {

// An element of a small XML document, with its attributes in document
// order and its child elements; text content is not kept.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
    std::size_t line = 0;  // where its start tag begins, from 1

    const std::string* Attribute(std::string_view attributeName) const;
};

// A strict reader of the subset that data exports use: an XML declaration,
// comments, elements, attributes, text, the five predefined entities and
// numeric character references, in UTF-8. Anything else (a DOCTYPE, CDATA,
// processing instructions, an unknown entity, a tag that does not close,
// a second root) is an error, given as "line L, column C: what".
std::optional<XmlElement> ReadXml(std::string_view text, std::string& error);

}  // namespace lumitel::project
