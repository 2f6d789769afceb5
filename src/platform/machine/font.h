// The 8 x 8 font of outtextxy: printable ASCII 32-126.
#pragma once
#include <cstdint>

namespace platform {

constexpr int kGlyphSize = 8;

// The eight rows of a character's glyph, top first, bit 7 the leftmost column;
// nullptr for a byte outside 32-126, which has no glyph.
const uint8_t* glyph(unsigned char c);

}  // namespace platform
