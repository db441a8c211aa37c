/*
 * Holds the fixed table of EIS types and answers lookups by type code or text id. At compile time
 * the table is filtered into the list of types the dialog offers, and assertions check that list's
 * length, the end record and the order of the texts, so an edit that breaks one of these stops the
 * build. The lookups of bit size and unit go through FindEisType and fall back to a default for an
 * unknown code.
 */
#include "telegram/eis_catalogue.h"

#include <array>

#include "telegram/text_encoding.h"

namespace lumitel {

// Units are Windows-1252 bytes in octal: 260 is the degree sign, 262 and 263 the raised 2 and 3.
// An octal escape ends after three digits, so the C of the Celsius unit stays a letter, where a
// hex escape would take it in as a digit. New rows go before the end record, and EisTypeCount must
// grow with them.
extern constexpr EisTypeEntry EisTypeCatalogue[EisTypeCount + 1] = {
    {EisValueKind::UnsignedInteger, 1, 0x0010, 201, ""},
    {EisValueKind::UnsignedInteger, 4, 0x0020, 202, ""},
    {EisValueKind::UnsignedInteger, 24, 0x0030, 203, ""},
    {EisValueKind::UnsignedInteger, 24, 0x0040, 204, ""},
    {EisValueKind::PhysicalValue, 16, 0x5001, 205, "\260C"},
    {EisValueKind::PhysicalValue, 16, 0x5002, 206, "K"},
    {EisValueKind::PhysicalValue, 16, 0x5003, 207, "K/h"},
    {EisValueKind::PhysicalValue, 16, 0x5004, 208, "Lux"},
    {EisValueKind::PhysicalValue, 16, 0x5005, 209, "m/s"},
    {EisValueKind::PhysicalValue, 16, 0x5006, 210, "Pa"},
    {EisValueKind::PhysicalValue, 16, 0x5010, 211, "s"},
    {EisValueKind::PhysicalValue, 16, 0x5011, 212, "ms"},
    {EisValueKind::PhysicalValue, 16, 0x5020, 213, "mV"},
    {EisValueKind::PhysicalValue, 16, 0x5021, 214, "mA"},
    {EisValueKind::PhysicalValue, 8, 0x6001, 215, "%"},
    {EisValueKind::PhysicalValue, 8, 0x6002, 216, "%"},
    {EisValueKind::PhysicalValue, 8, 0x6003, 217, "\260"},
    {EisValueKind::UnsignedInteger, 8, 0x6100, 308, ""},
    {EisValueKind::SignedInteger, 8, 0x6101, 309, ""},
    {EisValueKind::UnsignedInteger, 1, 0x0070, 218, ""},
    {EisValueKind::UnsignedInteger, 1, 0x0071, 219, ""},
    {EisValueKind::UnsignedInteger, 0, 0x0080, 220, ""},
    {EisValueKind::PhysicalValue, 32, 0x9000, 221, "m/s\262"},
    {EisValueKind::PhysicalValue, 32, 0x9001, 222, "rad/s\262"},
    {EisValueKind::PhysicalValue, 32, 0x9002, 223, "J/mol"},
    {EisValueKind::PhysicalValue, 32, 0x9003, 224, "1/s"},
    {EisValueKind::PhysicalValue, 32, 0x9004, 225, "mol"},
    {EisValueKind::PhysicalValue, 32, 0x9005, 226, ""},
    {EisValueKind::PhysicalValue, 32, 0x9006, 227, "rad"},
    {EisValueKind::PhysicalValue, 32, 0x9007, 228, "\260"},
    {EisValueKind::PhysicalValue, 32, 0x9008, 229, "Js"},
    {EisValueKind::PhysicalValue, 32, 0x9009, 230, "rad/s"},
    {EisValueKind::PhysicalValue, 32, 0x9010, 231, "m\262"},
    {EisValueKind::PhysicalValue, 32, 0x9011, 232, "F"},
    {EisValueKind::PhysicalValue, 32, 0x9012, 233, "C/m\262"},
    {EisValueKind::PhysicalValue, 32, 0x9013, 234, "C/m\263"},
    {EisValueKind::PhysicalValue, 32, 0x9014, 235, "m\262/N"},
    {EisValueKind::PhysicalValue, 32, 0x9015, 236, "S"},
    {EisValueKind::PhysicalValue, 32, 0x9016, 237, "S/m"},
    {EisValueKind::PhysicalValue, 32, 0x9017, 238, "kg/m\263"},
    {EisValueKind::PhysicalValue, 32, 0x9018, 239, "C"},
    {EisValueKind::PhysicalValue, 32, 0x9019, 240, "A"},
    {EisValueKind::PhysicalValue, 32, 0x9020, 241, "A/m\262"},
    {EisValueKind::PhysicalValue, 32, 0x9021, 242, "Cm"},
    {EisValueKind::PhysicalValue, 32, 0x9022, 243, "C/m\262"},
    {EisValueKind::PhysicalValue, 32, 0x9023, 244, "V/m"},
    {EisValueKind::PhysicalValue, 32, 0x9024, 245, "C"},
    {EisValueKind::PhysicalValue, 32, 0x9025, 246, "C/m\262"},
    {EisValueKind::PhysicalValue, 32, 0x9026, 247, "C/m\262"},
    {EisValueKind::PhysicalValue, 32, 0x9027, 248, "V"},
    {EisValueKind::PhysicalValue, 32, 0x9028, 249, "V"},
    {EisValueKind::PhysicalValue, 32, 0x9029, 250, "Am\262"},
    {EisValueKind::PhysicalValue, 32, 0x9030, 251, "V"},
    {EisValueKind::PhysicalValue, 32, 0x9031, 252, "J"},
    {EisValueKind::PhysicalValue, 32, 0x9032, 253, "N"},
    {EisValueKind::PhysicalValue, 32, 0x9033, 254, "1/s"},
    {EisValueKind::PhysicalValue, 32, 0x9034, 255, "rad/s"},
    {EisValueKind::PhysicalValue, 32, 0x9035, 256, "J/K"},
    {EisValueKind::PhysicalValue, 32, 0x9036, 257, "W"},
    {EisValueKind::PhysicalValue, 32, 0x9037, 258, "J"},
    {EisValueKind::PhysicalValue, 32, 0x9038, 259, "Ohm"},
    {EisValueKind::PhysicalValue, 32, 0x9039, 260, "m"},
    {EisValueKind::PhysicalValue, 32, 0x9040, 261, "J"},
    {EisValueKind::PhysicalValue, 32, 0x9041, 262, "cd/m\262"},
    {EisValueKind::PhysicalValue, 32, 0x9042, 263, "lm"},
    {EisValueKind::PhysicalValue, 32, 0x9043, 264, "cd"},
    {EisValueKind::PhysicalValue, 32, 0x9044, 265, "A/m"},
    {EisValueKind::PhysicalValue, 32, 0x9045, 266, "Wb"},
    {EisValueKind::PhysicalValue, 32, 0x9046, 267, "T"},
    {EisValueKind::PhysicalValue, 32, 0x9047, 268, "Am\262"},
    {EisValueKind::PhysicalValue, 32, 0x9048, 269, "T"},
    {EisValueKind::PhysicalValue, 32, 0x9049, 270, "A/m"},
    {EisValueKind::PhysicalValue, 32, 0x9050, 271, "A"},
    {EisValueKind::PhysicalValue, 32, 0x9051, 272, "kg"},
    {EisValueKind::PhysicalValue, 32, 0x9052, 273, "kg/s"},
    {EisValueKind::PhysicalValue, 32, 0x9053, 274, "N/s"},
    {EisValueKind::PhysicalValue, 32, 0x9054, 275, "rad"},
    {EisValueKind::PhysicalValue, 32, 0x9055, 276, "\260"},
    {EisValueKind::PhysicalValue, 32, 0x9056, 277, "W"},
    {EisValueKind::PhysicalValue, 32, 0x9057, 278, ""},
    {EisValueKind::PhysicalValue, 32, 0x9058, 279, "Pa"},
    {EisValueKind::PhysicalValue, 32, 0x9059, 280, "Ohm"},
    {EisValueKind::PhysicalValue, 32, 0x9060, 281, "Ohm"},
    {EisValueKind::PhysicalValue, 32, 0x9061, 282, "Ohm m"},
    {EisValueKind::PhysicalValue, 32, 0x9062, 283, "H"},
    {EisValueKind::PhysicalValue, 32, 0x9063, 284, "sr"},
    {EisValueKind::PhysicalValue, 32, 0x9064, 285, "W/m\262"},
    {EisValueKind::PhysicalValue, 32, 0x9065, 286, "m/s"},
    {EisValueKind::PhysicalValue, 32, 0x9066, 287, "Pa"},
    {EisValueKind::PhysicalValue, 32, 0x9067, 288, "N/m"},
    {EisValueKind::PhysicalValue, 32, 0x9068, 289, "\260C"},
    {EisValueKind::PhysicalValue, 32, 0x9069, 290, "K"},
    {EisValueKind::PhysicalValue, 32, 0x9070, 291, "K"},
    {EisValueKind::PhysicalValue, 32, 0x9071, 292, "J/K"},
    {EisValueKind::PhysicalValue, 32, 0x9072, 293, "W/mK"},
    {EisValueKind::PhysicalValue, 32, 0x9073, 294, "V/K"},
    {EisValueKind::PhysicalValue, 32, 0x9074, 295, "s"},
    {EisValueKind::PhysicalValue, 32, 0x9075, 296, "Nm"},
    {EisValueKind::PhysicalValue, 32, 0x9076, 297, "m\263"},
    {EisValueKind::PhysicalValue, 32, 0x9077, 298, "m\263/s"},
    {EisValueKind::PhysicalValue, 32, 0x9078, 299, "N"},
    {EisValueKind::PhysicalValue, 32, 0x9079, 300, "J"},
    {EisValueKind::UnsignedInteger, 8, 0xF000, 301, ""},
    {EisValueKind::UnsignedInteger, 8, 0xF001, 302, ""},
    {EisValueKind::UnsignedInteger, 8, 0xF002, 303, ""},
    {EisValueKind::UnsignedInteger, 16, 0x10000, 304, ""},
    {EisValueKind::SignedInteger, 16, 0x10001, 305, ""},
    {EisValueKind::UnsignedInteger, 32, 0x11000, 306, ""},
    {EisValueKind::SignedInteger, 32, 0x11001, 307, ""},
    {EisValueKind::CharacterText, 112, 0x15000, 310, ""},
    {EisValueKind::CharacterText, 80, 0x15001, 311, ""},
    {EisValueKind::SignedInteger, 0, 0, 0, ""},
};

namespace {

// Every walk stops at the end record, as the table is defined by it.
constexpr bool IsEnd(const EisTypeEntry& entry) { return entry.code == 0; }

// Bit size 0 passes too, so 0x0080 is offered. The end record would pass as well with its 0 bits,
// which is why the walks test IsEnd first.
constexpr bool IsOffered(const EisTypeEntry& entry) { return entry.bits <= 16; }

constexpr std::size_t OfferedCount() {
    std::size_t count = 0;
    for (const EisTypeEntry* entry = EisTypeCatalogue; !IsEnd(*entry); ++entry) {
        count += IsOffered(*entry) ? 1 : 0;
    }
    return count;
}

// Walks the table as OfferedCount does, with the same test, so each slot is filled. If the two
// differed, slots would stay null or the write would run past the array, which a constant
// expression does not permit.
constexpr auto MakeOffered() {
    std::array<const EisTypeEntry*, OfferedCount()> offered{};
    std::size_t next = 0;
    for (const EisTypeEntry* entry = EisTypeCatalogue; !IsEnd(*entry); ++entry) {
        if (IsOffered(*entry)) offered[next++] = entry;
    }
    return offered;
}

// Lives in static storage, so the span from OfferedEisTypes stays valid for the whole run. The
// elements point into EisTypeCatalogue.
constexpr auto Offered = MakeOffered();
// Adding or removing a type of at most 16 bits means changing this number: now twelve types of 16
// bits, eight of 8, one of 4, three of 1 and one of 0.
static_assert(Offered.size() == 25);
// The walks have no bound but the end record, so one must stand inside the array.
static_assert(IsEnd(EisTypeCatalogue[EisTypeCount]));

struct EisText {
    std::uint16_t id;
    const char* german;
    const char* english;
};

// Each LUMITEL_EIS_TEXT entry of the included list becomes one initializer; the macro is defined
// for the include alone.
constexpr EisText EisTexts[] = {
#define LUMITEL_EIS_TEXT(id, german, english) {id, german, english},
#include "telegram/eis_type_texts.inc"
#undef LUMITEL_EIS_TEXT
};

// EisTypeText finds a text by position, so a gap, a duplicate or two swapped entries would show
// the wrong one. The loop proves the order, and the size proves that the last id is reached: 311 -
// 201 + 1 = 111 entries.
constexpr bool TextsRunByIdWithoutGaps() {
    for (std::size_t i = 0; i < std::size(EisTexts); ++i) {
        if (EisTexts[i].id != FirstEisTextId + i) return false;
    }
    return std::size(EisTexts) == LastEisTextId - FirstEisTextId + 1;
}
static_assert(TextsRunByIdWithoutGaps());

}  // namespace

std::span<const EisTypeEntry* const> OfferedEisTypes() { return Offered; }

const EisTypeEntry* FindEisType(std::uint32_t code) {
    // Code 0 is never found, as the walk stops before comparing the end record. If a code stood
    // twice, the earlier row would win.
    for (const EisTypeEntry* entry = EisTypeCatalogue; !IsEnd(*entry); ++entry) {
        if (entry->code == code) return entry;
    }
    return nullptr;
}

int BitSizeOfType(std::uint32_t code) {
    const EisTypeEntry* entry = FindEisType(code);
    // An unknown code, 0 included, counts as one bit. A result of 0 is thus the real size of type
    // 0x0080, not a sign of failure.
    return entry ? entry->bits : 1;
}

std::string_view UnitOfType(std::uint32_t code) {
    const EisTypeEntry* entry = FindEisType(code);
    // Empty both for an unknown code and for a type without a unit, so the result cannot tell
    // whether a type exists.
    return entry ? entry->unit : "";
}

// The degree sign, one byte in the table, becomes two: 0x5001 gives C2 B0 43.
std::string UnitText(std::uint32_t code) { return Windows1252ToUtf8(UnitOfType(code)); }

std::string_view EisTypeText(std::uint16_t textId, TextLanguage language) {
    // Must come before the lookup, as an id below 201 would give a negative index. The end
    // record's text id 0 is caught here; 201 leads to index 0 and 311 to 110.
    if (textId < FirstEisTextId || textId > LastEisTextId) return {};
    const EisText& text = EisTexts[textId - FirstEisTextId];
    return language == TextLanguage::German ? text.german : text.english;
}

}  // namespace lumitel
