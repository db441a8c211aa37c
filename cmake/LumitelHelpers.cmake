# Settings every target of our own shares.
function(lumitel_defaults target)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Werror>)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${LUMITEL_GENERATED_DIR})
    # Debian's hardening for native programs (the packaged lumitel-cli holds
    # the code of every library it links): fortified libc calls where the
    # code is optimised, a stack protector, and a read-only GOT.
    if(NOT WIN32 AND NOT LUMITEL_SANITIZE AND NOT LUMITEL_FUZZ)
        target_compile_definitions(${target} PRIVATE
            $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>)
        target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
    endif()
endfunction()

# Debian's header-only libraries (CLI11, nlohmann-json) for a target, in
# the Windows build too. Only their own folders are linked in: all of
# /usr/include ahead of mingw's headers would mix in glibc's.
function(lumitel_use_debian_headers target)
    set(dir ${CMAKE_BINARY_DIR}/debian-headers)
    foreach(name IN LISTS ARGN)
        if(NOT EXISTS /usr/include/${name})
            message(FATAL_ERROR "/usr/include/${name} is missing: run tools/setup.sh")
        endif()
        if(NOT EXISTS ${dir}/${name})
            file(MAKE_DIRECTORY ${dir})
            file(CREATE_LINK /usr/include/${name} ${dir}/${name} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} SYSTEM PRIVATE ${dir})
endfunction()

# Windows test programs run under Wine in a prefix of this build's own.
if(CMAKE_CROSSCOMPILING AND WIN32)
    set(LUMITEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-run CONTENT
"#!/bin/sh
export WINEPREFIX='${LUMITEL_WINEPREFIX}'
exec '${PROJECT_SOURCE_DIR}/tools/wine-run' \"$@\"
")
    file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

set(LUMITEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest)")

# One GoogleTest program, native or for Windows (then run under Wine).
function(lumitel_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT TARGET gtest_main)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        if(WIN32)
            set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
        endif()
        add_subdirectory(${LUMITEL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    lumitel_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest_main)
    add_test(NAME ${name} COMMAND ${name})
endfunction()

# A Windows test that drives windows on the X display under Wine. Each runs
# in a display slot of its own (tools/display-slot): the pointer, the
# keyboard focus, the clipboard and the global keyboard hook are shared by
# everything on a display and a wineserver. A program of the build as the
# command runs under Wine in the slot's prefix.
function(lumitel_add_display_test name command)
    if(TARGET ${command})
        set(command ${PROJECT_SOURCE_DIR}/tools/wine-run $<TARGET_FILE:${command}>)
    endif()
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tools/display-slot ${CMAKE_BINARY_DIR}/display-slots
                     ${command} ${ARGN})
    set_tests_properties(${name} PROPERTIES
        RESOURCE_GROUPS displays:1
        ENVIRONMENT "WINEPREFIX=${LUMITEL_WINEPREFIX};LUMITEL_WINE_RUN=${CMAKE_BINARY_DIR}/wine-run")
endfunction()
