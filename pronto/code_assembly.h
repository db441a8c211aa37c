#pragma once

#include <array>
#include <string>
#include <string_view>

#include "pronto/burst_framing.h"
#include "pronto/pronto_variant.h"
#include "telegram/telegram.h"

namespace lumitel {

inline constexpr std::string_view DefaultHeader = "0000 006D";

// The lead byte's size code: 1, 2, 4, 8 and 16 bits give 1 to 5, others 0.
int SizeCodeForBits(int bits);

// The bit size a size code stands for; 0 for size code 0, which stands for
// every size but 1, 2, 4, 8 and 16, and for codes above 5.
int BitsForSizeCode(int sizeCode);

inline constexpr int LeadByteBase = 0x50;

// The indices a telegram is sent as, in order: the lead byte (0x50 OR size
// code), the group address's high and low byte, the two data bytes (for
// size code 5 the data word's low byte first), and TrailerIndex.
using FrameSequence = std::array<int, 6>;
FrameSequence TelegramFrames(const Telegram& telegram);

// The telegram that the first five frames carry, by the same rule read
// backwards; its bits come from BitsForSizeCode.
Telegram TelegramOfFrames(const FrameSequence& frames);

// The Pronto code text: header, two count words, six byte frames, each word
// followed by one blank. Empty for a telegram of bit size 0.
std::string BuildProntoCode(const Telegram& telegram, ProntoVariant variant, bool repetition,
                            std::string_view header);

// The same for a frame sequence as it stands.
std::string BuildProntoCodeOfFrames(const FrameSequence& frames, ProntoVariant variant,
                                    bool repetition, std::string_view header);

}  // namespace lumitel
