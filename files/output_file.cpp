/*
 * Writes a whole output file so that its name shows either the old content or the complete new
 * one. WriteOutputFile puts the bytes into a temporary file beside the target, flushes and closes
 * it, lets the caller's check read it, and only then has MoveIntoPlace give it the final name.
 * Devices, pipes and the like are written directly instead. The system calls sit behind helpers
 * that exist once for Windows and once for POSIX under the same names, so a change to one set
 * usually needs its match in the other.
 */
#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "framework/wide_text.h"
#else
#include <unistd.h>
#include <cstdlib>
#endif

namespace lumitel::files {

namespace {

std::string ErrnoText(int error) {
    // strerror's text is English on both systems; its buffer is read at once.
    return std::strerror(error);
}

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t cut = path.find_last_of("/\\:");
#else
    const std::size_t cut = path.rfind('/');
#endif
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

#ifdef _WIN32
unsigned ProcessId() { return GetCurrentProcessId(); }
// The exclusive flag makes the call fail with EEXIST when the name is taken, which the search for
// a temporary name relies on. Binary mode keeps LF from becoming CR LF.
int OpenNew(const std::string& path) {
    return _wopen(WidePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
}
int OpenExisting(const std::string& path) {
    return _wopen(WidePath(path).c_str(), _O_WRONLY | _O_BINARY);
}
long WriteSome(int fd, const char* data, std::size_t size) {
    // _write takes an unsigned count and returns an int, so one call is held to 1 GiB; the loop in
    // WriteAll sends the rest.
    return _write(fd, data, static_cast<unsigned>(size > 1U << 30 ? 1U << 30 : size));
}
int Sync(int fd) { return _commit(fd); }
int CloseFile(int fd) { return _close(fd); }
void RemoveFile(const std::string& path) { _wremove(WidePath(path).c_str()); }

std::string SystemText(DWORD error) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in the variable
    // passed, hence the cast; LocalFree must release it once it is copied. IGNORE_INSERTS leaves
    // placeholders alone, as no arguments are given for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = length != 0 && text != nullptr ? std::wstring(text, length) : L"";
    if (text != nullptr) LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                             wide.back() == L'.')) {
        wide.pop_back();
    }
    return wide.empty() ? "Windows error " + std::to_string(error) : Utf8FromWide(wide);
}

enum class Kind { None, File, Folder, Other };
Kind KindOf(const std::string& path) {
    const std::wstring wide = WidePath(path);
    if (wide.starts_with(L"\\\\.\\")) return Kind::Other;  // NUL, CON, COM1...
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::None;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Folder : Kind::File;
}

OutputOutcome MoveIntoPlace(const std::string& temporary, const std::string& path,
                            Existing existing) {
    // Without the replace flag the move itself fails on an existing name, so Keep holds even if
    // the file appeared after KindOf looked.
    const DWORD flags = existing == Existing::Replace ? MOVEFILE_REPLACE_EXISTING : 0;
    if (MoveFileExW(WidePath(temporary).c_str(), WidePath(path).c_str(), flags)) {
        return {OutputResult::Written, {}};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return {OutputResult::Exists, {}};
    }
    return {OutputResult::Failed, SystemText(error)};
}
#else
unsigned ProcessId() { return static_cast<unsigned>(getpid()); }
int OpenNew(const std::string& path) {
    // O_EXCL gives EEXIST for a taken name. The mode 0666 is cut down by the process's umask.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
int OpenExisting(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CLOEXEC); }
long WriteSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }
int Sync(int fd) {
    // A pipe or a terminal has nothing to sync.
    return fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : -1;
}
int CloseFile(int fd) { return close(fd); }
void RemoveFile(const std::string& path) { unlink(path.c_str()); }

enum class Kind { None, File, Folder, Other };
Kind KindOf(const std::string& path) {
    struct stat info {};
    // lstat sees the link itself, so a dangling link still counts as present and Keep does not
    // write over it.
    if (lstat(path.c_str(), &info) != 0) return Kind::None;
    // A link counts as what it points to; a dangling one as a file.
    if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0) return Kind::File;
    if (S_ISDIR(info.st_mode)) return Kind::Folder;
    return S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
}

