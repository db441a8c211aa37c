/*
 * Creates a file that must not exist yet and writes bytes to it through the system's own calls,
 * wrapped once for Windows and once for POSIX. WriteNewFile opens, writes in a loop, closes, and
 * removes its partial file if a step after the opening failed.
 */
#include "cli/new_file.h"

#include <fcntl.h>
#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>

#include "cli/console.h"
#else
#include <unistd.h>
#endif

namespace lumitel::cli {

namespace {

#ifdef _WIN32
int OpenNew(const std::string& path) {
    return _wopen(WidePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const char* data, std::size_t size) {
    // _write takes an unsigned count and returns an int, so one call gets at most 1 GiB; the loop
    // in WriteNewFile passes the rest.
    return _write(fd, data, static_cast<unsigned>(size > 1U << 30 ? 1U << 30 : size));
}
int CloseFile(int fd) { return _close(fd); }
#else
int OpenNew(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
long WriteSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }
int CloseFile(int fd) { return close(fd); }
#endif

}  // namespace

NewFileResult WriteNewFile(const std::string& path, std::string_view bytes) {
    int fd = OpenNew(path);
    // Nothing is removed here: a file that made the opening fail is not ours.
    if (fd < 0) return errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    bool failed = false;
    while (!bytes.empty()) {
        long wrote = WriteSome(fd, bytes.data(), bytes.size());
        // A signal came before any byte was written, so the same piece is tried again.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            failed = true;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    // Closing can report a write error that came late, so it counts as well. It also comes before
    // the removal, as Windows does not delete a file that is held open this way.
    if (CloseFile(fd) != 0) failed = true;
    if (failed) {
        RemoveCreatedFile(path);
        return NewFileResult::Failed;
    }
    return NewFileResult::Written;
}

void RemoveCreatedFile(const std::string& path) {
#ifdef _WIN32
    _wremove(WidePath(path).c_str());
#else
    std::remove(path.c_str());
#endif
}

}  // namespace lumitel::cli
