/*
 * Lists the EIS types on standard output as a table of code, bit size, unit and text, in English
 * or German. AddTypesCommand registers the subcommand, and its callback runs the listing once the
 * command line is parsed.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/console.h"
#include "telegram/eis_catalogue.h"
#include "telegram/text_encoding.h"
#include "telegram/text_format.h"

namespace lumitel::cli {

namespace {

// Counts characters, not bytes: "°C" has three bytes but gets 7 blanks for a width of 9. Text that
// is too long is returned whole, not cut.
std::string Padded(std::string text, std::size_t width, bool right = false) {
    std::size_t length = Utf8Length(text);
    if (length >= width) return text;
    std::string fill(width - length, ' ');
    return right ? fill + text : text + fill;
}

int RunTypes(const std::string& lang) {
    TextLanguage language = lang == "de" ? TextLanguage::German : TextLanguage::English;
    Utf8Console console;
    bool german = language == TextLanguage::German;
    std::cout << Padded("Code", 7) << Padded("Bits", 4, true) << "  "
              << Padded(german ? "Einheit" : "Unit", 9) << (german ? "EIS-Typ" : "EIS type")
              << '\n';
    for (const EisTypeEntry* type : OfferedEisTypes()) {
        std::cout << Padded(TypeCodeText(type->code), 7)
                  << Padded(std::to_string(type->bits), 4, true) << "  "
                  << Padded(UnitText(type->code), 9)
                  << Windows1252ToUtf8(EisTypeText(type->textId, language)) << '\n';
    }
    return 0;
}

}  // namespace

void AddTypesCommand(CLI::App& app, int& exitCode) {
    // Shared with the callback, because parsing fills and reads the string after this function has
    // returned. exitCode is held by reference and must live as long.
    auto lang = std::make_shared<std::string>("en");
    CLI::App* types = app.add_subcommand(
        "types", "List the EIS types the dialog offers: code, bit size, unit and list text");
    types->add_option("--lang", *lang, "Language of the list texts: en (default) or de")
        ->check(CLI::IsMember({"en", "de"}));
    types->callback([lang, &exitCode] { exitCode = RunTypes(*lang); });
}

}  // namespace lumitel::cli
