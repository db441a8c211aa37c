#pragma once

// The test programs' "--name=value" arguments.

#include <initializer_list>
#include <string>

struct Flag {
    const char* name;    // with its "=", e.g. "--program="
    std::string* value;  // set when the flag is given; left as it is otherwise
};

// Reads every argument that begins with a flag's name into that flag's
// value; other arguments are passed over.
void ReadFlags(int argc, char** argv, std::initializer_list<Flag> flags);
