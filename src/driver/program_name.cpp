// The program's base name and the file names made from it.
#include "driver/program_name.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/text_ops.h"

namespace {

// This system's directory separator, in the place of the old backslash.
constexpr char kDirectorySeparator = '/';

}  // namespace

// Base name of path, in place, and that name with the extension into out.
void make_program_file_name(char* path, const char* extension, char* out) {
    // The text operations count in 16 bits. A longer path is first reduced to
    // its last 32767 characters, which hold the base name whenever the result
    // can fit in out at all, so every position stays exact.
    const size_t path_length = std::strlen(path);
    if (path_length > INT16_MAX) std::memmove(path, path + (path_length - INT16_MAX), INT16_MAX + 1);

    const int16_t separator = find_last_char(kDirectorySeparator, path);
    keep_substring(path, static_cast<int16_t>(separator + 1), INT16_MAX);
    // A "." at position 0 (or none) gives an end before the start: the name stays whole.
    const int16_t dot = find_first_char('.', path);
    keep_substring(path, 0, static_cast<int16_t>(dot - 1));

    // A name that does not fit out keeps the extension whole and its base name
    // is cut to what fits, so a configuration name always ends in ".cfg";
    // without an extension the name is cut to 99 characters. An extension too
    // long to leave room for one character of name gives an empty name.
    const size_t extension_length = std::strlen(extension);
    if (extension_length == 0) {
        std::snprintf(out, kFileNameSize, "%.*s", kFileNameSize - 1, path);
        return;
    }
    if (extension_length + 2 > kFileNameSize - 1) {
        out[0] = '\0';
        return;
    }
    const int room = kFileNameSize - 2 - static_cast<int>(extension_length);
    std::snprintf(out, kFileNameSize, "%.*s.%s", room, path, extension);
}
