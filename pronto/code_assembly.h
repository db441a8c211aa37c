#pragma once

#include <string>
#include <string_view>

#include "pronto/burst_framing.h"
#include "telegram/telegram.h"

namespace lumitel {

inline constexpr std::string_view DefaultHeader = "0000 006D";

// The lead byte's size code: 1, 2, 4, 8 and 16 bits give 1 to 5, others 0.
int SizeCodeForBits(int bits);

// The Pronto code text: header, two count words, six byte frames, each word
// followed by one blank. Empty for a telegram of bit size 0.
std::string BuildProntoCode(const Telegram& telegram, ProntoVariant variant, bool repetition,
                            std::string_view header);

}  // namespace lumitel
