// The two pointer images against their pictures.
#include <gtest/gtest.h>

#include <string>

#include "explore/explore.h"

namespace {

const char* const kArrow[16] = {
    "................", ".X..............", ".XX.............", ".XXX............",
    ".XXXX...........", ".XXXXX..........", ".XXXXXX.........", ".XXXXXXX........",
    ".XXXXXXXX.......", ".XXXXX..........", ".X..XX..........", "....XX..........",
    ".....XX.........", ".....XX.........", ".....XX.........", "................",
};

const char* const kCrosshair[16] = {
    "................", ".....XXXXXXX....", "....X...X...X...", "...X....X....X..",
    "..X.....X.....X.", ".X......X......X", ".X......X......X", ".X.............X",
    ".XXXXXX...XXXXXX", ".X.............X", ".X......X......X", ".X......X......X",
    "..X.....X.....X.", "...X....X....X..", "....X...X...X...", ".....XXXXXXX....",
};

// One row of a picture as a mask word, bit 15 the leftmost column.
uint16_t row_word(const char* row) {
    uint16_t word = 0;
    for (int column = 0; column < 16; ++column)
        if (row[column] == 'X') word = static_cast<uint16_t>(word | (0x8000u >> column));
    return word;
}

void expect_image(const CursorMask& mask, const char* const (&picture)[16]) {
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(mask.cursor[row], row_word(picture[row])) << "cursor mask row " << row;
        // Each pixel is either left alone or drawn in colour 15.
        EXPECT_EQ(mask.screen[row], static_cast<uint16_t>(~mask.cursor[row])) << "screen mask row " << row;
    }
}

TEST(PointerImages, ArrowMatchesItsPicture) { expect_image(arrow_cursor, kArrow); }

TEST(PointerImages, CrosshairMatchesItsPicture) { expect_image(crosshair_cursor, kCrosshair); }

}  // namespace
