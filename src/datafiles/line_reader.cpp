// Chunked reading of a file in the pieces of a 200-byte fgets.
#include "datafiles/line_reader.h"

#include <cstring>

namespace {

// Moves what is left to the front and fills the rest of the chunk.
void refill(LineReader& reader) {
    const size_t left = reader.end - reader.begin;
    std::memmove(reader.buffer, reader.buffer + reader.begin, left);
    reader.begin = 0;
    reader.end = left;
    while (reader.end < kLineReaderChunk && !reader.at_end) {
        const size_t got = std::fread(reader.buffer + reader.end, 1, kLineReaderChunk - reader.end, reader.file);
        reader.end += got;
        // NOTE: a read error ends the file like its end; the bytes read before it
        // are still handed out.
        if (got == 0) reader.at_end = true;
    }
}

}  // namespace

void start_line_reader(LineReader& reader, FILE* file) {
    reader.file = file;
    reader.begin = 0;
    reader.end = 0;
    reader.at_end = false;
    reader.terminated = false;
    reader.saved = '\0';
}

const char* next_line_piece(LineReader& reader, size_t* length) {
    if (reader.terminated) reader.buffer[reader.begin] = reader.saved;
    reader.terminated = false;
    size_t available = reader.end - reader.begin;
    if (available < kLinePieceMax && !reader.at_end) {
        refill(reader);
        available = reader.end - reader.begin;
    }
    if (available == 0) return nullptr;
    const size_t limit = available < kLinePieceMax ? available : kLinePieceMax;
    char* piece = reader.buffer + reader.begin;
    const void* line_end = std::memchr(piece, '\n', limit);
    const size_t size =
        line_end != nullptr ? static_cast<size_t>(static_cast<const char*>(line_end) - piece) + 1 : limit;
    reader.begin += size;
    // NOTE: the byte after the piece is the first of the next one; it is put
    // back by the next call. The buffer has one byte more than a chunk for the
    // terminator of a piece that ends the chunk.
    reader.saved = reader.buffer[reader.begin];
    reader.buffer[reader.begin] = '\0';
    reader.terminated = true;
    if (length != nullptr) *length = size;
    return piece;
}
