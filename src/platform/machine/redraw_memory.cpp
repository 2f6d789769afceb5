// The redraw memory: tile and block stamps, the change clock, and the solid
// runs remembered as drawn.
#include "platform/machine/redraw_memory.h"

#include <algorithm>
#include <iterator>

namespace platform {

RedrawMemory redraw;

namespace {

uint64_t& tile_stamp_of(int64_t x, int64_t y) {
    return redraw.tile_stamp[(y >> kTileShift) * kTilesAcross + (x >> kTileShift)];
}

uint64_t& block_stamp_of(int64_t x, int64_t y) {
    return redraw.block_stamp[(y >> kBlockShift) * kBlocksAcross + (x >> kBlockShift)];
}

// True when no tile that the run covers has been stamped after the clock
// reached when; looked at block by block.
bool run_unchanged_since(bool vertical, int64_t at, int64_t lo, int64_t hi, uint64_t when) {
    for (int64_t start = lo; start <= hi; start = (start | kBlockMask) + 1) {
        if ((vertical ? block_stamp_of(at, start) : block_stamp_of(start, at)) <= when) continue;
        const int64_t end = std::min(hi, start | kBlockMask);
        const int64_t step = vertical ? kTilesAcross : 1;
        const uint64_t* tile = vertical ? &tile_stamp_of(at, start) : &tile_stamp_of(start, at);
        for (int64_t t = start >> kTileShift; t <= end >> kTileShift; ++t, tile += step) {
            if (*tile > when) return false;
        }
    }
    return true;
}

}  // namespace

void stamp_filled_area(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const uint64_t clock = ++redraw.change_clock;
    for (int64_t ty = y0 >> kTileShift; ty <= y1 >> kTileShift; ++ty) {
        for (int64_t tx = x0 >> kTileShift; tx <= x1 >> kTileShift; ++tx) {
            tile_stamp_of(tx << kTileShift, ty << kTileShift) = clock;
            block_stamp_of(tx << kTileShift, ty << kTileShift) = clock;
        }
    }
}

bool run_still_drawn(bool vertical, int64_t at, int64_t lo, int64_t hi, uint64_t key) {
    int slot = -1;
    for (int i = 0; i < kDrawnLines && slot < 0; ++i) {
        if (redraw.drawn_key[i] == key) slot = i;
    }
    redraw.found_slot = slot;
    if (slot < 0) return false;
    redraw.next_guess = (slot + 1) % kDrawnLines;
    if (!redraw.skip_redraws || !run_unchanged_since(vertical, at, lo, hi, redraw.drawn_at[slot])) return false;
    redraw.drawn_at[slot] = redraw.change_clock;
    return true;
}

void remember_run(uint64_t key) {
    int slot = redraw.found_slot;
    if (slot < 0) {
        slot = redraw.next_drawn;
        redraw.next_drawn = (redraw.next_drawn + 1) % kDrawnLines;
    }
    redraw.drawn_key[slot] = key;
    redraw.drawn_at[slot] = redraw.change_clock;
}

void forget_drawn_lines() {
    std::fill(std::begin(redraw.drawn_key), std::end(redraw.drawn_key), uint64_t{0});
    ++redraw.change_clock;
}

void set_redraw_skipping(bool on) { redraw.skip_redraws = on; }

}  // namespace platform
