// Writes the help pages of the EIS types (eis_types.htm) and of the
// datapoint types that ets maps onto them (datapoint_types.htm) for one
// language, from the catalogue and the core's datapoint type table, the
// one source of those texts. Built for the build machine and run while the
// help files are made.
//
// Usage: eis_types_page de|en EIS_TYPES_PAGE DATAPOINT_TYPES_PAGE

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "telegram/datapoint_types.h"
#include "telegram/eis_catalogue.h"
#include "telegram/text_encoding.h"
#include "telegram/value_conversion.h"

namespace {

using lumitel::ValueConversion;

// Works on single characters, so an ampersand it has written is not escaped again. Quotes stay as
// they are: the result fits between tags, not inside an attribute value.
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

// Gives two decimals, with a comma for German: 1.5 becomes 1,50.
std::string Number(double value, bool german) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    // The text must hold a point, or find gives npos and the index is out of range. A finite value
    // printed in the C locale, which a program starts in, has one.
    if (german) out[out.find('.')] = ',';
    return out;
}

// What the value field takes for a type, by the conversion that reads it.
std::string ValueRange(std::uint32_t code, bool german) {
    // The switch has no default, so a compiler that warns of unhandled enumerators will point here
    // when a conversion is added. Until it has a case, such a type gets the text for no value at
    // the end.
    switch (lumitel::ValueConversionOf(code)) {
        case ValueConversion::Switch:
            // The literal is split after the escape because a hex escape takes in every hex digit
            // that follows, and the e of the next letters is one. The other split literals on
            // these pages need their breaks for the same reason; joining them changes the bytes or
            // fails to compile.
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
        // Leaves the switch for the shared text below, which stands for types that send no value.
        case ValueConversion::Ignored:
            break;
    }
    return german ? "kein Wert (Datenwort 0)" : "no value (data word 0)";
}

// Both arguments go in unescaped, so they must hold no markup characters; the callers pass fixed
// titles and a language already checked to be de or en. The body is left open, and each caller
// closes it after its table. The links are relative, so the page belongs in the same folder as
// help.css and index.htm.
std::string Head(const char* language, const char* title) {
    return std::string("<!DOCTYPE html>\n<html lang=\"") + language +
           "\">\n<head><meta charset=\"utf-8\"><title>" + title +
           "</title><link rel=\"stylesheet\" href=\"help.css\"></head>\n<body>\n"
           "<p class=\"nav\"><a href=\"index.htm\">Lumitel</a></p>\n<h1>" +
           title + "</h1>\n";
}

