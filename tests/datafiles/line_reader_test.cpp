// The chunked reader hands out exactly the pieces of fgets with a 200-byte buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "datafiles/line_reader.h"

namespace {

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
    static LineReader reader;
    start_line_reader(reader, f);
    size_t length = 0;
    for (const char* piece = next_line_piece(reader, &length); piece != nullptr;
         piece = next_line_piece(reader, &length)) {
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
        const int max_line = file % 2 == 0 ? 80 : 500;
        while (bytes.size() < size) {
            const int n = std::uniform_int_distribution<int>(0, max_line)(rng);
            for (int i = 0; i < n; ++i) bytes += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng) % 64 + 32);
            const int end = std::uniform_int_distribution<int>(0, 9)(rng);
            bytes += end < 5 ? "\n" : end < 8 ? "\r\n" : end < 9 ? std::string(1, '\0') : "";
        }
        expect_same_pieces(bytes, "random");
        if (HasFailure()) return;
    }
}

}  // namespace
