/*
 * Tries each flag's name as a prefix of each argument; when a flag is repeated, the last one wins.
 */
#include "tests/common/flags.h"

void ReadFlags(int argc, char** argv, std::initializer_list<Flag> flags) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        for (const Flag& flag : flags) {
            const std::string name = flag.name;
            if (argument.starts_with(name)) *flag.value = argument.substr(name.size());
        }
    }
}
