# Writes OUTPUT, a C++ source that holds every DIRECTORY/*.md as a string,
# named after its file: the prose of lumitel-cli's reference, built in so
# that the tool writes its manual itself.
#   cmake -DDIRECTORY=docs/cli -DOUTPUT=cli_prose.cpp -P embed_prose.cmake
file(GLOB sources ${DIRECTORY}/*.md)
list(SORT sources)
set(delimiter "lumitel_prose")
string(APPEND text "// Written by the build from docs/cli/*.md: edit those.\n"
    "#include <vector>\n\n#include \"reference/manual.h\"\n\n"
    "namespace lumitel::cli {\n\nstd::vector<reference::ProseText> CliProse() {\n    return {\n")
foreach(source IN LISTS sources)
    file(READ ${source} content)
    get_filename_component(name ${source} NAME_WLE)
    string(FIND "${content}" ")${delimiter}\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${source} holds )${delimiter}\", which ends the string early")
    endif()
    string(APPEND text "        {\"${name}\", R\"${delimiter}(${content})${delimiter}\"},\n")
endforeach()
string(APPEND text "    };\n}\n\n}  // namespace lumitel::cli\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
