#pragma once

#include <windows.h>

#include <string>

// Runs a command of the Linux host (xdotool, import) from inside Wine and
// waits for it. Wine starts Unix programs but cannot wait for them, so the
// command leaves its exit status in a marker file. True when it exited 0.
bool RunUnixCommand(const std::string& command);

// The Windows form of a Unix path (Wine's drive Z: is the root).
std::string WindowsPathOf(const std::string& unixPath);

// Saves what the screen shows in `area` to a Unix path, with ImageMagick.
bool SaveScreenshot(const RECT& area, const std::string& file);
