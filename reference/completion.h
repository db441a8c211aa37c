#pragma once

#include <string>

#include "reference/command_model.h"

// Shell completion scripts written from a command's definitions: its
// subcommands, its options, and the values of the options that name them;
// other values and the arguments complete as file names.
namespace lumitel::reference {

std::string BashCompletion(const CommandModel& program);
std::string ZshCompletion(const CommandModel& program);

}  // namespace lumitel::reference
