// Platform-internal state shared by the graphics library, the console and the
// mouse driver: the framebuffer, the palette, the open backend.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/backend.h"

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kMaxScreenHeight = 480;

// The standard 16-colour palette, 0xRRGGBB.
extern const uint32_t kStandardPalette[16];

struct Screen {
    int width = kScreenWidth;
    int height = kMaxScreenHeight;
    uint8_t pixels[kScreenWidth * kMaxScreenHeight] = {};
    int background = 0;   // standard colour that palette entry 0 shows
    bool changed = true;  // framebuffer or palette changed since the last present
};

Screen& screen();
// The open backend, nullptr while graphics are closed.
Backend* backend();
// Makes the given (already open) backend the current one; nullptr leaves none.
void set_backend(std::unique_ptr<Backend> backend);

// Called by drawing operations: every few hundred calls looks at the quit
// state (check_quit), so long drawings are seen and the window keeps answering.
void drawing_tick();
// As many drawing calls at once.
void drawing_ticks(size_t calls);
// On a live display, presents and pumps when the last of these is 1/30 s old;
// ends the program when the pump finds the window closed.
void display_tick();
// Presents the framebuffer and pointer when either changed since the last present.
void present_if_changed();
// Marks the pointer image as changed, so the next present shows it.
void pointer_changed();

// The title and icon set by set_window_identity (the default title and no icon before).
const WindowIdentity& current_window_identity();

}  // namespace platform
