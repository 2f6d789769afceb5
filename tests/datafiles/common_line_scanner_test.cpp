// The one-pass scanner of the common line shape against the way every other
// piece is read (the piece cut at its line end, terminated, then scanned by
// scan_point_line): whenever it takes a line, the same piece length, seven
// fields and the same values bit for bit; when it does not, nothing written.
#include "support/printable.h"
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "datafiles/line_scanner.h"
#include "datafiles/point_pipeline.h"
#include "support/sentinel_record.h"

namespace {

using testing_support::sentinel_record;

// The bytes of a chunk where a piece starts: the text, then filler up to the
// bytes the common scanner may read, placed right before a page that cannot
// be read, so that a read past them crashes.
class GuardedBytes {
public:
    GuardedBytes() {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* mem = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = static_cast<char*>(mem);
        mprotect(base_ + page_, page_, PROT_NONE);
    }
    ~GuardedBytes() { munmap(base_, 2 * page_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    // Returns the start and sets size (at least kCommonLineReadable).
    char* place(const std::string& text, char filler, size_t& size) {
        std::string bytes = text;
        if (bytes.size() < kCommonLineReadable) bytes.resize(kCommonLineReadable, filler);
        size = bytes.size();
        char* start = base_ + page_ - size;
        std::memcpy(start, bytes.data(), size);
        return start;
    }

private:
    size_t page_ = 0;
    char* base_ = nullptr;
};

struct Outcome {
    size_t length;  // 0: not taken (common), or the piece's length (reference)
    int fields;
    IntersectionPoint point;
};

// The pipeline's way for any piece: cut, terminated in a copy, scanned.
Outcome by_piece(const char* bytes, size_t size) {
    Outcome r{piece_length(bytes, size), 0, sentinel_record()};
    std::string piece(bytes, r.length);
    r.fields = scan_point_line(piece.c_str(), r.point);
    return r;
}

// Checks one placement; returns whether the common scanner took it.
bool expect_agreement(GuardedBytes& guard, const std::string& text, char filler) {
    size_t size = 0;
    const char* bytes = guard.place(text, filler, size);
    Outcome common{0, 0, sentinel_record()};
    common.length = scan_common_point_line(bytes, common.point);
    const std::string shown = testing_support::printable(text);
    if (common.length == 0) {
        const IntersectionPoint untouched = sentinel_record();
        EXPECT_EQ(std::memcmp(&common.point, &untouched, sizeof untouched), 0) << "written, not taken: " << shown;
        return false;
    }
    const Outcome reference = by_piece(bytes, size);
    EXPECT_EQ(common.length, reference.length) << shown;
    EXPECT_EQ(reference.fields, 7) << shown;
    const float got[7] = {common.point.x,  common.point.y,  common.point.z, common.point.uF,
                          common.point.vF, common.point.uG, common.point.vG};
    const float want[7] = {reference.point.x,  reference.point.y,  reference.point.z, reference.point.uF,
                           reference.point.vF, reference.point.uG, reference.point.vG};
    for (int i = 0; i < 7; ++i) {
        uint32_t g = 0, w = 0;
        std::memcpy(&g, &got[i], 4);
        std::memcpy(&w, &want[i], 4);
        EXPECT_EQ(g, w) << "field " << i << " of " << shown << ": " << got[i] << " vs " << want[i];
    }
    return true;
}

TEST(CommonLineScanner, TakesTheCommonShapesWithTheValuesOfThePiece) {
    const std::vector<std::string> taken = {
        // As "%f" writes them, one and two digits before the point, with and without signs.
        "(-2.842457 -0.000036 0.538638) (-3.141580 -2.572687) (-2.842457 -0.000036)\r\n",
        "(3.804226 1.236068 3.000000) (0.314159 0.000000) (3.804226 1.236068)\n",
        "(12.500000 -16.777216 16.777215) (10.000000 -99.999999) (16.777217 0.000001)\n",
        "(-0.000000 0.000000 -9.999999) (99.999999 -10.000001) (1.000000 -1.000000)\n",
        // Other lengths of digits, points without digits after them, integers.
        "(1 2 3) (4 5) (6 7)\n", "(1. -2. 3.) (4.5 5.25) (6.125 7.0625)\n",
        "(1234567.1234567 -0.1234567 7654321) (9999999.9999999 0.0000001) (1677721.6 -1677721.7)\n",
        "(123.456 -1234.5678 0.1) (0.01 0.001) (0.0001 0.00001)\n", "(0 -0 0.) (-0. 0.0) (00 -00.00)\n",
        // Digits beyond 2^24: the full conversion.
        "(16.777217 123.456789 -9999999.1) (0.3333333 1.0000001) (3.4028235 8388608.5)\n",
        "(4294967.296 -1677721.7 1677721.7) (3355443.1 0.1234567) (8388609.5 -8388610.5)\n",
        // Anything after the last ')' up to the line end, which ends the piece.
        "(1 2 3) (4 5) (6 7)junk\n", "(1 2 3) (4 5) (6 7) (8 9)\n", "(1 2 3) (4 5) (6 7)\r\r\n",
        std::string("(1 2 3) (4 5) (6 7)\0tail\n", 25), "(1 2 3) (4 5) (6 7)" + std::string(150, ' ') + "\n",
    };
    GuardedBytes guard;
    for (const std::string& line : taken) {
        for (char filler : {' ', '\n', '7', '\0'}) {
            EXPECT_TRUE(expect_agreement(guard, line, filler)) << testing_support::printable(line);
        }
    }
}

TEST(CommonLineScanner, LeavesEveryOtherShapeToThePieceScan) {
    const std::vector<std::string> refused = {
        "", "\n", "(1 2 3) (4 5) (6 7)", "(ponto intersecao x y z) (uF vF) (uG vG)\r\n",
        // Other white space, or more of it, anywhere.
        " (1 2 3) (4 5) (6 7)\n", "( 1 2 3) (4 5) (6 7)\n", "(1  2 3) (4 5) (6 7)\n", "(1\t2 3) (4 5) (6 7)\n",
        "(1 2 3 ) (4 5) (6 7)\n", "(1 2 3)(4 5) (6 7)\n", "(1 2 3)  (4 5) (6 7)\n", "(1 2 3) (4 5)\n(6 7)\n",
        "(1 2\n3) (4 5) (6 7)\n", "(1 2 3) (4 5) (6 7\n)\n",
        // Numbers of other forms: '+', no digit before the point, eight digits, exponents, others.
        "(+1 2 3) (4 5) (6 7)\n", "(-.5 2 3) (4 5) (6 7)\n", "(.5 2 3) (4 5) (6 7)\n", "(- 2 3) (4 5) (6 7)\n",
        "(12345678 2 3) (4 5) (6 7)\n", "(1.12345678 2 3) (4 5) (6 7)\n", "(1e5 2 3) (4 5) (6 7)\n",
        "(1.5E-3 2 3) (4 5) (6 7)\n", "(0x1p3 2 3) (4 5) (6 7)\n", "(inf 2 3) (4 5) (6 7)\n", "(1 2 3) (4 5) (6 nan)\n",
        "(1..5 2 3) (4 5) (6 7)\n", "(1.5.5 2 3) (4 5) (6 7)\n", "(--1 2 3) (4 5) (6 7)\n", "(1,5 2 3) (4 5) (6 7)\n",
        "(1 2 3) (4 5) (6 7.1234567e1)\n", "(1.123456e 2 3) (4 5) (6 7)\n", "(12.12345e 2 3) (4 5) (6 7)\n",
        // Too few or too many numbers, other brackets, a terminator inside.
        "(1 2) (4 5) (6 7)\n", "(1 2 3 4) (4 5) (6 7)\n", "(1 2 3) (4 5 6) (6 7)\n", "(1 2 3) (4) (6 7)\n",
        "[1 2 3] (4 5) (6 7)\n", "(1 2 3) [4 5] (6 7)\n", std::string("(1 2\0 3) (4 5) (6 7)\n", 21),
        // A line end not within the piece's 199 bytes.
        "(1 2 3) (4 5) (6 7)" + std::string(180, ' ') + "\n", "(1 2 3) (4 5) (6 7)" + std::string(250, 'x'),
    };
    GuardedBytes guard;
    // (A '\n' as filler would end some of them as lines of the shape.)
    for (const std::string& line : refused) {
        for (char filler : {' ', 'x', '\0'}) {
            EXPECT_FALSE(expect_agreement(guard, line, filler)) << testing_support::printable(line);
        }
    }
}

// Lines close to the common shape, cut and with one byte changed anywhere,
// followed by the next line's bytes.
TEST(CommonLineScanner, GeneratedNearMissesAgreeWithThePieceScan) {
    std::mt19937_64 rng(7031);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::string kBytes = "0123456789-+. ()\n\r\te,x\0";
    GuardedBytes guard;
    int taken = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string line = "(";
        for (int field = 0; field < 7; ++field) {
            const int sign = pick(0, 5);
            if (sign < 2) line += '-';
            if (sign == 2 && pick(0, 9) == 0) line += '+';
            const int whole = pick(0, 9) < 8 ? pick(1, 2) : pick(0, 9);
            for (int d = 0; d < whole; ++d) line += static_cast<char>('0' + pick(0, 9));
            if (pick(0, 9) > 0) {
                line += '.';
                const int frac = pick(0, 9) < 8 ? 6 : pick(0, 9);
                for (int d = 0; d < frac; ++d) line += static_cast<char>('0' + pick(0, 9));
            }
            if (field == 2 || field == 4) line += ") (";
            else if (field == 6) line += ')';
            else line += ' ';
        }
        line += pick(0, 1) ? "\r\n" : "\n";
        const int change = pick(0, 3);
        if (change == 0) line[static_cast<size_t>(pick(0, static_cast<int>(line.size()) - 1))] =
            kBytes[static_cast<size_t>(pick(0, static_cast<int>(kBytes.size()) - 1))];
        if (change == 1) line.resize(static_cast<size_t>(pick(0, static_cast<int>(line.size()))));
        line += "(1.500000 -2.250000 3.125000) (4.000000 5.000000) (6.000000 7.000000)\n";
        taken += expect_agreement(guard, line, "7 \n"[pick(0, 2)]) ? 1 : 0;
        if (HasFailure()) return;
    }
    // The generator must give lines of the common shape too.
    EXPECT_GT(taken, 20000);
}

// The pipeline scans the pieces of a chunk the same whichever way each was read:
// a chunk of lines of every kind, scanned, against each piece read alone.
TEST(CommonLineScanner, AChunkScansAsItsPiecesReadOneByOne) {
    std::string text = "(ponto intersecao x y z) (uF vF) (uG vG)\r\n";
    const std::vector<std::string> lines = {
        "(-2.842457 -0.000036 0.538638) (-3.141580 -2.572687) (-2.842457 -0.000036)\r\n",
        "(1 2 3) (4 5)\n",
        "(12.500000 -16.777216 16.777215) (10.000000 -99.999999) (16.777217 0.000001)\n",
        "( 1 2 3) (4 5) (6 7)\n",
        "\n",
        "(1 2 3) (4 5) (6 7)" + std::string(300, ' ') + "\n",
        "(1e1 2 3) (4 5) (6 7)\n",
    };
    for (int i = 0; i < 400; ++i) text += lines[static_cast<size_t>(i) % lines.size()];
    PointChunk chunk;
    chunk.bytes.assign(text.begin(), text.end());
    chunk.bytes.push_back('\0');
    chunk.size = text.size();
    chunk.starts_file = true;
    const PointPixelPlan plan{};
    chunk.plan = &plan;
    std::vector<PiecePoint> pieces;
    IntersectionPoint last{};
    scan_pieces(chunk, SIZE_MAX, [&pieces](PiecePoint& piece, PointCheck&) { pieces.push_back(piece); }, &last);
    ASSERT_TRUE(chunk.header);
    size_t at = text.find('\n') + 1;
    IntersectionPoint carried{};
    for (const PiecePoint& piece : pieces) {
        ASSERT_EQ(piece.offset, at);
        const Outcome alone = by_piece(text.data() + at, text.size() - at);
        ASSERT_EQ(piece.length, alone.length) << "at " << at;
        ASSERT_EQ(piece.fields, alone.fields < 0 ? 0 : alone.fields) << "at " << at;
        float* into[7] = {&carried.x, &carried.y, &carried.z, &carried.uF, &carried.vF, &carried.uG, &carried.vG};
        const float from[7] = {alone.point.x,  alone.point.y,  alone.point.z, alone.point.uF,
                               alone.point.vF, alone.point.uG, alone.point.vG};
        for (int i = 0; i < piece.fields; ++i) *into[i] = from[i];
        const float got[7] = {piece.point.x,  piece.point.y,  piece.point.z, piece.point.uF,
                              piece.point.vF, piece.point.uG, piece.point.vG};
        const float want[7] = {carried.x, carried.y, carried.z, carried.uF, carried.vF, carried.uG, carried.vG};
        for (int i = 0; i < piece.fields; ++i) ASSERT_EQ(std::memcmp(&got[i], &want[i], 4), 0) << "at " << at;
        at += piece.length;
    }
    EXPECT_EQ(at, text.size());
}

}  // namespace
