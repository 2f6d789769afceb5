// Chunked reading of a file in the pieces of a 200-byte fgets.
#include "support/oracles/line_reader.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/quit.h"

namespace {

// How long one wait for the bytes of a pipe or a device lasts before the
// quit state is looked at again.
constexpr int kInputWaitMs = 50;

// Reads what the file gives, up to size bytes: their count, 0 at its end, -1
// with errno on a read error. Waits for a pipe's bytes in short steps.
ssize_t read_some(const LineReader& reader, char* into, size_t size) {
    while (true) {
        if (reader.waits) {
            // Nothing yet (or a caught signal interrupted the wait): look at the quit state.
            pollfd input = {reader.fd, POLLIN, 0};
            const int ready = ::poll(&input, 1, kInputWaitMs);
            if (ready == 0 || (ready < 0 && errno == EINTR)) {
                platform::check_quit();
                continue;
            }
        }
        const ssize_t got = ::read(reader.fd, into, size);
        if (got >= 0) return got;
        if (errno != EINTR && errno != EAGAIN) return -1;
        // A caught signal interrupted the wait.
        platform::check_quit();
    }
}

// Moves what is left to the front and fills the rest of the chunk.
void refill(LineReader& reader) {
    const size_t left = reader.end - reader.begin;
    std::memmove(reader.buffer, reader.buffer + reader.begin, left);
    reader.begin = 0;
    reader.end = left;
    while (reader.end < kLineReaderChunk && !reader.at_end) {
        platform::check_quit();
        const ssize_t got = read_some(reader, reader.buffer + reader.end, kLineReaderChunk - reader.end);
        if (got > 0) {
            reader.end += static_cast<size_t>(got);
            continue;
        }
        // NOTE: a read error ends the reading like the end of the file, and is
        // kept for the caller to report; the bytes read before it are still
        // handed out.
        reader.at_end = true;
        if (got < 0) reader.error = errno;
    }
}

}  // namespace

void start_line_reader(LineReader& reader, FILE* file) {
    reader.file = file;
    reader.fd = ::fileno(file);
    struct stat status;
    reader.waits = ::fstat(reader.fd, &status) != 0 || !S_ISREG(status.st_mode);
    reader.error = 0;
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
