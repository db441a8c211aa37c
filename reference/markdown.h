#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Markdown that the reference's prose is written in: ATX headings,
// paragraphs, "- " lists (one paragraph an item), pipe tables, fenced code,
// images standing alone, and two forms of our own on a line by themselves:
// "{{name ...}}" for generated text and "::: name" ... ":::" around a block
// that is meant for some outputs only, or that adds to the option list.
// Inline: `code`, **strong**, [text](target) and backslash escapes.
namespace lumitel::reference {

struct Span {
    enum class Kind { Text, Code, Strong, Link };
    Kind kind = Kind::Text;
    std::string text;            // Text and Code: the characters; Link: the target
    std::vector<Span> children;  // Strong and Link
};

// Nullopt for an unclosed `, ** or link, with the error said.
std::optional<std::vector<Span>> ParseInline(std::string_view text, std::string& error);

struct Block {
    enum class Kind { Heading, Paragraph, List, Table, Code, Image, Placeholder, Div };
    Kind kind = Kind::Paragraph;
    int line = 0;        // where it starts in its source, from 1
    int level = 0;       // Heading: the number of #
    std::string text;    // Heading, Paragraph (its lines joined by '\n'), Image (the alt
                         // text), Placeholder and Div (what stands after {{ or :::)
    std::string target;  // Image: the file; Code: the info word
    std::vector<std::string> items;              // List
    std::vector<std::vector<std::string>> rows;  // Table: rows[0] the header, cells as written
    std::vector<std::string> lines;              // Code
    std::vector<Block> children;                 // Div
};

// Nullopt for a malformed document, with the line and the problem said.
std::optional<std::vector<Block>> ParseMarkdown(std::string_view text, std::string& error);

// A table cell's text with its escaped bars as plain bars.
std::string CellText(std::string_view cell);

}  // namespace lumitel::reference
