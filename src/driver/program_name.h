// File names built from the program's own path.
#pragma once

constexpr int kFileNameSize = 100;  // data, configuration and usage names: at most 99 characters

// Reduces path in place to the program's base name (no directories, cut at its
// first "."), then writes into out (kFileNameSize bytes) that name followed by
// "." and extension, or the name alone when extension is empty. A result that
// does not fit is shortened by cutting the base name, never the extension.
void make_program_file_name(char* path, const char* extension, char* out);
