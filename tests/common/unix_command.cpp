/*
 * Lets code inside Wine run Linux tools and learn whether they succeeded. The shell writes the
 * command's exit status to a marker file, which is then polled through drive Z: for about 20
 * seconds at most. Screenshots take the same path, as a cropped import call.
 */
#include "tests/common/unix_command.h"

#include <windows.h>

#include <fstream>

std::string WindowsPathOf(const std::string& unixPath) {
    if (unixPath.empty() || unixPath[0] != '/') return unixPath;
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool RunUnixCommand(const std::string& command) {
    static int count = 0;
    const std::string marker = "/tmp/lumitel-driver-" + std::to_string(GetCurrentProcessId()) +
                               "-" + std::to_string(++count) + ".status";
    const std::string markerWindows = WindowsPathOf(marker);
    // A leftover from an earlier process with the same id would otherwise be read as this
    // command's result.
    DeleteFileA(markerWindows.c_str());
    std::string line = "/bin/sh -c \"" + command + "; echo $? > " + marker + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int waited = 0; waited < 20000; waited += 10) {
        std::ifstream status(markerWindows);
        int code = -1;
        // A marker that is missing or still empty yields no number, so the loop tries again.
        if (status >> code) {
            status.close();
            DeleteFileA(markerWindows.c_str());
            return code == 0;
        }
        Sleep(10);
    }
    return false;
}

bool SaveScreenshot(const RECT& area, const std::string& file) {
    // An area from 10, 20 to 110, 70 becomes 100x50+10+20.
    const std::string geometry = std::to_string(area.right - area.left) + "x" +
                                 std::to_string(area.bottom - area.top) + "+" +
                                 std::to_string(area.left) + "+" + std::to_string(area.top);
    return RunUnixCommand("import -window root -crop " + geometry + " +repage " + file);
}
