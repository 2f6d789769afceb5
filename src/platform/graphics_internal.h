// Platform-internal hooks of the graphics library: its memory of drawn lines,
// which lets it skip redrawing a line whose pixels have not changed since.
#pragma once

namespace platform {

// Forgets every line remembered as drawn and advances the drawing stamp. The
// graphics library notices its own writes; whatever writes screen().pixels
// directly (tests) must call this after.
void forget_drawn_lines();
// Test hook: with false, no drawing is skipped as unchanged: every line is
// drawn in full and gfx::drawing_stamp() never gives the same value twice
// (default true).
void set_redraw_skipping(bool on);

}  // namespace platform
