// The formats a screen file (-o FILE) may take, chosen by the file name's
// extension in any letter case: one table, each format written by its own file.
#pragma once
#include <string>

namespace platform {

struct ScreenFileFormat {
    const char* extension;            // ".png"
    bool recorded;                    // drawn from the figure recorded while graphics run
    bool (*write)(const char* file);  // writes the screen; on failure names file and reason on stderr, false
};

// The format a file name asks for; nullptr when its extension is none of ours.
const ScreenFileFormat* screen_file_format(const char* file);
// The extensions for a message: ".png, .svg or .pdf".
std::string screen_file_extensions();

}  // namespace platform
