// ParseGroupAddress against the arithmetic of the address word, and the
// display of the word against printf.
#include "fuzz_input.h"
#include "reference.h"
#include "telegram/group_address.h"
#include "telegram/value_conversion.h"

using namespace lumitel;

// Checks any text against the reference, and in-range text against a plain sum as well. Both
// "1/2/3" and "1/515" give 2563: 2048 + 512 + 3 and 2048 + 515.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text = fuzz::Fields(data, size, 1)[0];
    std::uint16_t word = ParseGroupAddress(text);
    LUMITEL_FUZZ_CHECK(word == fuzz::ReferenceParseGroupAddress(text.c_str()));

    // In range, the word is plain arithmetic: main * 2048 + middle * 256 + sub.
    std::size_t first = text.find('/');
    if (first != std::string::npos) {
        std::int64_t main = DecimalToInt(text);
        std::string rest = text.substr(first + 1);
        std::size_t second = rest.find('/');
        std::int64_t middle = second == std::string::npos ? 0 : DecimalToInt(rest);
        std::int64_t sub = DecimalToInt(second == std::string::npos ? rest : rest.substr(second + 1));
        bool threeLevel = second != std::string::npos;
        // Within these bounds the fields share no bits, so the sum equals the packed word. Outside
        // them only the comparison with the reference applies.
        if (main >= 0 && main < 16 && middle >= 0 && middle < 8 && sub >= 0 &&
            sub < (threeLevel ? 256 : 2048)) {
            LUMITEL_FUZZ_CHECK(word == main * 2048 + middle * 256 + sub);
        }
    }

    // 0 asks for the three-level display, 1 for the two-level one.
    for (int gaDual : {0, 1}) {
        LUMITEL_FUZZ_CHECK(FormatGroupAddress(word, gaDual) ==
                           fuzz::ReferenceFormatGroupAddress(word, gaDual));
    }
    return 0;
}
