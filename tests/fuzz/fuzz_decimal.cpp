// DecimalToInt and DecimalToReal against the C library where its rules
// agree, and the EIS 5 encoder on whatever the reading gives.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "reference.h"
#include "telegram/value_conversion.h"

using namespace lumitel;

namespace {

// glibc's strtod also reads hexadecimal numbers, infinities and NaNs, and
// not the d/D exponent letters; such texts are compared in another form.
bool StrtodAgrees(std::string& text) {
    const char* p = text.c_str();
    while (fuzz::IsCSpace(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
    if (std::strchr("iInN", *p) && *p) return false;
    for (char& c : text) {
        if (c == 'd' || c == 'D') c = 'e';
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text = fuzz::Fields(data, size, 1)[0];

    std::int32_t integer = DecimalToInt(text);
    LUMITEL_FUZZ_CHECK(integer == fuzz::ReferenceDecimalToInt(text.c_str()));
    // Where no wrapping happens the C library's atol says the same.
    const char* p = text.c_str();
    while (fuzz::IsCSpace(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    if (std::strspn(p, "0123456789") <= 9) LUMITEL_FUZZ_CHECK(integer == std::atol(text.c_str()));

    double real = DecimalToReal(text);
    LUMITEL_FUZZ_CHECK(!std::isnan(real));
    std::string forC = text;
    if (StrtodAgrees(forC)) {
        double expected = std::strtod(forC.c_str(), nullptr);
        LUMITEL_FUZZ_CHECK(real == expected && std::signbit(real) == std::signbit(expected));
    }

    std::uint16_t word = EncodeEis5Float(real);
    if (real * 100.0 >= 1.0) LUMITEL_FUZZ_CHECK((word & 0x8000) == 0 && word != 0);
    if (real * 100.0 <= -1.0) LUMITEL_FUZZ_CHECK((word & 0x8000) != 0);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C");
    return 0;
}
