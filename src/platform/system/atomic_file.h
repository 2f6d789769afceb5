// Writing a file so that readers see either the old file or the whole new
// one, never a part: every file the program writes goes through here.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Writes path atomically: fill writes the content to a temporary file in the
// same folder, which is then flushed, synced and renamed over path (a symlink
// is resolved first, so its target is replaced, not the link). On failure
// (fill returns false, a write, sync or rename fails) the temporary is
// removed, the old file is untouched, and *error holds the reason. Returns
// true on success.
bool write_file_atomically(const char* path, const std::function<bool(std::FILE*)>& fill, std::string* error);

}  // namespace platform