OutputOutcome MoveIntoPlace(const std::string& temporary, const std::string& path,
                            Existing existing) {
    if (existing == Existing::Replace) {
        if (std::rename(temporary.c_str(), path.c_str()) == 0) return {OutputResult::Written, {}};
        return {OutputResult::Failed, ErrnoText(errno)};
    }
    // Test and rename are one step here; a separate test before a plain rename would let a file
    // created in between be overwritten.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return {OutputResult::Written, {}};
    }
    if (errno == EEXIST) return {OutputResult::Exists, {}};
    // A file system without the flag: a new link fails on an existing name
    // just as well.
    if (errno != EINVAL && errno != ENOSYS) return {OutputResult::Failed, ErrnoText(errno)};
    if (link(temporary.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) return {OutputResult::Exists, {}};
        return {OutputResult::Failed, ErrnoText(errno)};
    }
    // Both names lead to the same file after link, so this takes away only the temporary one.
    unlink(temporary.c_str());
    return {OutputResult::Written, {}};
}
#endif

// All the bytes, then flushed to the disk; the reason when that failed.
std::string WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const long wrote = WriteSome(fd, bytes.data(), bytes.size());
        // A signal may interrupt a write before any byte is taken; the same bytes are then tried
        // again.
        if (wrote < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno, so it is reported as a full disk, and the loop
        // cannot spin forever. Otherwise the part taken is cut off: of 10 bytes with 4 written, 6
        // remain.
        if (wrote <= 0) return ErrnoText(wrote < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return Sync(fd) == 0 ? std::string() : ErrnoText(errno);
}

// The file a path names; through a link, the file it points to, which is
// then replaced rather than the link.
std::string FileBehind(const std::string& path) {
#ifndef _WIN32
    // realpath allocates its result, which must be freed. Where it cannot resolve the path, as
    // with a dangling link, the path itself is used.
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string file = real;
        std::free(real);
        return file;
    }
#endif
    return path;
}

OutputOutcome WriteDirectly(const std::string& path, std::string_view bytes) {
    const int fd = OpenExisting(path);
    if (fd < 0) return {OutputResult::Failed, ErrnoText(errno)};
    std::string why = WriteAll(fd, bytes);
    // The file is closed in any case, but a close error is reported only if no earlier one
    // explains the failure.
    if (CloseFile(fd) != 0 && why.empty()) why = ErrnoText(errno);
    return {why.empty() ? OutputResult::Written : OutputResult::Failed, why};
}

}  // namespace

bool PathExists(const std::string& path) { return KindOf(path) != Kind::None; }

OutputOutcome WriteOutputFile(const std::string& path, std::string_view bytes, Existing existing,
                              const std::function<std::string(const std::string&)>& check) {
    const Kind kind = KindOf(path);
    switch (kind) {
        case Kind::Folder:
            return {OutputResult::Failed, ErrnoText(EISDIR)};
        case Kind::Other:
            // Nothing can be moved over a device or pipe in a useful way, so the bytes go straight
            // to it, and check is not called.
            if (existing == Existing::Keep) return {OutputResult::Exists, {}};
            return WriteDirectly(path, bytes);
        case Kind::File:
            if (existing == Existing::Keep) return {OutputResult::Exists, {}};
            break;
        case Kind::None:
            break;
    }
    const std::string target = kind == Kind::File ? FileBehind(path) : path;

    // The temporary file must lie in the target's own folder: a rename works only within one file
    // system. For a link this is the folder of the file it points to.
    const std::string folder = FolderOf(target);
    std::string temporary;
    int fd = -1;
    // Names that are taken, perhaps left by an earlier process with the same ID, are passed over,
    // up to 100 of them. Any other error ends the search at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = folder + ".lumitel-" + std::to_string(ProcessId()) + "-" +
                    std::to_string(attempt) + ".tmp";
        fd = OpenNew(temporary);
        if (fd < 0 && errno != EEXIST) return {OutputResult::Failed, ErrnoText(errno)};
    }
    if (fd < 0) return {OutputResult::Failed, ErrnoText(EEXIST)};
    std::string why = WriteAll(fd, bytes);
    // Closing comes before check and move, since Windows does not rename a file held open this
    // way, and a late write error may show only here.
    if (CloseFile(fd) != 0 && why.empty()) why = ErrnoText(errno);
    if (!why.empty()) {
        RemoveFile(temporary);
        return {OutputResult::Failed, why};
    }
    if (check) {
        // An empty string from check accepts the file; any other text is handed back as the
        // reason, and the target stays untouched.
        if (std::string problem = check(temporary); !problem.empty()) {
            RemoveFile(temporary);
            return {OutputResult::CheckFailed, problem};
        }
    }
    OutputOutcome moved = MoveIntoPlace(temporary, target, existing);
    // After a successful move the temporary name is gone; in the other cases the file is still
    // there and has to be removed.
    if (moved.result != OutputResult::Written) RemoveFile(temporary);
    return moved;
}

}  // namespace lumitel::files
