// Cell decoding and the subdivision file: the quarter table, the centres of
// coded cells, and the crosses that a file's lines put in the domain windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "config/settings.h"
#include "datafiles/subdivision.h"
#include "geometry/domain_map.h"
#include "platform/machine/graphics.h"
#include "support/run_program.h"

namespace {

constexpr double kPi = std::numbers::pi;

void expect_range(const DomainRange& got, const DomainRange& want) {
    EXPECT_EQ(got.umin, want.umin);
    EXPECT_EQ(got.umax, want.umax);
    EXPECT_EQ(got.vmin, want.vmin);
    EXPECT_EQ(got.vmax, want.vmax);
}

struct QuadrantCase {
    int16_t quadrant;
    DomainRange quarter;
};

// The range (-4, 8, -2, 6) has its middle at u = 2, v = 2.
const QuadrantCase kQuadrantCases[] = {
    {1, {-4, 2, 2, 6}},   // top left
    {2, {2, 8, 2, 6}},    // top right
    {3, {-4, 2, -2, 2}},  // bottom left
    {4, {2, 8, -2, 2}},   // bottom right
    {0, {2, 8, -2, 2}},   // every other number is quarter 4
    {5, {2, 8, -2, 2}},
    {-1, {2, 8, -2, 2}},
    {'1', {2, 8, -2, 2}},  // a character code is a number too, not a digit
};

TEST(SelectQuadrant, QuarterTable) {
    for (const QuadrantCase& c : kQuadrantCases) {
        SCOPED_TRACE(c.quadrant);
        expect_range(select_quadrant({-4, 8, -2, 6}, c.quadrant), c.quarter);
    }
}

// The bounds a quarter keeps are copied, not recomputed.
TEST(SelectQuadrant, KeptBoundsAreExact) {
    const DomainRange range{-0.1, 0.7, 1e-300, 3.3};
    const DomainRange q1 = select_quadrant(range, 1);
    EXPECT_EQ(q1.umin, -0.1);
    EXPECT_EQ(q1.vmax, 3.3);
    const DomainRange q4 = select_quadrant(range, 4);
    EXPECT_EQ(q4.umax, 0.7);
    EXPECT_EQ(q4.vmin, 1e-300);
}

struct CodeCase {
    const char* code;
    CellCentre centre;
};

const DomainRange kRangeF{-kPi, kPi, -kPi, kPi};
const DomainRange kRangeG{-6, 6, -6, 6};

TEST(DecodeCellCode, CentresOnG) {
    const CodeCase cases[] = {
        {"", {0, 0}},          // the whole domain
        {"1", {-3, 3}},
        {"2", {3, 3}},
        {"3", {-3, -3}},
        {"4", {3, -3}},
        {"9", {3, -3}},        // any other character acts as 4
        {"0", {3, -3}},
        {"a", {3, -3}},
        {"Z", {3, -3}},
        {"-", {3, -3}},
        {"14", {-1.5, 1.5}},
        {"41", {1.5, -1.5}},
        {"44", {4.5, -4.5}},
        {"4x", {4.5, -4.5}},
        {"111", {-5.25, 5.25}},
        {"1234", {-1.875, 3.375}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        const CellCentre got = decode_cell_code(c.code, kRangeG);
        EXPECT_DOUBLE_EQ(got.u, c.centre.u);
        EXPECT_DOUBLE_EQ(got.v, c.centre.v);
    }
}

TEST(DecodeCellCode, CentresOnF) {
    const CodeCase cases[] = {
        {"23", {kPi / 4, kPi / 4}},
        {"1", {-kPi / 2, kPi / 2}},
        {"3", {-kPi / 2, -kPi / 2}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        const CellCentre got = decode_cell_code(c.code, kRangeF);
        EXPECT_DOUBLE_EQ(got.u, c.centre.u);
        EXPECT_DOUBLE_EQ(got.v, c.centre.v);
    }
}

// Each further digit halves the cell: the centre moves by a quarter of the
// previous cell's width, so the offsets from the last centre halve each time.
TEST(DecodeCellCode, EachDigitHalvesTheCell) {
    std::string code;
    double step = 3;  // a quarter of G's 12-wide domain
    CellCentre before = decode_cell_code("", kRangeG);
    for (int depth = 1; depth <= 20; ++depth) {
        code += "2";
        const CellCentre after = decode_cell_code(code.c_str(), kRangeG);
        EXPECT_DOUBLE_EQ(after.u - before.u, step) << depth;
        EXPECT_DOUBLE_EQ(after.v - before.v, step) << depth;
        before = after;
        step /= 2;
    }
}

// Centres are computed in extended precision: bounds near the double range
// do not overflow on the way to their midpoint, and the rounding is once.
TEST(DecodeCellCode, CentresInExtendedPrecision) {
    const double big = 1.5e308;
    const DomainRange huge{big, big, -big, -big};
    const CellCentre whole = decode_cell_code("", huge);
    EXPECT_EQ(whole.u, big);   // (big + big) / 2 overflows in double
    EXPECT_EQ(whole.v, -big);
    const DomainRange range{big, 1.7e308, 0, 1};
    const DomainRange q2 = select_quadrant(range, 2);
    EXPECT_EQ(q2.umin, 1.6e308);
    // 0.1 + 0.2 is 0.30000000000000004 in double; the extended sum rounds once.
    const CellCentre c = decode_cell_code("", {0.1, 0.2, 0, 0});
    EXPECT_EQ(c.u, static_cast<double>((static_cast<long double>(0.1) + 0.2) / 2));
}

// A 49-digit code, the longest one, still gives a centre inside its domain.
TEST(DecodeCellCode, LongestCodeStaysInside) {
    const std::string code(kCellCodeSize - 1, '2');
    const CellCentre c = decode_cell_code(code.c_str(), kRangeF);
    EXPECT_LT(c.u, kPi);
    EXPECT_GT(c.u, kPi - 1e-12);
    EXPECT_LT(c.v, kPi);
}

// The crosses: a headless screen, the default settings, one file a test.
class SubdivisionFile : public ::testing::Test {
protected:
    void SetUp() override {
        settings = Settings{};
        setenv("ENCONTRO_VIDEO", "headless", 1);
        unsetenv("ENCONTRO_SNAPSHOT");
        unsetenv("ENCONTRO_INPUT");
        int driver = gfx::DETECT, mode = 0;
        gfx::initgraph(&driver, &mode, "");
        ASSERT_EQ(gfx::graphresult(), gfx::grOk);
    }
    void TearDown() override { gfx::closegraph(); }

    void read(const std::string& content) {
        read_subdivision_file(dir_.write("subdiv.txt", content).c_str());
    }

    // Lit pixels of the whole screen.
    static int lit_pixels() {
        int count = 0;
        for (int y = 0; y <= gfx::getmaxy(); ++y)
            for (int x = 0; x <= gfx::getmaxx(); ++x) count += gfx::getpixel(x, y) != 0;
        return count;
    }

    static void expect_cross(int x, int y, unsigned colour) {
        const int offsets[9][2] = {{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
        for (const auto& o : offsets)
            EXPECT_EQ(gfx::getpixel(x + o[0], y + o[1]), colour) << "cross at " << x << "," << y;
    }

    // Where a code of F's (or G's) cell is marked, by the window mapping.
    static PixelPoint pixel_f(const char* code) {
        const CellCentre c = decode_cell_code(code, domain_range_f());
        return domain_to_pixel(c.u, c.v, domain_box_f(), domain_range_f());
    }
    static PixelPoint pixel_g(const char* code) {
        const CellCentre c = decode_cell_code(code, domain_range_g());
        return domain_to_pixel(c.u, c.v, domain_box_g(), domain_range_g());
    }

    testing_support::TempDir dir_;
};

TEST_F(SubdivisionFile, WorkedExampleCrosses) {
    read("23 14 [0.785398]\n");
    expect_cross(98, 66, 8);
    expect_cross(61, 306, 8);
    EXPECT_EQ(lit_pixels(), 18);
}

TEST_F(SubdivisionFile, OneDigitCodes) {
    read("1 4\n");
    expect_cross(42, 47, 8);
    expect_cross(117, 362, 8);
    EXPECT_EQ(lit_pixels(), 18);
}

TEST_F(SubdivisionFile, OtherCharactersActAsFour) {
    read("2a 3z0.\n");
    expect_cross(pixel_f("24").px, pixel_f("24").py, 8);
    expect_cross(pixel_g("3444").px, pixel_g("3444").py, 8);
    EXPECT_EQ(lit_pixels(), 18);
}

TEST_F(SubdivisionFile, CrossesInColourXcor) {
    settings.xcor = 13;
    read("23 14\r\n");
    expect_cross(98, 66, 13);
    expect_cross(61, 306, 13);
    EXPECT_EQ(lit_pixels(), 18);
}

TEST_F(SubdivisionFile, MissingOrMalformedRealChangesNothing) {
    for (const char* line : {"23 14\n", "23 14 [\n", "23 14 [junk]\n", "23 14 0.5\n", "23 14 [1e] more\n"}) {
        SCOPED_TRACE(line);
        gfx::cleardevice();
        read(line);
        expect_cross(98, 66, 8);
        expect_cross(61, 306, 8);
        EXPECT_EQ(lit_pixels(), 18);
    }
}

// Nothing is marked for a code that no line has supplied yet.
TEST_F(SubdivisionFile, NoCodeYetMarksNothing) {
    read("ponto\n\n 23 14\n");
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(SubdivisionFile, SingleWordFirstLineMarksOnlyF) {
    read("1\n");
    expect_cross(42, 47, 8);
    EXPECT_EQ(lit_pixels(), 9);
}

TEST_F(SubdivisionFile, LineBeginningWithBlankIsNoCodeLine) {
    read("1 4\n 23 14\n\t23 14\n");
    expect_cross(42, 47, 8);
    expect_cross(117, 362, 8);
    EXPECT_EQ(lit_pixels(), 18);
}

TEST_F(SubdivisionFile, OnlyDigitsOneToFourStartACodeLine) {
    read("1 4\n5 23\n0 23\n9 23\na 23\n[23] 14\n");
    EXPECT_EQ(lit_pixels(), 18);
}

TEST_F(SubdivisionFile, SingleWordLineChangesOnlyF) {
    read("23 14\n1\n");
    expect_cross(98, 66, 8);
    expect_cross(42, 47, 8);
    expect_cross(61, 306, 8);
    EXPECT_EQ(lit_pixels(), 27);
}

TEST_F(SubdivisionFile, EveryPairIsMarked) {
    read("1 1\n2 2\n3 3\n4 4\n");
    for (const char* code : {"1", "2", "3", "4"}) {
        expect_cross(pixel_f(code).px, pixel_f(code).py, 8);
        expect_cross(pixel_g(code).px, pixel_g(code).py, 8);
    }
    EXPECT_EQ(lit_pixels(), 72);
}

// A line of more than 99 characters is read in pieces, each a line of its
// own: here the second piece begins with a digit and is a code line.
TEST_F(SubdivisionFile, LongLineIsReadInPieces) {
    read("4" + std::string(98, ' ') + "2 3\n");
    expect_cross(pixel_f("4").px, pixel_f("4").py, 8);
    expect_cross(pixel_f("2").px, pixel_f("2").py, 8);
    expect_cross(pixel_g("3").px, pixel_g("3").py, 8);
    EXPECT_EQ(lit_pixels(), 27);
}

// A word of more than 49 characters: its first 49 are the F code, its rest
// is read as the next word, the G code; nothing overflows.
TEST_F(SubdivisionFile, OverlongWordIsCut) {
    const std::string f_code(49, '3');
    read(f_code + "1\n");
    expect_cross(pixel_f(f_code.c_str()).px, pixel_f(f_code.c_str()).py, 8);
    expect_cross(pixel_g("1").px, pixel_g("1").py, 8);
    EXPECT_EQ(lit_pixels(), 18);
}

TEST_F(SubdivisionFile, MissingFileDrawsNothing) {
    read_subdivision_file(dir_.file("no-such-file.txt").c_str());
    read_subdivision_file(dir_.path().c_str());  // a directory opens but cannot be read
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(SubdivisionFile, EmptyFileDrawsNothing) {
    read("");
    EXPECT_EQ(lit_pixels(), 0);
}

// Boxes and ranges are those of the settings in force when the file is read.
TEST_F(SubdivisionFile, CrossesFollowTheSettings) {
    settings.a_domf = 200;
    settings.c_domf = 350;
    settings.uminf = 0;
    settings.umaxf = 2 * kPi;
    read("2 4\n");
    expect_cross(pixel_f("2").px, pixel_f("2").py, 8);
    EXPECT_GE(pixel_f("2").px, 200);
    expect_cross(117, 362, 8);
}

}  // namespace
