// Rasterising vector figures with independent renderers (rsvg-convert for
// SVG, pdftoppm for PDF) and comparing the result with the snapshot of the
// same screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace testing_support {

// An RGB picture as a renderer wrote it.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB per pixel
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    bool ok() const { return width > 0; }
};

// Reads any PNG as RGB (alpha composed over black); empty when it cannot.
RgbImage read_png_rgb(const std::string& file);

// Runs a shell command; its exit status, and what it printed (both streams) in *output.
int run_command(const std::string& command, std::string* output = nullptr);

// The SVG rendered by rsvg-convert at the given zoom; empty when it failed (*problem says why).
RgbImage render_svg(const std::string& svg, const std::string& png, int zoom, std::string* problem);
// A field of pdfinfo's report ("Pages", "Page size"): the text after the
// field's name, its colon and the blanks, to the end of its line; "" when the
// report has no such field.
std::string pdf_info_field(const std::string& info, const std::string& field);
// The first page of the PDF rendered by pdftoppm at 72 dpi (1 unit a pixel).
RgbImage render_pdf(const std::string& pdf, const std::string& png_prefix, std::string* problem);

// Compares a figure's rendering at 1:1 with the snapshot of the same screen:
// every pixel the snapshot shows in a colour other than the background has
// ink of that colour within one pixel, and every pixel with ink lies within
// one pixel of a snapshot pixel that is not background. Returns "" when both
// hold, else a description of the first few failures.
std::string compare_with_snapshot(const RgbImage& rendered, const Image& snapshot);

// True when a rendered pixel holds ink of a colour: every channel in which
// the colour differs from the background has moved at least a third of the
// way towards it (the rest may carry ink of other colours).
bool holds_ink(uint32_t rendered, uint32_t ink, uint32_t background);

// True when a rendered pixel is a blend of up to three of the colours
// (within 24 per channel): nothing of another colour shows there.
bool is_blend_of(uint32_t rendered, const std::vector<uint32_t>& colours);

// The escaped form of a path for a shell command line.
std::string shell_quote(const std::string& text);

}  // namespace testing_support
