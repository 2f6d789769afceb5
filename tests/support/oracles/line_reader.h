// The test oracle of the point pipeline's reading: a text file read in large
// chunks, handed out in exactly the pieces that fgets with a 200-byte buffer
// would give: the characters up to and including
// the line end, at most 199 of them. Each piece is zero-terminated in place.
// Every chunk read, and every wait for the bytes of a pipe or a device, looks
// at the quit state (platform::check_quit), so an endless or a silent input
// ends with Ctrl+C or a closed window.
#pragma once
#include <cstddef>
#include <cstdio>

#include "datafiles/line_scanner.h"

constexpr size_t kLineReaderChunk = 64 * 1024;  // bytes read from the file at a time

struct LineReader {
    FILE* file;
    int fd;             // the file's descriptor, read directly
    bool waits;         // not a regular file: bytes may be slow to come
    int error;          // errno of a failed read, 0 when none
    size_t begin;       // first byte of the next piece in buffer
    size_t end;         // end of the bytes read
    bool at_end;        // the file has no more bytes (or a read failed)
    bool terminated;    // buffer[begin] holds the terminator of the last piece
    char saved;         // the byte that the terminator replaced
    char buffer[kLineReaderChunk + 1];
};

// Starts reading file at its current position; nothing else may read from it.
void start_line_reader(LineReader& reader, FILE* file);
// The next piece and its length in bytes (it may hold zero bytes before its end),
// or nullptr at the end of the file or after a read error (then reader.error
// holds it). Valid until the next call.
const char* next_line_piece(LineReader& reader, size_t* length = nullptr);
