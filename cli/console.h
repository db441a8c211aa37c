#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace lumitel::cli {

// Opens a file named in UTF-8 (on Windows through the wide call, so any
// letters and long paths work); null when it cannot be opened.
std::FILE* OpenFile(const std::string& path, const char* mode);

// All bytes of a file, or of standard input for "-", as they stand.
std::optional<std::string> ReadInput(const std::string& path);

// Bytes to standard output as they stand: on Windows without the text
// mode's LF to CR LF, so CSV keeps its own CR LF.
void WriteBinaryStdout(std::string_view bytes);

// While it lives, a Windows console shows UTF-8 output as such.
class Utf8Console {
public:
    Utf8Console();
    // Not defaulted: on Windows it gives the console its code page back.
    ~Utf8Console();  // NOLINT(performance-trivially-destructible)
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    unsigned previous_ = 0;
};

}  // namespace lumitel::cli
