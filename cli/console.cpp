#include "cli/console.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace lumitel::cli {

std::optional<std::string> ReadInput(const std::string& path) {
    std::FILE* file = stdin;
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    } else {
        file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return std::nullopt;
    }
    std::string all;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) all.append(buffer, got);
    bool failed = std::ferror(file) != 0;
    if (file != stdin) std::fclose(file);
    if (failed) return std::nullopt;
    return all;
}

void SetStdinBinary() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

BinaryStdout::BinaryStdout() {
    std::cout.flush();
    std::fflush(stdout);
#ifdef _WIN32
    mode_ = _setmode(_fileno(stdout), _O_BINARY);
#endif
}

BinaryStdout::~BinaryStdout() {
    std::fflush(stdout);
#ifdef _WIN32
    _setmode(_fileno(stdout), mode_);
#endif
}

bool BinaryStdout::Write(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::fflush(stdout) == 0;
}

bool FlushStdout() {
    std::cout.flush();
    bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::cout.good();
    return ok;
}

void WriteBinaryStdout(std::string_view bytes) {
    std::cout.flush();
    std::fflush(stdout);
#ifdef _WIN32
    int mode = _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
#ifdef _WIN32
    _setmode(_fileno(stdout), mode);
#endif
}

#ifdef _WIN32
Utf8Console::Utf8Console() : previous_(GetConsoleOutputCP()) {
    if (previous_ != 0) SetConsoleOutputCP(CP_UTF8);
}
Utf8Console::~Utf8Console() {
    if (previous_ != 0) SetConsoleOutputCP(previous_);
}
#else
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;
#endif

}  // namespace lumitel::cli
