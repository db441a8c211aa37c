#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumitel {

enum class EisValueKind : std::int16_t {
    SignedInteger = 0,
    PhysicalValue = 1,
    UnsignedInteger = 2,
    CharacterText = 3,
};

struct EisTypeEntry {
    EisValueKind kind;
    std::int16_t bits;
    std::uint32_t code;  // 0 only in the end record
    std::uint16_t textId;
    const char* unit;  // Windows-1252
};

inline constexpr std::size_t EisTypeCount = 111;

// The 111 types followed by the end record (code 0).
extern const EisTypeEntry EisTypeCatalogue[EisTypeCount + 1];

// The types the dialog's list offers (at most 16 bits), in catalogue order.
std::span<const EisTypeEntry* const> OfferedEisTypes();

const EisTypeEntry* FindEisType(std::uint32_t code);
int BitSizeOfType(std::uint32_t code);
std::string_view UnitOfType(std::uint32_t code);
// The same unit in UTF-8, as text outside the dialog shows it.
std::string UnitText(std::uint32_t code);

enum class TextLanguage { German, English };

inline constexpr std::uint16_t FirstEisTextId = 201;
inline constexpr std::uint16_t LastEisTextId = 311;

// The display text of a catalogue text id (Windows-1252), empty for an id
// outside 201..311. The program's string resources are made from the same
// source, so the two never differ.
std::string_view EisTypeText(std::uint16_t textId, TextLanguage language);

}  // namespace lumitel
