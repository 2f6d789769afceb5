// The files one run reads and writes, so that no output overwrites an input
// of the run or another of its outputs.
#pragma once
#include <string>

namespace platform {

// True when the two names lead to one place that an output would replace:
// the same folder and name once symlinks and the folder are resolved (the
// file need not exist yet), or the same existing file (device and inode).
// Names of something that is written in place (a device, a FIFO, a socket,
// a descriptor such as /dev/stdout) never clash: writing there replaces
// nothing, and several outputs may share /dev/null or standard output.
bool same_file_place(const char* a, const char* b);

enum class FileUse {
    input,     // read by the run
    output,    // written once, by an option
    snapshot,  // the screen as PNG: ENCONTRO_SNAPSHOT and the input script's snap
};

// Notes a file of the run under a role that messages name ("the data file",
// "the file of '--output'"). A null or empty name is not noted.
void note_run_file(const char* name, FileUse use, const std::string& role);
// Forgets every noted file.
void forget_run_files();
// The role of a noted file that writing name (used as use) would overwrite;
// "" when none. Snapshots may share a name with each other: each is the
// screen as it stands, and the last one written stays.
std::string clashing_run_file(const char* name, FileUse use);

}  // namespace platform