// The table ets maps by: a datapoint type, the EIS type that sends its
// bits, its meaning (the datapoint type's own English name, which ets names
// the codes by), and its values: the words of a one-bit type, else what
// --values may give, by the EIS type's conversion.
bool WriteDatapointTypesPage(const char* path, const char* languageName, bool german) {
    // Picks the language of the catalogue texts, while languageName goes into the page's lang
    // attribute; both must name the same language as german.
    const auto language = german ? lumitel::TextLanguage::German : lumitel::TextLanguage::English;
    // Binary mode keeps the line ends as LF on Windows too. A failed open is not tested here: the
    // stream then ignores what is written, and the state returned at the end tells of it.
    std::ofstream out(path, std::ios::binary);
    out << Head(languageName, german ? "Datenpunkttypen" : "Datapoint types") << "<p>"
        << (german ? "Welchen EIS-Typ <code>lumitel-cli ets</code> f\xC3\xBCr den Datenpunkttyp "
                     "(DPT) einer Gruppenadresse aus dem ETS-Export nimmt: jeweils den Typ der "
                     "Liste \xE2\x80\x9E"
                     "EIS-Typ\xE2\x80\x9C, der f\xC3\xBCr den gegebenen Wert dieselben Bits "
                     "sendet (siehe <a href=\"cli.htm\">lumitel-cli</a> und "
                     "<a href=\"eis_types.htm\">EIS-Typen</a>). Die Bedeutung steht, wie ETS "
                     "sie nennt, auf Englisch; mit diesen Worten benennt ets auch die Codes der "
                     "1-Bit-Typen (\xE2\x80\x9E"
                     "Deckenlicht off\xE2\x80\x9C, \xE2\x80\x9E"
                     "Deckenlicht on\xE2\x80\x9C). \xE2\x80\x9EN.*\xE2\x80\x9C ist der "
                     "Haupttyp allein (<code>DPT-N</code>). Ein DPT, der hier fehlt, wird "
                     "gemeldet und \xC3\xBC"
                     "bersprungen; <code>lumitel-cli ets --types</code> zeigt dieselbe Tabelle."
                   : "Which EIS type <code>lumitel-cli ets</code> takes for the datapoint type "
                     "(DPT) of a group address in an ETS export: the type of the list \"EIS "
                     "type\" that sends the same bits for the value given (see <a "
                     "href=\"cli.htm\">lumitel-cli</a> and <a href=\"eis_types.htm\">EIS "
                     "types</a>). The meaning is the datapoint type's own name; ets names the "
                     "codes of one-bit types with its words (\"Ceiling light off\", \"Ceiling "
                     "light on\"). \"N.*\" is the main type alone (<code>DPT-N</code>). A DPT "
                     "that is not here is listed and skipped; <code>lumitel-cli ets "
                     "--types</code> prints the same table.")
        << "</p>\n<table>\n<tr><th>DPT</th><th>" << (german ? "EIS-Typ" : "EIS type") << "</th><th>"
        << (german ? "Bedeutung" : "Meaning") << "</th><th>" << (german ? "Werte" : "Values")
        << "</th></tr>\n";
    for (const lumitel::DatapointMapping& row : lumitel::DatapointMappings()) {
        lumitel::DatapointType type{row.main, std::nullopt};
        // For AnySubtype sub stays empty, so the row stands for the main type alone, and the
        // marker value is not taken for a real subtype number.
        if (row.sub != lumitel::AnySubtype) type.sub = row.sub;
        // The scope note holds nothing to escape.
        const std::string meaning =
            Escaped(std::string(row.meaning)) +
            lumitel::MappingScopeText(
                row, german ? lumitel::TextLanguage::German : lumitel::TextLanguage::English);
        const lumitel::EisTypeEntry* eis = lumitel::FindEisType(row.eisType);
        // The row's EIS type is needed for its name, so a mapping without a catalogue entry ends
        // the run with an error instead of leaving a gap in the table. The page is by then partly
        // written.
        if (eis == nullptr) {
            std::cerr << "eis_types_page: " << lumitel::DatapointTypeText(type)
                      << " maps to a type the catalogue lacks\n";
            return false;
        }
        // Rows with a word for zero show their two words, such as off, on. The others show the
        // range of the EIS type they map to, so it follows the conversion that will read the
        // value.
        std::string values =
            !row.zero.empty()
                ? Escaped(std::string(row.zero)) + ", " + Escaped(std::string(row.one))
                : "<code>--values</code>: " + ValueRange(row.eisType, german);
        // The catalogue text is turned from Windows-1252 into UTF-8, the encoding Head declares,
        // and then escaped. The row's own words are escaped without a conversion.
        out << "<tr><td>" << lumitel::DatapointTypeText(type) << "</td><td>"
            << Escaped(lumitel::Windows1252ToUtf8(lumitel::EisTypeText(eis->textId, language)))
            << "</td><td>" << meaning << "</td><td>" << values << "</td></tr>\n";
    }
    out << "</table>\n</body>\n</html>\n";
    // Closing writes out what is still buffered and can fail, on a full disk for example, so the
    // state is taken only afterwards.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is not touched when it is missing. A wrong call gives
    // exit code 2, a page that could not be made gives 1.
    if (argc != 4 || (std::string(argv[1]) != "de" && std::string(argv[1]) != "en")) {
        std::cerr << "usage: eis_types_page de|en EIS_TYPES_PAGE DATAPOINT_TYPES_PAGE\n";
        return 2;
    }
    const bool german = std::string(argv[1]) == "de";
    const auto language = german ? lumitel::TextLanguage::German : lumitel::TextLanguage::English;
    // The datapoint page comes first though its path is the last argument. If it fails, the EIS
    // page is not opened and an existing one stays as it was.
    if (!WriteDatapointTypesPage(argv[3], argv[1], german)) return 1;
    std::ofstream out(argv[2], std::ios::binary);
    out << Head(argv[1], german ? "EIS-Typen" : "EIS types") << "<p>"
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
    // The rows follow the order in which OfferedEisTypes gives them, and the introduction above
    // promises the order of the dialog's list.
    for (const lumitel::EisTypeEntry* type : lumitel::OfferedEisTypes()) {
        // The name is looked up by textId, but unit and range by code; the two numbers must not be
        // swapped.
        out << "<tr><td>"
            << Escaped(lumitel::Windows1252ToUtf8(lumitel::EisTypeText(type->textId, language)))
            << "</td><td>" << type->bits << "</td><td>"
            << Escaped(lumitel::Windows1252ToUtf8(lumitel::UnitOfType(type->code))) << "</td><td>"
            << ValueRange(type->code, german) << "</td></tr>\n";
    }
    out << "</table>\n</body>\n</html>\n";
    // As with the other page, the state counts only after close, and it decides the exit code the
    // build sees.
    out.close();
    return out ? 0 : 1;
}
