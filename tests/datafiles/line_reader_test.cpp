// The chunked reader hands out exactly the pieces of fgets with a 200-byte buffer.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/oracles/line_reader.h"
#include "platform/display/backend.h"
#include "platform/system/quit.h"

namespace {

// mkstemp creates the file and rewrites the X's in name, so each call has a path of its own; the
// caller removes it. The FILE takes over the descriptor, and fclose flushes the bytes before the
// path is returned.
std::string write_temp(const std::string& bytes) {
    char name[] = "/tmp/encontro_reader_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return name;
}

// Pieces as fgets gives them; the length comes from the file position, so
// zero bytes inside a piece are kept.
std::vector<std::string> fgets_pieces(const std::string& file) {
    std::vector<std::string> pieces;
    FILE* f = std::fopen(file.c_str(), "rb");
    char buffer[200];
    long before = std::ftell(f);
    while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
        // strlen would stop at a zero byte, so the distance the position moved is used instead. It
        // is at most 199, as fgets keeps the last byte of the buffer for the terminator.
        const long after = std::ftell(f);
        pieces.emplace_back(buffer, static_cast<size_t>(after - before));
        before = after;
    }
    std::fclose(f);
    return pieces;
}

std::vector<std::string> reader_pieces(const std::string& file) {
    std::vector<std::string> pieces;
    FILE* f = std::fopen(file.c_str(), "rb");
    // One static reader serves every call, so start_line_reader must clear what the previous file
    // left, or its bytes or end state would show up in the next comparison.
    static LineReader reader;
    start_line_reader(reader, f);
    size_t length = 0;
    for (const char* piece = next_line_piece(reader, &length); piece != nullptr;
         piece = next_line_piece(reader, &length)) {
        // Callers scan a piece as a C string, so the byte after its last must be a terminator even
        // when the piece was cut inside a line.
        EXPECT_EQ(piece[length], '\0');
        pieces.emplace_back(piece, length);
    }
    std::fclose(f);
    return pieces;
}

void expect_same_pieces(const std::string& bytes, const char* what) {
    const std::string file = write_temp(bytes);
    EXPECT_EQ(reader_pieces(file), fgets_pieces(file)) << what;
    std::remove(file.c_str());
}

TEST(LineReader, HandPickedFilesGiveTheSamePiecesAsFgets) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A piece holds at most 199 bytes, line end included: 198 characters and LF fit in one, 199
    // leave a lone LF for the next, and 1000 give five full pieces and one of six bytes. In the
    // zero-byte case the count of 13 takes in the literal's own terminator, so the file ends in a
    // zero byte with no line end.
    const Case cases[] = {
        {"empty", ""},
        {"one line, LF", "(1 2 3) (4 5) (6 7)\n"},
        {"one line, CRLF", "(1 2 3) (4 5) (6 7)\r\n"},
        {"no final line end", "a\nb"},
        {"blank lines", "\n\n\r\n\n"},
        {"198 characters and LF", std::string(198, 'a') + "\nb\n"},
        {"199 characters and LF", std::string(199, 'a') + "\nb\n"},
        {"200 characters and LF", std::string(200, 'a') + "\nb\n"},
        {"a 1000-character line", std::string(1000, 'x') + "\n"},
        {"CR LF split at the limit", std::string(198, 'a') + "\r\n"},
        {"zero bytes inside", std::string("(1 2\0 3)\n\0\0\n", 13)},
        {"a line across the chunk end", std::string(kLineReaderChunk - 5, '\n') + "0123456789abc\n"},
        {"exactly one chunk", std::string(kLineReaderChunk, 'q')},
        {"one chunk and a byte", std::string(kLineReaderChunk, 'q') + "\n"},
    };
    for (const Case& c : cases) expect_same_pieces(c.bytes, c.what);
}

