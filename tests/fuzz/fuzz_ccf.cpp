// The CCF reader over any bytes, as they come and with the CRC and its
// offsets made right (so the tree behind them is reached): it either
// refuses with an offset in the file or reads a tree whose every button
// can be patched into a file that passes its own check.
#include <cstdio>
#include <string>

#include "ccf/ccf_file.h"
#include "ccf/ccf_patch.h"
#include "fuzz_input.h"

using namespace lumitel;

namespace {

void Check(const std::string& bytes) {
    ccf::ReadResult result = ccf::ReadCcf(bytes);
    if (!result.file) {
        LUMITEL_FUZZ_CHECK(result.error.starts_with("offset 0x"));
        LUMITEL_FUZZ_CHECK(result.errorOffset <= bytes.size());
        return;
    }
    const ccf::CcfFile& file = *result.file;
    LUMITEL_FUZZ_CHECK(file.length == bytes.size());
    const std::vector<std::uint16_t> words{0x0000, 0x006D, 0x0001, 0x0000, 0x0010, 0x0020};
    for (std::size_t b = 0; b < file.buttons.size() && b < 4; ++b) {
        (void)ccf::ButtonCodes(file, b);
        ccf::PatchOutcome patch = ccf::PatchButton(bytes, file, {b, 0, true, words});
        if (!patch.error.empty()) continue;
        std::string problem = ccf::VerifyPatch(bytes, patch.bytes, {patch.change});
        if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
        LUMITEL_FUZZ_CHECK(problem.empty());
    }
}

void Seal(std::string& bytes) {
    auto end = static_cast<std::uint32_t>(bytes.size() - 2);
    for (std::size_t at : {16U, 40U}) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(end >> (24 - 8 * i));
    }
    std::uint16_t crc = ccf::Crc16Xmodem(std::string_view(bytes).substr(0, end));
    bytes[end] = static_cast<char>(crc >> 8);
    bytes[end + 1] = static_cast<char>(crc & 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    if (bytes.size() >= 66) {
        Seal(bytes);
        Check(bytes);
    }
    return 0;
}
