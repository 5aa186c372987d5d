#pragma once
// qorfm's command line over its command table: the version, `help`, `--help`, the usage texts,
// and which command runs with which arguments. The usage, the help and the dispatch all read
// the one table, so that they never tell different stories.

#include "cli/Command.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qorfm {

// Runs the command that `args` (argv without the program) name and returns the exit code.
// Help and the version go to `out`; usage errors to `err` with exit code 2.
int RunCommandLine(std::span<const Command> commands, std::span<const std::string> args, std::string_view version,
                   std::FILE* out, std::FILE* err);

// The arguments of a command without options of its own: before a first "--", an argument
// that starts with "--" is an option it does not have, and then this is false; after it,
// every argument is taken as it stands.
bool Operands(std::span<const std::string> args, std::vector<std::string>& operands);

}  // namespace qorfm
