// Writing an output file: a regular file so that readers see either the old
// file or the whole new one, never a part; anything else (a device, a FIFO, a
// socket, a descriptor such as /dev/stdout) in place. Every file the program
// writes goes through here.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Writes path. When path names a regular file, or nothing yet, fill writes the
// content to a new temporary file in the same folder (private until it is
// whole), which gets the final mode (the old file's permission bits without
// the set-id bits, else 0666 less the umask), the old file's owner and group
// where the process may give them, and is flushed, synced and renamed over
// path; the folder is synced after. A symlink is resolved first, so its target
// is replaced, not the link. When path names something else that exists (a
// character device, a FIFO, a socket, or a descriptor link such as
// /dev/stdout or /dev/fd/N), it is opened and fill writes to it in place.
// On failure (fill returns false, an open, write, sync or rename fails) the
// temporary is removed, an old regular file is untouched, and *error holds the
// reason. Returns true on success.
bool write_file_atomically(const char* path, const std::function<bool(std::FILE*)>& fill, std::string* error);

// A new temporary file for the program's own use, in $TMPDIR (else /tmp),
// already unlinked, open for reading and writing; nullptr with errno set.
std::FILE* open_spool_file();

}  // namespace platform
