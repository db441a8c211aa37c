#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace lumitel::cli {

// Opens a file named in UTF-8 (on Windows through the wide call, so any
// letters and long paths work); null when it cannot be opened, and for
// reading a folder, which some systems open as a file that fails its reads.
std::FILE* OpenFile(const std::string& path, const char* mode);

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

// No text input of the tool (codes to decode, a settings file) comes near
// this; past it an input is refused unread. (A group address export has its
// own bound, MaxExportBytes.)
inline constexpr std::uint64_t MaxTextInputBytes = std::uint64_t{256} << 20;

enum class InputStatus { Read, CannotRead, TooLarge };

struct InputBytes {
    InputStatus status = InputStatus::CannotRead;
    std::string bytes;
};

// All bytes of a file, or of standard input for "-", as they stand, when
// there are at most `limit`: the size of a file is checked before it is
// read, and a pipe or device is read no further than the limit.
InputBytes ReadInput(const std::string& path, std::uint64_t limit);

// "'x'", or "standard input" for "-", for a message.
std::string InputName(const std::string& path);

// "cannot read 'x'" or "'x' is larger than 256 MiB", for a message.
std::string InputProblemText(const std::string& path, InputStatus status, std::uint64_t limit);

// 6094848 as "5952 KiB", 268435456 as "256 MiB".
std::string ByteSizeText(std::uint64_t bytes);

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
