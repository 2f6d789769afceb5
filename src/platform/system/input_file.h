// Opening the program's input files so that none can block the run or never
// end, and the one way a read error ends it.
#pragma once
#include <cstdio>
#include <string>

namespace platform {

// A read error in an input file (EX_IOERR).
constexpr int kExitReadError = 74;

// Opens name for reading (binary) only when it is a regular file (a symbolic
// link to one is followed): a directory, a FIFO or a device could block or
// never end. Otherwise nullptr, with *reason "not a regular file" or the
// system's reason for not opening it. Opening never waits (a FIFO without a
// writer is looked at without waiting for one).
std::FILE* open_regular_file(const char* name, std::string* reason);
// The same for a settings input that may be missing (encontro.cfg, subdiv.txt):
// one that cannot be opened is nullptr silently; one that is there but is not a
// regular file is reported once on standard error and is nullptr too.
std::FILE* open_settings_file(const char* name);
// Opens the data file for reading (binary): a regular file, a pipe, a FIFO or a
// device, but not a directory (nullptr, as for a file that cannot be opened).
// NOTE: a FIFO waits here for its writer, as reading it needs one.
// When reason is given, it gets why a file was not opened.
std::FILE* open_data_file(const char* name, std::string* reason = nullptr);
// Reports a failed read (errno value error) of the input file name on standard
// error and ends the program with kExitReadError.
[[noreturn]] void end_on_read_error(const char* name, int error);

}  // namespace platform
