/*
 * Checks with tables of rows how a language and a sub-language number are packed into a 16-bit
 * locale id, and how such an id, with the user's default, leads to German or English.
 */
#include "app/language_switch.h"

#include <gtest/gtest.h>

namespace lumitel {
namespace {

TEST(LocaleIdFromLanguageSwitch, TheSwitchsEdgeCases) {
    struct Case {
        std::uint32_t language, subLanguage, localeId;
    };
    // The sub-language is shifted up ten bits and the result cut to 16: 0x41 gives 0x10400, which
    // with 7 leaves 0x0407. With sub-language 0, a full id given as the language passes unchanged.
    const Case cases[] = {
        {7, 1, 0x0407},          {9, 1, 0x0409},          {0, 1, 0x0400},
        {7, 0, 0x0007},          {0x10007, 1, 0x0407},    {0x0407, 0, 0x0407},
        {0x0409, 0, 0x0409},     {7, 0x41, 0x0407},  // sub-language bits above 6 are cut off
        {0xFFFFFFFF, 0, 0xFFFF}, {0, 0xFFFFFFFF, 0xFC00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocaleIdFromLanguageSwitch(c.language, c.subLanguage), c.localeId)
            << c.language << ", " << c.subLanguage;
    }
    // Holds the function to being constexpr as well: 1 * 1024 + 7.
    static_assert(LocaleIdFromLanguageSwitch(7, 1) == 1031);
}

TEST(ChooseUiLanguage, ResolvesAsThePlatformDoes) {
    struct Case {
        std::uint16_t languageId, userDefault;
        UiLanguage chosen;
    };
    // The low ten bits decide, so 0x0807 is German like 0x0407. Where they are 0, as in 0x0800,
    // the user default decides; 0x0419 gives English even for a German default.
    const Case cases[] = {
        {0x0407, 0x0409, UiLanguage::German},  {0x0409, 0x0407, UiLanguage::English},
        {0x0007, 0x0409, UiLanguage::German},  {0x0009, 0x0407, UiLanguage::English},
        {0x0807, 0x0409, UiLanguage::German},  {0x0C07, 0x0409, UiLanguage::German},
        {0x0809, 0x0407, UiLanguage::English}, {0x0400, 0x0407, UiLanguage::German},
        {0x0400, 0x0409, UiLanguage::English}, {0x0800, 0x0407, UiLanguage::German},
        {0x0000, 0x0407, UiLanguage::German},  {0x0400, 0x040C, UiLanguage::English},
        {0x0419, 0x0407, UiLanguage::English}, {0x040C, 0x0407, UiLanguage::English},
        {0x0400, 0x0400, UiLanguage::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseUiLanguage(c.languageId, c.userDefault), c.chosen)
            << std::hex << c.languageId << " user " << c.userDefault;
    }
}

}  // namespace
}  // namespace lumitel
