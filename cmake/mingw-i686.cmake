# 32-bit Windows through mingw-w64; the programs run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(LUMITEL_MINGW_PREFIX i686-w64-mingw32)
# The posix thread model gives std::mutex (GoogleTest needs it); linked
# statically, it adds no DLL.
set(CMAKE_C_COMPILER ${LUMITEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMITEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMITEL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUMITEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Programs carry their runtime, so they need only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Doubles in SSE2 registers: the x87 unit's 80-bit intermediates round twice
# and change results the EIS 5 encoder depends on (0.29 * 100 < 29).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
