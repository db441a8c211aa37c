/*
 * Gives the tool its raw byte input and output: whole inputs up to a limit, a stream buffer over a
 * file or standard input, and standard output free of text-mode conversion. Input comes through
 * OpenFile, which turns folders away, or from stdin for "-", which is switched to binary and left
 * open. The output helpers flush std::cout and stdout before they switch the mode, so text written
 * earlier keeps its place and its line ends. ReadInput reports failure as a status, which
 * InputProblemText words for a message.
 */
#include "cli/console.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "framework/wide_text.h"
#endif

namespace lumitel::cli {

namespace {

// The size of an open file when it is a regular one; none for a pipe or a device.
std::optional<std::uint64_t> RegularFileSize(std::FILE* file, bool& folder) {
#ifdef _WIN32
    struct _stat64 status {};
    if (_fstat64(_fileno(file), &status) != 0) return std::nullopt;
    folder = (status.st_mode & _S_IFMT) == _S_IFDIR;
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
#else
    struct stat status {};
    // On failure folder keeps the caller's value, so callers set it to false first.
    if (fstat(fileno(file), &status) != 0) return std::nullopt;
    folder = S_ISDIR(status.st_mode);
    if (!S_ISREG(status.st_mode)) return std::nullopt;
#endif
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    std::FILE* file = _wfopen(WidePath(path).c_str(), WideFromUtf8(mode).c_str());
#else
    std::FILE* file = std::fopen(path.c_str(), mode);
#endif
    bool folder = false;
    // The comma operator runs RegularFileSize for its folder flag alone and drops the size. Modes
    // that begin with another letter than r skip the check.
    if (file != nullptr && mode[0] == 'r' && (RegularFileSize(file, folder), folder)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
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

// Called by the stream when the buffer is used up; refills it with up to 64 KiB and makes that the
// new get area. A std::istream catches the exception thrown here and sets its badbit.
InputFile::int_type InputFile::underflow() {
    if (m_file == nullptr) return traits_type::eof();
    const std::size_t got = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
    // A failed read is no end of the input: the stream's reader must tell.
    if (got == 0 && std::ferror(m_file) != 0) throw std::ios_base::failure("cannot read");
    if (got == 0) return traits_type::eof();
    setg(m_buffer, m_buffer, m_buffer + got);
    // to_int_type goes through unsigned char, so a 0xFF byte is not taken for eof.
    return traits_type::to_int_type(m_buffer[0]);
}

InputBytes ReadInput(const std::string& path, std::uint64_t limit) {
    InputBytes input;
    std::FILE* file = stdin;
    if (path == "-") {
        SetStdinBinary();
    } else {
        file = OpenFile(path, "rb");
        // The status is still CannotRead here, as InputBytes starts with it.
        if (file == nullptr) return input;
    }
    bool folder = false;
    std::optional<std::uint64_t> size = RegularFileSize(file, folder);
    // A size equal to the limit passes. The loop below still counts the bytes, as a pipe has no
    // size and a file may grow while it is read.
    bool tooLarge = size && *size > limit;
    if (size && !tooLarge) input.bytes.reserve(static_cast<std::size_t>(*size));
    char buffer[1 << 16];
    while (!tooLarge) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        if (got == 0) break;
        if (input.bytes.size() + got > limit) {
            tooLarge = true;
            break;
        }
        // Grown by doubling, but never past the limit: a 32-bit process
        // holds the old block and the new one at once.
        if (input.bytes.size() + got > input.bytes.capacity()) {
            // With 64 KiB held and full, the next 64 KiB block asks for 128 KiB, and the one that
            // overflows that for 256 KiB. The check above keeps size plus got within the limit, so
            // the capped figure still has room for the block.
            input.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
                std::max<std::uint64_t>(std::uint64_t{2} * input.bytes.capacity(),
                                        input.bytes.size() + got),
                limit)));
        }
        input.bytes.append(buffer, got);
    }
    // Asked before fclose, after which the stream may not be used.
    const bool failed = !tooLarge && std::ferror(file) != 0;
    if (file != stdin) std::fclose(file);
    input.status = tooLarge ? InputStatus::TooLarge
                   : failed ? InputStatus::CannotRead
                            : InputStatus::Read;
    // Bytes read before a failure are dropped, so a caller does not get part of an input.
    if (input.status != InputStatus::Read) input.bytes = std::string();
    return input;
}

std::string ByteSizeText(std::uint64_t bytes) {
    // Exact multiples alone take a unit: 1536 is no multiple of 1024 and stays "1536 bytes", while
    // 0 comes out as "0 MiB".
    if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string InputName(const std::string& path) {
    return path == "-" ? std::string("standard input") : "'" + path + "'";
}

std::string InputProblemText(const std::string& path, InputStatus status, std::uint64_t limit) {
    const std::string name = InputName(path);
    if (status == InputStatus::TooLarge) {
        return name + " is larger than " + ByteSizeText(limit) + "; not read";
    }
    return "cannot read " + name;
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
    // What is still buffered must leave in binary mode, so the flush comes before the old mode is
    // back.
    std::fflush(stdout);
#ifdef _WIN32
    _setmode(_fileno(stdout), m_mode);
#endif
}

// Flushing at once makes a full disk or a closed pipe show in this result, not at some later
// write.
bool BinaryStdout::Write(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::fflush(stdout) == 0;
}

bool FlushStdout() {
    std::cout.flush();
    // ferror also tells of a write to stdout that failed earlier, and good() of one made through
    // std::cout.
    bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::cout.good();
    return ok;
}

void WriteBinaryStdout(std::string_view bytes) {
    std::cout.flush();
    std::fflush(stdout);
#ifdef _WIN32
    int mode = _setmode(_fileno(stdout), _O_BINARY);
#endif
    // The results are not looked at here; a failure stays in stdout's error flag, which
    // FlushStdout reads.
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
#ifdef _WIN32
    _setmode(_fileno(stdout), mode);
#endif
}

#ifdef _WIN32
Utf8Console::Utf8Console() : m_previous(GetConsoleOutputCP()) {
    // A code page of 0 means the console could not be asked, as when there is none; the destructor
    // then changes nothing either.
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
