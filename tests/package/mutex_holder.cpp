// Stands in for a Lumitel that will not close: it holds the running
// program's mutex, has no window to close, and ends on its own after the
// seconds given (default 60).

#include <windows.h>

#include <cstdlib>

#include "app/lumitel_app.h"

int main(int argc, char** argv) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"" LUMITEL_RUNNING_MUTEX);
    if (mutex == nullptr) return 1;
    Sleep(1000u * static_cast<DWORD>(argc > 1 ? std::atoi(argv[1]) : 60));
    CloseHandle(mutex);
    return 0;
}
