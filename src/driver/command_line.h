// The command line: `encontro [OPTION]... DATA_FILE`, read through one table of
// options into the run options below. Nothing here opens a file.
#pragma once
#include <cstdio>
#include <string>

#include "config/run_options.h"

enum class CommandAction {
    run,        // options read, a data file named
    old_usage,  // no data file: the old usage text, status 64
    help,       // -h, --help: the option list on standard output, status 0
    version,    // --version: "encontro X.Y.Z", status 0
    refuse,     // an unknown option or an unusable value: problem, then the option list, on stderr, status 64
};

struct CommandLine {
    CommandAction action = CommandAction::run;
    RunOptions options;
    std::string problem;  // refuse: one line naming the option, without "encontro: "
    bool options_given = false;  // an option (or "--") stood on the command line
};

// Reads argv[1..argc-1].
CommandLine read_command_line(int argc, char** argv);
// The usage line and every option with its meaning.
void print_option_help(std::FILE* out);
// The program's version, from the build (the CMake project's VERSION).
const char* program_version();
