#pragma once

#include <cstdio>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace lumitel::cli {

// Opens a file named in UTF-8 (on Windows through the wide call, so any
// letters and long paths work); null when it cannot be opened.
std::FILE* OpenFile(const std::string& path, const char* mode);

#ifdef _WIN32
// A path named in UTF-8 as the wide calls take it: full, and in the
// extended-length form, so that any letters and paths past MAX_PATH work.
std::wstring WidePath(const std::string& path);
#endif

// A file named in UTF-8, or standard input for "-", read as a stream in
// binary mode through OpenFile, so batch streams from any path.
class InputFile : public std::streambuf {
public:
    explicit InputFile(const std::string& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    bool IsOpen() const { return m_file != nullptr; }
    // True once a read of the file itself failed (not at its end).
    bool Failed() const { return m_file != nullptr && std::ferror(m_file) != 0; }

protected:
    int_type underflow() override;

private:
    std::FILE* m_file = nullptr;
    char m_buffer[1 << 16];
};

// All bytes of a file, or of standard input for "-", as they stand.
std::optional<std::string> ReadInput(const std::string& path);

// Bytes to standard output as they stand: on Windows without the text
// mode's LF to CR LF, so CSV keeps its own CR LF.
void WriteBinaryStdout(std::string_view bytes);

// Standard input without the text mode's CR LF to LF (on Windows).
void SetStdinBinary();

// Standard output in binary mode while it lives; every write is checked.
class BinaryStdout {
public:
    BinaryStdout();
    ~BinaryStdout();
    BinaryStdout(const BinaryStdout&) = delete;
    BinaryStdout& operator=(const BinaryStdout&) = delete;
    bool Write(std::string_view bytes);

private:
    int m_mode = 0;
};

// Flushes standard output; false when anything written to it failed.
bool FlushStdout();

// While it lives, a Windows console shows UTF-8 output as such.
class Utf8Console {
public:
    Utf8Console();
    // Not defaulted: on Windows it gives the console its code page back.
    ~Utf8Console();  // NOLINT(performance-trivially-destructible)
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    unsigned m_previous = 0;
};

}  // namespace lumitel::cli
