#include "telegram/text_encoding.h"

#include <gtest/gtest.h>

#include "telegram/eis_catalogue.h"

namespace lumitel {
namespace {

TEST(Windows1252ToUtf8, CodePageBytes) {
    struct Case {
        std::string_view narrow;
        std::string_view utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"m/s", "m/s"},
        {"\260C",
         "\xC2\xB0"
         "C"},
        {"m\262 m\263", "m\xC2\xB2 m\xC2\xB3"},
        {"Lichtintensit\344t", "Lichtintensit\xC3\xA4t"},
        {"\200", "\xE2\x82\xAC"},  // euro sign
        {"\226\237", "\xE2\x80\x93\xC5\xB8"},
        {"\201\215\217\220\235", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\377", "\xC3\xBF"},
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(Windows1252ToUtf8(c.narrow), c.utf8);
}

TEST(Windows1252ToUtf8, EveryCatalogueTextKeepsItsCharacters) {
    for (std::uint16_t id = FirstEisTextId; id <= LastEisTextId; ++id) {
        for (TextLanguage language : {TextLanguage::German, TextLanguage::English}) {
            std::string_view narrow = EisTypeText(id, language);
            EXPECT_EQ(Utf8Length(Windows1252ToUtf8(narrow)), narrow.size()) << id;
        }
    }
    EXPECT_EQ(Windows1252ToUtf8(UnitOfType(0x5001)),
              "\xC2\xB0"
              "C");
}

}  // namespace
}  // namespace lumitel
