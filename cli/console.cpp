#include "cli/console.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "framework/wide_text.h"
#endif

namespace lumitel::cli {

#ifdef _WIN32
std::wstring WidePath(const std::string& path) {
    // The full path, in the extended-length form past MAX_PATH.
    const std::wstring wide = WideFromUtf8(path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size != 0 ? GetFullPathNameW(wide.c_str(), size, full.data(), nullptr) : 0;
    full.resize(length != 0 && length < size ? length : 0);
    return full.empty() ? wide : ExtendedLengthPath(full);
}
#endif

std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    return _wfopen(WidePath(path).c_str(), WideFromUtf8(mode).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

InputFile::InputFile(const std::string& path) {
    if (path == "-") {
        SetStdinBinary();
        m_file = stdin;
    } else {
        m_file = OpenFile(path, "rb");
    }
}

InputFile::~InputFile() {
    if (m_file != nullptr && m_file != stdin) std::fclose(m_file);
}

InputFile::int_type InputFile::underflow() {
    if (m_file == nullptr) return traits_type::eof();
    const std::size_t got = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
    if (got == 0) return traits_type::eof();
    setg(m_buffer, m_buffer, m_buffer + got);
    return traits_type::to_int_type(m_buffer[0]);
}

std::optional<std::string> ReadInput(const std::string& path) {
    std::FILE* file = stdin;
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    } else {
        file = OpenFile(path, "rb");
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
    m_mode = _setmode(_fileno(stdout), _O_BINARY);
#endif
}

BinaryStdout::~BinaryStdout() {
    std::fflush(stdout);
#ifdef _WIN32
    _setmode(_fileno(stdout), m_mode);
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
Utf8Console::Utf8Console() : m_previous(GetConsoleOutputCP()) {
    if (m_previous != 0) SetConsoleOutputCP(CP_UTF8);
}
Utf8Console::~Utf8Console() {
    if (m_previous != 0) SetConsoleOutputCP(m_previous);
}
#else
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;
#endif

}  // namespace lumitel::cli