TEST(LineReader, RandomFilesGiveTheSamePiecesAsFgets) {
    std::mt19937_64 rng(42);
    for (int file = 0; file < 40; ++file) {
        std::string bytes;
        const size_t size = std::uniform_int_distribution<size_t>(0, 3 * kLineReaderChunk)(rng);
        // Even files keep most lines within one piece; odd ones go up to 500 characters, which
        // need three.
        const int max_line = file % 2 == 0 ? 80 : 500;
        while (bytes.size() < size) {
            const int n = std::uniform_int_distribution<int>(0, max_line)(rng);
            // The result lies in 32 to 95, so line ends and zero bytes come only from the choice
            // below. Its last case adds nothing, which joins two runs into one line.
            for (int i = 0; i < n; ++i) bytes += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng) % 64 + 32);
            const int end = std::uniform_int_distribution<int>(0, 9)(rng);
            bytes += end < 5 ? "\n" : end < 8 ? "\r\n" : end < 9 ? std::string(1, '\0') : "";
        }
        expect_same_pieces(bytes, "random");
        if (HasFailure()) return;
    }
}

// A pipe gives the same pieces as a file of the same bytes, however its
// writer cuts them up and however slowly they come.
TEST(LineReader, PipeGivesTheSamePiecesAsAFile) {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += "(1 2 3) (4 5) (6 " + std::to_string(i) + ")\n" + std::string(i % 300, 'z') + "\n";
    const std::string file = write_temp(bytes);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        // Pieces of odd sizes, with pauses, so the reader often waits.
        size_t at = 0;
        // The steps run 1, 8, 57, 400, 2801, 19608, 17257 and so on, never above 40000; the first
        // pause comes after 400.
        for (size_t step = 1; at < bytes.size(); step = step * 7 % 40000 + 1) {
            const size_t n = std::min(step, bytes.size() - at);
            EXPECT_EQ(write(ends[1], bytes.data() + at, n), static_cast<ssize_t>(n));
            at += n;
            if (step % 5 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The reader sees the end of the file only once the write end is closed; without this the
        // loop below would wait forever.
        close(ends[1]);
    });
    FILE* f = fdopen(ends[0], "rb");
    static LineReader reader;
    start_line_reader(reader, f);
    std::vector<std::string> pieces;
    size_t length = 0;
    for (const char* piece = next_line_piece(reader, &length); piece != nullptr; piece = next_line_piece(reader, &length))
        pieces.emplace_back(piece, length);
    // Joined only after the pipe is drained, since a writer blocked on a full pipe could not
    // finish.
    writer.join();
    std::fclose(f);
    EXPECT_EQ(reader.error, 0);
    EXPECT_EQ(pieces, fgets_pieces(file));
    std::remove(file.c_str());
}

// A read error ends the pieces and is kept for the caller to report.
TEST(LineReader, ReadErrorEndsThePiecesAndIsKept) {
    FILE* f = std::fopen("/proc/self/mem", "rb");  // every read at its start fails with EIO
    ASSERT_NE(f, nullptr);
    static LineReader reader;
    start_line_reader(reader, f);
    EXPECT_EQ(next_line_piece(reader), nullptr);
    EXPECT_EQ(reader.error, EIO);
    std::fclose(f);
}

// A reader waiting on a silent pipe ends the program once SIGINT is caught.
TEST(LineReader, WaitOnASilentPipeEndsWithACaughtSignal) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Must come before the thread starts, or SIGINT would take its default action and kill the
    // test program.
    platform::catch_quit_signals();
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(getpid(), SIGINT);
    });
    FILE* f = fdopen(ends[0], "rb");
    static LineReader reader;
    start_line_reader(reader, f);
    int status = -1;
    try {
        next_line_piece(reader);
    } catch (const platform::EndProgram& end) {
        status = end.status;
    }
    signaller.join();
    platform::release_quit_signals();
    std::fclose(f);
    // The write end stays open until here, so that the reader meets silence and not an end of
    // file.
    close(ends[1]);
    EXPECT_EQ(status, 128 + SIGINT);
}

}  // namespace
