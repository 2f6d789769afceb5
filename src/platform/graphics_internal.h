// Platform-internal hooks of the graphics library: its memory of drawn lines,
// which lets it skip redrawing a line whose pixels have not changed since.
#pragma once

namespace platform {

// Forgets every line remembered as drawn. The graphics library notices its own
// writes; whatever writes screen().pixels directly (tests) must call this after.
void forget_drawn_lines();
// Test hook: with false, every line is drawn in full, never skipped (default true).
void set_redraw_skipping(bool on);

}  // namespace platform
