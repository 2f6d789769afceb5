// The redraw memory of the graphics library: which parts of the screen
// changed when, and which solid runs were drawn, so that a line drawn again
// over pixels that still hold its colour can be skipped.
//
// Drawing a line again over pixels that still hold its colour changes
// nothing, and the program does that often: every point plotted in a domain
// window redraws that window's frame. So the screen is cut into 8 x 8 tiles,
// and every write that changes a pixel stamps its tile with the next value of
// a clock (a write of the colour already there stamps nothing). A solid
// horizontal or vertical line, once drawn, is remembered by its run on the
// screen after clipping, its colour and the clock; drawing that run again
// while none of its tiles has been stamped since would only write pixels that
// already hold the colour, so it is skipped. Fills stamp every tile they
// cover. The clock also advances when graphics start or the viewport or line
// style is set, so that its value stamps all that drawing depends on. Each
// 64 x 64 block of tiles carries the newest stamp of its tiles too, so the
// tiles of a block where nothing changed are not looked at one by one.
#pragma once
#include <cstdint>

#include "platform/machine/screen.h"

namespace platform {

constexpr int kTileShift = 3;
constexpr int kTilesAcross = kScreenWidth >> kTileShift;
constexpr int kTilesDown = kMaxScreenHeight >> kTileShift;
constexpr int kBlockShift = 6;
constexpr int64_t kBlockMask = (1 << kBlockShift) - 1;
constexpr int kBlocksAcross = kScreenWidth >> kBlockShift;
constexpr int kBlocksDown = (kMaxScreenHeight + kBlockMask) >> kBlockShift;
constexpr int kDrawnLines = 16;

// The memory itself; read inline by the drawing operations' fast paths.
struct RedrawMemory {
    uint64_t tile_stamp[kTilesAcross * kTilesDown] = {};
    uint64_t block_stamp[kBlocksAcross * kBlocksDown] = {};
    uint64_t change_clock = 0;
    // Each remembered run as a key (see run_key; 0 for none) and the clock when it was drawn.
    uint64_t drawn_key[kDrawnLines] = {};
    uint64_t drawn_at[kDrawnLines] = {};
    int next_drawn = 0;   // the slot a new run takes
    int next_guess = 0;   // the slot looked at first
    int found_slot = -1;  // the slot the last look-up found, or -1
    bool skip_redraws = true;
};
extern RedrawMemory redraw;

// Advances the clock: something that drawing depends on changed.
inline void advance_change_clock() { ++redraw.change_clock; }

// Stamps the tile and block of a pixel that has just changed.
inline void stamp_changed_pixel(int64_t x, int64_t y) {
    const uint64_t clock = ++redraw.change_clock;
    redraw.tile_stamp[(y >> kTileShift) * kTilesAcross + (x >> kTileShift)] = clock;
    redraw.block_stamp[(y >> kBlockShift) * kBlocksAcross + (x >> kBlockShift)] = clock;
}

// Stamps every tile of a rectangle of screen pixels (both edges included), changed or not.
void stamp_filled_area(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// A run on the screen (0 <= at, lo <= hi < 2^16) with its direction and colour, never 0.
inline uint64_t run_key(bool vertical, int64_t at, int64_t lo, int64_t hi, uint8_t colour) {
    return uint64_t{1} << 63 | uint64_t{vertical} << 52 | uint64_t{colour} << 48 | static_cast<uint64_t>(at) << 32 |
           static_cast<uint64_t>(lo) << 16 | static_cast<uint64_t>(hi);
}

// True when the run may be skipped: it is remembered as drawn and none of its
// tiles has been stamped since (its pixels hold the colour now, as if it had
// just been drawn). Otherwise the caller draws it and calls remember_run.
bool run_still_drawn(bool vertical, int64_t at, int64_t lo, int64_t hi, uint64_t key);
// Remembers the run just drawn, in the slot run_still_drawn found for it or a new one.
void remember_run(uint64_t key);

// Runs tend to be asked for again in the order they were drawn, so the slot
// after the last one found is looked at first; when nothing at all has
// changed since it was drawn, the run can be skipped at once.
inline bool run_drawn_just_now(uint64_t key) {
    if (!redraw.skip_redraws || redraw.drawn_key[redraw.next_guess] != key ||
        redraw.drawn_at[redraw.next_guess] != redraw.change_clock)
        return false;
    redraw.next_guess = (redraw.next_guess + 1) % kDrawnLines;
    return true;
}

// A stamp of all that drawing depends on (gfx::drawing_stamp).
inline uint64_t drawing_stamp() { return redraw.skip_redraws ? redraw.change_clock : ++redraw.change_clock; }

// Forgets every line remembered as drawn and advances the drawing stamp. The
// graphics library notices its own writes; whatever writes screen().pixels
// directly (tests) must call this after.
void forget_drawn_lines();
// Test hook: with false, no drawing is skipped as unchanged: every line is
// drawn in full and gfx::drawing_stamp() never gives the same value twice
// (default true).
void set_redraw_skipping(bool on);

}  // namespace platform
