#pragma once

// The arithmetic of the registry language switch, apart from the registry.

#include <cstdint>

namespace lumitel {

// The locale id that the switch's two numbers name: sort id 0, and the
// language id made of them. The language number is not masked to its 10
// bits, so its higher bits fall into the sub-language bits.
constexpr std::uint32_t LocaleIdFromLanguageSwitch(std::uint32_t language,
                                                   std::uint32_t subLanguage) {
    return ((subLanguage << 10) & 0xFFFF) | (language & 0xFFFF);
}

// The two languages of the program's dialog and strings.
enum class UiLanguage : std::uint16_t { German = 0x0407, English = 0x0409 };

// The program's language for a locale's language id, resolved as the
// platform resolves it: a neutral primary language (0x0400, the user
// default, and its kin) stands for the user's default language; any German
// sub-language, the neutral 0x0007 included, is German; everything that
// names neither German nor English is English.
UiLanguage ChooseUiLanguage(std::uint16_t languageId, std::uint16_t userDefaultLanguageId);

}  // namespace lumitel
