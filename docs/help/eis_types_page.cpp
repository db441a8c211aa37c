// Writes the help page of the EIS types (eis_types.htm) for one language
// from the catalogue, the one source of the types' texts, units and sizes.
// Built for the build machine and run while the help files are made.
//
// Usage: eis_types_page de|en OUTPUT

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "telegram/eis_catalogue.h"
#include "telegram/text_encoding.h"
#include "telegram/value_conversion.h"

namespace {

using lumitel::ValueConversion;

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

std::string Number(double value, bool german) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    if (german) out[out.find('.')] = ',';
    return out;
}

// What the value field takes for a type, by the conversion that reads it.
std::string ValueRange(std::uint32_t code, bool german) {
    switch (lumitel::ValueConversionOf(code)) {
        case ValueConversion::Switch:
            return german ? "0 oder 1 (jede Zahl au\xC3\x9F"
                            "er 0 gilt als 1)"
                          : "0 or 1 (any number but 0 counts as 1)";
        case ValueConversion::DimValue:
            return german ? "0 bis 15" : "0 to 15";
        case ValueConversion::Eis5Float: {
            // The format's extremes: mantissa -2048 and 2047 at exponent 15.
            const std::string low = Number(lumitel::DecodeEis5Float(0xF800), german);
            const std::string high = Number(lumitel::DecodeEis5Float(0x7FFF), german);
            return (german ? "EIS-5-Gleitkomma, " : "EIS 5 float, ") + low +
                   (german ? " bis " : " to ") + high;
        }
        case ValueConversion::Percent:
            return german ? "0 bis 100 (auf 0 bis 255)" : "0 to 100 (onto 0 to 255)";
        case ValueConversion::WindDirection:
            return german ? "0 bis 360 Grad (auf 0 bis 255)" : "0 to 360 degrees (onto 0 to 255)";
        case ValueConversion::UnsignedByte:
            return german ? "0 bis 255" : "0 to 255";
        case ValueConversion::SignedByte:
            return german ? "-128 bis 127" : "-128 to 127";
        case ValueConversion::UnsignedWord:
            return german ? "0 bis 65535" : "0 to 65535";
        case ValueConversion::SignedWord:
            return german ? "-32768 bis 32767" : "-32768 to 32767";
        case ValueConversion::Ignored:
            break;
    }
    return german ? "kein Wert (Datenwort 0)" : "no value (data word 0)";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "de" && std::string(argv[1]) != "en")) {
        std::cerr << "usage: eis_types_page de|en OUTPUT\n";
        return 2;
    }
    const bool german = std::string(argv[1]) == "de";
    const auto language = german ? lumitel::TextLanguage::German : lumitel::TextLanguage::English;
    std::ofstream out(argv[2], std::ios::binary);
    const char* title = german ? "EIS-Typen" : "EIS types";
    out << "<!DOCTYPE html>\n<html lang=\"" << argv[1]
        << "\">\n<head><meta charset=\"utf-8\"><title>" << title
        << "</title><link rel=\"stylesheet\" href=\"help.css\"></head>\n<body>\n"
        << "<p class=\"nav\"><a href=\"index.htm\">Lumitel</a></p>\n<h1>" << title << "</h1>\n<p>"
        << (german ? "Die Typen der Liste \xE2\x80\x9E"
                     "EIS-Typ\xE2\x80\x9C im Hauptfenster, in ihrer "
                     "Reihenfolge. Werte au\xC3\x9F"
                     "erhalb des Bereichs werden begrenzt oder auf "
                     "ihre unteren Bits gek\xC3\xBCrzt; die Telegrammzeile zeigt das Datenwort."
                   : "The types of the list \"EIS type\" in the main dialog, in its order. Values "
                     "beyond the range are limited or cut to their low bits; the summary line "
                     "shows the data word.")
        << "</p>\n<table>\n<tr><th>" << (german ? "Eintrag" : "Entry") << "</th><th>Bits</th><th>"
        << (german ? "Einheit" : "Unit") << "</th><th>" << (german ? "Wert" : "Value")
        << "</th></tr>\n";
    for (const lumitel::EisTypeEntry* type : lumitel::OfferedEisTypes()) {
        out << "<tr><td>"
            << Escaped(lumitel::Windows1252ToUtf8(lumitel::EisTypeText(type->textId, language)))
            << "</td><td>" << type->bits << "</td><td>"
            << Escaped(lumitel::Windows1252ToUtf8(lumitel::UnitOfType(type->code))) << "</td><td>"
            << ValueRange(type->code, german) << "</td></tr>\n";
    }
    out << "</table>\n</body>\n</html>\n";
    out.close();
    return out ? 0 : 1;
}
