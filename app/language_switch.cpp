/*
 * Reduces a language id to its primary part and picks German or English by that.
 */
#include "app/language_switch.h"

namespace lumitel {
namespace {

// Drops the sub-language bits: 0x0407 and 0x0807 both give 0x07.
constexpr std::uint16_t PrimaryLanguage(std::uint16_t languageId) { return languageId & 0x3FF; }

constexpr std::uint16_t LangNeutral = 0x00;
constexpr std::uint16_t LangGerman = 0x07;

}  // namespace

UiLanguage ChooseUiLanguage(std::uint16_t languageId, std::uint16_t userDefaultLanguageId) {
    // Replaced once only: a default that is itself neutral ends as English.
    if (PrimaryLanguage(languageId) == LangNeutral) languageId = userDefaultLanguageId;
    return PrimaryLanguage(languageId) == LangGerman ? UiLanguage::German : UiLanguage::English;
}

}  // namespace lumitel
